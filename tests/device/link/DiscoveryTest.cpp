// Network discovery: the browse logic fed by a fake browser, and the whole path through a private
// avahi-daemon that announces the simulator, where the machine lets one run.
#include "LinkTestDevice.h"
#include "link/Discovery.h"
#include "../../support/SimulatorFixture.h"
#include "../../support/EndsWithTheTest.h"

#include "kandrel/devices.h"
#include "kandrel/files.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

using kandrel::DnsRecord;
namespace fs = std::filesystem;

namespace {

// Builds the three records of one announced service: SRV with the port, PTR with the instance name
// and A with the address. The address must be dotted IPv4 text. The A record comes last, which
// lets a test make an announcement without an address by dropping the final element.
std::vector<DnsRecord> Announcement(const char* address, const std::string& name, int port)
{
    std::vector<DnsRecord> records(3);
    records[0].type = DnsRecord::SRV;
    records[0].port = port;
    records[1].type = DnsRecord::PTR;
    records[1].target = name;
    records[2].type = DnsRecord::A;
    inet_pton(AF_INET, address, &records[2].ipv4);
    return records;
}

// Answers every browse at once with the announcements it was given, from a thread of its own.
class FakeBrowser final : public kandrel::DnsServiceBrowser {
public:
    explicit FakeBrowser(std::vector<std::vector<DnsRecord>> answers) : answers_(std::move(answers)) {}
    // The threads use the answers and the flag of this object, so they have to finish before its
    // members go. Destroying a thread that was not joined would also end the process.
    ~FakeBrowser() override
    {
        for (auto& t : threads_)
            t.join();
    }
    void* Browse(const std::string& queryName, Callback callback) override
    {
        queries.push_back(queryName);
        ++browses;
        // Only one of the two service types gets answers, so each announcement is delivered once
        // per discovery.
        if (queryName.find("_Zudiruv_") != std::string::npos)
            threads_.emplace_back([this, callback] {
                for (const auto& a : answers_)
                    callback(a);
                // Set after the last callback, so a true value means every announcement was
                // delivered.
                answered = true;
            });
        // The handle is only a token: Cancel ignores it, and a later push_back may move the string
        // it points to.
        return &queries.back();
    }
    void Cancel(void*) override { ++cancelled; }

    // Not atomic, unlike the two counters below: the tests read the queries and the number of
    // cancels only after the discovery has returned.
    std::vector<std::string> queries;
    int cancelled = 0;
    std::atomic<int> browses{0}; // seen by a test thread while the discovery runs in another
    std::atomic<bool> answered{false};

private:
    std::vector<std::vector<DnsRecord>> answers_;
    std::vector<std::thread> threads_;
};

// Calls a getter whose size argument is the room on entry and the text length on return. An empty
// text and a length of 0 both come back as an empty string.
std::string Text(void (*getter)(unsigned, char*, int*), unsigned index, int size = 10000)
{
    std::string buffer(static_cast<std::size_t>(std::max(size, 1)), 'x');
    getter(index, buffer.data(), &size);
    return size > 0 && buffer[0] ? std::string(buffer.c_str()) : std::string();
}

class Discovery : public ::testing::Test {
protected:
    // Ownership passes to the library; the returned pointer is good only until the browser is
    // replaced, at the latest in TearDown.
    FakeBrowser* Install(std::vector<std::vector<DnsRecord>> answers)
    {
        auto browser = std::make_unique<FakeBrowser>(std::move(answers));
        FakeBrowser* raw = browser.get();
        kandrel::SetDnsServiceBrowser(std::move(browser));
        return raw;
    }
    // The browser is global to the library, so it is taken out again before the next test can meet
    // it.
    void TearDown() override { kandrel::SetDnsServiceBrowser(nullptr); }
};

} // namespace

