// The firmware tool and its web-service test dialog without an instrument: the manual tab with a
// firmware file read by the device library, the confirmation's Cancel, a lost connection, the
// tool's end while its worker finishes, and the test dialog's requests as the web stub receives them.
#include "../LibraryHome.h"
#include "../web/WebTestHome.h"
#include "WorkerEndHeld.h"
#include "ZipFiles.h"

#include "foundation/PromptService.h"
#include "foundation/Settings.h"
#include "foundation/Utils.h"
#include "tools/TestFirmwareWebService.h"
#include "tools/ToolFirmwareUpload.h"
#include "ui_TestFirmwareWebService.h"
#include "ui_ToolFirmwareUpload.h"
#include "web/WebServiceContext.h"

#include <QJsonArray>
#include <QLockFile>
#include <QProcess>

namespace {

// Drives the tool and the dialog with every user prompt answered by code. SetUp installs an
// answerer that stores each message text in messages and returns whatever answer holds at that
// moment, so a test steers a box by changing answer before the click that raises it. File choices
// come from a second answerer that the tests install themselves. The links hand out a connected
// unit with version 6.95, and requests that reach the web stub are read back through requestTypes
// or the stub itself.
class FirmwareTool : public WebTestHome {
protected:
    void SetUp() override
    {
        WebTestHome::SetUp();
        initDeviceLibraryOnce(); // the firmware files are read by the device library
        Settings::setValue(Settings::InternetConnection, true);
        PromptService::setAnswerer([this](const PromptService::Message& m) {
            messages << m.text;
            return answer;
        });
        // The version stands in the unit twice, as text and as a number. The tests expect 6.95 in
        // the installed-version label and in the reinstall question.
        links.instrument = [] {
            FirmwareInstrument unit;
            unit.connected = true;
            unit.modelName = QStringLiteral("Zudiruv T100");
            unit.modelText = QStringLiteral("Zudiruv T100 ver: 6.95");
            unit.model.firmware = 6.95;
            unit.serialNumber = QStringLiteral("SN000001");
            return unit;
        };
    }
    void TearDown() override
    {
        // The message answerer captures the fixture and the file answerers capture locals of the
        // test body, which are already gone here. Both are taken out so that no later prompt calls
        // into dead objects.
        PromptService::setAnswerer({});
        PromptService::setFileAnswerer({});
    }

    // A firmware image whose model text (50 bytes at 768) names the version.
    QString firmwareFile(const QString& name, const QByteArray& modelText)
    {
        // The image starts as 1024 zero bytes and the text replaces as many bytes as it is long,
        // so the size stays 1024. "Zudiruv T100 ver: 7.01" has 22 characters and fills bytes 768
        // to 789; the zeros after it end the string.
        QByteArray image(1024, '\0');
        image.replace(768, modelText.size(), modelText);
        QFile file(home.filePath(name));
        // EXPECT and not ASSERT, because a fatal assertion returns without a value and cannot be
        // used in a function that returns a QString.
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(image);
        // The file is closed by its destructor on return, so the bytes are written out before a
        // caller hands the path to the tool.
        return file.fileName();
    }

    FirmwareToolLinks links;
    QStringList messages;
    QMessageBox::StandardButton answer = QMessageBox::Ok;
};

// Collects the types in the order the stub lists its requests. The prefix "Request_type=" is 13
// characters long, so "Request_type=2" yields "2". A request without that field adds nothing, so
// the list can be shorter than the list of requests.
QStringList requestTypes(const tessora::test::WebStub& stub)
{
    QStringList types;
    for (const QJsonObject& request : stub.requests())
        for (const QString& pair : tessora::test::WebStub::formOf(request))
            if (pair.startsWith(QLatin1String("Request_type=")))
                types << pair.mid(13);
    return types;
}

} // namespace

