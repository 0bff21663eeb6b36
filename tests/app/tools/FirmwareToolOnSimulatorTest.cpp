// The firmware tool through the main window against the simulated network unit and the web stub
// standing in for the maker's server: the automatic update from the index to the per-unit check
// and its report, the ways it stops before anything is sent to the unit, an old unit that is not
// offered the update, and a tool deleted while the service's answer is still under way.
#include "../MainWindowOnSimulator.h"
#include "OpenToolsPage.h"
#include "ZipFiles.h"
#include "../TestHome.h"
#include "../web/WebTestHome.h"

#include "foundation/CommandLine.h"
#include "foundation/Constants.h"
#include "foundation/LoadWindow.h"
#include "foundation/PromptService.h"
#include "foundation/Settings.h"
#include "foundation/Utils.h"
#include "mainwindow/InstrumentConnection.h"
#include "mainwindow/MainWindowStartup.h"
#include "mainwindow/Tessora.h"
#include "support/SimulatorFixture.h"
#include "tools/ToolFirmwareUpload.h"
#include "tools/ToolsWizard.h"
#include "web/WebServiceContext.h"
#include "ui_ToolFirmwareUpload.h"

#include "http/HttpClient.h"
#include "http/HttpReply.h"

#include <QCryptographicHash>
#include <QDate>
#include <QDir>
#include <QJsonArray>
#include <QProcess>

namespace {

// The first line is the model and each line below it pairs a unit with its version. A package
// holding the model line alone is refused further down as naming no unit. The transmission unit is
// listed here on purpose: the expected results leave it out, which shows that the report follows
// what the instrument measures, not just this list.
const char* const VersionText = "Zudiruv QMX vq\nPlatform: 7.40\nSpectral Unit: 7.20\nTransmission Unit: 6.20\n"
                                "Sensing Unit: 1.10\n";

// Fixture for one simulated instrument, a main window connected to it and a scripted web stub. A
// test connects with connectTo or connectOverUsb, scripts the web answers where it needs them,
// opens the tool and then waits on its state. What happened is read back from three places: the
// boxes in `messages`, the posts the stub recorded and the simulator's transcript. `package` has
// to be settled before script(), which hashes and serves it.
class FirmwareToolOnSimulator : public WebTestHome {
protected:
    // Message boxes are answered Ok at once and their text is kept, so every confirmation counts
    // as agreed and a test reads in `messages` what the user would have seen.
    void SetUp() override
    {
        WebTestHome::SetUp();
        Settings::setValue(Settings::InternetConnection, true);
        PromptService::setAnswerer([this](const PromptService::Message& m) {
            messages << m.text;
            return QMessageBox::Ok;
        });
        // The reconnecting load window: the test waits, as the user does, until it has closed.
        PromptService::setDialogAnswerer([](QDialog& dialog) {
            // The dialog counts as closed once activeLoadWindow no longer points at it. Accepted
            // is returned even when the 120 seconds run out, so it is the test's own wait that
            // decides about success.
            waitFor([&] { return activeLoadWindow != &dialog; }, 120000);
            return int(QDialog::Accepted);
        });
        package = makePackage("qmxvq_v740.zip", VersionText, true);
    }

    // A network package with its "Version.txt" and, when `withFirmware`, the platform's firmware.
    QString makePackage(const QString& name, const QString& versionText, bool withFirmware)
    {
        // The texts reach Python as arguments, not as part of the script, so line breaks in the
        // version text need no escaping. Mode 'w' starts the archive afresh, which lets a test
        // reuse a name for another content. A failure is only an EXPECT because an ASSERT cannot
        // be used in a function that returns a value.
        const QString path = home.filePath(name);
        QProcess python;
        python.start(QStringLiteral(TESSORA_PYTHON),
                     {"-c", "import sys, zipfile\nwith zipfile.ZipFile(sys.argv[1], 'w') as z:\n"
                            "    z.writestr('Version.txt', sys.argv[2])\n"
                            "    if sys.argv[3] == '1': z.writestr('platform.img', b'\\x00' * 4096)\n",
                      path, versionText, withFirmware ? "1" : "0"});
        EXPECT_TRUE(python.waitForFinished(30000) && python.exitCode() == 0);
        return path;
    }

    // Can be called again within a test: the old window goes before the old simulator, so the
    // window does not lose its instrument while it is still open, and only then is a new pair
    // started. `tools` is fetched anew because it belongs to the page of the new window.
    void connectTo(const std::string& persona)
    {
        window.reset();
        sim.reset();
        sim = std::make_unique<tessora::test::SimulatorProcess>(persona);
        ASSERT_TRUE(sim->Started());
        ASSERT_EQ(sim->Control("updateaway 1"), "ok");
        window = mainWindowOnSimulator(*sim);
        ASSERT_TRUE(mainWindowConnected(*window));
        tools = openToolsPage(*window);
        ASSERT_NE(tools, nullptr);
        // Boxes shown while connecting are dropped, so that a test sees just those of the firmware
        // tool. connectOverUsb keeps them, and its tests clear the list themselves.
        messages.clear();
    }

