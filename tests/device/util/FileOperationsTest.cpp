/*
 * Exercises the path and file helpers on real files, mostly in a temporary folder of each test's
 * own. Besides the results, the tests pin down what a failure leaves behind: the error text, the
 * output buffer and the existing files. Calls that share an error string or a list of names run in
 * a set order, because later checks rely on what earlier ones left there.
 */
#include "util/FileOperations.h"
#include "util/MakePath.h"
#include "util/Utf8Files.h"

#include "TempFolder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <unistd.h>

using namespace kandrel;

namespace {

TEST(MakePath, PartsAndSeparators)
{
    struct Case {
        const char *drive, *folder, *name, *extension, *expected;
    };
    // A drive gets its colon only if it has none, and likewise the extension its dot. A trailing
    // backslash on the folder turns into a slash. Null and empty parts leave no separator behind,
    // and without a name the extension follows the folder with no dot added: dir/tar.gz.
    const Case cases[] = {
        {"C", "dir/", "name", "txt", "C:dir/name.txt"},
        {"C:", "dir", "name", ".txt", "C:dir/name.txt"},
        {nullptr, "/data/kandrel\\", "Zudiruv_ini", "txt", "/data/kandrel/Zudiruv_ini.txt"},
        {"", "", "name", "", "name"},
        {nullptr, "dir", nullptr, "tar.gz", "dir/tar.gz"},
        {nullptr, nullptr, nullptr, nullptr, ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(MakePath(c.drive, c.folder, c.name, c.extension), c.expected);
}

TEST(CreateDirectoryRecursive, CreatesMissingParents)
{
    TempFolder tmp;
    std::filesystem::create_directory(tmp.Path("a"));
    // Success must not touch the error text, whether the folders are made or already exist.
    std::string error = "unchanged";
    EXPECT_EQ(CreateDirectoryRecursive(tmp.Path("a/b/c"), error), 1);
    EXPECT_TRUE(IsDirectoryUtf8(tmp.Path("a/b/c").c_str()));
    EXPECT_EQ(CreateDirectoryRecursive(tmp.Path("a/b/c"), error), 1); // already there
    EXPECT_EQ(error, "unchanged");
}

TEST(CreateDirectoryRecursive, PlainFileInTheWay)
{
    TempFolder tmp;
    TempFolder::Write(tmp.Path("file"), "x");
    std::string error;
    EXPECT_EQ(CreateDirectoryRecursive(tmp.Path("file"), error), 0);
    EXPECT_EQ(error, "Error: " + tmp.Path("file") + " exists but is not a directory.");
    EXPECT_EQ(CreateDirectoryRecursive(tmp.Path("file/sub"), error), 0);
    // Only the beginning is compared, since the reason that follows is left open; finding it at
    // position 0 also shows that the earlier message was replaced.
    EXPECT_EQ(error.rfind("Error: Directory <" + tmp.Path("file/sub") + "> not created. ", 0), 0u);
}

TEST(CopyFileUtf8, ReplacesALongerFileExactly)
{
    TempFolder tmp;
    const std::string source(10000, 's');
    TempFolder::Write(tmp.Path("source"), source);
    // Twice the length of the source, so a copy that overwrote without truncating would leave
    // 10000 old bytes at the end.
    TempFolder::Write(tmp.Path("target"), std::string(20000, 't'));
    std::string error;
    EXPECT_TRUE(CopyFileUtf8(tmp.Path("source").c_str(), tmp.Path("target").c_str(), error));
    EXPECT_EQ(TempFolder::Read(tmp.Path("target")), source);
    EXPECT_TRUE(CopyFileUtf8(tmp.Path("source").c_str(), tmp.Path("new").c_str(), error));
    EXPECT_EQ(TempFolder::Read(tmp.Path("new")), source);
}

TEST(CopyFileUtf8, MissingSourceLeavesTheDestination)
{
    TempFolder tmp;
    TempFolder::Write(tmp.Path("target"), "keep");
    std::string error;
    EXPECT_FALSE(CopyFileUtf8(tmp.Path("none").c_str(), tmp.Path("target").c_str(), error));
    EXPECT_EQ(error, "Opening '" + tmp.Path("none") + "' failed: No such file or directory");
    // Holds only if the source is opened before the destination is truncated.
    EXPECT_EQ(TempFolder::Read(tmp.Path("target")), "keep");
    TempFolder::Write(tmp.Path("source"), "x");
    EXPECT_FALSE(CopyFileUtf8(tmp.Path("source").c_str(), tmp.Path("no/such/dir").c_str(), error));
    // The message names whichever file could not be opened, here the destination, whose parent
    // folder does not exist.
    EXPECT_EQ(error, "Opening '" + tmp.Path("no/such/dir") + "' failed: No such file or directory");
}

TEST(ListDirectory, SkipsHiddenNamesAndFolders)
{
    TempFolder tmp;
    TempFolder::Write(tmp.Path("b.txt"), "");
    TempFolder::Write(tmp.Path("a \xC3\xA4.txt"), "");
    TempFolder::Write(tmp.Path(".hidden"), "");
    std::filesystem::create_directory(tmp.Path("sub"));
    // The entry already in the list must survive: names are appended, not replaced.
    std::vector<std::string> names{"kept"};
    EXPECT_EQ(ListDirectory((tmp.Path() + "/").c_str(), names), 0);
    // Directory order is unspecified, so the new names are sorted, leaving the first entry in its
    // place.
    std::sort(names.begin() + 1, names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"kept", "a \xC3\xA4.txt", "b.txt"}));
    EXPECT_NE(ListDirectory(tmp.Path("missing/").c_str(), names), 0);
    EXPECT_EQ(ListDirectory(nullptr, names), -1);
}

TEST(FileAccess, ExistsAndDirectory)
{
    TempFolder tmp;
    TempFolder::Write(tmp.Path("f"), "x");
    EXPECT_EQ(FileExistsUtf8(tmp.Path("f").c_str()), 1);
    EXPECT_EQ(FileExistsUtf8(tmp.Path("g").c_str()), 0);
    EXPECT_TRUE(IsDirectoryUtf8(tmp.Path().c_str()));
    EXPECT_FALSE(IsDirectoryUtf8(tmp.Path("f").c_str()));
    // A missing path simply counts as no directory, the same answer as for a plain file.
    EXPECT_FALSE(IsDirectoryUtf8(tmp.Path("g").c_str()));
}

TEST(GetFullPathUtf8, ResolvesAgainstTheCurrentDirectory)
{
    TempFolder tmp;
    // The current directory belongs to the whole process, so it is put back before the temporary
    // folder goes and other tests run.
    const auto previous = std::filesystem::current_path();
    std::filesystem::current_path(tmp.Path());
    char buffer[kFullPathBufferSize];
    std::string error;
    // Neither x nor y exists, so the path is resolved as text: x/.. cancels out, the single dot
    // drops, and y/z.txt remains.
    EXPECT_TRUE(GetFullPathUtf8("x/../y/./z.txt", buffer, error));
    // Asked from the system rather than taken from the temporary folder's path, which may lead
    // through a symbolic link.
    const std::string here = std::filesystem::current_path().string();
    EXPECT_EQ(std::string(buffer), here + "/y/z.txt");
    std::filesystem::current_path(previous);

    EXPECT_FALSE(GetFullPathUtf8("", buffer, error));
    // The buffer still held the resolved path, so this shows that a failure empties it.
    EXPECT_STREQ(buffer, "");
    EXPECT_EQ(error, "Invalid path '': Invalid argument");
    // 801 characters with the slash; such a path is refused rather than cut short.
    const std::string tooLong = "/" + std::string(800, 'n');
    EXPECT_FALSE(GetFullPathUtf8(tooLong.c_str(), buffer, error));
    EXPECT_STREQ(buffer, "");
}

} // namespace
