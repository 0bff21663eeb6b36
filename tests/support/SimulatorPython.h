// The instrument simulator's own python package asked directly (the truth of its chart and sensor),
// and the numbers in such an answer or in a control reply. Header-only.
#pragma once

#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

namespace tessora::test {

// Output of a python3 snippet run with the simulator's package on the path.
inline std::string Python(const std::string& code)
{
    const std::string command = "PYTHONPATH=" TESSORA_SOURCE_DIR "/simulator /usr/bin/python3 -c '" + code + "'";
    std::string out;
    FILE* pipe = ::popen(command.c_str(), "r");
    if (!pipe)
        return out;
    char buffer[4096];
    while (std::size_t n = std::fread(buffer, 1, sizeof buffer, pipe))
        out.append(buffer, n);
    ::pclose(pipe);
    return out;
}

// The numbers of a text separated by white space, up to the first that is not one.
inline std::vector<double> Numbers(const std::string& text)
{
    std::istringstream in(text);
    std::vector<double> v;
    for (double x; in >> x;)
        v.push_back(x);
    return v;
}

} // namespace tessora::test
