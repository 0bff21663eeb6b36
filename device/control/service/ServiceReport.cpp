// The service report: its entry, the report file, the header, the white-reference checks and the
// general report of table and handheld units.
#include "control/ServiceReport.h"

#include "object/ErrorReport.h"
#include "object/Library.h"
#include "object/ZudiruvOperations.h"
#include "util/Clock.h"
#include "util/Utf8Files.h"

#include "util/CLocaleScope.h"

#include <cctype>
#include <cerrno>
#include <cstdarg>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <system_error>
#include <vector>

using namespace kandrel;

namespace {

// Longest caller path taken, in bytes as strlen counts them: 255 is still used, 256 makes
// ServiceReportPath return an empty string.
constexpr std::size_t kPathLimit = 255;
// Both the default path and CleanReportFolder use this name, so the report of an earlier run is
// among the files removed from the library's folder.
constexpr const char* kReportName = "Zudiruv_ServiceReport.txt";
// Table slots are wavelengths divided by 10, so 38 to 78 inclusive gives the 41 rows from 380 to
// 780 nm.
constexpr int kWhiteSlotFirst = 38; // 380 nm
constexpr int kWhiteSlotLast = 78;  // 780 nm

// Formats one number through `format`, which must hold exactly one floating-point conversion. Text
// beyond 127 characters is cut by snprintf.
std::string Format(const char* format, double value)
{
    char text[128];
    const CLocaleScope cLocale;
    std::snprintf(text, sizeof text, format, value);
    return text;
}

// Compares the folders as the file system sees them, so two spellings of one folder match. An
// empty name stands for the working folder. If the comparison fails, for example because neither
// folder exists, the answer is false and CleanReportFolder deletes nothing.
bool SameFolder(const std::string& a, const std::string& b)
{
    namespace fs = std::filesystem;
    std::error_code error;
    const bool same = fs::equivalent(fs::u8path(a.empty() ? "." : a), fs::u8path(b.empty() ? "." : b), error);
    return !error && same;
}

} // namespace

// ---- the report file ----

ReportFile::~ReportFile()
{
    Close();
}

// An open file is closed first, and the failure flag is cleared only after that, so a failed write
// to the earlier file does not count against the new one. Binary mode leaves line ends alone,
// since Text already writes CR LF itself.
bool ReportFile::Open(const char* path)
{
    Close();
    failed_ = false;
    file_ = OpenFileUtf8(path, "wb");
    return file_ != nullptr;
}

// May be called again at will: once file_ is null only the remembered result is returned, which is
// why the destructor can follow an explicit Close. fclose writes out buffered data, so a full disk
// may first show here; callers need this result before they report a verdict.
bool ReportFile::Close()
{
    if (file_) {
        if (std::fclose(file_) != 0)
            failed_ = true;
        file_ = nullptr;
    }
    return !failed_;
}

// Each "\n" grows to two bytes, so "a\nb" is written as 4 bytes. A "\r" already in front of the
// "\n" would be doubled, so callers pass plain "\n" line ends. Without an open file the call does
// nothing.
void ReportFile::Text(const std::string& text)
{
    if (!file_)
        return;
    std::string out;
    out.reserve(text.size() + 16);
    for (char c : text) {
        if (c == '\n')
            out += "\r\n";
        else
            out += c;
    }
    if (std::fwrite(out.data(), 1, out.size(), file_) != out.size())
        failed_ = true;
}

// Formats in two passes: the first only measures the length, the second fills a string of that
// size, so no line is cut. A formatting error or an empty result ends as an empty text.
void ReportFile::Printf(const char* format, ...)
{
    const CLocaleScope cLocale;
    va_list args;
    va_start(args, format);
    va_list copy;
    // The measuring pass uses up the argument list it is given, so it gets a copy and `args` stays
    // fresh for the second pass.
    va_copy(copy, args);
    const int length = std::vsnprintf(nullptr, 0, format, copy);
    va_end(copy);
    std::string text(length > 0 ? static_cast<std::size_t>(length) : 0, '\0');
    if (length > 0)
        std::vsnprintf(text.data(), text.size() + 1, format, args);
    va_end(args);
    Text(text);
}