TEST_F(FirmwareTool, ManualFileShowsItsVersionAndCancelEndsTheUpdate)
{
    const QString file = firmwareFile("t100_v701.bin", "Zudiruv T100 ver: 7.01");
    PromptService::setFileAnswerer([&](const PromptService::FileRequest&) { return file; });
    ToolFirmwareUpload tool(links, false);
    EXPECT_EQ(tool.form().labelFirmwareLatestValue->text(), "Unavailable");
    EXPECT_FALSE(tool.form().pushButtonCheck->isEnabled());
    EXPECT_EQ(tool.form().label_FirmwareValue->text(), "6.95");
    tool.form().tabFirmwareWidget->setCurrentIndex(1);
    // The version label is filled from the text inside the image, not from the file name.
    tool.browseFilePressed();
    EXPECT_EQ(tool.form().labelFirmwareCurrentFileValue->text(), "7.01");
    EXPECT_EQ(tool.form().lineEditFirmwareFilePath->text(), file);
    ASSERT_TRUE(tool.form().pushButtonStart->isEnabled());

    // The answerer reads this member at each call, so from here on all boxes of this test are
    // cancelled, including the reinstall question further down.
    answer = QMessageBox::Cancel;
    tool.form().pushButtonStart->click();
    EXPECT_EQ(messages.last(), "Please confirm the manual update process!");
    EXPECT_FALSE(tool.isUploadInProgress());
    EXPECT_FALSE(tool.busy());
    EXPECT_TRUE(tool.form().pushButtonStart->isEnabled());
    EXPECT_TRUE(stub.requests().isEmpty()) << "a manual update asks no service";

    // The same version as installed: the reinstall question, again cancelled.
    const QString same = firmwareFile("t100_v695.bin", "Zudiruv T100 ver: 6.95");
    // This image carries 6.95, equal to the unit's version, so Start asks a different question
    // than it did for 7.01.
    PromptService::setFileAnswerer([&](const PromptService::FileRequest&) { return same; });
    tool.browseFilePressed();
    tool.form().pushButtonStart->click();
    EXPECT_EQ(messages.last(), "Firmware 6.95 is already installed. Would you like to reinstall it?");
    EXPECT_FALSE(tool.isUploadInProgress());

    // Losing the unit also drops the chosen file. Browse and Start are both disabled, so the
    // earlier choice cannot be started without a unit.
    tool.instrumentConnectionChanged(false);
    EXPECT_TRUE(tool.form().label_FirmwareValue->text().isEmpty());
    EXPECT_TRUE(tool.form().lineEditFirmwareFilePath->text().isEmpty());
    EXPECT_FALSE(tool.form().pushButtonBrowse->isEnabled());
    EXPECT_FALSE(tool.form().pushButtonStart->isEnabled());
}

// The tool ends while its worker's end is already on its way to the tool: the end waits for the
// worker without reporting it, shows no result box and does not crash.
TEST_F(FirmwareTool, AWorkerThatFinishesWhileTheToolEndsIsWaitedForAndNotReported)
{
    const QString file = firmwareFile("t100_v701.bin", "Zudiruv T100 ver: 7.01");
    PromptService::setFileAnswerer([&](const PromptService::FileRequest&) { return file; });
    // Declared before the links are filled because the lambda captures the pointer by reference:
    // it is still null when the tool is constructed, and set by the time the click starts a
    // worker.
    ToolFirmwareUpload* tool = nullptr;
    links.relayWarnings = [&tool](QObject* worker) { holdWorkerAfterItsEnd(worker, tool); };
    tool = new ToolFirmwareUpload(links, false);
    tool->form().tabFirmwareWidget->setCurrentIndex(1);
    tool->browseFilePressed();
    ASSERT_TRUE(tool->form().pushButtonStart->isEnabled());
    tool->form().pushButtonStart->click(); // confirmed; no instrument, so the worker fails at once
    // The worker has failed, yet the tool must still count as busy, since its end has not been
    // handled. Otherwise the delete below would not test the wait at all.
    ASSERT_TRUE(tool->busy());
    // Drops the confirmation's text, so anything found after the delete was raised by the tool's
    // end.
    messages.clear();
    delete tool;
    EXPECT_TRUE(messages.isEmpty()) << messages.join('|').toStdString();
}

