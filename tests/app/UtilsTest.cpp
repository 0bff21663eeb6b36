#include "OrdinaryUser.h"
#include "TestHome.h"

#include "foundation/RecordText.h"
#include "foundation/Settings.h"
#include "foundation/ReservedFileName.h"
#include "foundation/Utils.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <QSet>

#include <cstring>
#include <thread>
#include <vector>

namespace {

void touch(const QString& path)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
}

// The folder made anew with the given entries: empty files, or folders where a name ends in '/'.
QString folderWith(const QString& folder, const QStringList& entries)
{
    EXPECT_TRUE(QDir().mkpath(folder));
    for (const QString& entry : entries)
        entry.endsWith('/') ? void(QDir().mkpath(folder + '/' + entry)) : touch(folder + '/' + entry);
    return folder;
}

} // namespace

using UtilsTest = TestHome;

TEST_F(UtilsTest, BaseFolderAndSettingsFileFollowTheDocumentsFolder)
{
    EXPECT_EQ(Utils::GetBaseFolder(), baseFolder());
    EXPECT_EQ(Utils::GetSettingsFilePath(), baseFolder() + "/Quenvari Tessora.ini");
    EXPECT_EQ(Utils::GetDataFolder(), baseFolder());
}

TEST_F(UtilsTest, DataFolderWrittenWithBackslashesComesBackWithSlashes)
{
    Settings::setValue(Settings::AppDataPath, home.path() + "\\data\\here");
    EXPECT_EQ(Utils::GetDataFolder(), home.path() + "/data/here");
}

TEST_F(UtilsTest, JobKindFolderTable)
{
    const QString chart = baseFolder() + "/Chart";
    struct Row {
        int kind;
        QString folder, templ, targets, references, previews;
    };
    const Row rows[] = {
        {1, "", "", chart + "/Targets", chart + "/References", ""},
        {2, baseFolder() + "/Spot", baseFolder() + "/Spot/Template", baseFolder() + "/Spot/Targets",
         baseFolder() + "/Spot/References", baseFolder() + "/Spot/Previews"},
        {3, chart, chart + "/Template", chart + "/Targets", chart + "/References", chart + "/Previews"},
        {4, baseFolder() + "/VLT", baseFolder() + "/VLT/Template", baseFolder() + "/VLT/Targets",
         baseFolder() + "/VLT/References", baseFolder() + "/VLT/Previews"},
        {6, baseFolder() + "/DQC", baseFolder() + "/DQC/Template", baseFolder() + "/DQC/Targets",
         baseFolder() + "/DQC/References", baseFolder() + "/DQC/Previews"},
        {8, chart, "", chart + "/Targets", chart + "/References", ""},
        {0, "", "", "", chart + "/References", ""},
        {9, "", "", "", chart + "/References", ""},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.kind);
        EXPECT_EQ(Utils::GetJobTypeFolder(row.kind), row.folder);
        EXPECT_EQ(Utils::GetTemplateFolder(row.kind), row.templ);
        EXPECT_EQ(Utils::GetTargetsFolder(row.kind), row.targets);
        EXPECT_EQ(Utils::GetReferencesFolder(row.kind), row.references);
        EXPECT_EQ(Utils::GetPreviewsFolder(row.kind), row.previews);
        // Targets, References and Previews are created; Template is not.
        for (const QString& made : {row.targets, row.references, row.previews}) {
            if (!made.isEmpty()) {
                EXPECT_TRUE(QFileInfo(made).isDir()) << made.toStdString();
            }
        }
        if (!row.templ.isEmpty()) {
            EXPECT_FALSE(QFileInfo(row.templ).exists());
        }
    }
    EXPECT_EQ(Utils::GetVltReferencesFolder(), baseFolder() + "/VLT/VLTReferences");
    EXPECT_TRUE(QFileInfo(Utils::GetLogFolder()).isDir());
}

