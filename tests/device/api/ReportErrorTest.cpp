/*
 * Drives a report through its whole path: the number is put in front as hex, the text gets its
 * closing tag, parameters fill the placeholders, and the result goes to the error handler, then
 * the global device's debug handler, then the warning box, or to stderr when no handler is
 * installed. The three stub handlers append to one shared log, so a test reads from it both who
 * was called and in what order. The fixture must make its device the global instance first,
 * because debug delivery goes through that pointer. Separate tests cover length limits and a
 * report raised by a second device.
 */
#include "api/DeviceManager.h"
#include "object/ErrorReport.h"
#include "object/Library.h"
#include "object/ZudiruvOperations.h"
#include "kandrel/errors.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// OnError and OnDebug receive nothing but the text, so the record has to live at file level; SetUp
// empties it before each test.
std::vector<std::string> calls; // "E:", "D:", "W:" followed by the text received
// Zero lets the report travel on to the next handler; any other value ends the chain at the error
// handler.
int errorAnswer = 0;
// Holds the pointer as received, not a copy, so it may be dereferenced only while the list behind
// it still exists.
const char** boxParameters = nullptr;

int OnError(const char* text)
{
    calls.push_back(std::string("E:") + text);
    return errorAnswer;
}
void OnDebug(const char* text)
{
    calls.push_back(std::string("D:") + text);
}
// The answer 5 differs from both answers used for OnError, so a returned 5 can only have come from
// the box.
int OnBox(const char* text, const char** parameters, void*)
{
    calls.push_back(std::string("W:") + text);
    boxParameters = parameters;
    return 5;
}

// One registered device as the global instance, with all three handlers installed.
class ReportErrorTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Saved before anything is replaced, so that TearDown can put back exactly what this test
        // found.
        saved_ = GlobalDeviceInstance;
        manager_.CreateUnconnectedGlobalInstance();
        device = manager_.GetGlobalInstance();
        GlobalDeviceInstance = device;
        calls.clear();
        errorAnswer = 0;
        boxParameters = nullptr;
        Zudiruv_SetErrorHandler_d(OnError, device);
        Zudiruv_SetDebugMessageHandler_d(OnDebug, device);
        device->Protocol.WarningBoxHandler = OnBox;
        // The value itself is ignored by OnBox, but it must not be null: without a user value the
        // box is skipped.
        device->Protocol.WarningBoxUserValue = &boxUser_;
    }
    void TearDown() override
    {
        manager_.CloseAll();
        GlobalDeviceInstance = saved_;
    }

    // Takes the vector by value so it can append the terminating null. The list dies on return,
    // which is why tests that inspect boxParameters call ReportError directly.
    int Report(int number, const char* text, std::vector<const char*> parameters)
    {
        parameters.push_back(nullptr);
        return device->Protocol.ReportError(number, text, parameters.data());
    }

    CZudiruvOperations* device = nullptr;

private:
    kandrel::DeviceManager manager_;
    CZudiruvOperations* saved_ = nullptr;
    int boxUser_ = 1;
};

// One template with its parameters; `expected` is the delivered text without the log's "E:"
// prefix.
struct Substitution {
    int number;
    const char* text;
    std::vector<const char*> parameters;
    const char* expected;
};

// Surplus parameters are ignored, and a placeholder without a parameter stays visible as "%s".
// Inserted text is not scanned again: with "x%sy.txt" and "13", the 13 lands after "Code", not
// inside the file name.
TEST_F(ReportErrorTest, ParametersFillThePlaceholdersInOrder)
{
    const std::vector<Substitution> cases = {
        {0x1101, "Error: File not found <%s>.\n", {"a.txt"}, "0x1101 Error: File not found <a.txt>.\n (Kandrel)\n"},
        {0x302, "Warning: Patch size (%smm x %smm) too small for %smm aperture.\n", {"5", "6", "8"},
         "0x302 Warning: Patch size (5mm x 6mm) too small for 8mm aperture.\n (Kandrel)\n"},
        {0x1203, "Error: Command failed: %s.\n", {"V1=2", "extra"}, "0x1203 Error: Command failed: V1=2.\n (Kandrel)\n"},
        {0x1102, "Error: Unable to open file <%s>. Code %s.\n", {"b.txt"},
         "0x1102 Error: Unable to open file <b.txt>. Code %s.\n (Kandrel)\n"},
        {0x201, "Warning: lost.\n", {}, "0x201 Warning: lost.\n (Kandrel)\n"},
        // Outside text that looks like a placeholder stays text.
        {0x1106, "Error sending file <%s>. Code %s.\n", {"x%sy.txt", "13"},
         "0x1106 Error sending file <x%sy.txt>. Code 13.\n (Kandrel)\n"},
    };
    for (const Substitution& c : cases) {
        calls.clear();
        // Ending the chain at the error handler leaves exactly one log entry per case, the one
        // holding the substituted text.
        errorAnswer = 1;
        Report(c.number, c.text, c.parameters);
        ASSERT_EQ(calls.size(), 1u) << c.text;
        EXPECT_EQ(calls[0], std::string("E:") + c.expected);
        EXPECT_EQ(Zudiruv_ErrorGetLast_d(device), c.number);
    }
}

