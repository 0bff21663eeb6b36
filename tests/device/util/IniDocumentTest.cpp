/*
 * Exercises the INI functions on real files in a temporary folder and compares the bytes on disk
 * as well as the values returned, because a lookup that loads a file also writes it back,
 * normalised to CR LF line ends. The load, set, save and free calls name no document: they work on
 * one current document. The tests that change it therefore hold an IniDocumentLock from the load
 * until after the free. A last group of checks makes saving fail, or runs two writers at once, to
 * show that neither damages a file.
 */
#include "util/IniDocument.h"

#include "TempFolder.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>
#include <filesystem>
#include <string>
#include <sys/resource.h>
#include <thread>
#include <vector>

using namespace kandrel;

namespace {

// Returns the value a lookup leaves in a fixed buffer, and checks that the reported length is that
// of the text actually stored, also when the value was cut. No test file holds "dflt" as a value,
// so getting it back means the lookup fell through to the default.
std::string Lookup(const std::string& file, const std::string& section, const std::string& key,
                   const std::string& fallback = "dflt")
{
    char buffer[kIniValueBufferSize];
    const int length = IniGetValue(file, section, key, fallback, buffer);
    EXPECT_EQ(length, static_cast<int>(std::string(buffer).size()));
    return buffer;
}

// Runs the Python script on the file and gives its output, one entry per line without the newline.
// The path stands between single quotes in a shell command, so it must not contain one itself.
std::vector<std::string> ReadWithConfigParser(const std::string& file)
{
    const std::string command = "/usr/bin/python3 " TESSORA_SOURCE_DIR "/tests/device/util/read_ini.py '" + file + "'";
    std::vector<std::string> lines;
    FILE* pipe = ::popen(command.c_str(), "r");
    if (!pipe)
        return lines;
    char line[1024];
    // fgets stores at most 1023 characters, so a longer output line would arrive as several
    // entries.
    while (std::fgets(line, sizeof line, pipe)) {
        std::string text(line);
        if (!text.empty() && text.back() == '\n')
            text.pop_back();
        lines.push_back(text);
    }
    // pclose waits for the script and gives its exit status; anything but 0 means the script did
    // not finish normally, even if it printed lines before.
    EXPECT_EQ(::pclose(pipe), 0) << "configparser refused " << file;
    return lines;
}

// Counts the direct entries of the folder, subfolders included, without going into them.
std::size_t FilesIn(const std::string& folder)
{
    std::size_t count = 0;
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(folder))
        ++count;
    return count;
}

TEST(IniDocument, LookupWritesEveryLineBackInItsPlace)
{
    TempFolder tmp;
    const std::string file = tmp.Path("data.txt");
    // The input mixes LF with one CR LF and has an empty line, a line without "=" and the same key
    // in two sections, so the lookup must keep them apart.
    TempFolder::Write(file, "top=1\n# comment\n\nno equals here\n[A]\nkey=value\n; semi\r\n[B]\nkey=other\nk = v\n");
    EXPECT_EQ(Lookup(file, "A", "key"), "value");
    // The empty line comes back as a single blank, and the blanks in "k = v" survive.
    EXPECT_EQ(TempFolder::Read(file),
              "top=1\r\n# comment\r\n \r\nno equals here\r\n[A]\r\nkey=value\r\n; semi\r\n[B]\r\nkey=other\r\nk = v\r\n");
}

TEST(IniDocument, LookupCases)
{
    TempFolder tmp;
    const std::string file = tmp.Path("data.txt");
    TempFolder::Write(file, "before=0\n[S]\nk = v\na=b=c\nempty=\ndup=1\n[T]\nx=1\n[S]\ndup=2\nlate=3\n");
    struct Case {
        const char* section;
        const char* key;
        const char* expected;
    };
    const Case cases[] = {
        {"", "before", "0"},     // lines before the first header
        {"S", "k ", " v"},       // blanks stay part of key and value
        {"S", "k", "dflt"},
        {"S", "a=b", "c"},       // the last "=" separates
        {"S", "empty", "dflt"},  // an empty value gives the default
        {"S", "dup", "2"},       // a repeated key keeps the later value
        {"S", "late", "3"},      // a repeated header merges into the first section
        {"s", "dup", "dflt"},    // names are case-sensitive
        {"T", "x", "1"},
        {"U", "x", "dflt"},
        {"S", "", "dflt"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.section) + "/" + c.key);
        EXPECT_EQ(Lookup(file, c.section, c.key), c.expected);
    }
    // The write-back shows the merge: dup stands once, at its first place but with the later value
    // 2, late=3 follows it, and the second [S] header is gone. The lookups above each ran on the
    // file the one before had left, so the merged form must also be stable.
    EXPECT_EQ(TempFolder::Read(file), "before=0\r\n[S]\r\nk = v\r\na=b=c\r\nempty=\r\ndup=2\r\nlate=3\r\n[T]\r\nx=1\r\n");
    // A missing file gives the default and is not created by the write-back.
    EXPECT_EQ(Lookup(tmp.Path("missing.txt"), "S", "dup"), "dflt");
    EXPECT_FALSE(std::filesystem::exists(tmp.Path("missing.txt")));
}

