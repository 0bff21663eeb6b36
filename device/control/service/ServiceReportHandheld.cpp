// The handheld unit's part of the general service report: its sensors, the reference-white slider,
// readings on the reference white per condition, the wheel's hall sensors and the unit's debug files.
#include "control/ServiceReport.h"

#include "control/ModelTable.h"
#include "object/ErrorReport.h"
#include "object/ZudiruvOperations.h"
#include "util/Clock.h"
#include "util/Utf8Files.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <set>
#include <string>
#include <vector>

using namespace kandrel;

namespace {

constexpr int kReplyOk = 3;
constexpr int kReplyData = 100;
// Upper bound for text taken from one reply; the helpers below cut anything longer.
constexpr std::size_t kLineLimit = 511;
constexpr std::size_t kDebugNameLimit = 19;
constexpr int kWheelBlocks = 100;
// The operator moves the head by hand; a wheel test that never ends is given up after this.
constexpr int kWheelDeadlineSeconds = 60;

// The reply up to the character before "OK\r", carriage returns turned into line ends.
std::string UpToOk(const char* reply)
{
    // In "23.5\rOK\r" the "OK" stands at 5, and one less drops the carriage return before it,
    // leaving "23.5". A reply that begins with "OK" gives an empty text, and one without it is
    // taken whole up to the limit.
    const char* ok = std::strstr(reply, "OK\r");
    std::size_t length = ok ? static_cast<std::size_t>(ok - reply) : std::strlen(reply);
    if (ok && length > 0)
        --length;
    std::string text(reply, std::min(length, kLineLimit));
    std::replace(text.begin(), text.end(), '\r', '\n');
    return text;
}

// The reply's first line, cut at `cut` when it holds it.
std::string FirstLine(const char* reply, const char* cut = nullptr)
{
    // With the cut " Bytes", "31914 Bytes\rOK\r" becomes "31914 Bytes" and then "31914". If the
    // line end or the cut text is absent, find gives npos and substr keeps everything.
    std::string line(reply, strnlen(reply, kLineLimit));
    line = line.substr(0, line.find_first_of("\r\n"));
    if (cut)
        line = line.substr(0, line.find(cut));
    return line;
}

// One query whose reply is written when it succeeds.
void Query(CZudiruvOperations& d, const char* command, const std::function<void(const char*)>& write)
{
    // A query that fails leaves its line out of the report and does not touch the verdict. `write`
    // must use the reply at once, because the next command reuses the receive buffer.
    if (d.Protocol.SendCommand(command))
        write(d.linkSettings.s_RxBuffer);
}

// One slider query: "C6=2" twice, the second answer counts. Empty when it brought no data reply.
std::string SliderReply(CZudiruvOperations& d)
{
    CMeasuringProtocol& p = d.Protocol;
    p.SendString("C6=2\r");
    p.WaitFor(3, 0);
    p.SendString("C6=2\r");
    if (p.WaitFor(3, 0) != kReplyData)
        return {};
    // Returned as a copy, so the callers can go on searching it whatever happens to the receive
    // buffer.
    return std::string(d.linkSettings.s_RxBuffer, strnlen(d.linkSettings.s_RxBuffer, kLineLimit));
}

// The two hall values after `from`, one line each; a missing comma ends them.
void WriteHallValues(ReportFile& file, const std::string& reply, std::size_t from, const char* hall1, const char* hall2)
{
    const char* formats[2] = {hall1, hall2};
    std::size_t at = from;
    for (const char* format : formats) {
        // For "C6-2=0,512,498" read from 0, the first comma is at 6 and atoi reads 512, stopping
        // at the next comma; the search then goes on from 7, finds the comma at 10 and reads 498.
        at = reply.find(',', at);
        if (at == std::string::npos)
            return;
        ++at;
        file.Printf(format, std::atoi(reply.c_str() + at));
    }
}

void WriteSliderHome(CZudiruvOperations& d, ReportFile& file)
{
    // Two attempts: if the first answer does not show the home state, the operator is asked to
    // move the slider, and the second answer is taken as it is. An empty reply uses up an attempt
    // without a prompt, and two of them leave this section out.
    for (int attempt = 0; attempt < 2; ++attempt) {
        const std::string reply = SliderReply(d);
        if (reply.empty())
            continue;
        const bool home = reply.find("C6-2=0") != std::string::npos;
        if (!home && attempt == 0) {
            Report(d.Protocol, err::SliderToHome);
            continue;
        }
        // State 1 on the last attempt means the slider still is not home; the warning is written
        // and the hall values of that state are reported anyway.
        std::size_t from = reply.find("C6-2=1");
        if (from != std::string::npos)
            file.Text("Slider calibration may be wrong!\n");
        else
            from = reply.find("C6-2=0");
        file.Text("Reference White Slider\n");
        if (from != std::string::npos)
            WriteHallValues(file, reply, from, "Reference White Home Position Hall1: %i\n",
                            "Reference White Home Position Hall2: %i\n");
        return;
    }
}

void WriteSliderCalibration(CZudiruvOperations& d, ReportFile& file)
{
    for (int attempt = 0; attempt < 2; ++attempt) {
        const std::string reply = SliderReply(d);
        if (reply.empty())
            continue;
        // The first attempt accepts only state 1 and otherwise prompts the operator. The second
        // also takes state 0, so the hall values reach the report even if the slider was not
        // moved.
        std::size_t from = reply.find("C6-2=1");
        if (from == std::string::npos && attempt == 1)
            from = reply.find("C6-2=0");
        if (from != std::string::npos) {
            WriteHallValues(file, reply, from, "Reference White Calibration Position Hall1: %i\n",
                            "Reference White Calibration Position Hall2: %i\n");
            break;
        }
        if (attempt == 1)
            break;
        Report(d.Protocol, err::SliderToCalibration);
    }
    file.Text("\n");
}

void WriteReferenceReadings(CZudiruvOperations& d, ServiceRun& run)
{
    CMeasuringProtocol& p = d.Protocol;
    // Refers to the live record, which each reading renews; the first of the two is therefore
    // saved in `first` before the second arrives.
    const ZudiruvData& r = d.measuring.s_ZudiruvData;
    for (int condition = 0; condition < 3; ++condition) {
        run.file.Printf("M%i Measurements on Reference White\n", condition);
        char command[16];
        std::snprintf(command, sizeof command, "SMC=%i\r", condition);
        p.SendCommand(command);
        double first[3] = {};
        for (int reading = 1; reading <= 2; ++reading) {
            p.SendString("M8\r");
            p.WaitFor(3, 0);
            run.file.Printf("M%i Measurement %i Reflection Reference White L=%1.4f\n", condition, reading, r.Lab_L);
            run.file.Printf("M%i Measurement %i Reflection Reference White a=%1.4f\n", condition, reading, r.Lab_a);
            run.file.Printf("M%i Measurement %i Reflection Reference White b=%1.4f\n", condition, reading, r.Lab_b);
            if (reading == 1) {
                first[0] = r.Lab_L;
                first[1] = r.Lab_a;
                first[2] = r.Lab_b;
            }
        }
        // Euclidean distance between the two readings in L, a and b. Differences of 0.3, 0.4 and 0
        // give 0.5 and the OK line; 0.6, 0.8 and 0.5 give about 1.12, an error that raises the
        // verdict to 3. Exactly 1.0 still passes.
        const double distance = std::sqrt(std::pow(r.Lab_L - first[0], 2) + std::pow(r.Lab_a - first[1], 2) +
                                          std::pow(r.Lab_b - first[2], 2));
        if (distance > 1.0) {
            run.file.Printf("Error: Check Reflection Reference White, %2.1f\n", distance);
            run.verdict.Raise(3);
        } else {
            run.file.Printf("M%i Repeat Measurement on Reflection Reference White: %1.1f\tOK\n", condition, distance);
        }
        run.file.Text("\n");
    }
}

void ReturnSliderHome(CZudiruvOperations& d)
{
    CMeasuringProtocol& p = d.Protocol;
    // The readings end on condition 2, so condition 0 is set again before the remaining tests.
    p.SendCommand("SMC=0\r");
    // Some models answer with an "OK" when their calibration is over, so the code can wait for it;
    // with the others the operator is told to wait.
    if (models::EndsCalibrationItself(p.IdentifyModel()))
        p.WaitFor(20, 1);
    else
        Report(p, err::WaitForCalibration);
    Report(p, err::MoveSliderHome);
    // Prompts at most twice, then the report goes on whether or not the slider is home.
    for (int attempt = 0; attempt < 2; ++attempt) {
        const std::string reply = SliderReply(d);
        if (reply.empty())
            continue;
        if (reply.find("C6-2=0") != std::string::npos)
            return;
        Report(p, err::SliderToHome);
    }
}

// The wheel test: the operator moves the head while the unit reports its hall sensors per block.
void WriteWheelSensors(CZudiruvOperations& d, ReportFile& file)
{
    CMeasuringProtocol& p = d.Protocol;
    Report(p, err::MoveHead);
    char command[32];
    std::snprintf(command, sizeof command, "L2=%i,50\r", kWheelBlocks);
    p.SendString(command);
    // The start values lie at the opposite ends, so the first block counted sets both extremes. If
    // none is counted, the report shows max 0 and min 1024.
    int hall1Max = 0, hall1Min = 1024, hall2Max = 0, hall2Min = 1024;
    // Zero at the start, and all 100 entries are printed: a scan that ends early fills the rest of
    // the list with zeros.
    std::array<int, kWheelBlocks> positions{};
    int taken = 0;
    const std::int64_t deadline = Clock::nowSeconds() + kWheelDeadlineSeconds;
    for (;;) {
        p.DoEvents();
        // Checked on every pass, so neither a cancel nor the deadline depends on the unit sending
        // another block.
        if (d.run.s_bCancel != 0 || Clock::nowSeconds() >= deadline) {
            // A cancel or a head that is never moved ends the scan on the unit too.
            if (d.run.s_bCancel == 1)
                d.run.s_bCancel = 2;
            p.SendString("STOP\r");
            break;
        }
        // 1 means a block has arrived and 0 that there is none yet, in which case the loop waits
        // for input. Every other value ends the scan, and what was gathered so far is still
        // written.
        const int step = p.QueryMeasure();
        if (step != 0 && step != 1)
            break;
        if (step == 0) {
            p.WaitForInput(1);
            continue;
        }
        const int k = taken++;
        // The first block is left out of the extremes and the positions, so entry 0 of the list
        // stays 0.
        if (k > 0) {
            const auto* raw = d.measuring.s_ZudiruvData.Raw_Counts;
            hall1Max = std::max(hall1Max, static_cast<int>(raw[5]));
            hall1Min = std::min(hall1Min, static_cast<int>(raw[5]));
            hall2Max = std::max(hall2Max, static_cast<int>(raw[6]));
            hall2Min = std::min(hall2Min, static_cast<int>(raw[6]));
            positions[static_cast<std::size_t>(k)] = static_cast<int>(raw[2]);
        }
        // The header value reaching the requested count ends the scan without "STOP".
        if (p.HeaderValue >= kWheelBlocks)
            break;
        // Stops the unit when 100 blocks were taken and the header value has not ended the scan.
        // This also keeps `k` at 99 or below, the last valid index of `positions`.
        if (taken == kWheelBlocks) {
            p.SendString("STOP\r");
            break;
        }
    }
    file.Printf("\nWheel Hall Sensors\nWheel Hall1 max: %i\nWheel Hall1 min: %i\nWheel Hall2 max: %i\nWheel Hall2 min: "
                "%i\n",
                hall1Max, hall1Min, hall2Max, hall2Min);
    for (int position : positions)
        file.Printf("%i\n", position);
}

// Names of the unit's debug files in a listing: each "DEBUG" that does not begin "DEBUGINFO",
// up to the next "."; names that could leave the folder are not taken, each name once.
std::vector<std::string> DebugNames(const std::string& listing)
{
    std::vector<std::string> names;
    std::set<std::string> seen;
    // From "DEBUG1.BIN DEBUGINFO.TXT DEBUG2.BIN" this yields DEBUG1 and DEBUG2. Searching again
    // from one character further on also finds names that follow a rejected one.
    for (std::size_t at = listing.find("DEBUG"); at != std::string::npos; at = listing.find("DEBUG", at + 1)) {
        if (listing.compare(at, 9, "DEBUGINFO") == 0)
            continue;
        const std::size_t dot = listing.find('.', at);
        if (dot == std::string::npos)
            continue;
        // Keeps the part before the dot, at most 19 characters. WriteDebugFiles adds ".BIN" again
        // for both the path on the unit and the local one.
        const std::string name = listing.substr(at, std::min(dot - at, kDebugNameLimit));
        // The character test comes first, so only accepted names enter `seen`. A space or line end
        // shows that the dot belongs to a later entry of the listing.
        if (name.find_first_of("\\/:\r\n ") != std::string::npos || !seen.insert(name).second)
            continue;
        names.push_back(name);
    }
    return names;
}

void WriteDebugFiles(CZudiruvOperations& d, ReportFile& file, const std::string& reportPath)
{
    CMeasuringProtocol& p = d.Protocol;
    p.SendCommand("zudiruv_cd \\SYS\\TEMP\r");
    if (!p.SendCommand("zudiruv_ls\r"))
        return;
    // Copied before the transfers below, which use the same link.
    const std::string listing(d.linkSettings.s_RxBuffer);
    // Beside the report; a report path without a folder puts them in the working folder.
    const std::size_t slash = reportPath.find_last_of('/');
    const std::string folder = slash == std::string::npos ? std::string() : reportPath.substr(0, slash + 1);
    for (const std::string& name : DebugNames(listing)) {
        std::string devicePath = "\\SYS\\TEMP\\" + name + ".BIN";
        const std::string local = folder + name + ".BIN";
        // A file that cannot be fetched is skipped without a line in the report. Fetched files
        // stay beside the report after their content has been copied.
        if (d.GetFile(devicePath.data(), local.c_str(), nullptr) != 1)
            continue;
        file.Text("\n" + name + ":\n");
        if (std::FILE* copied = OpenFileUtf8(local.c_str(), "rb")) {
            std::string content;
            char buffer[4096];
            for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, copied)) > 0;)
                content.append(buffer, n);
            std::fclose(copied);
            // Read as text: its CR LF line ends come back as the report's own.
            std::string text;
            // Text turns each "\n" into CR LF, so a "\r" directly before one is dropped; otherwise
            // the report would hold CR CR LF. A carriage return standing alone is kept.
            for (std::size_t i = 0; i < content.size(); ++i)
                if (!(content[i] == '\r' && i + 1 < content.size() && content[i + 1] == '\n'))
                    text += content[i];
            file.Text(text);
        }
    }
}

} // namespace

