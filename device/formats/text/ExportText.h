// Export files are assembled in memory and put in place in one step, so a failed write never
// leaves a half-written file where a complete one is expected.
#pragma once

#include <string>
#include <string_view>

class CZudiruvOperations;

namespace kandrel {

class ExportText {
public:
    // Formats in the C locale, whatever locale the client process runs in.
    void Append(const char* format, ...) __attribute__((format(printf, 2, 3)));
    // Appends the text and CR LF (the line end of every text export).
    void Line(const char* format, ...) __attribute__((format(printf, 2, 3)));
    void Raw(std::string_view text) { text_.append(text); }
    void EndLine() { text_.append("\r\n"); }

    const std::string& Data() const { return text_; }

private:
    std::string text_;
};

// Writes `data` to `path` through a new file in the same folder and a rename. Returns 0 on
// success, else the errno of the step that failed.
int WriteWholeFile(const std::string& path, std::string_view data);

// Reports `code` with a template holding "<%s>" and "Code %s", filled with the path and the
// system's text for `error`.
void ReportFileError(CZudiruvOperations* device, int code, const char* text, const std::string& path,
                     int error);

inline constexpr int kErrorOpenFile = 0x1102;
inline constexpr const char* kOpenFileText = "Error: Unable to open file <%s>. Code %s.\n";
// An input file read but refused (a reference chart, an export), with why.
inline constexpr int kErrorInputFile = 0x110C;
inline constexpr const char* kInputFileText = "Error in Input File <%s>. Code %s.\n";

// Writes a file the usual way: on failure reports 0x1102 and returns 0, else 1.
int WriteExport(CZudiruvOperations* device, const std::string& path, const ExportText& text);

} // namespace kandrel