// Turns "A\r\nB\r" into "A\nB\n" and leaves the CR LF to Text. A null reply writes nothing.
void ReportFile::Reply(const char* reply)
{
    std::string text;
    for (const char* c = reply; c && *c; ++c) {
        if (*c == '\r')
            text += '\n';
        else if (*c != '\n')
            text += *c;
    }
    Text(text);
}

// ---- checks of the white-reference readings ----

CheckResult kandrel::CheckReflectionWhite(double deltaE, long integrationTime)
{
    // The integration time is judged first, so from 151 ms on the error is returned whatever
    // deltaE is; at 150 ms deltaE decides. Both 3.0 and 20.0 still pass, while 2.9 gives the
    // warning at level 2. A pass returns the default result, which is no line and level 1.
    if (integrationTime >= 151)
        return {"Error: Integration Time too long. Check Measuring Lamp and Reflection Reference White\n", 3};
    if (deltaE < 3.0 || deltaE > 20.0)
        return {Format("Warning: Check Reflection Reference White, %2.1f\n", deltaE), 2};
    return {};
}

CheckResult kandrel::CheckModularReflectionWhite(double deltaE)
{
    if (deltaE < 1.0 || deltaE > 20.0)
        return {Format("Warning: Check Reflection Reference White, %2.1f\n", deltaE), 2};
    return {};
}

CheckResult kandrel::CheckReflectionRepeat(double deltaE, const char* okFormat)
{
    // Unlike the check after calibration, this one returns a line for a pass too. The limit
    // applies to the unrounded value: 1.04 is an error although the line shows 1.0.
    if (deltaE > 1.0)
        return {Format("Error: Check Reflection Reference White, %2.1f\n", deltaE), 3};
    return {Format(okFormat, deltaE), 1};
}

CheckResult kandrel::CheckTransmissionWhite(double deltaE, long integrationTime)
{
    // Up to and including 650 ms the lamp check decides; above that only the integration-time
    // error is returned and deltaE is not looked at.
    if (integrationTime > 650)
        return {"Error: Integration Time too long. Check/Replace Transmission Measuring Lamp\n", 3};
    return CheckTransmissionLamp(deltaE);
}

CheckResult kandrel::CheckTransmissionLamp(double deltaE)
{
    if (deltaE > 3.0)
        return {"Warning: Check/Replace Transmission Measuring Lamp\n", 2};
    return {};
}

CheckResult kandrel::CheckTransmissionRepeat(double deltaE, const char* okFormat)
{
    if (deltaE > 1.0)
        return {Format("Error on Transmission Calibration: %1.1f\n", deltaE), 3};
    return {Format(okFormat, deltaE), 1};
}

void kandrel::WriteReflectionResult(ReportFile& file, const ZudiruvData& r)
{
    file.Printf("Reflection Reference White L: %3.3f\n", r.Ref_L);
    file.Printf("Reflection Reference White a: %3.3f\n", r.Ref_a);
    file.Printf("Reflection Reference White b: %3.3f\n", r.Ref_b);
    file.Printf("Reflection Integration time: %i ms\n", static_cast<int>(r.Integration_Time));
}

void kandrel::WriteTransmissionResult(ReportFile& file, const ZudiruvData& r)
{
    file.Printf("Transmission Reference White L:  %3.3f\n", r.Ref_L);
    file.Printf("Transmission Reference White a:  %3.3f\n", r.Ref_a);
    file.Printf("Transmission Reference White b:  %3.3f\n", r.Ref_b);
    file.Printf("Transmission Integration time: %i ms\n", static_cast<int>(r.Integration_Time));
}

// Reads a record kept by KeepRecord rather than the live one, which later readings have
// overwritten by the time the tables are written. The slot number times 10 is the wavelength: slot
// 38 prints 380.
void kandrel::WriteFactorTable(ReportFile& file, const ZudiruvData& record, bool transmission)
{
    file.Text(transmission ? "\nTransmission Factor for Reference White:\n" : "Reflection Factor for Reference White:\n");
    file.Text("wavelenght factor adc_value\n");
    for (int slot = kWhiteSlotFirst; slot <= kWhiteSlotLast; ++slot)
        file.Printf("%3i %1.4f %5.0f\n", slot * 10, record.White_Standard[slot], record.White_Signal[slot]);
}

