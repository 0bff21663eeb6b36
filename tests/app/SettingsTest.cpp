/*
 * Reads and writes program settings by numeric id and checks the defaults, the round trip, the
 * file on disk and where the cloud password ends up. Values pass through the static functions of
 * Settings, while the file behind them is also examined directly, as raw text, by its inode or
 * with Python's ini parser, so a mistake shared by writing and reading still shows. That file is
 * the state the tests have in common with the code, and the checks of defaults count on nothing
 * having been stored before them.
 */
#include "TestHome.h"

#include "foundation/CloudPassword.h"
#include "foundation/Settings.h"
#include "foundation/Utils.h"

#include <QElapsedTimer>
#include <QFile>
#include <QMetaEnum>
#include <QProcess>

#include <sys/stat.h>

using SettingsTest = TestHome;

TEST_F(SettingsTest, FreshSystemReadsTheDefaults)
{
    // The ids are written as numbers, not enumerators, so the table pins number, key and default
    // together and a renumbered enumerator cannot slip through. QVariant() expects no value at
    // all, QString() an empty text.
    struct Row {
        int id;
        const char* key;
        QVariant value;
    };
    const Row rows[] = {
        // The profiling programs where their installers put them under the programs root.
        {0, "RGB_Profiler/Program", QStringLiteral("/opt/Orbisco Software/Orbisco triline v2.6/Orbisco triline")},
        {1, "CMYK_Profiler/Program", QStringLiteral("/opt/Orbisco Software/Orbisco quadline v2.6/Orbisco quadline")},
        {2, "Zudiruv/DensityCorrFactorA", 1.0},
        {4, "Zudiruv/ComPort", 0},
        {5, "WizardMode", QStringLiteral("Easy")},
        {6, "CurrentMeasureJob", QVariant()},
        {9, "Connect_on_startup", true},
        {12, "TcpIP/Port", 9760},
        {13, "TcpIP/IP", QStringLiteral("169.254.1.1")},
        {15, "Options/ShowStatistics", QVariant()},
        {21, "Options/AutoReportGeneration", true},
        {24, "Language", QString()},
        {34, "InternetConnection", true},
        {35, "ShowMeasurementConditionWarnings", 0},
        {36, "Options/Enable_TransmissionWorkflow", false},
        {37, "Web/MakerServer", QString()},
        {38, "Web/ColourQcUrl", QString()},
        {39, "Web/ExtraCaCertificates", QString()},
        {40, "Web/TransferTimeout", 30},
        {41, "Web/ColourDataService", QString()},
        {42, "Programs/Root", QStringLiteral("/opt")},
        {14, "UserData", QVariant()},
        {99, "UserData", QVariant()},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.id);
        EXPECT_EQ(Settings::keyName(row.id), QString::fromLatin1(row.key));
        EXPECT_EQ(Settings::value(row.id), row.value);
    }
    // Kept out of the table because its expected value is computed at run time.
    EXPECT_EQ(Settings::value(Settings::AppDataPath).toString(), Utils::GetBaseFolder());
}

TEST_F(SettingsTest, WrittenValuesAreReadBackAndLandInTheirSections)
{
    Settings::setValue(Settings::TcpIpPort, 5000);
    Settings::setValue(Settings::Language, QStringLiteral("zh"));
    // Ids without a key of their own share "UserData", so what is stored under 77 comes back under
    // 12345, and a second write of this sort would replace the first.
    Settings::setValue(77, QStringLiteral("free"));
    EXPECT_EQ(Settings::value(Settings::TcpIpPort).toInt(), 5000);
    EXPECT_EQ(Settings::value(Settings::Language).toString(), "zh");
    EXPECT_EQ(Settings::value(12345).toString(), "free");

    // An independent ini reader sees the sections and keys.
    QProcess python;
    // With optionxform=str the parser compares keys with their case; by default it lowers both
    // sides, and "port" would pass for "Port". Keys without a slash, such as Language, are looked
    // up in the General section.
    python.start("/usr/bin/python3", {"-c",
        "import configparser,sys; c=configparser.ConfigParser(); c.optionxform=str; c.read(sys.argv[1]);"
        "print(c['TcpIP']['Port'], c['General']['Language'], c['General']['UserData'])",
        Utils::GetSettingsFilePath()});
    ASSERT_TRUE(python.waitForFinished(60000));
    EXPECT_EQ(QString::fromUtf8(python.readAllStandardOutput()).trimmed(), "5000 zh free");
}

