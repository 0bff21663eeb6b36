// The settings page against the settings file (read back by Python's configparser) and a keyring
// of the test's own in place of the desktop's.
#include "../TestHome.h"
#include "FakeSettingsHost.h"

#include "tools/ProfilerSearch.h"
#include "tools/SettingsWizard.h"
#include "ui_SettingsWizard.h"

#include "foundation/CloudPassword.h"
#include "foundation/PromptService.h"
#include "foundation/Settings.h"
#include "foundation/Utils.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

namespace {

class SettingsPageTest : public TestHome {
protected:
    void SetUp() override
    {
        TestHome::SetUp();
        CloudPassword::setKeyring({[this] { return keyring; },
            [this](const QString& password, QString* error) {
                if (!keyringUp) {
                    *error = QStringLiteral("No secret service is running.");
                    return false;
                }
                keyring = password;
                return true;
            }});
        PromptService::setAnswerer([this](const PromptService::Message& m) {
            boxes << m.text;
            return QMessageBox::Ok;
        });
    }
    void TearDown() override
    {
        page.reset();
        CloudPassword::setKeyring({});
        PromptService::setAnswerer({});
    }

    Ui::UI_Settings& open()
    {
        page = std::make_unique<SettingsWizard>(std::make_unique<FakeSettingsHost>(hostLog));
        page->enterPage();
        return page->form();
    }

    // The page looks for the profiling programs off the window's thread once it is shown.
    void waitForProfilerSearch()
    {
        ASSERT_TRUE(waitFor([this] { return !page->profilers().isRunning(); }, 300000));
    }