// ---- path, folder and header ----

std::string kandrel::ServiceReportPath(const CZudiruvOperations& device, const char* path)
{
    // A null or empty path selects the default below. A path that is too long is refused rather
    // than shortened, because a cut path would name another file; OpenServiceReport turns the
    // empty result into ENAMETOOLONG.
    if (path && *path)
        return std::strlen(path) > kPathLimit ? std::string() : std::string(path);
    return std::string(device.paths.s_pZudiruvPath) + "/" + kReportName;
}

std::string kandrel::ReportFolderOf(const std::string& path)
{
    std::size_t start = 0;
    if (path.size() >= 2 && path[1] == ':' && std::isalpha(static_cast<unsigned char>(path[0])))
        start = 2;
    // Accepts both kinds of separator and keeps the last one, so CleanReportFolder can append file
    // names directly: "/tmp/out/r.txt" has its last separator at 8 and gives "/tmp/out/". A bare
    // file name gives an empty folder.
    const std::size_t last = path.find_last_of("/\\");
    if (last == std::string::npos || last < start)
        return {};
    return path.substr(start, last + 1 - start);
}

void CZudiruvOperations::CleanReportFolder(const char* folder)
{
    // Only the library's own folder holds nothing but what the library wrote there; in a folder the
    // user chose, a "DEBUG" file may be anyone's, and each file the report writes replaces its old copy.
    if (!SameFolder(folder ? folder : "", paths.s_pZudiruvPath))
        return;
    std::vector<std::string> names;
    // Error codes that are not positive are shown as ENOENT, so strerror gets a real errno value.
    // A failed listing only produces a debug message; the report goes on without the cleaning.
    if (const int error = ListDirectory(folder, names); error != 0) {
        char text[700];
        std::snprintf(text, sizeof text, "Listing directory '%s' failed: '%s'", folder,
                      std::strerror(error > 0 ? error : ENOENT));
        if (Protocol.DebugMessageHandler)
            Protocol.DebugMessageHandler(text);
        return;
    }
    const std::string base = folder;
    for (const std::string& name : names) {
        if (name.rfind("DEBUG", 0) == 0 || name == kReportName) {
            // The error code overload keeps a file that cannot be removed from throwing, and the
            // loop goes on with the next name.
            std::error_code ignored;
            std::filesystem::remove(std::filesystem::u8path(base + name), ignored);
        }
    }
}

bool kandrel::OpenServiceReport(CZudiruvOperations& d, ReportFile& file, const char* path, std::string& resolved)
{
    resolved = ServiceReportPath(d, path);
    // Empty can only mean a caller's path over the limit, since the default path always contains
    // the report name; `path` is therefore not null here.
    if (resolved.empty()) {
        Report(d.Protocol, err::UnableToOpenFile, {path, std::strerror(ENAMETOOLONG)});
        return false;
    }
    std::string folder = ReportFolderOf(resolved);
    // The cleaning has to come before Open, because it removes a file with the report's own name
    // and would otherwise delete the one just created.
    d.CleanReportFolder(folder.c_str());
    if (!file.Open(resolved.c_str())) {
        Report(d.Protocol, err::UnableToOpenFile, {resolved.c_str(), std::strerror(errno)});
        return false;
    }
    return true;
}

void CZudiruvOperations::WriteReportHeader(ReportFile& file, const char* version)
{
    const char* program = kandrel::ProgramVersionText();
    // Without a program text the line names the library alone, so no stray comma appears.
    if (program && *program)
        file.Printf("%-20s\"%s, %s\"\n", "ORIGINATOR", program, LibraryVersionText());
    else
        file.Printf("%-20s\"%s\"\n", "ORIGINATOR", LibraryVersionText());
    // An empty instrument version falls back to the model name. The version pointer is
    // dereferenced and must not be null.
    file.Printf("%-20s\"%s\"\n", "INSTRUMENTATION", *identity.s_pInstrumentVersion ? identity.s_pInstrumentVersion : identity.s_pModel);
    // A fixed table keeps the month names English; strftime would follow the locale. tm_mon counts
    // from 0 and tm_year from 1900, so month 0 is January and year 100 prints 2000.
    static constexpr const char* kMonths[] = {"January", "February", "March",     "April",   "May",      "June",
                                              "July",    "August",   "September", "October", "November", "December"};
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char created[64];
    std::snprintf(created, sizeof created, "%s %d, %d  %02d:%02d", kMonths[local.tm_mon], local.tm_mday,
                  local.tm_year + 1900, local.tm_hour, local.tm_min);
    file.Printf("%-20s\"%s\"\n", "CREATED", created);
    file.Printf("%-20s%s\n", "VERSION", version);
    file.Text("\n\n");
}