// The proposal is "name-N" with the first N that no entry of the folder has, whatever its case; a
// name is text, so '[', ']', '*' and '?' in it stand for themselves, as the file names hold them.
// A folder made with the folders on its way; where one cannot be made, the failure names the first
// (outermost) that could not, not the innermost whose parent is merely missing, and the system's reason.
TEST_F(UtilsTest, MakingAFolderNamesTheFirstFolderThatCouldNotBeMadeAndWhy)
{
    const QString root = home.path();
    touch(root + "/plain");
    QDir().mkpath(root + "/locked");
    QDir().mkpath(root + "/open");
    // Nobody (the ordinary user of a root test) reaches the folders, writes in "open" only.
    const auto reachable = QFile::ReadOwner | QFile::ExeOwner | QFile::ReadOther | QFile::ExeOther;
    QFile::setPermissions(root, reachable | QFile::WriteOwner);
    QFile::setPermissions(root + "/locked", reachable);
    QFile::setPermissions(root + "/open", reachable | QFile::WriteOwner | QFile::WriteOther);
    const struct {
        QString folder;
        bool made;
        QString failure;
    } cases[] = {
        {root + "/open/made/on/its/way", true, QString()},
        {root + "/open/made", true, QString()},
        {root + "/plain/a/b", false, "the folder " + root + "/plain/a could not be made: Not a directory"},
        {root + "/plain", false, "the folder " + root + "/plain could not be made: Not a directory"},
        {root + "/locked/a/b/c", false, "the folder " + root + "/locked/a could not be made: Permission denied"},
    };
    for (const auto& c : cases) {
        QString failure;
        bool made = false;
        {
            OrdinaryUser user;
            made = Utils::MakeFolder(c.folder, &failure);
        }
        EXPECT_EQ(made, c.made) << c.folder.toStdString();
        EXPECT_EQ(failure.toStdString(), c.failure.toStdString()) << c.folder.toStdString();
        EXPECT_EQ(QFileInfo(c.folder).isDir(), c.made) << c.folder.toStdString();
    }
}

TEST_F(UtilsTest, UniqueNameTakesTheFirstFreeNumberWhateverTheCase)
{
    const struct {
        const char* what;
        QString name;
        QStringList files;
        QString proposed;
    } rows[] = {
        {"none there", "Job", {}, "Job-1"},
        {"numbers in any case", "Job", {"Job-1.txt", "job-3.txt", "Job-x.txt", "JOB-2.xml"}, "Job-4"},
        {"another name's numbers", "Other", {"Job-1.txt"}, "Other-1"},
        {"brackets, -1 taken", "C [1]", {"C [1].bin", "C [1]-1.bin"}, "C [1]-2"},
        {"brackets, a name they would match as a pattern", "C [1]", {"C 1-1.bin", "c 1-2.bin"}, "C [1]-1"},
        {"brackets and star in a job name", "P_G[1]#2a#*", {"P_G[1]#2a#*-1.xml", "P_G[1]#2a#*-2.txt"}, "P_G[1]#2a#*-3"},
        {"question mark", "a?", {"a?-1.xml", "ab-2.xml"}, "a?-2"},
        {"an entry without extension", "[x]", {"[x]-1", "[X]-2.tar.gz"}, "[x]-3"},
        {"a folder of the name", "D", {"D-1/"}, "D-2"},
    };
    int round = 0;
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        const QString folder = folderWith(home.path() + "/round" + QString::number(++round), row.files);
        const QString proposed = Utils::GetUniqueName(folder, row.name);
        EXPECT_EQ(proposed.toStdString(), row.proposed.toStdString());
        // Never the name of an entry that is there.
        for (const QString& entry : QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot))
            EXPECT_FALSE(entry.section('.', 0, 0).compare(proposed, Qt::CaseInsensitive) == 0) << entry.toStdString();
    }
    EXPECT_EQ(Utils::GetUniqueName("", "Job"), "");
    EXPECT_EQ(Utils::GetUniqueName(home.path(), ""), "");
}