    // The settings file as an independent ini reader sees it: "section/key=value" lines.
    static QString ini()
    {
        QProcess python;
        python.start(QStringLiteral("/usr/bin/python3"), {QStringLiteral("-c"),
            QStringLiteral("import configparser,sys; c=configparser.ConfigParser(interpolation=None); c.optionxform=str;"
                           "c.read(sys.argv[1]);"
                           "print('\\n'.join(s+'/'+k+'='+v for s in c.sections() for k,v in c[s].items()))"),
            Utils::GetSettingsFilePath()});
        EXPECT_TRUE(python.waitForFinished(60000));
        EXPECT_EQ(python.exitCode(), 0) << python.readAllStandardError().toStdString();
        return QString::fromUtf8(python.readAllStandardOutput());
    }
    static QByteArray rawIni()
    {
        QFile file(Utils::GetSettingsFilePath());
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    QString keyring;
    bool keyringUp = true;
    QStringList boxes;
    FakeSettingsHost::Log hostLog;
    std::unique_ptr<SettingsWizard> page;
};

} // namespace

TEST_F(SettingsPageTest, FreshSettingsShowTheDefaultsAndACleanPage)
{
    Ui::UI_Settings& form = open();
    EXPECT_EQ(form.cmbPort->currentText(), "USB");
    EXPECT_EQ(form.cmbPort->count(), 21);
    EXPECT_TRUE(form.widgetTCPDetails->isHidden());
    EXPECT_FALSE(form.groupBox_5->isHidden()) << "a cable's connection type";
    EXPECT_EQ(form.editTCPAddress->text(), "169.254.1.1");
    EXPECT_EQ(form.editTCPPort->value(), 9760);
    EXPECT_TRUE(form.cbConnectDeviceOnStartup->isChecked());
    EXPECT_TRUE(form.cbAutoGenerateVLTReport->isChecked());
    EXPECT_FALSE(form.cbUseCloudConnection->isChecked());
    EXPECT_TRUE(form.editCloudConnectionPassword->isHidden());
    EXPECT_EQ(form.editCloudConnectionPassword->echoMode(), QLineEdit::Password);
    EXPECT_FALSE(form.btnOK->isEnabled());
    EXPECT_FALSE(form.btnUndo->isEnabled());
    EXPECT_TRUE(form.groupBox_FTDI->isHidden());
    EXPECT_TRUE(page->mayLeave());
    EXPECT_TRUE(boxes.isEmpty());
}

TEST_F(SettingsPageTest, APortChoiceIsStoredAtOnceAndUndoStoresTheSavedOneAgain)
{
    Ui::UI_Settings& form = open();
    form.cmbPort->setCurrentText(QStringLiteral("COM3"));
    EXPECT_FALSE(Settings::value(Settings::TcpIpEnable).toBool());
    EXPECT_EQ(Settings::value(Settings::ComPort).toInt(), 3);
    EXPECT_TRUE(form.btnUndo->isEnabled());
    form.btnUndo->click();
    EXPECT_EQ(form.cmbPort->currentText(), "USB");
    EXPECT_EQ(Settings::value(Settings::ComPort).toInt(), 0);
    EXPECT_FALSE(form.btnOK->isEnabled());

    form.cmbPort->setCurrentIndex(0);
    EXPECT_FALSE(form.widgetTCPDetails->isHidden());
    EXPECT_TRUE(form.groupBox_5->isHidden()) << "no cable connection type beside TCP/IP";
    EXPECT_TRUE(Settings::value(Settings::TcpIpEnable).toBool());
    EXPECT_EQ(Settings::value(Settings::TcpIpAddress).toString(), "169.254.1.1");
    form.btnDiscovery->click();
    EXPECT_EQ(Settings::value(Settings::TcpIpAddress).toString(), "10.0.0.7");
}

// The password typed on the page goes to the keyring, never into the settings file, is handed to
// the colour-QC client when signing in, and shows again when the page is opened anew.
TEST_F(SettingsPageTest, ATypedPasswordIsKeptInTheKeyringAndShownAgain)
{
    Ui::UI_Settings& form = open();
    form.cbUseCloudConnection->setChecked(true);
    EXPECT_FALSE(form.editCloudConnectionPassword->isHidden());
    form.editCloudConnectionAccount->setText(QStringLiteral("press-room"));
    form.editCloudConnectionPassword->setText(QStringLiteral("s3cret typed"));
    form.btnOK->click();

    EXPECT_EQ(keyring, "s3cret typed");
    EXPECT_TRUE(boxes.isEmpty()) << boxes.join('\n').toStdString();
    EXPECT_FALSE(form.btnOK->isEnabled());
    EXPECT_TRUE(hostLog.calls.contains(QStringLiteral("sign in press-room s3cret typed")));
    const QString settings = ini();
    EXPECT_TRUE(settings.contains(QStringLiteral("SOAP/Account=press-room"))) << settings.toStdString();
    EXPECT_TRUE(settings.contains(QStringLiteral("General/Use_Cloud_Connection=true"))) << settings.toStdString();
    EXPECT_FALSE(settings.contains(QStringLiteral("Password")));
    EXPECT_FALSE(rawIni().contains("s3cret"));

    page.reset();
    Ui::UI_Settings& again = open();
    EXPECT_EQ(again.editCloudConnectionAccount->text(), "press-room");
    EXPECT_EQ(again.editCloudConnectionPassword->text(), "s3cret typed");
    EXPECT_FALSE(again.btnOK->isEnabled());
}

// Without a keyring the user is told, the other settings are saved, the typed password stays in
// its field (and out of the settings file), and the next OK stores it once a keyring answers.
TEST_F(SettingsPageTest, WithoutAKeyringThePasswordIsNotLostAndNotWrittenElsewhere)
{
    keyringUp = false;
    Ui::UI_Settings& form = open();
    form.cbUseCloudConnection->setChecked(true);
    form.editCloudConnectionAccount->setText(QStringLiteral("press-room"));
    form.editCloudConnectionPassword->setText(QStringLiteral("s3cret typed"));
    form.btnOK->click();

    ASSERT_EQ(boxes.size(), 1);
    EXPECT_TRUE(boxes[0].contains(QStringLiteral("No secret service is running."))) << boxes[0].toStdString();
    EXPECT_TRUE(boxes[0].contains(QStringLiteral("has not been stored")));
    EXPECT_TRUE(keyring.isEmpty());
    EXPECT_EQ(form.editCloudConnectionPassword->text(), "s3cret typed");
    EXPECT_TRUE(form.btnOK->isEnabled()) << "the page still has something to save";
    EXPECT_EQ(Settings::value(Settings::SoapAccount).toString(), "press-room");
    EXPECT_FALSE(ini().contains(QStringLiteral("Password")));
    EXPECT_FALSE(rawIni().contains("s3cret"));

    keyringUp = true;
    form.btnOK->click();
    EXPECT_EQ(keyring, "s3cret typed");
    EXPECT_EQ(boxes.size(), 1);
    EXPECT_FALSE(form.btnOK->isEnabled());
}

TEST_F(SettingsPageTest, AnAccountTestNeedsBothFieldsAndStoresNothing)
{
    Ui::UI_Settings& form = open();
    form.cbUseCloudConnection->setChecked(true);
    form.editCloudConnectionAccount->setText(QStringLiteral("press-room"));
    form.testCloudConnectionAccount->click();
    EXPECT_EQ(boxes, QStringList{QStringLiteral("Please enter a valid account and password")});
    EXPECT_TRUE(hostLog.calls.isEmpty());

    form.editCloudConnectionPassword->setText(QStringLiteral("pw"));
    form.testCloudConnectionAccount->click();
    EXPECT_EQ(hostLog.calls, QStringList{QStringLiteral("test press-room pw")});
    EXPECT_TRUE(keyring.isEmpty());
    EXPECT_TRUE(Settings::value(Settings::SoapAccount).toString().isEmpty());
}

TEST_F(SettingsPageTest, LeavingWithUnsavedEditsAsksAndCancelStays)
{
    Ui::UI_Settings& form = open();
    form.cbConnectDeviceOnStartup->setChecked(false);
    const struct {
        QMessageBox::StandardButton answer;
        bool leaves;
        bool saved;
    } cases[] = {{QMessageBox::Cancel, false, false}, {QMessageBox::Yes, true, true}};
    for (const auto& c : cases) {
        PromptService::setAnswerer([&](const PromptService::Message& m) {
            boxes << m.text;
            return c.answer;
        });
        EXPECT_EQ(page->leavePage(false), c.leaves);
        EXPECT_EQ(boxes.takeLast(), "Settings have been changed. Do you want to save changes?");
        EXPECT_EQ(Settings::value(Settings::ConnectOnStartup).toBool(), !c.saved);
    }
}

// A language is stored only when the user picks another one than the program runs in; then the
// restart is asked for, and declining it shows the pending-changes line.
TEST_F(SettingsPageTest, OnlyANewLanguageAsksForTheRestart)
{
    Ui::UI_Settings& form = open();
    form.cbConnectDeviceOnStartup->setChecked(false);
    form.btnOK->click();
    EXPECT_TRUE(boxes.isEmpty()) << boxes.join('\n').toStdString();
    EXPECT_TRUE(Settings::value(Settings::Language).toString().isEmpty());

    PromptService::setAnswerer([this](const PromptService::Message& m) {
        boxes << m.text;
        return QMessageBox::Cancel;
    });
    form.cmbLanguage->setCurrentText(QStringLiteral("Chinese"));
    form.btnOK->click();
    EXPECT_EQ(Settings::value(Settings::Language).toString(), "zh");
    ASSERT_EQ(boxes.size(), 1);
    EXPECT_TRUE(boxes[0].startsWith(QStringLiteral("Settings have been changed. Please restart")));
    EXPECT_FALSE(form.labelPendingChanges->isHidden());
    EXPECT_FALSE(hostLog.calls.contains(QStringLiteral("close")));
}

// The command line's connection applies after the stored settings are shown: its port survives
// the address being filled in (an address alone keeps the stored port), and filling the fields is
// not an edit.
TEST_F(SettingsPageTest, TheCommandLineAddressKeepsItsPort)
{
    struct Case {
        const char* address;
        const char* port;
        const char* expected;
    };
    for (const Case c : {Case{"127.0.0.1", "9999", "9999"}, Case{"10.1.2.3", "", "9999"}}) {
        hostLog.commandLine = {QString(), QLatin1String(c.address), QLatin1String(c.port)};
        Ui::UI_Settings& form = open();
        const QString settings = ini();
        EXPECT_TRUE(settings.contains(QStringLiteral("TcpIP/Port=%1\n").arg(QLatin1String(c.expected)))) << settings.toStdString();
        EXPECT_TRUE(settings.contains(QStringLiteral("TcpIP/IP=%1\n").arg(QLatin1String(c.address)))) << settings.toStdString();
        EXPECT_EQ(form.editTCPPort->value(), QString::fromLatin1(c.expected).toInt());
        EXPECT_EQ(form.cmbPort->currentIndex(), 0);
        EXPECT_FALSE(form.btnOK->isEnabled()) << c.address;
        page.reset();
    }
}

// A password that an older settings file holds moves into the keyring and out of the file; with
// no keyring to take it, it stays, and the error log says why.
TEST_F(SettingsPageTest, AnOlderSettingsFilesPasswordMovesIntoTheKeyring)
{
    for (const bool up : {false, true}) {
        keyringUp = up;
        Settings::setValue(Settings::SoapPassword, QStringLiteral("old secret"));
        Ui::UI_Settings& form = open();
        EXPECT_EQ(form.editCloudConnectionPassword->text(), "old secret");
        EXPECT_EQ(ini().contains(QStringLiteral("SOAP/Password=")), !up) << up;
        EXPECT_EQ(keyring, up ? "old secret" : "");
        page.reset();
    }
    EXPECT_FALSE(rawIni().contains("old secret"));
}

// The profiling programs are looked for under the programs root; a program not found there keeps
// the path the settings hold, and a fresh home shows where the installers put them.
TEST_F(SettingsPageTest, TheProfilerPathsAreLookedForUnderTheProgramsRootAndNeverBlanked)
{
    QTemporaryDir programs;
    ASSERT_TRUE(programs.isValid());
    const QString root = programs.path();
    const QString installed = root + QStringLiteral("/Orbisco Software/Orbisco triline 3.1/Orbisco triline");
    const QString defaultRgb = QStringLiteral("/Orbisco Software/Orbisco triline v2.6/Orbisco triline");
    const QString defaultCmyk = QStringLiteral("/Orbisco Software/Orbisco quadline v2.6/Orbisco quadline");
    const QString elsewhere = QStringLiteral("/media/usb/profilers/Orbisco quadline");
    const struct {
        const char* what;
        QString programsRoot; // empty: not set
        bool rgbInstalled;
        QVariant storedRgb; // invalid: not stored
        QVariant storedCmyk;
        QString shownRgb;
        QString shownCmyk;
    } cases[] = {
        {"a fresh home", QString(), false, {}, {}, QStringLiteral("/opt") + defaultRgb, QStringLiteral("/opt") + defaultCmyk},
        {"found under the root, the other kept", root, true, {}, elsewhere, installed, elsewhere},
        {"paths blanked by an earlier version", root, false, QString(), QString(), root + defaultRgb, root + defaultCmyk},
        {"blanked, and found under the root", root, true, QString(), QString(), installed, root + defaultCmyk},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        for (int id : {Settings::ProgramsRoot, Settings::RgbProfilerProgram, Settings::CmykProfilerProgram})
            Settings::remove(id);
        QDir(root + QStringLiteral("/Orbisco Software")).removeRecursively();
        if (!c.programsRoot.isEmpty())
            Settings::setValue(Settings::ProgramsRoot, c.programsRoot);
        if (c.rgbInstalled) {
            ASSERT_TRUE(QDir().mkpath(QFileInfo(installed).path()));
            QFile program(installed);
            ASSERT_TRUE(program.open(QIODevice::WriteOnly));
        }
        if (c.storedRgb.isValid())
            Settings::setValue(Settings::RgbProfilerProgram, c.storedRgb);
        if (c.storedCmyk.isValid())
            Settings::setValue(Settings::CmykProfilerProgram, c.storedCmyk);

        Ui::UI_Settings& form = open();
        waitForProfilerSearch();
        EXPECT_EQ(form.txtRGBProfiler->text(), c.shownRgb);
        EXPECT_EQ(form.txtCMYKProfiler->text(), c.shownCmyk);
        EXPECT_EQ(Settings::value(Settings::RgbProfilerProgram).toString(), c.shownRgb);
        EXPECT_EQ(Settings::value(Settings::CmykProfilerProgram).toString(), c.shownCmyk);
        EXPECT_FALSE(form.btnOK->isEnabled());
        page.reset();
    }
}

// An installation root whose links loop (three links to "." in each folder) holds neither the page
// nor the search: the page shows, and the programs found are the real ones, by their plain paths.
// A program that is not there leaves its path as it was.
TEST_F(SettingsPageTest, LinksThatLoopUnderTheProgramsRootHoldNeitherThePageNorTheSearch)
{
    QTemporaryDir programs;
    ASSERT_TRUE(programs.isValid());
    const QString root = programs.path();
    const QString maker = root + QStringLiteral("/Orbisco Software");
    const QString rgb = maker + QStringLiteral("/Orbisco triline 3.1/Orbisco triline");
    const QString cmyk = maker + QStringLiteral("/Orbisco quadline 3.1/Orbisco quadline");
    const QString elsewhere = QStringLiteral("/media/usb/profilers/Orbisco quadline");
    for (const QString& folder : {root, maker, QFileInfo(rgb).path(), QFileInfo(cmyk).path()}) {
        ASSERT_TRUE(QDir().mkpath(folder));
        for (const char* name : {"loop1", "loop2", "loop3"})
            ASSERT_TRUE(QFile::link(QStringLiteral("."), folder + '/' + name));
    }
    Settings::setValue(Settings::ProgramsRoot, root);
    for (const bool cmykInstalled : {true, false}) {
        SCOPED_TRACE(cmykInstalled ? "both programs installed" : "the CMYK program not installed");
        for (const QString& path : {rgb, cmyk}) {
            QFile::remove(path);
            if (path == rgb || cmykInstalled) {
                QFile program(path);
                ASSERT_TRUE(program.open(QIODevice::WriteOnly));
            }
        }
        Settings::remove(Settings::RgbProfilerProgram);
        Settings::setValue(Settings::CmykProfilerProgram, elsewhere);

        Ui::UI_Settings& form = open();
        EXPECT_FALSE(form.btnOK->isEnabled());
        waitForProfilerSearch();
        const QString shownCmyk = cmykInstalled ? cmyk : elsewhere;
        EXPECT_EQ(form.txtRGBProfiler->text(), rgb);
        EXPECT_EQ(form.txtCMYKProfiler->text(), shownCmyk);
        EXPECT_EQ(Settings::value(Settings::RgbProfilerProgram).toString(), rgb);
        EXPECT_EQ(Settings::value(Settings::CmykProfilerProgram).toString(), shownCmyk);
        EXPECT_FALSE(form.btnOK->isEnabled()) << "a program found is no edit of the user's";
        page.reset();
    }
}

// The page may be closed (the program end) while it looks for the programs, and a program the
// user browses to meanwhile stays in its field and is not replaced by what the search finds.
TEST_F(SettingsPageTest, ThePageClosedOrAProgramChosenWhileTheSearchRunsLosesNothing)
{
    QTemporaryDir programs;
    ASSERT_TRUE(programs.isValid());
    const QString rgb = programs.path() + QStringLiteral("/Orbisco Software/Orbisco triline 3.1/Orbisco triline");
    ASSERT_TRUE(QDir().mkpath(QFileInfo(rgb).path()));
    QFile program(rgb);
    ASSERT_TRUE(program.open(QIODevice::WriteOnly));
    Settings::setValue(Settings::ProgramsRoot, programs.path());

    open();
    page.reset();

    const QString chosen = programs.path() + QStringLiteral("/chosen/Orbisco triline");
    PromptService::setFileAnswerer([&](const PromptService::FileRequest&) { return chosen; });
    for (const bool saved : {false, true}) {
        SCOPED_TRACE(saved ? "chosen and saved" : "chosen");
        Settings::remove(Settings::RgbProfilerProgram);
        Ui::UI_Settings& form = open();
        form.btnRGBProfiler->click();
        if (saved)
            form.btnOK->click();
        waitForProfilerSearch();
        EXPECT_EQ(form.txtRGBProfiler->text(), chosen);
        EXPECT_EQ(form.btnOK->isEnabled(), !saved);
        EXPECT_EQ(Settings::value(Settings::RgbProfilerProgram).toString(), saved ? chosen : rgb);
        page.reset();
    }
    PromptService::setFileAnswerer({});
}