// ---- the report ----

namespace {

// Moves the table and lets it settle.
void MoveAndSettle(CZudiruvOperations& d, int x, int y)
{
    d.Protocol.moveabsxy(x, y);
    Clock::sleepMs(200);
}

void KeepRecord(const CZudiruvOperations& d, std::unique_ptr<ZudiruvData>& kept)
{
    *kept = d.measuring.s_ZudiruvData;
}

// Calibration and a reading on the reflection white, then a repeat reading with the reference in
// the beam ("GC4"); models that take it out again get "GC5".
void ReflectionWhiteTest(CZudiruvOperations& d, ServiceRun& run, const char* repeatOk, bool takeOut)
{
    // `r` refers to the live record, so it shows the newest reading each time it is used: the
    // calibration reading in the first check, the repeat reading in the last.
    const ZudiruvData& r = d.measuring.s_ZudiruvData;
    d.Calibrate();
    Clock::sleepMs(200);
    d.Measure(1, 0);
    // The copy must be taken before the repeat reading, which overwrites the live record;
    // WriteFactorTable needs these values at the end of the report.
    KeepRecord(d, run.reflection);
    WriteReflectionResult(run.file, r);
    run.Write(CheckReflectionWhite(r.Delta_E, r.Integration_Time));
    d.Protocol.SendCommand("GC4\r");
    d.Measure(1, 0);
    if (takeOut)
        d.Protocol.SendCommand("GC5\r");
    run.Write(CheckReflectionRepeat(r.Delta_E, repeatOk));
}

// The same in transmission; without `repeatOk` no repeat reading.
void TransmissionWhiteTest(CZudiruvOperations& d, ServiceRun& run, const char* repeatOk, bool takeOut)
{
    const ZudiruvData& r = d.measuring.s_ZudiruvData;
    // The mode is switched before calibrating, so that calibration and readings are made in
    // transmission. The unit is left in this mode; WriteGeneralReport sets it back to reflection.
    d.SetTransmission(0);
    d.Calibrate();
    d.Measure(1, 0);
    KeepRecord(d, run.transmission);
    WriteTransmissionResult(run.file, r);
    run.Write(CheckTransmissionWhite(r.Delta_E, r.Integration_Time));
    if (!repeatOk)
        return;
    d.Protocol.SendCommand("GC4\r");
    d.Measure(1, 0);
    if (takeOut)
        d.Protocol.SendCommand("GC5\r");
    run.Write(CheckTransmissionRepeat(r.Delta_E, repeatOk));
}

// Steps 4 and 5 of the general report: the reflection and transmission white tests.
void WriteWhiteTests(CZudiruvOperations& d, ServiceRun& run)
{
    CMeasuringProtocol& p = d.Protocol;
    const bool qmx = p.Caps.qmx;
    // These models run both tests without asking for the measuring modes, and get no repeat
    // reading in transmission, so only the integration-time and lamp checks count there.
    if (p.Caps.t40) {
        run.file.Text("Test Reflection Mode:\n");
        MoveAndSettle(d, d.table.s_nXYTableMaxX - 100, d.get_ypos());
        ReflectionWhiteTest(d, run, kT40ReflectionRepeatOk, true);
        run.file.Text("\nTest Transmission Mode:\n");
        TransmissionWhiteTest(d, run, nullptr, false);
        return;
    }
    if (d.measuring.s_bR_Mode == 1) {
        run.file.Text("Test Reflection Mode:\n");
        MoveAndSettle(d, d.table.s_nXYTableMaxX - 100, d.get_ypos());
        // The move and "D" come before the calibration inside ReflectionWhiteTest.
        // WriteGeneralReport sends the same models "U" after a report that ran to its end.
        if (qmx) {
            p.moveabsxy(d.table.s_nXYTableMaxX - 200, 100);
            p.SendCommand("D\r");
        }
        ReflectionWhiteTest(d, run, kReflectionRepeatOk, qmx);
    }
    if (d.measuring.s_bT_Mode == 1) {
        run.file.Text("\nTest Transmission Mode:\n");
        p.moveabsxy(d.table.s_nXYTableWhiteRefXT, d.table.s_nXYTableWhiteRefYT);
        TransmissionWhiteTest(d, run, kTransmissionRepeatOk, qmx);
    }
}

// Returns the verdict, 1 to 3, or 0 when the link closed, a block failed, the operator cancelled
// during the parameter part or the file could not be written completely. Early returns leave the
// file to the destructor of the caller's ReportFile.
int WriteGeneralReport(CZudiruvOperations& d, ReportFile& file, const std::string& path)
{
    CMeasuringProtocol& p = d.Protocol;
    const bool handheld = p.Caps.handheld;
    ServiceRun run(file);
    d.WriteReportHeader(file, "2.0");
    if (p.bPortClosed == 1)
        return 0;
    // Lives until the function returns, so events come back on with every return below.
    EventsOff events(d.linkSettings.s_nEnableEvents);
    d.SetReflection(0);
    if (p.bPortClosed == 1)
        return 0;
    if (p.Caps.reportTestsRecognitionKey)
        d.TestRecognitionKey(file);
    // Gives the factor table a record of its own right after calibration; a reflection white test
    // that follows replaces it.
    if (handheld) {
        d.Calibrate();
        KeepRecord(d, run.reflection);
    }
    WriteWhiteTests(d, run);
    // The row is read before the table goes to x = 0, and the motor test stays on it, so that test
    // changes x alone.
    const int y = d.get_ypos();
    MoveAndSettle(d, 0, y);
    d.SetReflection(0);
    if (!handheld)
        WriteMotorTest(d, file, y);
    else
        WriteHandheldChecks(d, run, path);
    // The handheld blocks are queried only when the mode and parameters succeeded. The flag is set
    // here because a cancel or a failed handheld block returns without setting it.
    if (d.WriteModeAndParameters(file) == 0 || (handheld && !WriteHandheldBlocks(d, file))) {
        p.bPortClosed = 1;
        return 0;
    }
    if (d.measuring.s_bR_Mode == 1)
        WriteFactorTable(file, *run.reflection, false);
    if (d.measuring.s_bT_Mode == 1)
        WriteFactorTable(file, *run.transmission, true);
    // The file is closed before the verdict is returned: a verdict on a report that did not reach
    // the disk would mislead, so a failed write gives 0 instead.
    const bool written = file.Close();
    if (p.Caps.qmx)
        p.SendCommand("U\r");
    return written ? run.verdict.Value() : 0;
}

} // namespace