// The check cannot ask the maker's server: the page and the box say why and where that is set.
TEST_F(FirmwareTool, ACheckThatCannotAskTheServerSaysWhereItIsSet)
{
    Settings::setValue(Settings::WebMakerServer, QString());
    {
        ToolFirmwareUpload tool(links, true);
        tool.startChecking();
        const QString label = tool.form().labelFirmwareLatestValue->text();
        // The label has to give both the name of the setting and the path of the settings file, so
        // the user can find the place to change.
        EXPECT_TRUE(label.contains("MakerServer") && label.contains(Utils::GetSettingsFilePath())) << label.toStdString();
        ASSERT_FALSE(messages.isEmpty());
        EXPECT_TRUE(messages.last().startsWith("Unable to retrieve latest firmware version.\nNo address is set"))
            << messages.last().toStdString();
        EXPECT_TRUE(tool.form().pushButtonCheck->isEnabled()) << "the user may check again once it is set";
    }
    // The server setting stays as the first half left it, so both obstacles now hold. The label
    // must open with the switched-off connection, which is therefore reported first.
    Settings::setValue(Settings::InternetConnection, false);
    ToolFirmwareUpload offline(links, true);
    offline.startChecking();
    const QString label = offline.form().labelFirmwareLatestValue->text();
    EXPECT_TRUE(label.startsWith("The internet connection is switched off") && label.contains(Utils::GetSettingsFilePath()))
        << label.toStdString();
    EXPECT_TRUE(stub.requests().isEmpty());
}

TEST_F(FirmwareTool, ArchiveWithoutFirmwareIsRefused)
{
    const QString archive = home.filePath("nothing.zip");
    QProcess python;
    // The path goes in as an argument and is read from sys.argv, so it needs no quoting inside the
    // script. The result is a valid archive whose single member is not taken for firmware.
    python.start(QStringLiteral(TESSORA_PYTHON), {"-c", "import sys, zipfile\nwith zipfile.ZipFile(sys.argv[1], 'w') as z:\n"
                                                        "    z.writestr('bootrom.bin', b'x')\n", archive});
    ASSERT_TRUE(python.waitForFinished(30000) && python.exitCode() == 0);
    PromptService::setFileAnswerer([&](const PromptService::FileRequest&) { return archive; });
    ToolFirmwareUpload tool(links, false);
    tool.form().tabFirmwareWidget->setCurrentIndex(1);
    tool.browseFilePressed();
    // Compares the whole list, so a second box after the refusal would fail too.
    EXPECT_EQ(messages, QStringList{"Firmware file not found!"});
    EXPECT_FALSE(tool.form().pushButtonStart->isEnabled());
}

// What a killed run left in the unpacking folder (a folder whose lock names a process that has
// ended, a folder without a lock, a file unpacked straight into the unpacking folder) is cleared
// when a tool opens; the folder that another tool's manual choice holds, and the file chosen in
// it, stay until that tool ends.
TEST_F(FirmwareTool, OpeningClearsWhatAKilledRunLeftAndSparesAHeldChoice)
{
    const QString image = firmwareFile("t100_v701.bin", "Zudiruv T100 ver: 7.01");
    const QString archive = home.filePath("t100_v701.zip");
    ASSERT_TRUE(zipFiles(archive, {{"t100_v701.bin", image}}));
    PromptService::setFileAnswerer([&](const PromptService::FileRequest&) { return archive; });
    const QDir unzip(Utils::GetDataFolder() + "/firmwareUnzip");
    {
        ToolFirmwareUpload first(links, false);
        first.form().tabFirmwareWidget->setCurrentIndex(1);
        first.browseFilePressed();
        // The path shown is that of the unpacked image, not of the archive that was picked.
        const QString chosen = first.form().lineEditFirmwareFilePath->text();
        ASSERT_TRUE(QFileInfo::exists(chosen)) << chosen.toStdString();
        const QString held = QFileInfo(chosen).absolutePath();
        // The choice lies in a folder of its own directly below the unpacking folder. The listing
        // further down relies on that depth.
        ASSERT_EQ(QFileInfo(held).absolutePath(), unzip.absolutePath());

        // A killed run's lock, as this program writes one, naming a process that has ended.
        QProcess gone;
        // The shell prints its own process id and exits. Once it has been waited for, that id
        // names a process that has ended.
        gone.start("sh", {"-c", "echo $$"});
        ASSERT_TRUE(gone.waitForFinished(30000));
        const QByteArray gonePid = gone.readAllStandardOutput().trimmed();
        QByteArray lockText;
        {
            // QLockFile removes its file when it is destroyed, so the content has to be read while
            // the probe still holds the lock.
            QLockFile probe(home.filePath("probe.lock"));
            ASSERT_TRUE(probe.tryLock(0));
            QFile written(home.filePath("probe.lock"));
            ASSERT_TRUE(written.open(QIODevice::ReadOnly));
            lockText = written.readAll();
        }
        // The first line of a lock file is the process id. Only that line is exchanged:
        // "4321\napp\nhost\n" with 999 becomes "999\napp\nhost\n", so the lock still names this
        // host and only its process is gone.
        lockText = gonePid + lockText.mid(lockText.indexOf('\n'));
        const auto put = [](const QString& path, const QByteArray& content) {
            QDir().mkpath(QFileInfo(path).absolutePath());
            QFile file(path);
            return file.open(QIODevice::WriteOnly) && file.write(content) == content.size();
        };
        ASSERT_TRUE(put(unzip.filePath("unpacking-killed.lock"), lockText));
        // The file sits one folder deeper, so clearing has to go down the tree and not just remove
        // direct entries.
        ASSERT_TRUE(put(unzip.filePath("unpacking-killed/sub/fw.bin"), "x"));
        ASSERT_TRUE(put(unzip.filePath("unpacking-unlocked/Version.txt"), "y"));
        ASSERT_TRUE(put(unzip.filePath("t100_old.bin"), "z"));

        {
            ToolFirmwareUpload second(links, false);
            // Hidden entries are listed too, so no leftover can escape the comparison. The second
            // tool has chosen nothing and adds no folder. Names are sorted, and the held folder's
            // name comes before the same name with ".lock".
            EXPECT_EQ(unzip.entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
                      QStringList({QFileInfo(held).fileName(), QFileInfo(held).fileName() + ".lock"}));
        }
        EXPECT_TRUE(QFileInfo::exists(chosen)) << "the first tool's choice outlives the second tool";
    }
    EXPECT_FALSE(unzip.exists()) << "the last owner leaves no unpacking folder";
}