TEST_F(Discovery, EntriesOrderedByAddressTextWithTheLaterAnnouncement)
{
    FakeBrowser* browser = Install({
        Announcement("192.168.1.9", "QMX-one._Zudiruv_Device._tcp.local", 9760),
        Announcement("192.168.1.10", "Old-unit._Quenvari_Device._tcp.local", 9761),
        Announcement("192.168.1.9", "QMX-renamed._Zudiruv_Device._tcp.local", 9762),
        Announcement("10.0.0.1", "plain-name", 9763),
    });
    std::vector<DnsRecord> noAddress = Announcement("10.0.0.2", "x", 1);
    noAddress.pop_back();
    kandrel::OnDnsBrowseResult(noAddress); // nothing stored without an address

    // The fake answers at once; one second of browsing collects it.
    ASSERT_EQ(Zudiruv_DiscoverTCPDevices(1), 3);
    EXPECT_TRUE(browser->answered);
    EXPECT_EQ(browser->queries,
              (std::vector<std::string>{"_Quenvari_Device._tcp.local", "_Zudiruv_Device._tcp.local"}));
    EXPECT_EQ(browser->cancelled, 2);
    EXPECT_EQ(Text(Zudiruv_Get_IPAddressByIndex_d, 0), "10.0.0.1");
    EXPECT_EQ(Text(Zudiruv_Get_HostnameByIndex_d, 0), "plain-name");
    EXPECT_EQ(Text(Zudiruv_Get_IPAddressByIndex_d, 1), "192.168.1.10");
    EXPECT_EQ(Text(Zudiruv_Get_HostnameByIndex_d, 1), "Old-unit");
    EXPECT_EQ(Text(Zudiruv_Get_IPAddressByIndex_d, 2), "192.168.1.9");
    EXPECT_EQ(Text(Zudiruv_Get_HostnameByIndex_d, 2), "QMX-renamed");
    // Devices found over the network do not count as USB devices.
    EXPECT_EQ(Zudiruv_Get_uNumUSBDevices_d(), 0u);
}

TEST_F(Discovery, TextGettersReportTheLengthAndCopyOnlyWhenItFits)
{
    Install({Announcement("10.1.2.3", "unit", 1)});
    ASSERT_EQ(Zudiruv_DiscoverTCPDevices(1), 1);
    char buffer[16] = "unchanged";
    int size = 8; // "10.1.2.3" is 8 characters: no room for the terminator
    Zudiruv_Get_IPAddressByIndex_d(0, buffer, &size);
    // The length is reported even though nothing was copied, so a caller can learn how much room
    // to provide. The buffer is emptied instead of holding a cut-off address.
    EXPECT_EQ(size, 8);
    EXPECT_STREQ(buffer, "");
    // Eight characters and the terminator, the smallest room that works.
    size = 9;
    Zudiruv_Get_IPAddressByIndex_d(0, buffer, &size);
    EXPECT_STREQ(buffer, "10.1.2.3");
    size = 16;
    // Only index 0 exists, so this one yields length 0 and an empty text.
    Zudiruv_Get_HostnameByIndex_d(5, buffer, &size);
    EXPECT_EQ(size, 0);
    EXPECT_STREQ(buffer, "");
}

TEST_F(Discovery, ZeroSecondsDoesNotWaitAndCancelEndsALongDiscoveryWithinASecond)
{
    FakeBrowser* browser = Install({});
    // A discovery that waited would browse for at least one whole second. The first call also
    // initialises the library (files, the driver library): only the second is timed.
    EXPECT_EQ(Zudiruv_DiscoverTCPDevices(0), 0);
    auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(Zudiruv_DiscoverTCPDevices(0), 0);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(900));

    // The cancel comes once both browses run (a cancel before the start is reset by it). The bounds
    // tell a cancelled discovery from one that runs its fifteen seconds, however loaded the machine.
    browser->browses = 0;
    // Starts at a value the check below does not accept, so the 0 expected there must come from
    // the worker.
    std::atomic<int> result{-1};
    start = std::chrono::steady_clock::now();
    std::thread worker([&] { result = Zudiruv_DiscoverTCPDevices(15); });
    // Limits the wait, so a discovery that never starts browsing fails the test instead of hanging
    // it.
    const auto bound = start + std::chrono::seconds(10);
    while (browser->browses < 2 && std::chrono::steady_clock::now() < bound)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    EXPECT_EQ(browser->browses, 2) << "the discovery started";
    const auto cancelAt = std::chrono::steady_clock::now();
    Zudiruv_CancelDiscoverTCPDevices();
    // The worker writes to a local variable by reference, so it has to end before the result is
    // read and before the test returns.
    worker.join();
    EXPECT_EQ(result, 0);
    EXPECT_LT(std::chrono::steady_clock::now() - cancelAt, std::chrono::seconds(5));
}

