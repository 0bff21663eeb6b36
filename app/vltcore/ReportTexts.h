// Texts of the output-control report that the program's QC report and the report library's XML
// report derive the same way.
#pragma once

#include <string>
#include <string_view>

namespace vltcore {

// A stored path relative to a data folder loses its leading folder word and the separator after
// it ("VLTReferences/Offset.txt" -> "Offset.txt"); with `dropRefSuffix`, a trailing ".ref" (exact
// case) goes as well ("References/Strip_A.ref" -> "Strip_A").
std::string shortenStoredName(std::string_view value, std::string_view folderWord, bool dropRefSuffix);

// The report's name of a colour-distance formula: 0 "Delta E", 1 "Delta E CMC1", 2 "Delta E CMC2",
// 3 "Delta E 94", 4 "Delta E 2000", any other code the empty text. (The tolerance-set step lists
// code 0 as "Delta E 76".)
std::string_view reportFormulaText(int code);

// "94" for "Delta E 94", "00" for "Delta E 2000", otherwise the empty text.
std::string_view formulaSuffix(std::string_view formulaText);

// The job's "VLTMediaType" as the report names it: "1" media absolute, "2" media relative, any other
// text (also none or a word) undefined. Read as scanf("%d") would.
std::string_view evaluationText(std::string_view mediaType);

} // namespace vltcore