// A measurement is a set of files under one name: the name is free only when none of them is there,
// whatever its case; a taken one gets the first number whose name is free in the same sense.
TEST_F(UtilsTest, AMeasurementNameIsFreeOnlyWhenNoFileOfItsSetIsThere)
{
    const QString name = "C-2026121713450000";
    const struct {
        const char* what;
        QStringList files;
        QString taken;
    } rows[] = {
        {"free", {}, name},
        {"names that only begin alike", {name + "1.bin", name + "x.lab.txt", name + "-x.bin"}, name},
        {"a longer dotted name's files", {name + ".B.bin", name + ".v2.lab.txt", name + ".1-5.cxf"}, name},
        {"native file there", {name + ".bin"}, name + "-1"},
        {"only a text export there", {name + ".lab.txt"}, name + "-1"},
        {"only the CxF there, in capitals", {name.toLower() + ".CXF"}, name + "-1"},
        {"only the report there", {name + ".pdf"}, name + "-1"},
        {"only the lightbox's profiling file there", {name + "_custom.CIE.txt"}, name + "-1"},
        {"-1 taken by its report", {name + ".bin", name + "-1.pdf"}, name + "-2"},
        {"-1 taken by its lightbox file", {name + ".bin", name + "-1_custom.cie"}, name + "-2"},
        {"-1 freed, -2 there", {name + ".cxf", name + "-2.bin", name + "-2.lab.txt"}, name + "-1"},
        {"only a condition's file there", {name + "_M0.lab.txt"}, name + "-1"},
        {"only the last condition's export there, in capitals", {name.toLower() + "_m2.CIE.txt"}, name + "-1"},
        {"only a condition's lightbox file there", {name + "_custom_M1.CIE.txt"}, name + "-1"},
        {"-1 taken by its second condition", {name + "_M0.bin", name + "-1_M1.bin"}, name + "-2"},
        {"conditions that are none", {name + "_M3.bin", name + "_M0x.bin", name + "_M.bin", name + "_M0_M1.bin"}, name},
    };
    int round = 0;
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        const QString folder = folderWith(home.path() + "/round" + QString::number(++round), row.files);
        EXPECT_EQ(Utils::ReserveUniqueName(folder, name, "bin"), row.taken);
        // The name is reserved by its native file, and every file that was there stays.
        EXPECT_TRUE(QFileInfo::exists(folder + '/' + row.taken + ".bin"));
        QStringList expected = row.files;
        if (!expected.contains(row.taken + ".bin"))
            expected << row.taken + ".bin";
        expected.sort();
        EXPECT_EQ(QDir(folder).entryList(QDir::Files, QDir::Name), expected);
    }
}

// A file's measurement is its whole name less what the program writes after it, never the part
// before the first dot.
TEST(UtilsFileNames, AFileNamesItsMeasurementByItsWholeName)
{
    const struct {
        const char* file;
        const char* measurement;
    } rows[] = {
        {"Run.1-2026121800270000.bin", "Run.1-2026121800270000"},
        {"Run.1-2026121800270000.lab.txt", "Run.1-2026121800270000"},
        {"Run.1-2026121800270000.CIE.txt", "Run.1-2026121800270000"},
        {"run.1.cie", "run.1"},
        {"A.B.TXT", "A.B"},
        {"A.B-1.cxf", "A.B-1"},
        {"A.pdf", "A"},
        {"J.xml", "J"},
        {"P_custom_M1.CIE.txt", "P"},
        {"P_custom.cie", "P"},
        {"P_m2.BIN", "P"},
        {"\u0417\u0430\u0434\u0430\u043d\u0438\u0435.v2-1.bin", "\u0417\u0430\u0434\u0430\u043d\u0438\u0435.v2-1"},
        {"Run.1-5.adc_white.txt", "Run.1-5"},
        {"Run.1-5.opacity.TXT", "Run.1-5"},
        {"Run.1-5.prisma.txt", "Run.1-5"},
        {"Run.1-5_Lab.txt", "Run.1-5"},
        {"Run.1-5_XYZ.txt", "Run.1-5"},
        {"Run.1-5.Spec", "Run.1-5"},
        {"Run.1-5_M0.dfp", "Run.1-5"},
        {"Run.1-5.bin.part1234-7", "Run.1-5"},
        {"Run.1-5.lab.txt.part0123456789abcdef-1234-7", "Run.1-5"},
        {"Run.1-5.lab.txt.a1B2c3", "Run.1-5"},
        {"Run.1-5.part1234-7", ""},
        {"notes.odt", ""},
        {".bin", ""},
        {"_M0.bin", "_M0"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.file);
        EXPECT_EQ(Utils::MeasurementNameOfFile(QString::fromUtf8(row.file)), QString::fromUtf8(row.measurement));
    }
    // A measurement's own files bear its name as written: job a's are none of A's.
    EXPECT_TRUE(Utils::IsFileOfMeasurement("A.B.bin", "A.B"));
    EXPECT_FALSE(Utils::IsFileOfMeasurement("A.B.bin", "a.b"));
    EXPECT_FALSE(Utils::IsFileOfMeasurement("A.B.bin", "A.B.bin"));
    EXPECT_FALSE(Utils::IsFileOfMeasurement("A.B.bin", "A"));
    EXPECT_FALSE(Utils::IsFileOfMeasurement("A-1.bin", "A"));
}