    // A serial unit: the main window connected over the stand-in USB driver.
    void connectOverUsb(const std::string& persona)
    {
        // The simulator has to run first, because its socket path goes into the environment. The
        // variables are overwritten (last argument 1): a path left by an earlier test in the same
        // process would name the socket of a simulator that is gone.
        sim = std::make_unique<tessora::test::SimulatorProcess>(persona);
        ASSERT_TRUE(sim->Started());
        ::setenv("KANDREL_FTD2XX", TESSORA_BINARY_DIR "/simulator/libftd2xx.so", 1);
        ::setenv("KANDREL_SIMFTDI_SOCKET", sim->usbSocket.c_str(), 1);
        ::setenv("KANDREL_SIMFTDI_DEVICES", "Zudiruv Instrument", 1);
        CommandLine commandLine;
        commandLine.port = "0";
        window = createMainWindow(commandLine);
        prepareMainWindowData(window.get());
        startInstrumentConnection(false);
        // The connection object may not exist yet on the first polls, so the pointer is tested
        // before its `connected` flag.
        ASSERT_TRUE(waitFor([&] { return currentInstrumentConnection && currentInstrumentConnection->connected; }, 60000));
        tools = openToolsPage(*window);
        ASSERT_NE(tools, nullptr);
    }

    // The window closes while the simulator still runs and while boxes are still answered, so a
    // prompt raised by closing cannot block. The answerers go last; they are held outside the
    // fixture and the first one captures `this`, so leaving it in place would let a later box
    // write into a destroyed object.
    void TearDown() override
    {
        window.reset();
        sim.reset();
        PromptService::setAnswerer({});
        PromptService::setDialogAnswerer({});
    }

    // The index, the package and the firmware service's answer to an announcement.
    void script(const QString& agreement, double delay = 0, const QString& checksum = QString())
    {
        // The checksum is taken from the bytes of `package` as they are now, so the index agrees
        // with the download unless the caller passes another one. The "checksum" case passes
        // "00ff" to make the two differ.
        QFile file(package);
        EXPECT_TRUE(file.open(QIODevice::ReadOnly));
        const QString sha = checksum.isEmpty()
            ? QString::fromLatin1(QCryptographicHash::hash(file.readAll(), QCryptographicHash::Sha256).toHex())
            : checksum;
        // Announcement and result report go to the same path and differ in the form: this rule
        // asks for Request_type 2 and carries the agreement. The plain rule at the end of the list
        // has no form condition and gives the report its empty answer.
        QJsonObject announcement = rule(WebServiceContext_path(), 200, agreement);
        announcement.insert("form", QJsonObject{{"Request_type", "2"}});
        if (delay > 0)
            announcement.insert("delay", delay);
        // The download path is fixed while the body comes from `package`, so a local file with
        // another name, such as "update.zip", is still served as qmxvq_v740.zip.
        stub.script(QJsonArray{
            rule("/ini/firmware/firmware_update.xml", 200,
                 "<?xml version=\"1.0\"?><firmwares><qmxvq_version>7.40</qmxvq_version><qmxvq>qmxvq_v740.zip</qmxvq>"
                 "<qmxvq_sha256>" + sha + "</qmxvq_sha256><qmxvq_info>New units</qmxvq_info></firmwares>"),
            QJsonObject{{"path", "/ini/firmware/qmxvq_v740.zip"}, {"body_file", package}},
            announcement,
            rule(WebServiceContext_path(), 200, ""),
        });
    }
    static QString WebServiceContext_path() { return QStringLiteral("/TessoraWeb/webservice/firmware_service.php"); }

    // The page is asked to open the tool and then for the tool it holds. The cast gives null when
    // there is none of this type, which is why each test checks the result before using it.
    ToolFirmwareUpload* openTool()
    {
        tools->firmwareUpdate();
        return qobject_cast<ToolFirmwareUpload*>(tools->openTool(ToolKind::FirmwareUpdate));
    }

    // The form of every firmware-service post, in order.
    QList<QStringList> servicePosts()
    {
        // Built afresh from the stub's record on each call, so it can be polled inside waitFor.
        // Requests for the index and the package are filtered out by path.
        QList<QStringList> posts;
        for (const QJsonObject& request : stub.requests())
            if (request.value("path").toString() == WebServiceContext_path())
                posts << tessora::test::WebStub::formOf(request);
        return posts;
    }

    static QString field(const QStringList& form, const QString& name)
    {
        // Each entry reads "name=value". The '=' is part of the match so that a longer name with
        // the same beginning does not count. For "Request_type=2" the name has 12 characters and
        // mid(13) gives "2". A missing field and an empty one both come back as an empty string.
        for (const QString& pair : form)
            if (pair.startsWith(name + '='))
                return pair.mid(name.size() + 1);
        return {};
    }

