/*
 * Creates a uniquely named folder under the system's temporary directory, removes it with the
 * object, and reads and writes files in binary mode so that tests can compare exact bytes.
 */
#include "TempFolder.h"

#include <fstream>
#include <sstream>
#include <stdexcept>
#include <stdlib.h>

TempFolder::TempFolder()
{
    std::string pattern = (std::filesystem::temp_directory_path() / "kandrel-test-XXXXXX").string();
    // mkdtemp replaces the X characters in place, so pattern holds the real name afterwards.
    if (!::mkdtemp(pattern.data()))
        throw std::runtime_error("cannot create a temporary folder");
    root = pattern;
}

TempFolder::~TempFolder()
{
    // With an error code the removal does not throw for a file system error, which would be fatal
    // in a destructor.
    std::error_code ignored;
    std::filesystem::remove_all(root, ignored);
}

std::string TempFolder::Read(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

void TempFolder::Write(const std::string& path, const std::string& content)
{
    std::ofstream(path, std::ios::binary) << content;
}
