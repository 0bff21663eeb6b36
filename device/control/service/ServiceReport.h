// Pieces of the service report shared by its three variants: the report file, the verdict, the
// white-reference checks and the factor tables.
#pragma once

#include "kandrel/records.h"

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>

class CZudiruvOperations;

namespace kandrel {

// The report's text file. Lines end in CR LF: "\n" of the report's own texts and the carriage
// return of copied instrument replies both become CR LF. A failed write is remembered for Close.
class ReportFile {
public:
    ReportFile() = default;
    ~ReportFile();
    ReportFile(const ReportFile&) = delete;
    ReportFile& operator=(const ReportFile&) = delete;

    // Replaces the file at `path`; false (errno set) when it cannot be opened.
    bool Open(const char* path);
    // False when a write or the close failed.
    bool Close();
    bool IsOpen() const { return file_ != nullptr; }

    void Printf(const char* format, ...) __attribute__((format(printf, 2, 3)));
    void Text(const std::string& text);
    // An instrument reply as it came: each carriage return ends a line, line feeds are dropped.
    void Reply(const char* reply);

private:
    std::FILE* file_ = nullptr;
    bool failed_ = false;
};

// 1 all passed, 2 a warning, 3 an error; a test only raises it.
class Verdict {
public:
    void Raise(int level)
    {
        if (level > value_)
            value_ = level;
    }
    int Value() const { return value_; }

private:
    int value_ = 1;
};

// One check of a white-reference reading: the line it writes (empty: none) and its level.
struct CheckResult {
    std::string line;
    int level = 1;
};

// Reflection white after calibration, with the integration-time limit.
CheckResult CheckReflectionWhite(double deltaE, long integrationTime);
// The modular units' reflection white (no integration-time limit, tighter lower bound).
CheckResult CheckModularReflectionWhite(double deltaE);
// A repeat reading on the reflection white; `okFormat` is the variant's OK line.
CheckResult CheckReflectionRepeat(double deltaE, const char* okFormat);
CheckResult CheckTransmissionWhite(double deltaE, long integrationTime);
CheckResult CheckTransmissionLamp(double deltaE); // the lamp warning alone
CheckResult CheckTransmissionRepeat(double deltaE, const char* okFormat);

inline constexpr const char* kReflectionRepeatOk = "Repeat Measurement on Reflection Reference White: %1.1f\tOK\n";
inline constexpr const char* kT40ReflectionRepeatOk = "Repeat Measurement on Reflection Reference White: %1.1f\tOKf\n";
inline constexpr const char* kTransmissionRepeatOk = "Repeat Measurement for Transmission Calibration: %1.3f\tOK\n";
inline constexpr const char* kVerifyTransmissionOk = "Verify Transmission Calibration: %1.3f\tOK\n";

// The records kept after the reflection and transmission readings, and the verdict of one report.
struct ServiceRun {
    explicit ServiceRun(ReportFile& report) : file(report) {}

    ReportFile& file;
    Verdict verdict;
    std::unique_ptr<ZudiruvData> reflection = std::make_unique<ZudiruvData>();
    std::unique_ptr<ZudiruvData> transmission = std::make_unique<ZudiruvData>();

    void Write(const CheckResult& check)
    {
        if (!check.line.empty())
            file.Text(check.line);
        verdict.Raise(check.level);
    }
};

void WriteReflectionResult(ReportFile& file, const ZudiruvData& record);
void WriteTransmissionResult(ReportFile& file, const ZudiruvData& record);
// "Reflection Factor for Reference White:" or the transmission table of a kept record.
void WriteFactorTable(ReportFile& file, const ZudiruvData& record, bool transmission);

// s_nEnableEvents off while the report's tests run, restored on every way out.
class EventsOff {
public:
    explicit EventsOff(std::int32_t& events) : events_(events), saved_(events) { events_ = 0; }
    ~EventsOff() { events_ = saved_; }
    EventsOff(const EventsOff&) = delete;
    EventsOff& operator=(const EventsOff&) = delete;

private:
    std::int32_t& events_;
    std::int32_t saved_;
};

// The report's path: the caller's, or the library folder's "Zudiruv_ServiceReport.txt". Empty when
// the caller's path is too long to be used whole.
std::string ServiceReportPath(const CZudiruvOperations& device, const char* path);
// The folder part of a report path: after an optional drive, up to and including the last separator.
std::string ReportFolderOf(const std::string& path);
// Opens the report for a variant: works out the path, cleans the folder, reports a failure (0x1102).
bool OpenServiceReport(CZudiruvOperations& device, ReportFile& file, const char* path, std::string& resolved);

// The handheld unit's own checks (sensors, slider, reference readings, wheel, debug files).
void WriteHandheldChecks(CZudiruvOperations& device, ServiceRun& run, const std::string& reportPath);
// The handheld unit's parameter and lamp blocks after the measuring mode; false when one failed.
bool WriteHandheldBlocks(CZudiruvOperations& device, ReportFile& file);
// The motor test of table units, at table row `y`.
void WriteMotorTest(CZudiruvOperations& device, ReportFile& file, int y);

} // namespace kandrel
