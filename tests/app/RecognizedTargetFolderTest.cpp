// Where the camera data of an identified sheet go: only a plain job name names a folder, and only
// paths that fit the image section's fields whole are accepted.
#include "TestHome.h"

#include "foundation/Utils.h"
#include "mainwindow/RecognizedTargetFolder.h"

#include "kandrel/records.h"

namespace {

class RecognizedTargetFolderTest : public TestHome {};

} // namespace

TEST_F(RecognizedTargetFolderTest, OnlyAPlainJobNameNamesAFolder)
{
    const QString root = Utils::GetDataFolder() + QStringLiteral("/Chart/RecognizedTargets/");
    EXPECT_EQ(RecognizedTargetFolder::folderOf(QStringLiteral("Job1")), root + QStringLiteral("Job1"));
    EXPECT_EQ(RecognizedTargetFolder::folderOf(QStringLiteral("Färbung 2")), root + QStringLiteral("Färbung 2"));
    for (const char* refused : {"", ".", "..", "../x", "../../x", "a/b", "/etc", "a\\b", "a:b", "a\tb"})
        EXPECT_TRUE(RecognizedTargetFolder::folderOf(QString::fromUtf8(refused)).isEmpty()) << refused;
}

TEST_F(RecognizedTargetFolderTest, AFolderFitsTheImageSectionWholeOrNotAtAll)
{
    // The longer sub-folder decides: "/targetIdentification" and the terminator.
    const QString base = QStringLiteral("/d/");
    const int room = ZUDIRUV_IMAGE_FOLDER_LEN - 1 - int(sizeof "/targetIdentification" - 1) - base.size();
    EXPECT_TRUE(RecognizedTargetFolder::fitsImageSection(base + QString(room, QLatin1Char('a'))));
    EXPECT_FALSE(RecognizedTargetFolder::fitsImageSection(base + QString(room + 1, QLatin1Char('a'))));
    // Counted in UTF-8 bytes: a two-byte letter takes two.
    EXPECT_FALSE(RecognizedTargetFolder::fitsImageSection(base + QString(room - 1, QLatin1Char('a')) + QStringLiteral("ä")));
}