    bool archiveSent()
    {
        // Looks for a sign that the update reached the unit: an "update-installed" entry, or a
        // command that mentions tmp/update or is exactly the quit command. The transcript spells
        // the carriage return as a backslash and an r, hence the doubled backslash. The size is
        // checked before entry[2] is read, as entries differ in length. Tests send "clear" before
        // Start, so that traffic from connecting is not searched.
        for (const auto& entry : sim->Transcript())
            if (!entry.empty() && (entry[0] == "update-installed"
                                   || (entry[0] == "cmd" && entry.size() > 2
                                       && (entry[2].find("tmp/update") != std::string::npos || entry[2] == "quit\\r"))))
                return true;
        return false;
    }

    QString firmwareLog() const
    {
        // The log is one file per day, so the cases of a test add to the same text, and checks
        // look for a line in it instead of comparing the whole. A file that is not there reads as
        // empty.
        QFile log(Utils::GetDataFolder() + "/Log/" + QDate::currentDate().toString("yyyy-MM-dd") + " FirwareUpdate.txt");
        return log.open(QIODevice::ReadOnly) ? QString::fromUtf8(log.readAll()) : QString();
    }

    // A file of the test's home; its path.
    QString writeFile(const QString& name, const QByteArray& content) const
    {
        // Empty content passes too, as 0 bytes written equals size 0; the held web answers are
        // released with such empty files. The QFile closes when the method returns, so the content
        // is on disk for whoever opens the path next.
        QFile file(home.filePath(name));
        EXPECT_TRUE(file.open(QIODevice::WriteOnly) && file.write(content) == content.size());
        return file.fileName();
    }

    // The archive that script() hashes and serves. Assigning another path has no effect on the
    // stub until script() runs again.
    QString package;
    std::unique_ptr<tessora::test::SimulatorProcess> sim;
    // Declared after `sim`, so it is also destroyed before it, the same order that TearDown and
    // connectTo keep.
    std::unique_ptr<Tessora> window;
    // Not owned here: it points into the current `window` and is of no use once that has been
    // reset.
    ToolsWizard* tools = nullptr;
    QStringList messages;
};

} // namespace

// The whole automatic path: index, agreement, upload, reconnect, version check and report. The
// unit starts at 7.30 and the index offers 7.40, so Start is enabled once the index has been read.
TEST_F(FirmwareToolOnSimulator, AutomaticUpdateIsAgreedInstalledVerifiedAndReported)
{
    connectTo("qmx-pvq-730");
    script("ok");
    ToolFirmwareUpload* tool = openTool();
    ASSERT_NE(tool, nullptr);
    ASSERT_TRUE(waitFor([&] { return tool->form().labelFirmwareLatestValue->text() == "7.40"; }, 30000))
        << tool->form().labelFirmwareLatestValue->text().toStdString();
    EXPECT_EQ(tool->form().label_FirmwareValue->text(), "7.30");
    ASSERT_TRUE(tool->form().pushButtonStart->isEnabled());
    // Starting at -1 tells "no progress signalled" from a progress of 0. The highest value is
    // kept, so a bar that is reset afterwards does not hide that 100 was reached. The tool is the
    // connection's context, which ends the connection with it.
    int highest = -1;
    QObject::connect(tool, &ToolFirmwareUpload::progressChanged, tool, [&](int p) { highest = std::max(highest, p); });
    ASSERT_EQ(sim->Control("clear"), "ok");

    tool->form().pushButtonStart->click();
    // Busy has to be seen first, because a tool that has not begun is not busy either. The later
    // wait asks for the second post as well as for the end of busy, since neither alone shows that
    // the report is out and the tool has finished.
    ASSERT_TRUE(waitFor([&] { return tool->busy(); }, 30000));
    EXPECT_TRUE(window->isToolBusy());
    EXPECT_FALSE(tools->leavePage(false)) << "the tools page cannot be left during the update";
    ASSERT_TRUE(waitFor([&] { return servicePosts().size() >= 2 && !tool->busy(); }, 240000))
        << messages.join('|').toStdString();

    // The order matters as much as the number: Request_type 2 asks for agreement before the
    // upload, and Request_type 1 reports the result after the unit is back.
    const QList<QStringList> posts = servicePosts();
    ASSERT_EQ(posts.size(), 2);
    EXPECT_EQ(field(posts[0], "Request_type"), "2");
    EXPECT_EQ(field(posts[1], "Request_type"), "1");
    EXPECT_TRUE(messages.contains("Please confirm the automatic update process!"));
    EXPECT_EQ(highest, 100);
    // The unit received the archive, dropped the link, came back and answered with new versions.
    ASSERT_TRUE(sim->WaitForTranscript([](const auto& t) {
        return std::any_of(t.begin(), t.end(), [](const auto& e) { return !e.empty() && e[0] == "update-installed"; });
    }));
    // The same text has to appear in the box, in the report's form and in the log. It has no line
    // for the transmission unit although the package names one.
    const QString expected = "Zudiruv QMX vq firmware update result:\nPlatform: OK\nSpectral Unit: OK\nSensing Unit: OK";
    EXPECT_TRUE(messages.contains(expected)) << messages.join('|').toStdString();
    EXPECT_EQ(field(posts[1], "QmxVqFirmwareUpdateResult"), expected);
    const QString log = firmwareLog();
    for (const char* line : {"Successfully firmware upload", "Disconnect Qmx Vq instrument", "Firmware Update Screen Show closed",
                             "Firmware Update Results: Zudiruv QMX vq firmware update result:",
                             "Announce Automatic Update with message for Instrument "})
        EXPECT_TRUE(log.contains(line)) << line << "\n" << log.toStdString();
    EXPECT_FALSE(tool->isUploadInProgress());
    EXPECT_FALSE(window->isToolBusy());
    EXPECT_TRUE(tool->form().pushButtonCheck->isEnabled());
    // The folder for unpacking is removed after the update, whereas the downloaded package stays
    // in a folder named after it without the ".zip".
    EXPECT_FALSE(QFileInfo::exists(Utils::GetDataFolder() + "/firmwareUnzip"));
    EXPECT_TRUE(QFileInfo::exists(Utils::GetDataFolder() + "/qmxvq_v740/qmxvq_v740.zip"));
}

