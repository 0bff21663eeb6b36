/*
 * Derives report texts from stored names, formula codes and the job's media type, each function on
 * its own. The functions that return a view hand out string literals or an empty view, so their
 * results stay valid for good.
 */
#include "vltcore/ReportTexts.h"

#include "vltcore/NumberText.h"

#include <array>

namespace vltcore {

std::string shortenStoredName(std::string_view value, std::string_view folderWord, bool dropRefSuffix)
{
    // The folder word is passed without its separator, which the + 1 removes; min keeps a value
    // that is only the folder word within bounds and leaves it empty.
    if (value.substr(0, folderWord.size()) == folderWord)
        value.remove_prefix(std::min(value.size(), folderWord.size() + 1));
    if (dropRefSuffix && value.size() >= 4 && value.substr(value.size() - 4) == ".ref")
        value.remove_suffix(4);
    return std::string(value);
}

std::string_view reportFormulaText(int code)
{
    static constexpr std::array<std::string_view, 5> Names = {"Delta E", "Delta E CMC1", "Delta E CMC2", "Delta E 94",
                                                              "Delta E 2000"};
    return code >= 0 && code < static_cast<int>(Names.size()) ? Names[static_cast<std::size_t>(code)] : std::string_view();
}

std::string_view formulaSuffix(std::string_view formulaText)
{
    if (formulaText == "Delta E 94")
        return "94";
    if (formulaText == "Delta E 2000")
        return "00";
    return {};
}

std::string_view evaluationText(std::string_view mediaType)
{
    // A text without a leading number gives no value, which equals neither 1 nor 2 and so ends as
    // undefined.
    const std::optional<int> type = scanInt(mediaType);
    if (type == 1)
        return "Media Absolute";
    if (type == 2)
        return "Media Relative";
    return "Media Undefined";
}

} // namespace vltcore