// A typed output file name: only an extension of a text export is split off, every other dot
// belongs to the measurement's name.
TEST(UtilsFileNames, ATypedOutputFileNameSplitsOffOnlyAnExtensionOfATextExport)
{
    const struct {
        const char* typed;
        const char* jobExtension;
        const char* name;
        const char* extension;
    } rows[] = {
        {"Run.1", "txt", "Run.1", "txt"},
        {"Run.1.txt", "txt", "Run.1", "txt"},
        {"Run.1.TXT", "txt", "Run.1", "TXT"},
        {"Run.1-2026121800270000", "txt", "Run.1-2026121800270000", "txt"},
        {"Run", "", "Run", "txt"},
        {"Run.csv", "txt", "Run", "csv"},
        {"A.B.it8", "", "A.B", "it8"},
        {"A.B.cgats", "txt", "A.B", "cgats"},
        {"J.v2.dat", "dat", "J.v2", "dat"},
        {"J.v2.dat", "txt", "J.v2.dat", "txt"},
        {"J.v2", "dat", "J.v2", "dat"},
        {".txt", "txt", ".txt", "txt"},
        {"Run.1.bin", "txt", "Run.1.bin", "txt"},
        {"run.lab.txt", "txt", "run", "lab.txt"},
        {"Run.1.SPD.txt", "", "Run.1", "SPD.txt"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.typed);
        const Utils::OutputFileName split = Utils::SplitOutputFileName(QString::fromUtf8(row.typed), QString::fromUtf8(row.jobExtension));
        EXPECT_EQ(split.name, QString::fromUtf8(row.name));
        EXPECT_EQ(split.extension, QString::fromUtf8(row.extension));
    }
}

// A name is taken by every file that could be of it: "X.lab.txt" is X's Lab export and the text
// file a measurement "X.lab" writes; a writer's temporary file keeps its file's name.
TEST_F(UtilsTest, ANameIsTakenByAFileOfItUnderAnyReadingOfItsSuffixes)
{
    const struct {
        const char* name;
        QStringList files;
        const char* taken;
    } rows[] = {
        {"X.lab", {"X.lab.txt"}, "X.lab-1"},
        {"X", {"X.lab.txt"}, "X-1"},
        {"Run.1", {"Run.1.bin.part99-1"}, "Run.1-1"},
        {"Run", {"Run.1.bin", "Run.1.lab.txt"}, "Run"},
        {"P_custom", {"P_custom.cie"}, "P_custom-1"},
    };
    int round = 0;
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        const QString folder = folderWith(home.path() + "/taken" + QString::number(++round), row.files);
        EXPECT_EQ(Utils::ReserveUniqueName(folder, row.name, "bin"), QString::fromUtf8(row.taken));
    }
}