TEST_F(FirmwareToolOnSimulator, UnitsThatDidNotTakeThePackageAreReported)
{
    struct Case {
        const char* mode;
        const char* result;
    };
    const Case cases[] = {
        {"stale 1", "Platform: OK\nSpectral Unit: FAIL\nSensing Unit: OK"},
        // The unit measures no transmission: its transmission unit is neither checked nor listed.
        {"transmission-b1", "Platform: OK\nSpectral Unit: OK\nSensing Unit: OK"},
    };
    // Each case gets a new simulator and window, so that versions installed by one case are not
    // the starting point of the next. The update mode is set before Start, and the tool's own path
    // is the same as in a good update.
    for (const Case& c : cases) {
        connectTo("qmx-pvq-730");
        ASSERT_EQ(sim->Control(std::string("updatemode ") + c.mode), "ok");
        script("ok");
        ToolFirmwareUpload* tool = openTool();
        ASSERT_NE(tool, nullptr) << c.mode;
        ASSERT_TRUE(waitFor([&] { return tool->form().pushButtonStart->isEnabled(); }, 30000)) << c.mode;
        // Counted from the posts already recorded, so that the report of an earlier case cannot
        // end the wait: with 2 posts on record it waits for 4. The last post is then this case's
        // report.
        const qsizetype before = servicePosts().size();
        tool->form().pushButtonStart->click();
        ASSERT_TRUE(waitFor([&] { return servicePosts().size() >= before + 2 && !tool->busy(); }, 240000)) << c.mode;
        const QString result = QStringLiteral("Zudiruv QMX vq firmware update result:\n") + c.result;
        EXPECT_EQ(field(servicePosts().last(), "QmxVqFirmwareUpdateResult").toStdString(), result.toStdString()) << c.mode;
        EXPECT_TRUE(firmwareLog().contains("Firmware Update Results: " + result)) << c.mode;
    }
}

// The update is ended by the service's refusal, by an answer that takes too long and by a checksum
// that differs. In each case the tool has to be idle again and the transcript free of any sign of
// the archive.
TEST_F(FirmwareToolOnSimulator, StopsBeforeTheUnitHearsAnything)
{
    connectTo("qmx-pvq-730");
    // Shorter than the delay of 6 in the "stalled" case, so that the transfer times out before the
    // agreement comes. The other cases have no delay and are not touched by it.
    Settings::setValue(Settings::WebTransferTimeout, 2);
    struct Case {
        const char* name;
        const char* answer;
        double delay;
        const char* checksum;
        const char* message;
    };
    // An empty message means that no box is expected: the checksum case shows its reason in the
    // line of the latest version instead. The wait below chooses where to look by the message's
    // first character.
    const Case cases[] = {
        {"refused", "not ok", 0, "", "The firmware service did not agree to this update."},
        {"stalled", "ok", 6, "", "Internet connection is not available. Firmware update will not continue."},
        {"checksum", "ok", 0, "00ff", ""},
    };
    for (const Case& c : cases) {
        script(c.answer, c.delay, c.checksum);
        ToolFirmwareUpload* tool = openTool();
        ASSERT_NE(tool, nullptr) << c.name;
        ASSERT_TRUE(waitFor([&] { return tool->form().pushButtonStart->isEnabled(); }, 30000)) << c.name;
        ASSERT_EQ(sim->Control("clear"), "ok");
        messages.clear();
        tool->form().pushButtonStart->click();
        const QString checksumText = "Error: The firmware package does not match the checksum of the firmware index.";
        ASSERT_TRUE(waitFor([&] {
            return *c.message ? messages.contains(c.message) : tool->form().labelFirmwareLatestValue->text() == checksumText;
        }, 60000)) << c.name << ": " << messages.join('|').toStdString();
        EXPECT_TRUE(tool->form().pushButtonCheck->isEnabled()) << c.name;
        EXPECT_FALSE(tool->isUploadInProgress()) << c.name;
        EXPECT_FALSE(window->isToolBusy()) << c.name;
        EXPECT_FALSE(archiveSent()) << c.name;
        // After a refusal or a timeout the user can press Start again without a new check. The
        // checksum case is left out of this expectation.
        if (*c.message) {
            EXPECT_TRUE(tool->form().pushButtonStart->isEnabled()) << c.name;
        }
    }
}