TEST_F(ReportErrorTest, ChainRunsErrorThenGlobalDebugThenWarningBox)
{
    const char* path = "a.txt";
    const char* list[] = {path, nullptr};
    // The result is the 5 answered by the warning box, the last handler in the chain.
    EXPECT_EQ(device->Protocol.ReportError(0x1101, "Error: File not found <%s>.\n", list), 5);
    const std::string final = "0x1101 Error: File not found <a.txt>.\n (Kandrel)\n";
    ASSERT_EQ(calls.size(), 3u);
    EXPECT_EQ(calls[0], "E:" + final);
    EXPECT_EQ(calls[1], "D:" + final);
    // The warning box gets the template with its placeholder, and the parameters apart.
    EXPECT_EQ(calls[2], "W:0x1101 Error: File not found <%s>.\n (Kandrel)\n");
    // Compares addresses: the box is given the caller's own array.
    EXPECT_EQ(boxParameters, list);
}

TEST_F(ReportErrorTest, ErrorHandlerAnsweringNonZeroEndsTheChain)
{
    errorAnswer = 1;
    // The error handler's answer becomes the result, and neither the debug handler nor the box is
    // reached.
    EXPECT_EQ(kandrel::Report(device->Protocol, kandrel::err::CrcCheck), 1);
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0], "E:0x1104 Error: CRC check.\n (Kandrel)\n");
    EXPECT_EQ(Zudiruv_ErrorGetLast_d(device), 0x1104);
    // The first read hands out the number and resets it, so the second one finds 0.
    EXPECT_EQ(Zudiruv_ErrorGetLast_d(device), 0);
}

// Where a desktop library shows its "Warning" box, a client that installed a handler hears of the
// report through its handlers alone: its stderr stays its own. Only a client without any handler finds
// the text on stderr.
TEST_F(ReportErrorTest, StderrOnlyForAClientWithoutAnyHandler)
{
    struct Installed {
        const char* client;
        bool error;
        int answer;
        bool debug;
        bool box;
        // Expected first letters of the log; an empty string marks the one client whose report
        // must go to stderr.
        const char* heard;
    };
    const Installed clients[] = {
        {"error handler that ends the chain", true, 1, false, false, "E"},
        {"error handler that passes it on", true, 0, false, false, "E"},
        {"debug handler", false, 0, true, false, "D"},
        {"warning-box handler", false, 0, false, true, "W"},
        {"no handler", false, 0, false, false, ""},
    };
    // The carriage return inside the parameter is expected to arrive unchanged.
    const std::string final = "0x1203 Error: Command failed: V79=8\r.\n (Kandrel)\n";
    for (const Installed& c : clients) {
        Zudiruv_SetErrorHandler_d(c.error ? OnError : nullptr, device);
        Zudiruv_SetDebugMessageHandler_d(c.debug ? OnDebug : nullptr, device);
        // The user value from SetUp stays in place, so an installed box handler can really be
        // called.
        device->Protocol.WarningBoxHandler = c.box ? OnBox : nullptr;
        errorAnswer = c.answer;
        calls.clear();
        ::testing::internal::CaptureStderr();
        Report(0x1203, "Error: Command failed: %s.\n", {"V79=8\r"});
        const std::string onStderr = ::testing::internal::GetCapturedStderr();
        std::string heard;
        for (const std::string& call : calls)
            heard += call[0];
        EXPECT_EQ(heard, c.heard) << c.client;
        // The box is sent the template with "%s" still in it, so its entry cannot be compared with
        // the substituted text.
        if (!calls.empty() && calls[0][0] != 'W') {
            EXPECT_EQ(calls[0].substr(2), final) << c.client;
        }
        // The stderr form puts "Warning: " in front even of an error, giving "Warning: 0x1203
        // Error: Command failed: ...".
        EXPECT_EQ(onStderr, *c.heard ? "" : "Warning: " + final) << c.client;
        EXPECT_EQ(Zudiruv_ErrorGetLast_d(device), 0x1203) << c.client;
    }
}