void kandrel::WriteMotorTest(CZudiruvOperations& d, ReportFile& file, int y)
{
    // Records the moves that were ordered. No position is read back, and the verdict stays as it
    // is.
    file.Text("\nTest Motor X:\n");
    file.Text("Goto Max X Position\n");
    MoveAndSettle(d, d.table.s_nXYTableMaxX, y);
    file.Text("Goto Min X Position\n");
    MoveAndSettle(d, 0, y);
    file.Text("Goto Home X Position\n");
    MoveAndSettle(d, d.table.s_nXYTableHomeX, y);
}

int CZudiruvOperations::GetServiceReport(const char* path, int flag)
{
    // Network units take over before anything is opened here, and only they receive `flag`. For
    // the others -1 means the report could not be opened and 0 that it is incomplete.
    if (Protocol.Caps.serviceReport == kandrel::ServiceReportKind::NetworkUnit)
        return WriteNetworkUnitReport(path, flag);
    if (Protocol.Caps.qmx)
        Report(Protocol, err::RemoveSampleHolderWarning);
    ReportFile file;
    std::string resolved;
    if (!OpenServiceReport(*this, file, path, resolved))
        return -1;
    if (Protocol.Caps.serviceReport == kandrel::ServiceReportKind::ModularUnit) {
        const int verdict = WriteModularUnitReport(file);
        return file.Close() ? verdict : 0;
    }
    return WriteGeneralReport(*this, file, resolved);
}
