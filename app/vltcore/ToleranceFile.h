// The tolerance file: one set per XML file, laid out as a serialisation archive.
#pragma once

#include "vltcore/ToleranceRecord.h"

#include <string>
#include <string_view>

namespace vltcore {

// The program and the report library read the same files with two strictness rules.
enum class ToleranceReading {
    // The program: the first "settings" anywhere, "reportType" at any depth below it, the set
    // emptied first, no report type is fine.
    Lenient,
    // The report library: "settings" directly below the top element, "reportType" directly below
    // "settings", the set kept, at least one report type.
    Strict,
};

// Fills the record from the text of a tolerance file. False when the text is no XML, has no
// "settings" or no "colorDistanceFormula" (and, strictly read, no report type). A threshold the
// text lacks keeps what the record held, so the record's creator decides what it reads as. After
// an XML error the record is unchanged.
// A threshold that is empty, given twice (the formula too), or whose text is not one number in the
// C form within single precision ("abc", "0,8", "nan", "1e308") is refused: false, and `refusal`,
// when given, names the key (and the text). No set is judged against a limit read from junk.
bool readToleranceXml(std::string_view text, ToleranceRecord& record, ToleranceReading reading,
                      std::string* refusal = nullptr);

// Reads the whole file at `path` (UTF-8, as the file system names it) and parses it; a refusal
// names the set by its file name.
bool readToleranceFile(const std::string& path, ToleranceRecord& record, ToleranceReading reading,
                       std::string* refusal = nullptr);

// The file text: declaration, document type, the report types, the formula with "%d" and the
// 39 thresholds with "%.2f", one element a line, indented one blank per level, LF line ends.
std::string writeToleranceXml(const ToleranceRecord& record);

} // namespace vltcore