// ---- a real avahi-daemon on a private system bus ----

namespace {

// Starts a program with its output and errors going to one log file, which WaitForText can then
// watch. The first argument must be a full path, since execv does not search PATH. The caller gets
// the process id, or -1 when fork fails, which Stop ignores.
pid_t Spawn(const std::vector<std::string>& argv, const std::string& output)
{
    // Taken before the fork, so that the child knows the test process it must not outlive.
    const pid_t test = ::getpid();
    const pid_t pid = ::fork();
    if (pid == 0) {
        tessora::test::EndWithTheTest(test);
        const int fd = ::open(output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        ::dup2(fd, STDOUT_FILENO);
        ::dup2(fd, STDERR_FILENO);
        std::vector<char*> args;
        for (const auto& a : argv)
            args.push_back(const_cast<char*>(a.c_str()));
        // execv finds the end of the argument list by this null pointer.
        args.push_back(nullptr);
        ::execv(args[0], args.data());
        ::_exit(127);
    }
    return pid;
}

// Asks politely first and waits up to 300 x 10 ms = 3 seconds, then kills. Either way the child is
// reaped, so no zombie stays behind.
void Stop(pid_t pid)
{
    if (pid <= 0)
        return;
    ::kill(pid, SIGTERM);
    for (int i = 0; i < 300 && ::waitpid(pid, nullptr, WNOHANG) == 0; ++i)
        ::poll(nullptr, 0, 10);
    // Zero means the child still runs. Had the loop reaped it, this call would return -1, and no
    // signal goes to an id that may already belong to another process.
    if (::waitpid(pid, nullptr, WNOHANG) == 0) {
        ::kill(pid, SIGKILL);
        ::waitpid(pid, nullptr, 0);
    }
}

// Reads the whole file anew every 50 ms, because the program is still writing to it. A file that
// does not exist yet counts as empty.
bool WaitForText(const fs::path& file, const std::string& text, int timeoutMs)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (std::chrono::steady_clock::now() < end) {
        std::ifstream in(file);
        const std::string content{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
        if (content.find(text) != std::string::npos)
            return true;
        ::poll(nullptr, 0, 50);
    }
    return false;
}

// Runs a private D-Bus system bus with an avahi-daemon on it. The constructor does not fail the
// test: it puts an explanation into reason, and an empty reason means the daemon is up. The bus
// has to start first, because the daemon registers on it.
class AvahiDaemon {
public:
    AvahiDaemon()
    {
        if (!fs::exists("/usr/sbin/avahi-daemon") || !fs::exists("/usr/bin/dbus-daemon")
            || !fs::exists("/usr/bin/avahi-publish")) {
            reason = "avahi-daemon, dbus-daemon or avahi-publish is not installed";
            return;
        }
        // The process id in the name keeps test programs that run at the same time apart.
        folder = fs::temp_directory_path() / ("kandrel-avahi-" + std::to_string(::getpid()));
        fs::create_directories(folder);
        const std::string bus = (folder / "bus").string();
        std::ofstream(folder / "dbus.conf")
            << "<!DOCTYPE busconfig PUBLIC \"-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN\"\n"
               " \"http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd\">\n"
               "<busconfig><type>system</type><listen>unix:path=" << bus << "</listen><auth>EXTERNAL</auth>"
               "<policy context=\"default\"><allow user=\"*\"/><allow own=\"*\"/><allow send_type=\"method_call\"/>"
               "<allow send_destination=\"*\"/><allow receive_sender=\"*\"/></policy></busconfig>\n";
        std::ofstream(folder / "avahi.conf") << "[server]\nuse-ipv4=yes\nuse-ipv6=no\nratelimit-burst=1000\n"
                                                "[publish]\npublish-hinfo=no\npublish-workstation=no\n"
                                                "[wide-area]\nenable-wide-area=no\n";
        dbus = Spawn({"/usr/bin/dbus-daemon", "--nofork", "--config-file=" + (folder / "dbus.conf").string()},
                     (folder / "dbus.log").string());
        // Waits up to 2 seconds for the socket to appear, since the daemon started next needs a
        // bus it can connect to.
        for (int i = 0; i < 200 && !fs::exists(bus); ++i)
            ::poll(nullptr, 0, 10);
        ::setenv("DBUS_SYSTEM_BUS_ADDRESS", ("unix:path=" + bus).c_str(), 1);
        // Inherits the bus address set just above, and so joins the private bus and not the one of
        // the machine.
        avahi = Spawn({"/usr/sbin/avahi-daemon", "--no-drop-root", "--no-chroot", "--no-rlimits", "-f",
                       (folder / "avahi.conf").string()},
                      (folder / "avahi.log").string());
        if (!WaitForText(folder / "avahi.log", "Server startup complete", 10000))
            reason = "avahi-daemon did not start here (no multicast interface, or one runs already)";
    }
    ~AvahiDaemon()
    {
        // Stopped in reverse order of starting, so each process still has the one it depends on.
        // Those never started hold -1 and are passed over.
        Stop(publisher);
        Stop(avahi);
        Stop(dbus);
        ::unsetenv("DBUS_SYSTEM_BUS_ADDRESS");
        // Empty when the constructor gave up before creating the folder.
        if (!folder.empty())
            fs::remove_all(folder);
    }

    bool Publish(const std::string& name, int port)
    {
        publisher = Spawn({"/usr/bin/avahi-publish", "-s", name, "_Zudiruv_Device._tcp", std::to_string(port)},
                          (folder / "publish.log").string());
        // The publisher keeps running after this, because avahi-publish withdraws the service when
        // it exits; the destructor ends it.
        return WaitForText(folder / "publish.log", "Established", 10000);
    }

    std::string reason;
    fs::path folder;
    pid_t dbus = -1;
    pid_t avahi = -1;
    pid_t publisher = -1;
};

} // namespace

TEST(DiscoveryWithAvahi, FindsTheAnnouncedSimulator)
{
    // Declared before the daemon, so it is destroyed after it and outlives the announcement.
    tessora::test::SimulatorProcess sim("qmx");
    ASSERT_TRUE(sim.Started());
    AvahiDaemon daemon;
    if (!daemon.reason.empty())
        GTEST_SKIP() << "skipped the daemon: " << daemon.reason << "; the fake browser covers the logic";
    ASSERT_TRUE(daemon.Publish("ZudiruvQMX-aabbcc", sim.tcpPort));
    // Without a browser of the test's own the library uses its real one, which reaches the daemon
    // through the bus address in the environment.
    kandrel::SetDnsServiceBrowser(nullptr);
    // The daemon answers for every interface it announces on: one entry per address.
    const int found = Zudiruv_DiscoverTCPDevices(3);
    ASSERT_GE(found, 1);
    for (int i = 0; i < found; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(Text(Zudiruv_Get_HostnameByIndex_d, static_cast<unsigned>(i)), "ZudiruvQMX-aabbcc");
        in_addr address{};
        EXPECT_EQ(inet_pton(AF_INET, Text(Zudiruv_Get_IPAddressByIndex_d, static_cast<unsigned>(i)).c_str(), &address), 1);
        ZudiruvDevice unit = Zudiruv_Get_TCPDeviceByIndex_d(i);
        ASSERT_NE(unit, nullptr);
        // The port was given only to the publisher, so finding it here shows that it came through
        // the announcement.
        EXPECT_EQ(static_cast<CZudiruvOperations*>(unit)->linkSettings.ConnectionInfo->nPort, sim.tcpPort);
    }
}