// An empty key is dropped with its value when the file is rewritten, unlike a line with no "=" at
// all, which is kept.
TEST(IniDocument, LineStartingWithEqualsIsNotWrittenBack)
{
    TempFolder tmp;
    const std::string file = tmp.Path("data.txt");
    TempFolder::Write(file, "[S]\n=lost\nk=v\n");
    EXPECT_EQ(Lookup(file, "S", "k"), "v");
    EXPECT_EQ(TempFolder::Read(file), "[S]\r\nk=v\r\n");
}

TEST(IniDocument, HeaderWithoutClosingBracketFailsTheLoad)
{
    TempFolder tmp;
    const std::string file = tmp.Path("data.txt");
    TempFolder::Write(file, "[S]\nk=v\n[broken\n");
    EXPECT_FALSE(IniLoadFile(file));
    EXPECT_EQ(IniLastError(), "initial parse file error");
    // A failed load leaves no current document, so there is nothing to free here.
    EXPECT_EQ(IniCurrentDocument(), nullptr);
    EXPECT_EQ(Lookup(file, "S", "k"), "dflt");
    EXPECT_EQ(TempFolder::Read(file), "[S]\nk=v\n[broken\n"); // nothing rewritten
    EXPECT_FALSE(IniLoadFile(tmp.Path("missing.txt")));
    EXPECT_EQ(IniLastError(), "initial parse file error");
}

TEST(IniDocument, LongValueIsCutInTheBufferButKeptInTheFile)
{
    TempFolder tmp;
    const std::string file = tmp.Path("data.txt");
    const std::string value(400, 'v');
    TempFolder::Write(file, "[S]\nk=" + value + "\r\n");
    // The buffer takes 254 of the 400 characters, and Lookup also requires the returned length to
    // be 254, not 400.
    EXPECT_EQ(Lookup(file, "S", "k"), value.substr(0, 254));
    EXPECT_EQ(TempFolder::Read(file), "[S]\r\nk=" + value + "\r\n");
}

// The calibration-data writer's pattern: load, one change, save, free per value.
void WriteValue(const std::string& file, const std::string& section, const std::string& key,
                const std::string& value)
{
    // The lock spans the whole sequence; released earlier, another thread could replace the
    // current document between the load and the save.
    IniDocumentLock lock;
    if (!IniLoadFile(file)) {
        // A load fails on a missing file, so an empty one is put in its place and loaded instead.
        // This also empties a file that exists but cannot be parsed.
        TempFolder::Write(file, "");
        ASSERT_TRUE(IniLoadFile(file));
    }
    IniSetValue(section, key, value, "");
    EXPECT_TRUE(IniSaveFile());
    IniFreeDocument();
}