// Saves that race for one name, as two programs on one data folder do in the same minute: each
// gets a name of its own, and none takes a name that any file of the folder has.
TEST_F(UtilsTest, ReservedNamesAreUniqueAlsoWhenSavesRace)
{
    const QString folder = home.path() + "/Measurements";
    ASSERT_TRUE(QDir().mkpath(folder));
    touch(folder + "/Z big-2026121519500000.lab.txt"); // an export whose native file is gone
    constexpr int Threads = 8;
    constexpr int SavesEach = 10;
    std::vector<QStringList> taken(Threads);
    std::vector<std::thread> savers;
    for (int k = 0; k < Threads; ++k)
        savers.emplace_back([&, k] {
            for (int n = 0; n < SavesEach; ++n)
                taken[static_cast<std::size_t>(k)] << Utils::ReserveUniqueName(folder, "Z big-2026121519500000", "bin");
        });
    for (std::thread& saver : savers)
        saver.join();
    QSet<QString> names;
    for (const QStringList& list : taken)
        for (const QString& name : list) {
            EXPECT_FALSE(name.isEmpty());
            EXPECT_NE(name, "Z big-2026121519500000");
            EXPECT_TRUE(QFileInfo::exists(folder + '/' + name + ".bin")) << name.toStdString();
            names.insert(name);
        }
    EXPECT_EQ(names.size(), Threads * SavesEach);
    EXPECT_EQ(Utils::ReserveUniqueName(home.path() + "/missing", "M", "bin"), "");
    EXPECT_EQ(Utils::ReserveUniqueName(folder, "", "bin"), "");
}

TEST_F(UtilsTest, NumberedFileNameCountsOnlyItsExtension)
{
    const QString folder = home.path();
    touch(folder + "/M-1.txt");
    EXPECT_EQ(Utils::GetNextNumberedFileName(folder, "M", "bin"), "M-1.bin");
    touch(folder + "/M-1.bin");
    touch(folder + "/M-2.bin");
    EXPECT_EQ(Utils::GetNextNumberedFileName(folder, "M", "bin"), "M-3.bin");
    EXPECT_EQ(Utils::GetNextNumberedFileName(folder, "", "bin"), "");
    // The prefix is text: brackets and dots in it stand for themselves.
    for (const char* file : {"C [1]-1.lab.txt", "C 1-2.lab.txt", "v1.2-1.lab.txt", "v1.2-2.lab.txt"})
        touch(folder + '/' + file);
    EXPECT_EQ(Utils::GetNextNumberedFileName(folder, "C [1]", "lab.txt"), "C [1]-2.lab.txt");
    EXPECT_EQ(Utils::GetNextNumberedFileName(folder, "v1.2", "lab.txt"), "v1.2-3.lab.txt");
}

TEST(UtilsFileNames, RepairAndChecks)
{
    struct Row {
        QString in;
        bool separators;
        QString out;
    };
    // Letters of every script stay as typed; what the checks refuse is escaped as its UTF-8 bytes.
    const Row rows[] = {
        {QStringLiteral("Größe?"), false, QStringLiteral("Größe#3f#")},
        {QStringLiteral("Ärger über Öl"), false, QStringLiteral("Ärger über Öl")},
        {QStringLiteral("café"), false, QStringLiteral("café")},
        {QStringLiteral("a/b:c"), false, QStringLiteral("a#2f#b#3a#c")},
        {QStringLiteral("a/b:c"), true, QStringLiteral("a/b:c")},
        {QStringLiteral("色"), false, QStringLiteral("色")},
        {QStringLiteral("x<y>|*\""), true, QStringLiteral("x#3c#y#3e##7c##2a##22#")},
        {QStringLiteral("tab\there"), false, QStringLiteral("tab#09#here")},
        {QStringLiteral("emoji \U0001F600"), false, QStringLiteral("emoji \U0001F600")},
        {QString(QChar(0xD800)) + 'x', false, QStringLiteral("#efbfbd#x")},
        {QString(), false, QString()},
    };
    for (const Row& row : rows) {
        QString name = row.in;
        Utils::MakeValidFileName(name, row.separators);
        EXPECT_EQ(name, row.out) << row.in.toStdString();
        EXPECT_EQ(row.separators ? Utils::IsValidPathText(name) : Utils::IsValidFileName(name), true);
    }
    EXPECT_FALSE(Utils::IsValidFileName("a\\b"));
    EXPECT_TRUE(Utils::IsValidPathText("a\\b/c:d"));
    EXPECT_TRUE(Utils::IsValidFileName(""));
}