// A package that would change no unit (its "Version.txt" alone, or one that names no unit) is
// refused with its reason on both tabs; the unit hears nothing of it.
TEST_F(FirmwareToolOnSimulator, APackageWithoutFirmwareIsRefusedBeforeTheUnitHearsOfIt)
{
    connectTo("qmx-pvq-730");
    // Each entry breaks a different condition: the first names units but has no firmware file, the
    // second has a firmware file but names no unit. That keeps the two reasons apart.
    const struct {
        const char* name;
        const char* versionText;
        bool withFirmware;
        const char* reason;
    } packages[] = {
        {"versions only", VersionText, false, "Error: The update package holds no firmware for the units it names."},
        {"no unit named", "Zudiruv QMX vq\n", true, "Error: The update package names no unit to update."},
    };
    for (const auto& p : packages) {
        for (const bool automatic : {true, false}) {
            const std::string name = std::string(p.name) + (automatic ? ", automatic" : ", manual");
            package = makePackage(automatic ? "qmxvq_v740.zip" : "update.zip", p.versionText, p.withFirmware);
            // Served in the manual rounds too, because the automatic check runs whenever the tool
            // opens. The checksum matches the altered package, so the refusal can only come from
            // what the package holds.
            script("ok");
            ToolFirmwareUpload* tool = openTool();
            ASSERT_NE(tool, nullptr) << name;
            ASSERT_EQ(sim->Control("clear"), "ok");
            messages.clear();
            QLabel* verdict = tool->form().labelFirmwareLatestValue;
            if (automatic) {
                ASSERT_TRUE(waitFor([&] { return tool->form().pushButtonStart->isEnabled(); }, 30000)) << name;
                tool->form().pushButtonStart->click();
            } else {
                // The check that began with the tool has to be over before the file is chosen, so
                // that its outcome does not mix with the verdict on the chosen file.
                ASSERT_TRUE(waitFor([&] { return tool->form().pushButtonCheck->isEnabled(); }, 30000)) << name;
                tool->form().tabFirmwareWidget->setCurrentIndex(1);
                PromptService::setFileAnswerer([&](const PromptService::FileRequest&) { return package; });
                tool->browseFilePressed();
                PromptService::setFileAnswerer({});
                verdict = tool->form().labelFirmwareCurrentFileValue;
            }
            ASSERT_TRUE(waitFor([&] { return verdict->text() == p.reason; }, 60000))
                << name << ": " << verdict->text().toStdString() << " | " << messages.join('|').toStdString();
            EXPECT_FALSE(tool->form().pushButtonStart->isEnabled()) << name;
            // Clicking a disabled QPushButton does nothing. The click and the round of events
            // after it would bring out an upload that starts in spite of the disabled button.
            tool->form().pushButtonStart->click();
            QCoreApplication::processEvents();
            EXPECT_FALSE(tool->isUploadInProgress()) << name;
            EXPECT_FALSE(tool->busy()) << name;
            EXPECT_FALSE(archiveSent()) << name;
            // Goes through the posts of the whole test so far, not just this round's, so an
            // announcement made by an earlier round fails here as well.
            for (const QStringList& post : servicePosts())
                EXPECT_NE(field(post, "Request_type"), "2") << name << ": no update is announced";
        }
    }
}