TEST_F(FirmwareTool, TestDialogPostsByHandAndFollowsAnAgreement)
{
    stub.script(QJsonArray{rule("/TessoraWeb/webservice/firmware_service.php", 200, "OK",
                                QJsonObject{{"form", QJsonObject{{"Request_type", "2"}}}}),
                           rule("/TessoraWeb/webservice/firmware_service.php", 200, "noted")});
    TestFirmwareWebService dialog(links.instrument);
    // Entry 2 of the box sends request type 2. The "OK" scripted for it makes the dialog go on
    // with type 1 by itself, which is why the box ends on entry 1.
    dialog.form().comboBox->setCurrentIndex(2);
    dialog.SendButton();
    // Waits for the shown reply as well as the request count, because the stub has the second
    // request before the dialog has its answer.
    ASSERT_TRUE(waitFor([&] { return requestTypes(stub).size() == 2
                                  && dialog.form().textEdit->toPlainText().contains("noted"); }, 20000));
    EXPECT_EQ(requestTypes(stub), QStringList({"2", "1"}));
    EXPECT_TRUE(dialog.form().textEdit->toPlainText().contains("continueAutomaticFirmwareUpdate  yes"));
    EXPECT_EQ(dialog.form().comboBox->currentIndex(), 1);
    EXPECT_TRUE(WebServiceContext::instance().testMode);
    const QStringList form = tessora::test::WebStub::formOf(stub.requests().first());
    // The list is searched for whole pairs, so the version must match exactly and the result field
    // below must be sent with nothing after its "=".
    EXPECT_TRUE(form.contains("Firmware_version=6.95")) << form.join('&').toStdString();
    EXPECT_TRUE(form.contains("QmxVqFirmwareUpdateResult="));

    dialog.form().pushButton_2->click();
    EXPECT_TRUE(dialog.form().textEdit->toPlainText().isEmpty());
    Settings::setValue(Settings::InternetConnection, false);
    dialog.form().comboBox->setCurrentIndex(3);
    dialog.SendButton();
    // Lets already queued events run, so a request or text that was merely postponed has a chance
    // to show before the checks.
    QCoreApplication::processEvents();
    EXPECT_EQ(requestTypes(stub).size(), 2) << "nothing is sent while the internet connection is off";
    EXPECT_TRUE(dialog.form().textEdit->toPlainText().isEmpty());
}