// The path and name rules side by side: local paths and names take letters of every script, names
// for a handheld unit or an instrument command keep to ASCII from 31 to 127.
TEST(UtilsFileNames, PathAndNameRules)
{
    struct Row {
        QString text;
        bool path, fileName, unitName;
    };
    const Row rows[] = {
        {QStringLiteral("/home/user/Документы/Quenvari/Measurements"), true, false, false},
        {QStringLiteral("Печать 東京 Prüfung"), true, true, false},
        {QStringLiteral("文档"), true, true, false},
        {QStringLiteral("Έγγραφα"), true, true, false},
        {QString::fromLatin1("Pr\xfc" "fung \xe9t\xe9"), true, true, true}, // Latin-1 on the unit
        {QStringLiteral("Press run 2"), true, true, true},
        {QStringLiteral("C:\\jobs"), true, false, false},
        {QStringLiteral("a<b"), false, false, false},
        {QStringLiteral("a>b"), false, false, false},
        {QStringLiteral("a\"b"), false, false, false},
        {QStringLiteral("a|b"), false, false, false},
        {QStringLiteral("a*b"), false, false, false},
        {QStringLiteral("a?b"), false, false, false},
        {QStringLiteral("line\nbreak"), false, false, false},
        {QString(QChar(0x1F)), false, false, true},  // the unit rule's own lower bound
        {QString(QChar(0x7F)), false, false, true},  // DEL, inside the unit rule's range
        {QString(QChar(0x85)), false, false, false}, // a C1 control
        {QString(QChar(0xDC00)), false, false, false},
        {QString(), true, true, true},
    };
    for (const Row& row : rows) {
        EXPECT_EQ(Utils::IsValidPathText(row.text), row.path) << row.text.toStdString();
        EXPECT_EQ(Utils::IsValidFileName(row.text), row.fileName) << row.text.toStdString();
        EXPECT_EQ(Utils::IsValidUnitName(row.text), row.unitName) << row.text.toStdString();
    }
}

// Record text fields carry UTF-8; one that is not valid UTF-8 was written as Latin-1.
TEST(RecordText, FieldsCarryUtf8AndReadLatin1Back)
{
    char field[24];
    const QString job = QStringLiteral("Печать 東京 Prüfung"); // 12 + 1 + 6 + 1 + 8 bytes
    EXPECT_EQ(job.toUtf8().size(), 28);
    std::memset(field, 'x', sizeof field);
    EXPECT_FALSE(Utils::WriteRecordText(field, job)) << "refused, never cut";
    EXPECT_EQ(field[0], 'x') << "the field is left as it was";

    const QString fits = QStringLiteral("Печать 東京"); // 12 + 1 + 6 = 19 bytes
    ASSERT_TRUE(Utils::WriteRecordText(field, fits));
    EXPECT_EQ(QByteArray(field), fits.toUtf8());
    EXPECT_EQ(Utils::ReadRecordText(field), fits);

    // One byte over: 23 bytes of text plus the terminator fit 24; 24 do not.
    const QString exact = fits + QStringLiteral("ab") + QStringLiteral("ü"); // 19 + 2 + 2 = 23
    EXPECT_TRUE(Utils::WriteRecordText(field, exact));
    EXPECT_EQ(Utils::ReadRecordText(field), exact);
    EXPECT_FALSE(Utils::WriteRecordText(field, exact + 'c'));
    EXPECT_EQ(Utils::ReadRecordText(field), exact);

    // A lone surrogate has no UTF-8 form.
    EXPECT_FALSE(Utils::WriteRecordText(field, QString(QChar(0xD800))));

    const char latin1[16] = "Pr\xfc" "fung \xe9t\xe9";
    EXPECT_EQ(Utils::ReadRecordText(latin1), QStringLiteral("Prüfung été"));
    const char unterminated[4] = {'a', 'b', 'c', 'd'};
    EXPECT_EQ(Utils::ReadRecordText(unterminated), QStringLiteral("abcd"));
}