TEST_F(ReportErrorTest, WarningBoxWithoutUserValueIsNeverCalled)
{
    device->Protocol.WarningBoxUserValue = nullptr;
    kandrel::Report(device->Protocol, kandrel::err::NoAnswer);
    // The handler is still installed; the null user value alone keeps the "W:" entry out.
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(calls[0].substr(0, 2), "E:");
    EXPECT_EQ(calls[1].substr(0, 2), "D:");
}

TEST_F(ReportErrorTest, NullParameterListReachesTheBoxAsAnEmptyList)
{
    device->Protocol.ReportError(0xA002, "Actual Spectrum saved as dark!\n", nullptr);
    // A box handler can therefore walk the list up to its null entry without first testing the
    // list pointer.
    ASSERT_NE(boxParameters, nullptr);
    EXPECT_EQ(boxParameters[0], nullptr);
}

TEST_F(ReportErrorTest, LongReportIsCutAndStillDelivered)
{
    const std::string text(1000, 'a');
    kandrel::Report(device->Protocol, {0x1103, text.c_str()});
    ASSERT_EQ(calls.size(), 3u);
    const std::string received = calls[0].substr(2);
    // The prefix and 1000 letters make 1007 bytes before any closing tag, so the report has to be
    // cut to the limit.
    EXPECT_EQ(received.size(), kandrel::kReportLimit);
    EXPECT_EQ(received.rfind("0x1103 aaa", 0), 0u);
    // Reads the field directly, which, unlike Zudiruv_ErrorGetLast_d, does not depend on a read
    // that resets it.
    EXPECT_EQ(device->run.nLastError, 0x1103);
}

TEST_F(ReportErrorTest, CutNeverSplitsAUtf8Character)
{
    // "ä" is two bytes; with the prefix "0x1103 " (7 bytes) the 800-byte limit falls inside one.
    std::string text;
    while (text.size() < 900)
        text += "\xC3\xA4";
    const std::string formatted = kandrel::FormatReport(0x1103, text.c_str());
    // The prefix leaves 793 bytes, room for 396 whole characters (792 bytes); 7 + 792 = 799, one
    // below the limit.
    EXPECT_EQ(formatted.size(), kandrel::kReportLimit - 1);
    // Ending on the second byte of the character shows that it is complete, and that the closing
    // tag was cut away.
    EXPECT_EQ(static_cast<unsigned char>(formatted.back()), 0xA4);
}

TEST_F(ReportErrorTest, GrowthByParametersIsCut)
{
    const std::string big(2000, 'p');
    const char* list[] = {big.c_str(), nullptr};
    const std::string final = kandrel::SubstituteParameters("<%s>", list);
    // Uncut, the result would be 1 + 2000 + 1 = 2002 characters. Substitution has its own limit,
    // apart from the one on the formatted template.
    EXPECT_EQ(final.size(), kandrel::kReportFinalSize - 1);
    EXPECT_EQ(final[0], '<');
}

TEST_F(ReportErrorTest, ReportOfAnotherDeviceGoesToTheGlobalDebugHandler)
{
    kandrel::DeviceManager other;
    other.CreateTcpDevice();
    CZudiruvOperations* second = other.GetInstanceFor(other.TcpEntries(), 0);
    second->Protocol.WarningBoxHandler = OnBox;
    // Any non-null pointer serves here; it only has to let the box be called.
    second->Protocol.WarningBoxUserValue = second;
    kandrel::Report(second->Protocol, kandrel::err::Sending, {"file.bin"});
    // The second device has no handlers of its own except the box, so the "D:" entry comes from
    // the handler installed on the global device.
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(calls[0], "D:0xA003 Sending file.bin.\n (Kandrel)\n");
    EXPECT_EQ(calls[1], "W:0xA003 Sending %s.\n (Kandrel)\n");
    EXPECT_EQ(second->run.nLastError, 0xA003);
    // The number is recorded on the reporting device alone, even though the global device's
    // handler heard the text.
    EXPECT_EQ(device->run.nLastError, 0);
}

} // namespace