// An instrument already in its boot manager takes a single image by USB. The test follows the
// image from the file dialog to the flash and compares the two byte by byte.
TEST_F(FirmwareToolOnSimulator, BootManagerTakesAManualImage)
{
    connectOverUsb("boot");

    // An image that fills the flash to its last byte, with its model text where the library reads it.
    QByteArray image(0x28000, '\0');
    // A pattern instead of a constant, so that a byte written to the wrong place shows: offsets 0,
    // 1 and 2 hold 3, 10 and 17, and the values start over after 256 bytes.
    for (int i = 0; i < image.size(); ++i)
        image[i] = char((i * 7 + 3) & 0xFF);
    const QByteArray modelText("Zudiruv T100 ver: 7.01");
    // The 22 characters are padded with zeros to 50, so 50 bytes replace 50 and the image keeps
    // its size of 163840. A shorter replacement would pull the rest forward and the image would no
    // longer fill the flash.
    image.replace(768, 50, modelText.leftJustified(50, '\0'));
    QFile file(home.filePath("t100_v701.bin"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(image);
    file.close();
    PromptService::setFileAnswerer([&](const PromptService::FileRequest&) { return file.fileName(); });

    messages.clear();
    ToolFirmwareUpload* tool = openTool();
    ASSERT_NE(tool, nullptr);
    // value(0) gives an empty string when no box came, so that the check fails with a readable
    // text instead of reading past the end of the list.
    EXPECT_EQ(messages.value(0), "Automatic firmware update not available in Boot manager mode.\nYou can select a firmware manually.");
    tool->form().tabFirmwareWidget->setCurrentIndex(1);
    tool->browseFilePressed();
    EXPECT_EQ(tool->form().labelFirmwareCurrentFileValue->text(), "7.01");
    ASSERT_TRUE(tool->form().pushButtonStart->isEnabled());
    tool->form().pushButtonStart->click();
    ASSERT_TRUE(waitFor([&] { return messages.contains("Firmware update successful."); }, 240000))
        << messages.join('|').toStdString();
    // The box is answered while the upload is still finishing, so the end of busy is awaited
    // separately before the flash is read.
    ASSERT_TRUE(waitFor([&] { return !tool->busy(); }, 10000));
    PromptService::setFileAnswerer({});
    const QString flash = home.filePath("flash.bin");
    ASSERT_EQ(sim->Control("flashimage " + flash.toStdString()), "ok");
    QFile written(flash);
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    // Compared inside EXPECT_TRUE so that a mismatch prints the sentence and not two dumps of
    // 163840 bytes.
    EXPECT_TRUE(written.readAll() == image) << "the flash holds the whole file";
    EXPECT_TRUE(servicePosts().isEmpty());
}

// A firmware file that cannot be written whole (inside a ".zip" of the manual tab, or chosen
// itself) is refused with its reason before the unit is sent to its boot manager.
TEST_F(FirmwareToolOnSimulator, AFileThatCannotBeWrittenIsRefusedBeforeTheBootManager)
{
    connectOverUsb("t50");
    // 65536 bytes of a repeating pattern without a model text. Three of them make the 196608 bytes
    // of the image that is too large.
    QByteArray junk(0x10000, '\0');
    for (int i = 0; i < junk.size(); ++i)
        junk[i] = char((i * 131 + 17) & 0xFF);
    // A T50 image beyond the unit's flash of 0x28000 bytes: its last 32 KiB would never be written.
    QByteArray tooLarge = junk + junk + junk;
    // With a valid T50 model text in its place, the large image passes the check that stops
    // "junk", so its size is the one thing left to refuse.
    tooLarge.replace(768, 50, QByteArray("Zudiruv T50 ver: 3.20").leftJustified(50, '\0'));
    const struct {
        const char* name;
        QByteArray content;
        bool zipped;
        const char* reason;
    } cases[] = {
        {"empty", QByteArray(), true, "the file is empty"},
        {"short", junk.left(100), true, "100 bytes, too few for a firmware image"},
        {"junk", junk, true, "no model and version text"},
        {"too-large", tooLarge, false, "the image holds 196608 bytes, more than the 163840 bytes of the unit's flash"},
    };
    // One tool serves all four files. It has to be idle again after each, which is why the loop
    // waits for the end of busy before the next choice.
    ToolFirmwareUpload* tool = openTool();
    ASSERT_NE(tool, nullptr);
    tool->form().tabFirmwareWidget->setCurrentIndex(1);
    for (const auto& c : cases) {
        const QString bin = writeFile(QStringLiteral("t50_%1.bin").arg(c.name), c.content);
        QString chosen = bin;
        if (c.zipped) {
            chosen = home.filePath(QStringLiteral("t50_%1.zip").arg(c.name));
            ASSERT_TRUE(zipFiles(chosen, {{QFileInfo(bin).fileName(), bin}})) << c.name;
        }
        PromptService::setFileAnswerer([&](const PromptService::FileRequest&) { return chosen; });
        messages.clear();
        tool->browseFilePressed();
        // Choosing such a file does not disable Start. The reason comes after the click, in the
        // error box, unlike the network packages that are refused on choice.
        ASSERT_TRUE(tool->form().pushButtonStart->isEnabled()) << c.name << ": " << messages.join('|').toStdString();
        tool->form().pushButtonStart->click();
        ASSERT_TRUE(waitFor([&] { return !messages.filter("Error during firmware update.").isEmpty(); }, 60000))
            << c.name << ": " << messages.join('|').toStdString();
        ASSERT_TRUE(waitFor([&] { return !tool->busy(); }, 10000));
        const QString box = messages.filter("Error during firmware update.").value(0);
        EXPECT_TRUE(box.contains(QLatin1String(c.reason))) << box.toStdString();
    }
    PromptService::setFileAnswerer({});
    // The transcript is not cleared in this test, so these two checks cover all four cases
    // together: the command that sends the unit to its boot manager was not given and no erase
    // took place.
    const auto commands = sim->Commands();
    EXPECT_EQ(std::find(commands.begin(), commands.end(), "BOOTROM\\r"), commands.end());
    EXPECT_TRUE(sim->Entries("boot-erase").empty());
}

TEST_F(FirmwareToolOnSimulator, OldUnitIsNotOfferedTheUpdate)
{
    connectTo("qmx-pvq-614");
    // The index and the package are on offer, so a tool that did ask would get a good answer. The
    // refusal therefore comes from the unit's version and not from a failed download.
    script("ok");
    ToolFirmwareUpload* tool = openTool();
    ASSERT_NE(tool, nullptr);
    // A check queued by opening the tool would run here, before the labels and the stub's record
    // are read.
    QCoreApplication::processEvents();
    EXPECT_EQ(tool->form().labelFirmwareLatestValue->text(),
              "Firmware update from current firmware version is not supported. Please contact Quenvari support.");
    EXPECT_FALSE(tool->form().pushButtonCheck->isEnabled());
    EXPECT_FALSE(tool->form().pushButtonStart->isEnabled());
    // The main window may fetch the unit's configuration file; nothing about firmware is asked.
    for (const QJsonObject& request : stub.requests()) {
        const QString path = request.value("path").toString();
        EXPECT_FALSE(path.startsWith("/ini/firmware/") || path == WebServiceContext_path()) << path.toStdString();
    }
}

TEST_F(FirmwareToolOnSimulator, ToolDeletedWhileTheAnswerIsUnderWay)
{
    connectTo("qmx-pvq-730");
    // The delay keeps the agreement under way long enough to delete the tool between the post and
    // its answer.
    script("ok", 3);
    ToolFirmwareUpload* tool = openTool();
    ASSERT_NE(tool, nullptr);
    ASSERT_TRUE(waitFor([&] { return tool->form().pushButtonStart->isEnabled(); }, 30000));
    ASSERT_EQ(sim->Control("clear"), "ok");
    tool->form().pushButtonStart->click();
    int answers = 0;
    // The window is the context, not the tool, because the tool is gone when the answer comes and
    // a connection tied to it would go too. Connecting after the click keeps the earlier replies
    // for index and package out of the count.
    QObject::connect(&WebServiceContext::instance().manager(), &HttpClient::finished, window.get(),
                     [&] { ++answers; });
    // Once the stub has recorded the post, the question is out and only its answer is missing.
    // Closing the tool earlier would test a request that was not yet sent.
    ASSERT_TRUE(waitFor([&] { return servicePosts().size() == 1; }, 30000));
    tools->closeTools();
    EXPECT_EQ(ToolFirmwareUpload::current(), nullptr);
    EXPECT_FALSE(window->isToolBusy());
    // The agreement arrives for nobody.
    ASSERT_TRUE(waitFor([&] { return answers > 0; }, 30000));
    // Gives anything the late answer may have queued a chance to run, so that an upload started by
    // it would show in the transcript.
    QCoreApplication::processEvents();
    EXPECT_FALSE(archiveSent());
}

// The automatic check that starts when the tool opens ends, by failing or by being cancelled,
// around the choice of a firmware ".zip" on the manual tab: while the file is being chosen, or
// after the choice while Start asks for confirmation (with the check started before the choice
// or after it). The file the choice unpacked is still there, and the upload hands it to the
// library, which reads it and says what it holds, never that it is missing. The stub holds its
// answer to the index until the test lets it go, and the boxes are where the user's events come
// in, so each order is the test's doing.
TEST_F(FirmwareToolOnSimulator, TheCheckEndingLeavesTheManualChoice)
{
    connectOverUsb("t50");
    // The held index waits on the test's events, never on a clock.
    Settings::setValue(Settings::WebTransferTimeout, 3600);
    // Too short to be an image on purpose. The library's complaint quotes the 100 bytes, which
    // proves that it opened and read the unpacked file.
    const QString bin = writeFile("t50_short.bin", QByteArray(100, '\x5a'));
    const QString chosen = home.filePath("t50_short.zip");
    ASSERT_TRUE(zipFiles(chosen, {{"t50_short.bin", bin}}));

    enum class Order { ChoiceBeforeTheCheckStarts, CheckEndsAfterTheChoice, CheckEndsWhileTheFileIsChosen };
    const struct {
        const char* name;
        Order order;
        bool aborted;
    } cases[] = {
        {"choice before the check starts, check fails", Order::ChoiceBeforeTheCheckStarts, false},
        {"choice before the check starts, check aborted", Order::ChoiceBeforeTheCheckStarts, true},
        {"check fails after the choice", Order::CheckEndsAfterTheChoice, false},
        {"check aborted after the choice", Order::CheckEndsAfterTheChoice, true},
        {"check fails while the file is chosen", Order::CheckEndsWhileTheFileIsChosen, false},
        {"check aborted while the file is chosen", Order::CheckEndsWhileTheFileIsChosen, true},
    };
    int round = 0;
    for (const auto& c : cases) {
        // A new name for each round: the release file of an earlier round still exists and would
        // let this round's answer go at once.
        const QString releaseName = QStringLiteral("release-%1").arg(++round);
        const QString release = home.filePath(releaseName);
        stub.script(QJsonArray{rule("/ini/firmware/firmware_update.xml", 500, "", {{"hold", release}})});
        const auto indexRequests = [&] {
            qsizetype n = 0;
            for (const QJsonObject& request : stub.requests())
                n += request.value("path").toString() == "/ini/firmware/firmware_update.xml";
            return n;
        };
        // Requests of earlier rounds may still be on record, so the check counts as started when
        // the number rises above this one.
        const qsizetype asked = indexRequests();
        const auto checkStarted = [&] { return waitFor([&] { return indexRequests() > asked; }, 60000); };
        messages.clear();
        ToolFirmwareUpload* tool = openTool();
        ASSERT_NE(tool, nullptr) << c.name;
        tool->form().tabFirmwareWidget->setCurrentIndex(1);

        bool ended = false;
        bool chosenFileThere = false;
        // Ends the check in one of two ways: by cancelling it, or by creating the release file,
        // upon which the stub answers with status 500. It then waits for the matching label, so
        // that what follows runs after the tool has dealt with the end.
        const auto endTheCheck = [&] {
            if (c.aborted)
                tool->cancelDownload();
            else
                writeFile(releaseName, {});
            const QString label = c.aborted ? "firmware check aborted..." : "firmware check error...";
            ended = waitFor([&] { return tool->form().labelFirmwareLatestValue->text() == label; }, 60000);
        };
        // The path comes from the tool's own line, and the folder between firmwareUnzip and the
        // file name is left open. Whether the file exists is noted here, at the critical moment,
        // since it may rightly be gone after the upload.
        const auto lookForTheChosenFile = [&] {
            const QString unpacked = tool->form().lineEditFirmwareFilePath->text();
            EXPECT_TRUE(unpacked.startsWith(Utils::GetDataFolder() + "/firmwareUnzip/")
                        && unpacked.endsWith("/t50_short.bin"))
                << c.name << ": " << unpacked.toStdString();
            chosenFileThere = QFileInfo::exists(unpacked);
        };
        // Start's confirmation box: the check ends while it is open, after the choice.
        std::function<void()> whileConfirming;
        if (c.order == Order::ChoiceBeforeTheCheckStarts)
            whileConfirming = [&] {
                if (checkStarted())
                    endTheCheck();
                lookForTheChosenFile();
            };
        else if (c.order == Order::CheckEndsAfterTheChoice)
            whileConfirming = [&] {
                endTheCheck();
                lookForTheChosenFile();
            };
        // Replaces the fixture's answerer for this round. The action is taken out of
        // whileConfirming before it runs, so a second confirmation, or a box shown while it waits
        // for events, does not run it again.
        PromptService::setAnswerer([&](const PromptService::Message& m) {
            messages << m.text;
            if (m.text == "Please confirm the manual update process!" || m.text.contains("is already installed"))
                if (whileConfirming)
                    std::exchange(whileConfirming, {})();
            return QMessageBox::Ok;
        });
        // In the third order the check ends inside the file dialog, before the path is handed back
        // and anything is unpacked.
        PromptService::setFileAnswerer([&](const PromptService::FileRequest&) {
            if (c.order == Order::CheckEndsWhileTheFileIsChosen)
                endTheCheck();
            return chosen;
        });
        // The check starts once the test lets events run: the first order chooses before that.
        if (c.order != Order::ChoiceBeforeTheCheckStarts) {
            ASSERT_TRUE(checkStarted()) << c.name;
        }
        tool->browseFilePressed();
        PromptService::setFileAnswerer({});
        if (c.order == Order::CheckEndsWhileTheFileIsChosen)
            lookForTheChosenFile();
        ASSERT_TRUE(tool->form().pushButtonStart->isEnabled()) << c.name << ": " << messages.join('|').toStdString();
        tool->form().pushButtonStart->click();
        ASSERT_TRUE(waitFor([&] { return !messages.filter("Error during firmware update.").isEmpty(); }, 60000))
            << c.name << ": " << messages.join('|').toStdString();
        ASSERT_TRUE(waitFor([&] { return !tool->busy(); }, 10000)) << c.name;
        // Both flags start as false, so the round also fails when the confirmation box did not
        // come up and the check was not ended at all.
        EXPECT_TRUE(ended) << c.name << ": " << tool->form().labelFirmwareLatestValue->text().toStdString();
        EXPECT_TRUE(chosenFileThere) << c.name << ": the chosen file was gone once the check had ended";
        const QString box = messages.filter("Error during firmware update.").value(0);
        EXPECT_TRUE(box.contains("100 bytes, too few for a firmware image")) << c.name << ": " << box.toStdString();
        // After a cancelled check the release file does not exist yet and the stub still holds its
        // answer. Creating it now keeps that answer from hanging into the next round.
        if (!QFileInfo::exists(release))
            writeFile(releaseName, {}); // the stub's held answer goes, to nobody
    }
    const auto commands = sim->Commands();
    EXPECT_EQ(std::find(commands.begin(), commands.end(), "BOOTROM\\r"), commands.end());
}
