// Every writer of the device library that replaces a file gives a new file the mode the user's
// umask leaves of 0666, as every other output, and a replaced file keeps its own mode; nothing of
// the write is left beside the file.
#include "../../support/LabMeasurementFile.h"
#include "../../support/UserUmask.h"

#include "formats/ExportText.h"
#include "util/AtomicFileWriter.h"

#include "TempFolder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>

using namespace kandrel;

TEST(FileMode, ANewFileGetsTheUmasksModeAndAReplacedOneKeepsItsOwn)
{
    TempFolder folder;
    const struct {
        const char* what;
        std::function<bool(const std::string&)> write;
    } writers[] = {
        {"the replacing writer",
            [](const std::string& path) {
                AtomicFileWriter file;
                return file.Open(path) && file.Write(std::string("text")) && file.Commit();
            }},
        {"an export", [](const std::string& path) { return WriteWholeFile(path, "text") == 0; }},
        {"a CGATS measurement", WriteLabMeasurementFile},
    };
    for (const mode_t mask : {mode_t(022), mode_t(002)}) {
        for (const auto& writer : writers) {
            SCOPED_TRACE(std::string(writer.what) + (mask == 022 ? ", umask 022" : ", umask 002"));
            const std::filesystem::path written = folder.Path("out") + "/written.txt";
            std::filesystem::remove_all(written.parent_path());
            std::filesystem::create_directories(written.parent_path());
            {
                const UserUmask umask(mask);
                ASSERT_TRUE(writer.write(written.string()));
                EXPECT_EQ(FileMode(written.string()), umask.newFileMode());
                std::filesystem::permissions(written, std::filesystem::perms(0640));
                ASSERT_TRUE(writer.write(written.string()));
                EXPECT_EQ(FileMode(written.string()), mode_t(0640)) << "the replaced file's own mode";
            }
            EXPECT_EQ(std::distance(std::filesystem::directory_iterator(written.parent_path()),
                          std::filesystem::directory_iterator()), 1);
        }
    }
}