TEST(UtilsFileNames, Truncation)
{
    struct Row {
        int folderLength;
        int nameLength;
        bool shortened;
        int resultLength;
    };
    const Row rows[] = {
        {100, 140, false, 140}, // 100 + 1 + 140 + 15 = 256
        {100, 141, true, 141},  // cut to 241 - 100
        {200, 100, true, 41},
        {241, 10, true, 0},
        {300, 10, true, 0},
    };
    for (const Row& row : rows) {
        QString name(row.nameLength, 'n');
        EXPECT_EQ(Utils::TruncateFileName(QString(row.folderLength, 'f'), name), row.shortened);
        EXPECT_EQ(name.size(), row.resultLength);
    }
}

TEST(UtilsFileNames, VersionTexts)
{
    EXPECT_EQ(Utils::VersionToString(0x040713u), "4.7.19");
    int a = -1, b = -1, c = -1, d = -1;
    Utils::SplitVersion("4.7.19", a, b, c, d);
    EXPECT_EQ(std::make_tuple(a, b, c, d), std::make_tuple(-1, 4, 7, 19));
    Utils::SplitVersion("1.2.3.4", a, b, c, d);
    EXPECT_EQ(std::make_tuple(a, b, c, d), std::make_tuple(1, 2, 3, 4));
    Utils::SplitVersion("x.5", a, b, c, d);
    EXPECT_EQ(std::make_tuple(c, d), std::make_tuple(0, 5));
}

TEST_F(UtilsTest, TempFolderIsPrivateAndNew)
{
    const QString first = Utils::GetTempFolder();
    const QString second = Utils::GetTempFolder();
    ASSERT_FALSE(first.isEmpty());
    EXPECT_NE(first, second);
    EXPECT_EQ(QFileInfo(first).permissions() & (QFile::ReadGroup | QFile::ReadOther | QFile::WriteOther), 0);
    QDir(first).removeRecursively();
    QDir(second).removeRecursively();
}

TEST_F(UtilsTest, RelativeAndJobPaths)
{
    QString result;
    EXPECT_TRUE(Utils::MakeRelativeToDataFolder(baseFolder() + "/Chart/a.xml", result));
    EXPECT_EQ(result, "Chart/a.xml");
    EXPECT_FALSE(Utils::MakeRelativeToDataFolder("/elsewhere/a.xml", result));
    EXPECT_EQ(result, "/elsewhere/a.xml");
    EXPECT_EQ(Utils::ResolveJobPath(3, "References", "r.txt"), baseFolder() + "/Chart/References/r.txt");
    EXPECT_EQ(Utils::ResolveJobPath(3, "References", "/abs/r.txt"), "/abs/r.txt");
}

TEST_F(UtilsTest, CmykProfilerChoice)
{
    const QString path = home.path() + "/m.txt";
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("BEGIN_DATA_FORMAT\nSAMPLE_ID CMYK_C CMYK_M CMYK_Y CMYK_K LAB_L\n");
    file.close();
    EXPECT_TRUE(Utils::UseCMYKProfiler(path));
    EXPECT_FALSE(Utils::UseCMYKProfiler(home.path() + "/missing.txt"));
}

TEST(UtilsFileNames, InstrumentTextsKeepOnlyFileNameCharacters)
{
    for (auto [in, out] : {std::pair{"SN000001", "SN000001"}, {"../../etc", ".etc"}, {"A/B\\C:D", "ABCD"},
                           {"MN 0061.10-x_y", "MN0061.10-x_y"}, {"..", "."}, {"Ä1", "1"}, {"", ""}})
        EXPECT_EQ(Utils::InstrumentTextForFileName(QString::fromUtf8(in)), QString::fromLatin1(out)) << in;
}