TEST(IniDocument, WrittenFilesAreReadByConfigParser)
{
    TempFolder tmp;
    const std::string file = tmp.Path("Zudiruv_Data.txt");
    WriteValue(file, "Calibration", "Section_Initialized", "1");
    WriteValue(file, "Calibration", "R_IntTime", "120");
    WriteValue(file, "Serial 4711", "RBW_38", "50000.000000");
    WriteValue(file, "Calibration", "R_IntTime", "125"); // replaced in place
    {
        IniDocumentLock lock;
        ASSERT_TRUE(IniLoadFile(file));
        // The section exists already, so this adds no second header; the text becomes a "#white
        // data" line above the existing one.
        IniAddSection("Serial 4711", "white data");
        // With key and value empty, the last argument becomes a line of its own, placed after the
        // keys present so far.
        IniSetValue("Serial 4711", "", "", "; written by the calibration");
        IniSetValue("Serial 4711", "RW_38", "0.912", "");
        IniAddSection("Gone", "");
        IniSetValue("Gone", "x", "1", "");
        // A section added and removed before the save leaves no trace in the file, and removing an
        // unknown one changes nothing.
        IniRemoveSection("Gone");
        IniRemoveSection("Never there");
        ASSERT_TRUE(IniSaveFile());
        IniFreeDocument();
    }
    EXPECT_EQ(TempFolder::Read(file),
              "[Calibration]\r\nSection_Initialized=1\r\nR_IntTime=125\r\n"
              "#white data\r\n[Serial 4711]\r\nRBW_38=50000.000000\r\n; written by the calibration\r\nRW_38=0.912\r\n");
    const std::vector<std::string> expected = {
        "Calibration|Section_Initialized|1", "Calibration|R_IntTime|125",
        "Serial 4711|RBW_38|50000.000000", "Serial 4711|RW_38|0.912"};
    EXPECT_EQ(ReadWithConfigParser(file), expected);
}

TEST(IniDocument, FailedWriteBackLeavesTheOldFileIntact)
{
    TempFolder tmp;
    const std::string file = tmp.Path("Zudiruv_Data.txt");
    const std::string old = "[Calibration]\r\nSection_Initialized=1\r\n";
    TempFolder::Write(file, old);
    IniDocumentLock lock;
    ASSERT_TRUE(IniLoadFile(file));
    // The old content is 38 bytes; this line adds 7 + 200 + 2, so the save has to write 247 bytes
    // and must cross the limit set below.
    IniSetValue("Calibration", "RBW_40", std::string(200, '7'), "");

    // A full disk, as the file-size limit makes it: writing beyond 64 bytes fails.
    const auto previousSignal = std::signal(SIGXFSZ, SIG_IGN);
    rlimit previous {};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &previous), 0);
    rlimit limited = previous;
    // Only the soft limit is lowered, so an unprivileged process can raise it again.
    limited.rlim_cur = 64;
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &limited), 0);
    // The result is kept and checked only after limit and signal are restored, since the limit
    // holds for the whole process and would also cut a test log written to a file.
    const bool saved = IniSaveFile();
    ::setrlimit(RLIMIT_FSIZE, &previous);
    std::signal(SIGXFSZ, previousSignal);

    EXPECT_FALSE(saved);
    EXPECT_EQ(IniLastError(), "write file error");
    IniFreeDocument();
    EXPECT_EQ(TempFolder::Read(file), old);
    EXPECT_EQ(FilesIn(tmp.Path()), 1u); // no temporary file left behind
}

TEST(IniDocument, SaveIntoMissingFolderFails)
{
    TempFolder tmp;
    const std::string file = tmp.Path("data.txt");
    TempFolder::Write(file, "[S]\nk=v\n");
    IniDocumentLock lock;
    ASSERT_TRUE(IniLoadFile(file));
    // The document is already in memory, so the save gets as far as opening its output and fails
    // there, with another text than a failed write.
    std::filesystem::remove_all(tmp.Path());
    EXPECT_FALSE(IniSaveFile());
    EXPECT_EQ(IniLastError(), "open file error");
    IniFreeDocument();
}

// Each thread runs forty load-to-free sequences on its own file. If they interleaved, one thread
// could save or free the document the other had loaded, and keys would be lost or land in the
// wrong file.
TEST(IniDocument, SequencesOfTwoThreadsDoNotInterleave)
{
    TempFolder tmp;
    const auto writer = [&](const std::string& file) {
        for (int i = 0; i < 40; ++i)
            WriteValue(file, "S", "k" + std::to_string(i), std::to_string(i));
    };
    std::thread first(writer, tmp.Path("one.txt"));
    std::thread second(writer, tmp.Path("two.txt"));
    first.join();
    second.join();
    for (const char* name : {"one.txt", "two.txt"}) {
        // The step of 13 samples the keys 0, 13, 26 and 39, so the first and the last written are
        // both looked up.
        for (int i = 0; i < 40; i += 13)
            EXPECT_EQ(Lookup(tmp.Path(name), "S", "k" + std::to_string(i)), std::to_string(i));
    }
}

} // namespace
