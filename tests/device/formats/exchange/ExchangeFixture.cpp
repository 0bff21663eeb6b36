/*
 * Implements the helpers shared by the exchange tests: building and filling a target in memory,
 * handling files in a temporary folder, running outside programs and collecting the device's error
 * reports. SetUp makes a new folder and device for each test and TearDown removes them, so tests
 * share no files. A TestTarget must be built before it is filled, because its constructor sets the
 * grid's size and allocates the rows that Patch looks up.
 */
#include "ExchangeFixture.h"

#include "formats/TargetRecord.h"

#include <array>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include <sys/wait.h>
#include <unistd.h>

namespace exchange_test {

TestTarget::TestTarget(int columns, int lines, int pages)
    : target_(std::make_unique<ZudiruvTarget>())
{
    // The record is cleared first so that any field a test leaves alone is zero or an empty
    // string.
    std::memset(target_.get(), 0, sizeof(ZudiruvTarget));
    ZudiruvTarget& t = *target_;
    t.Patches_X = columns;
    t.Patches_Y = lines;
    t.Number_of_Pages = pages;
    t.Number_of_Patches = columns * lines * pages;
    t.Illuminant = 3;
    t.Reflection = 1;
    t.Measuring_Aperture = 6;
    std::strcpy(t.Output_File_Name_Ext, "txt");
    // The rows are allocated from the sizes set above, so this call has to come last. A
    // constructor cannot use ASSERT, hence EXPECT.
    EXPECT_EQ(kandrel::InitTargetRows(t, nullptr), 1);
}

TestTarget::~TestTarget()
{
    // Releases what InitTargetRows allocated while the record still exists; the unique_ptr then
    // deletes the record itself.
    kandrel::FreeTarget(target_.get());
}

ZudiruvData& TestTarget::Patch(int page, int line, int position)
{
    ZudiruvData* patch = kandrel::TargetPatch(*target_, line + (page - 1) * target_->Patches_Y, position);
    if (!patch)
        throw std::out_of_range("no such patch in the test target");
    return *patch;
}

// Gives every patch readings worked out from its running number n, counted along the lines and on
// across the pages. Neighbouring patches differ, so a swapped patch shows up: n = 5 has an L of 95
// - 6.25 = 88.75.
void FillMeasurement(TestTarget& target)
{
    int n = 0;
    for (int page = 1; page <= target->Number_of_Pages; ++page)
        for (int line = 0; line < target->Patches_Y; ++line)
            for (int position = 0; position < target->Patches_X; ++position, ++n) {
                ZudiruvData& p = target.Patch(page, line, position);
                p.Lab_L = 95.0 - n * 1.25;
                p.Lab_a = -10.0 + n * 0.5;
                p.Lab_b = 5.0 - n * 0.25;
                p.XYZ[0] = 80.0 - n;
                p.XYZ[1] = 83.0 - n;
                p.XYZ[2] = 70.0 - n;
                for (int k = 0; k < 3; ++k) {
                    // The five density sets lie 0.1 apart for the same patch and channel, so a
                    // writer that takes the wrong one gives a visibly different number.
                    p.Density_A[k] = 0.1 + 0.01 * n + 0.001 * k;
                    p.Density_M[k] = 0.2 + 0.01 * n + 0.001 * k;
                    p.Density_T[k] = 0.3 + 0.01 * n + 0.001 * k;
                    p.Density_E[k] = 0.4 + 0.01 * n + 0.001 * k;
                    p.Density_I[k] = 0.5 + 0.01 * n + 0.001 * k;
                }
                p.Density_Vis = 0.05 + 0.02 * n;
                for (int k = 0; k < ZUDIRUV_SPECTRUM_COUNT; ++k)
                    p.Spectrum[k] = 0.9 - 0.01 * n - 0.001 * k;
                p.Measure_Time = 1700000000 + n;
                p.Measured = 1;
            }
}

void ExchangeTest::SetUp()
{
    // mkdtemp replaces the X characters in place, so this has to be a writable array and not a
    // pointer to a literal.
    char pattern[] = "/tmp/exchange-test-XXXXXX";
    ASSERT_NE(::mkdtemp(pattern), nullptr);
    folder = pattern;
    device = std::make_unique<CZudiruvOperations>(nullptr);
}

void ExchangeTest::TearDown()
{
    device.reset();
    std::error_code ignored;
    // A test may have taken away the folder's permissions, which would keep its contents from
    // being deleted. The error_code forms keep a failed cleanup from throwing.
    std::filesystem::permissions(folder, std::filesystem::perms::owner_all, ignored);
    std::filesystem::remove_all(folder, ignored);
}

std::set<std::string> ExchangeTest::Files() const
{
    std::set<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        if (entry.is_regular_file())
            names.insert(entry.path().filename().string());
    return names;
}

// Reads in binary mode so that line ends arrive as written. A file that cannot be opened gives an
// empty string.
std::string ExchangeTest::Read(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

void ExchangeTest::Write(const std::string& path, const std::string& text)
{
    // The temporary stream closes at the end of the statement, so the text is on file before the
    // caller goes on.
    std::ofstream(path, std::ios::binary) << text;
}

// Runs the body in a child process because root passes permission checks that a test wants to see
// fail. Only the exit code comes back, so the body must report through its return value (0 to
// 255); an EXPECT failing in the child is not counted in the parent. The result is 100 if
// privileges could not be dropped and -1 if the child did not exit normally.
int ExchangeTest::InChildWithoutPrivileges(const std::function<int()>& body)
{
    const pid_t pid = ::fork();
    if (pid == 0) {
        constexpr uid_t kNobody = 65534;
        // The group goes first: once the user id is dropped, the process may no longer change its
        // group.
        if (::geteuid() == 0 && (::setgid(kNobody) != 0 || ::setuid(kNobody) != 0))
            ::_exit(100);
        ::_exit(body());
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Starts the program directly, without a shell or a PATH search, so arguments need no quoting and
// the first must be a path. Standard output and error arrive together in the output. The result is
// the exit code, 127 if the program could not be started, or -1 if it did not exit normally.
int ExchangeTest::Run(const std::vector<std::string>& arguments, std::string* output)
{
    int pipeFds[2];
    if (::pipe(pipeFds) != 0)
        return -1;
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::dup2(pipeFds[1], 1);
        ::dup2(pipeFds[1], 2);
        ::close(pipeFds[0]);
        std::vector<char*> argv;
        for (const auto& a : arguments)
            argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        ::execv(argv[0], argv.data());
        ::_exit(127);
    }
    ::close(pipeFds[1]);
    std::string text;
    std::array<char, 4096> buffer{};
    ssize_t n;
    // Reading ends only when every write end is closed, which is why the parent closes its own
    // first. Waiting for the child before reading could block forever once its output filled the
    // pipe.
    while ((n = ::read(pipeFds[0], buffer.data(), buffer.size())) > 0)
        text.append(buffer.data(), static_cast<size_t>(n));
    ::close(pipeFds[0]);
    int status = 0;
    ::waitpid(pid, &status, 0);
    if (output)
        *output = text;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

std::vector<std::string> ExchangeTest::Reported(const std::function<void()>& body)
{
    std::vector<std::string> reports;
    // The handler is a plain function pointer, so the lambda cannot capture the list and reaches
    // it through this static pointer. Calls must therefore not be nested: the inner one would
    // clear the pointer and the handler for the outer.
    static std::vector<std::string>* collected = nullptr;
    collected = &reports;
    device->Protocol.ErrorHandler = [](const char* text) {
        collected->emplace_back(text);
        return 0;
    };
    body();
    device->Protocol.ErrorHandler = nullptr;
    collected = nullptr;
    return reports;
}

// Returns the dump even when the tool fails, so the caller's checks still have its output to show.
std::string ExchangeTest::Dump(const std::string& path)
{
    std::string output;
    EXPECT_EQ(Run({IT8DUMP_PATH, path}, &output), 0) << path << "\n" << output;
    return output;
}

// Builds a reference whose rows differ only in cyan, ten times the row number: row 3 is named A3
// and has 30 0 0 0. More than ten rows take cyan past 100.
std::string ExchangeTest::CmykReference(int rows)
{
    std::string text = "CGATS.17\r\nNUMBER_OF_FIELDS 6\r\nBEGIN_DATA_FORMAT\r\n"
                       "SAMPLE_ID\tSAMPLE_NAME\tCMYK_C\tCMYK_M\tCMYK_Y\tCMYK_K\r\nEND_DATA_FORMAT\r\n"
                       "NUMBER_OF_SETS " + std::to_string(rows) + "\r\nBEGIN_DATA\r\n";
    for (int i = 1; i <= rows; ++i)
        text += std::to_string(i) + "\tA" + std::to_string(i) + "\t" + std::to_string(i * 10) + "\t0\t0\t0\r\n";
    return text + "END_DATA\r\n";
}

} // namespace exchange_test