void kandrel::WriteHandheldChecks(CZudiruvOperations& d, ServiceRun& run, const std::string& reportPath)
{
    ReportFile& file = run.file;
    Query(d, "MEASURE_V=1\r", [&](const char* reply) { file.Text(UpToOk(reply) + "\n"); });
    Query(d, "GET_TEMPERATURE\r", [&](const char* reply) { file.Text(UpToOk(reply) + "\n"); });
    Query(d, "GET_HUMIDITY\r", [&](const char* reply) { file.Text(FirstLine(reply, "%") + "\n\n"); });
    Query(d, "GET_SD_CAPACITY\r", [&](const char* reply) { file.Text("SD " + FirstLine(reply, " Bytes") + "\n\n"); });
    Query(d, "GET_WIFI_STATE\r", [&](const char* reply) { file.Text(UpToOk(reply) + "\n"); });
    Query(d, "GET_WIFI_ID\r", [&](const char* reply) { file.Text("MAC Adress: " + FirstLine(reply) + "\n"); });
    Query(d, "GET_WIFI_FIRMWARE\r", [&](const char* reply) { file.Text("Wifi Firmware: " + FirstLine(reply) + "\n\n"); });
    // The slider steps depend on their order: home values first, then the operator inserts the
    // slider, its calibration values and the readings on the white follow, and only then does it
    // go back home.
    WriteSliderHome(d, file);
    Report(d.Protocol, err::InsertSlider);
    WriteSliderCalibration(d, file);
    WriteReferenceReadings(d, run);
    ReturnSliderHome(d);
    WriteWheelSensors(d, file);
    WriteDebugFiles(d, file, reportPath);
}

bool kandrel::WriteHandheldBlocks(CZudiruvOperations& d, ReportFile& file)
{
    CMeasuringProtocol& p = d.Protocol;
    const auto block = [&]() {
        if (p.WaitFor(10, 1) != kReplyOk)
            return false;
        file.Reply(d.linkSettings.s_RxBuffer);
        return true;
    };
    if (p.SendString("C9\r")) {
        // "C9" is answered by two blocks, each with its own "OK". Both must be read here, or the
        // second would be taken for the answer to "GLL".
        if (!block())
            return false;
        p.bPortClosed = 0;
        if (!block())
            return false;
    }
    // If "GLL" cannot be sent, the blocks after it are skipped as well and the result is still
    // true; only a missing answer counts as a failure.
    if (!p.SendString("GLL\r"))
        return true;
    if (!block())
        return false;
    for (const char* command : {"X5\r", "X7\r"})
        if (p.SendString(command) && !block())
            return false;
    return true;
}