// The file is saved whole, through a new file renamed over the old one: a new file is a rewrite.
TEST_F(SettingsTest, AValueTheFileHoldsIsNotStoredAgain)
{
    // Returns the inode number, or 0 if there is no file. A replacement is created while the old
    // file still exists, so its number must differ.
    const auto fileId = [] {
        struct stat status {};
        return ::stat(QFile::encodeName(Utils::GetSettingsFilePath()).constData(), &status) == 0 ? status.st_ino : 0;
    };
    // Not held yet, the default included: stored.
    Settings::storeUnlessHeld(Settings::TcpIpPort, Settings::value(Settings::TcpIpPort));
    const auto stored = fileId();
    ASSERT_NE(stored, 0u);
    // Stays open until the test ends, which keeps this inode in use and its number from being
    // given to a later file.
    QFile file(Utils::GetSettingsFilePath());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_TRUE(file.readAll().contains("Port=9760"));

    Settings::storeUnlessHeld(Settings::TcpIpPort, Settings::value(Settings::TcpIpPort));
    EXPECT_EQ(fileId(), stored) << "held: the file stays as it is";

    // 5000 differs from the held 9760, so this call has to write, and the rename shows as a new
    // inode.
    Settings::storeUnlessHeld(Settings::TcpIpPort, 5000);
    EXPECT_NE(fileId(), stored);
    EXPECT_EQ(Settings::value(Settings::TcpIpPort).toInt(), 5000);
}

TEST_F(SettingsTest, ShowStatisticsIsOnlyOnForTheTextTrue)
{
    // The comparison is with text, because the setting has no default: an absent value turns into
    // an empty string, which is not "true".
    EXPECT_NE(Settings::value(Settings::ShowStatistics).toString(), "true");
    Settings::setValue(Settings::ShowStatistics, QStringLiteral("true"));
    EXPECT_EQ(Settings::value(Settings::ShowStatistics).toString(), "true");
    EXPECT_FALSE(Settings::value(Settings::Qualify).toBool());
}

TEST(SettingsEnum, ShowMCWarningsIsKnownToTheMetaObjectSystem)
{
    // keyToValue() gives -1 for a name it does not know, so the expected numbers prove both the
    // registration and the values.
    const QMetaEnum e = QMetaEnum::fromType<Settings::ShowMCWarnings>();
    EXPECT_EQ(e.keyToValue("Always"), 0);
    EXPECT_EQ(e.keyToValue("Never"), 1);
    EXPECT_EQ(e.keyToValue("OnceAfterConnect"), 2);
    EXPECT_EQ(e.keyToValue("OnceAfterAppStart"), 3);
}

// The cloud password goes to the desktop keyring or nowhere: never into the settings file, and a
// missing keyring answers within its bound instead of hanging.
TEST_F(SettingsTest, TheCloudPasswordIsKeptInTheKeyringOrNowhere)
{
    // Puts an ordinary value in the file first, so that it exists for the search at the end even
    // if no password is stored.
    Settings::setValue(Settings::SoapAccount, QStringLiteral("press-room"));
    QElapsedTimer timer;
    timer.start();
    const bool stored = CloudPassword::store(QStringLiteral("s3cret-typed"), 3000);
    const QString read = CloudPassword::read(3000);
    // Two calls bounded at 3000 ms each make 6000 at worst, which leaves one second to spare.
    EXPECT_LT(timer.elapsed(), 7000);
    // Both outcomes are accepted, as a test machine may have no keyring: what was stored must read
    // back, and what was not must read as empty.
    EXPECT_EQ(read, stored ? QStringLiteral("s3cret-typed") : QString());
    // A desktop keyring can outlive the test, so the typed password is overwritten there; this
    // comes after the time check and does not count towards it.
    if (stored)
        CloudPassword::store(QString(), 3000);
    QFile ini(Utils::GetSettingsFilePath());
    ASSERT_TRUE(ini.open(QIODevice::ReadOnly));
    // Searching for the first part only also finds the password if the rest of it were written in
    // another form.
    EXPECT_FALSE(ini.readAll().contains("s3cret"));
}
