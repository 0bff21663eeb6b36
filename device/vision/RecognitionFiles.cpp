/*
 * Works out where a recognition run keeps its files and writes text there with CR LF line ends.
 * The output folder is built on the job folder, so both move together when the input folder or the
 * job name changes.
 */
#include "vision/RecognitionFiles.h"

#include "vision/VisionText.h"


namespace kandrel::vision {

std::string RecognitionJobFolder(const ZudiruvTarget& target, const std::string& workingPath)
{
    // The ".." stays in the path unresolved: "/a/Input" gives "/a/Input/..".
    const std::string input = FieldText(target.ImageSection.inputFolder);
    if (!input.empty())
        return JoinPath(input, "..");
    const std::string job = FieldText(target.Job_Name);
    if (!job.empty())
        return workingPath + "/Chart/RecognizedTargets/" + job;
    return workingPath + "/RecognizedTargets/DefaultJob";
}

std::string RecognitionOutputFolder(const ZudiruvTarget& target, const std::string& workingPath)
{
    return RecognitionJobFolder(target, workingPath) + "/Output/image";
}

bool WriteCrLf(std::FILE* file, std::string_view text)
{
    if (!file)
        return false;
    bool ok = true;
    std::size_t start = 0;
    for (std::size_t at = text.find('\n'); at != std::string_view::npos; at = text.find('\n', start)) {
        // A "\r" already before the "\n" is dropped from the copied run, so "a\r\n" does not
        // become "a\r\r\n"; at > start keeps the look back inside the current line.
        const std::size_t end = at > start && text[at - 1] == '\r' ? at - 1 : at;
        ok = ok && std::fwrite(text.data() + start, 1, end - start, file) == end - start;
        ok = ok && std::fwrite("\r\n", 1, 2, file) == 2;
        start = at + 1;
    }
    ok = ok && std::fwrite(text.data() + start, 1, text.size() - start, file) == text.size() - start;
    return ok;
}

} // namespace kandrel::vision
