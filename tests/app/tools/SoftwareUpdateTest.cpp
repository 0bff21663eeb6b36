// "Check for Updates" against the scripted HTTPS stub: the query the server sees, the reading of
// its answers, the installer download (compared with cmp) and the tools page's hand-over to the
// desktop, which happens only for an installer that matches the announced checksum.
#include "../ErrorLogText.h"
#include "../web/WebTestHome.h"

#include "FakeToolsHost.h"

#include "foundation/Constants.h"
#include "foundation/PromptService.h"
#include "foundation/Utils.h"
#include "tools/SoftwareUpdate.h"
#include "tools/SoftwareUpdateAnswer.h"
#include "tools/ToolsWizard.h"

#include "ui_SoftwareUpdateDialog.h"

#include <QCryptographicHash>
#include <QDesktopServices>
#include <QDir>
#include <QElapsedTimer>
#include <QLabel>
#include <QProcess>
#include <QTemporaryDir>
#include <QTextEdit>
#include <QUrlQuery>

namespace {

// Runs SoftwareUpdate and ToolsWizard against a stub web server that each test scripts first,
// through serve or stub.script. SetUp installs answerers that take the place of the user, and what
// the prompts and the offer dialog said is left in prompts, offered and notesShown. The served
// installer is a generated file; a test puts its real checksum or a different one into the XML
// built by offer. After exec the tests look at the result code, the saved file, the recorded texts
// and the stub's request list. The answerers and the file URL handler point into the fixture, so
// TearDown removes them before it is destroyed.
const QString QueryPath = QStringLiteral("/TessoraWeb/webservice/service.php");

// Values go into the XML unescaped, so a & or < in an argument would make the answer malformed.
// The text in before lands ahead of the XML declaration, for answers in which the reader has to
// skip leading lines.
QString offer(const QString& path, const QString& version, const QString& sha256, const QString& before = {})
{
    // The three-argument form of arg fills all places in one pass, so a percent sign inside a
    // value is not taken for another place marker.
    return before + QStringLiteral("<?xml version=\"1.0\"?><SoftwareUpdate><Tessora><path>%1</path><version>%2</version>"
                                   "<description>Faster charts.</description><sha256>%3</sha256></Tessora></SoftwareUpdate>")
                        .arg(path, version, sha256);
}

// Records the URLs the desktop was asked to open.
class DesktopRecorder : public QObject {
    Q_OBJECT
public slots:
    // QDesktopServices finds this by the name passed to setUrlHandler, so it has to stay a slot
    // taking one QUrl, and the class needs its Q_OBJECT macro.
    void open(const QUrl& url) { opened << url; }

public:
    QList<QUrl> opened;
};

class SoftwareUpdateTest : public WebTestHome {
protected:
    void SetUp() override
    {
        WebTestHome::SetUp();
        // Set for every test; the one about the missing connection switches it off again after
        // this.
        Settings::setValue(Settings::InternetConnection, true);
        // The text is recorded before the reply is given. Questions get Yes, so a redirect is
        // followed without further set-up, and other messages get Ok.
        PromptService::setAnswerer([this](const PromptService::Message& message) {
            prompts << message.text;
            return message.kind == PromptService::Kind::Question ? QMessageBox::Yes : QMessageBox::Ok;
        });
        // The returned code stands for the user's choice in the offer dialog. The labels are
        // looked up by object name, so renaming them in the form leaves offered or notesShown
        // empty and the comparisons fail.
        PromptService::setDialogAnswerer([this](QDialog& dialog) {
            if (auto* version = dialog.findChild<QLabel*>(QStringLiteral("labelVersionNr")))
                offered = version->text();
            if (auto* notes = dialog.findChild<QTextEdit*>(QStringLiteral("textEdit")))
                notesShown = notes->toPlainText();
            // A fixed size keeps the saved picture independent of the layout's own size hint.
            dialog.resize(400, 300);
            dialog.grab().save(QStringLiteral(TESSORA_BINARY_DIR "/tests/app/tools/software-update-details.png"));
            if (QWidget* checking = dialog.parentWidget())
                checking->grab().save(QStringLiteral(TESSORA_BINARY_DIR "/tests/app/tools/software-update-checking.png"));
            return acceptOffer ? QDialog::Accepted : QDialog::Rejected;
        });
        // Without this handler a verified installer would be handed to the real desktop of the
        // machine running the test.
        QDesktopServices::setUrlHandler(QStringLiteral("file"), &desktop, "open");
        // Held by the fixture because the directory is deleted with this object, and the stub
        // reads the installer from it during the test.
        served = std::make_unique<QTemporaryDir>();
        installer = served->filePath(QStringLiteral("setup.zip"));
        QFile file(installer);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        QByteArray bytes;
        // The pattern repeats every 251 bytes, for example i = 20 gives 260 % 251 = 9. As 251 is
        // odd, blocks of a power of two never line up with it, so a lost or swapped block shows up
        // in cmp.
        for (int i = 0; i < 70000; ++i)
            bytes += char(i * 13 % 251);
        file.write(bytes);
        // Hashed from memory, not from the file, whose last bytes may still be buffered; the QFile
        // destructor writes them out when SetUp ends. toHex gives lower-case digits.
        sha256 = QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex());
    }
    void TearDown() override
    {
        // The handler refers to the desktop member, so it has to go while that object still
        // exists.
        QDesktopServices::unsetUrlHandler(QStringLiteral("file"));
        PromptService::setAnswerer({});
        PromptService::setDialogAnswerer({});
    }

    // Scripts the query's answer and the download together. An offered path of win/setup.zip is
    // fetched as /TessoraUpdate/win/setup.zip, so a test offering another path has to script its
    // own rule.
    void serve(const QString& answer, int status = 200)
    {
        stub.script({rule(QueryPath, status, answer),
                     QJsonObject{{"path", "/TessoraUpdate/win/setup.zip"}, {"body_file", installer}}});
    }
    QString errorLog() const { return errorLogText(); }

    QStringList prompts;
    QString offered;
    QString notesShown;
    // Read when the dialog opens, so a test has to change it before exec.
    bool acceptOffer = true;
    DesktopRecorder desktop;
    std::unique_ptr<QTemporaryDir> served;
    QString installer;
    QString sha256;
};

} // namespace

// The error number tells how far reading got: 1 for a network error or text that is no acceptable
// XML, 2 for a wrong root, 3 for a missing Tessora element, 4 for a missing or blank path or
// version. An empty answer means up to date only when there was no network error. A document type
// declaration is refused with 1 although its root element is right.
TEST(SoftwareUpdateAnswer, ReadsOffersAndNamesTheFailures)
{
    const struct {
        const char* answer;
        bool networkError;
        UpdateAnswer::Kind kind;
        int errorId;
    } cases[] = {
        {"", false, UpdateAnswer::UpToDate, 0},
        {"", true, UpdateAnswer::Failure, 1},
        {"no update today", false, UpdateAnswer::Failure, 1},
        {"<?xml version=\"1.0\"?><Other/>", false, UpdateAnswer::Failure, 2},
        {"<SoftwareUpdate><Other/></SoftwareUpdate>", false, UpdateAnswer::Failure, 3},
        {"<SoftwareUpdate><Tessora><version>4.8</version></Tessora></SoftwareUpdate>", false, UpdateAnswer::Failure, 4},
        {"<SoftwareUpdate><Tessora><path>a.zip</path><version> </version></Tessora></SoftwareUpdate>", false,
         UpdateAnswer::Failure, 4},
        {"<!DOCTYPE x [<!ENTITY e \"v\">]><SoftwareUpdate/>", false, UpdateAnswer::Failure, 1},
    };
    for (const auto& c : cases) {
        const UpdateAnswer answer = readUpdateAnswer(QString::fromUtf8(c.answer), c.networkError);
        EXPECT_EQ(answer.kind, c.kind) << c.answer;
        EXPECT_EQ(answer.errorId, c.errorId) << c.answer;
    }
    // Covers the tidying of a good offer: the leading line is skipped, "4, 8 , 1" becomes "4.8.1",
    // and the checksum is lowered to "ab12", the form that toHex produces.
    const UpdateAnswer answer = readUpdateAnswer(offer("win/setup.zip", "4, 8 , 1", "AB12", "Content: x\n"), false);
    EXPECT_EQ(answer.kind, UpdateAnswer::Offer);
    EXPECT_EQ(answer.version, "4.8.1");
    EXPECT_EQ(answer.path, "win/setup.zip");
    EXPECT_EQ(answer.description, "Faster charts.");
    EXPECT_EQ(answer.sha256, "ab12");
}

// The name is later joined to the data folder, so a path ending in a slash, "." or ".." has to
// give an empty name and not a directory.
TEST(SoftwareUpdateAnswer, TheInstallerNameIsTheLastPathComponent)
{
    EXPECT_EQ(installerFileName(QUrl("https://h/TessoraUpdate/win/setup.zip")), "setup.zip");
    for (const char* url : {"https://h/TessoraUpdate/win/", "https://h/TessoraUpdate/win/..", "https://h/a/."})
        EXPECT_EQ(installerFileName(QUrl(url)), "") << url;
}

TEST_F(SoftwareUpdateTest, TheQueryNamesProgramPlatformAndOnlyTheInstrumentFieldsThatAreSet)
{
    for (const bool instrumentSet : {false, true}) {
        // The serial number holds a space, & and = on purpose: unencoded, "SN 42&x=1" would split
        // into sn and a separate x item.
        Settings::setValue(Settings::InstrumentSerialNumber, instrumentSet ? "SN 42&x=1" : "");
        Settings::setValue(Settings::InstrumentModelName, "");
        Settings::setValue(Settings::InstrumentModuleNumber, instrumentSet ? "M7" : "");
        serve(QString());
        prompts.clear();
        SoftwareUpdate update;
        EXPECT_EQ(update.exec(), 0);
        // The empty answer with status 200 is read as up to date, which gives this prompt and the
        // result 0.
        EXPECT_EQ(prompts, QStringList{"Your software is up to date."});
        ASSERT_FALSE(stub.requests().isEmpty());
        const QJsonObject request = stub.requests().last();
        EXPECT_EQ(request.value("path").toString(), QueryPath);
        const QString query = request.value("query").toString();
        EXPECT_TRUE(query.startsWith("module=softwareupdate&action=update&tessora=4.7.19.5275&kandrel=")) << query.toStdString();
        EXPECT_TRUE(query.contains("&system=LINUX")) << query.toStdString();
        EXPECT_TRUE(query.contains("&platform=x64&pc=")) << query.toStdString();
        const qsizetype date = query.indexOf("&date=");
        // The position is the base for the order checks below; with -1 any position found would
        // pass them.
        ASSERT_GT(date, 0);
        EXPECT_FALSE(query.contains("&gv="));
        if (instrumentSet) {
            // A missing field gives -1, which is not greater than date, so this checks both
            // presence and order.
            EXPECT_GT(query.indexOf("&sn="), date);
            EXPECT_GT(query.indexOf("&gmn=M7"), query.indexOf("&sn="));
            EXPECT_EQ(QUrlQuery(query).queryItemValue("sn", QUrl::FullyDecoded), "SN 42&x=1");
        } else {
            EXPECT_FALSE(query.contains("&sn=") || query.contains("&gmn="));
        }
    }
}

// The last case has the same empty body that means up to date elsewhere; the status 500 alone
// turns it into error 1. The empty offered at the end shows that no failure reached the offer
// dialog.
TEST_F(SoftwareUpdateTest, FailuresAreNumberedAndLogged)
{
    const struct {
        QString answer;
        int status;
        QString prompt;
    } cases[] = {
        {"<SoftwareUpdate><Tessora><version>4.8</version></Tessora></SoftwareUpdate>", 200,
         "There was a problem checking for updates.\nError ID: 4"},
        {"Service temporarily down", 200, "There was a problem checking for updates.\nError ID: 1"},
        {"", 500, "There was a problem checking for updates.\nError ID: 1"},
    };
    for (const auto& c : cases) {
        serve(c.answer, c.status);
        prompts.clear();
        SoftwareUpdate update;
        EXPECT_EQ(update.exec(), 0);
        EXPECT_EQ(prompts, QStringList{c.prompt});
    }
    EXPECT_TRUE(errorLog().contains("Error: Software update - Error ID: 4")) << errorLog().toStdString();
    EXPECT_TRUE(offered.isEmpty());
}

TEST_F(SoftwareUpdateTest, TheOfferedInstallerIsSavedUnderItsNameAndEqualsTheServedFile)
{
    // The folder may not exist yet, and the older installer below has to be created in it.
    QDir().mkpath(Utils::GetDataFolder());
    const QString local = Utils::GetDataFolder() + "/setup.zip";
    QFile old(local);
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.write("an older installer");
    // Closed so that the old content is on disk and no handle is open when the download replaces
    // the file.
    old.close();
    // The checksum is sent in upper case, so verification succeeds only if case is levelled before
    // comparing.
    serve(offer("win/setup.zip", "4, 8 , 1", sha256.toUpper(), "Notice: text before the answer\n"));
    SoftwareUpdate update;
    EXPECT_EQ(update.exec(), 1);
    EXPECT_EQ(offered, "Version 4.7.19.5275 is currently installed.\nVersion 4.8.1 is available.");
    EXPECT_EQ(notesShown, "Faster charts.");
    EXPECT_EQ(update.installerFilePath(), local);
    EXPECT_TRUE(update.installerVerified());
    // cmp exits with 0 only when both files are identical, so a remainder of the older installer
    // would fail here.
    EXPECT_EQ(QProcess::execute("cmp", {installer, local}), 0);
    EXPECT_EQ(stub.requests().last().value("path").toString(), "/TessoraUpdate/win/setup.zip");
}

TEST_F(SoftwareUpdateTest, ADeclinedOfferDownloadsNothing)
{
    acceptOffer = false;
    // Removes a possible leftover, so that the check for the file at the end speaks for this run.
    QFile::remove(Utils::GetDataFolder() + "/setup.zip");
    serve(offer("win/setup.zip", "4.8.1", sha256));
    SoftwareUpdate update;
    EXPECT_EQ(update.exec(), 0);
    // The single request is the query itself.
    EXPECT_EQ(stub.requests().size(), 1);
    EXPECT_FALSE(QFile::exists(Utils::GetDataFolder() + "/setup.zip"));
}

// The installer is saved in both passes, as cmp confirms; only the hand-over depends on the
// checksum. On a mismatch nothing is opened, the main window stays, and one prompt names the
// folder holding the file.
TEST_F(SoftwareUpdateTest, TheToolsPageOpensOnlyAVerifiedInstaller)
{
    for (const bool matching : {false, true}) {
        serve(offer("win/setup.zip", "4.8.1", matching ? sha256 : QString(64, '0')));
        // Declared before tools so that it outlives the host, which reports the closing of the
        // main window through it.
        FakeToolsHost::State state;
        ToolsWizard tools(std::make_unique<FakeToolsHost>(state));
        desktop.opened.clear();
        prompts.clear();
        tools.chkUpdateTool();
        const QString local = Utils::GetDataFolder() + "/setup.zip";
        EXPECT_EQ(QProcess::execute("cmp", {installer, local}), 0);
        if (matching) {
            EXPECT_EQ(desktop.opened, QList<QUrl>{QUrl::fromLocalFile(local)});
            EXPECT_TRUE(state.mainWindowClosed);
            EXPECT_TRUE(prompts.isEmpty()) << prompts.join('|').toStdString();
        } else {
            EXPECT_TRUE(desktop.opened.isEmpty());
            EXPECT_FALSE(state.mainWindowClosed);
            ASSERT_EQ(prompts.size(), 1);
            EXPECT_TRUE(prompts.first().contains(Utils::GetDataFolder())) << prompts.first().toStdString();
        }
    }
}

TEST_F(SoftwareUpdateTest, RedirectsAreAskedAndOnlyHttpsIsFollowed)
{
    stub.script({rule(QueryPath, 200, offer("win/setup.zip", "4.8.1", sha256)),
                 QJsonObject{{"path", "/TessoraUpdate/win/setup.zip"}, {"status", 302}, {"redirect", "/mirror/setup.zip"}},
                 QJsonObject{{"path", "/mirror/setup.zip"}, {"body_file", installer}}});
    SoftwareUpdate update;
    EXPECT_EQ(update.exec(), 1);
    ASSERT_EQ(prompts.size(), 1);
    // The relative target is resolved against the stub's address before the user is asked, and the
    // fixture answers Yes.
    EXPECT_EQ(prompts.first(), "Redirect to " + stub.baseUrl() + "/mirror/setup.zip ?");
    EXPECT_EQ(QProcess::execute("cmp", {installer, update.installerFilePath()}), 0);

    // The second target is plain http. The failure text is the sole prompt, so the redirect is
    // refused without asking, and no file is left behind.
    stub.script({rule(QueryPath, 200, offer("win/other.zip", "4.8.1", sha256)),
                 QJsonObject{{"path", "/TessoraUpdate/win/other.zip"}, {"status", 302},
                             {"redirect", "http://127.0.0.1:1/other.zip"}}});
    prompts.clear();
    SoftwareUpdate plain;
    EXPECT_EQ(plain.exec(), 0);
    EXPECT_EQ(prompts, QStringList{"Download failed. Please try again later."});
    EXPECT_FALSE(QFile::exists(Utils::GetDataFolder() + "/other.zip"));
}

TEST_F(SoftwareUpdateTest, AStalledServerEndsAtTheTransferTimeOut)
{
    Settings::setValue(Settings::WebTransferTimeout, 1);
    stub.script({rule(QueryPath, 200, offer("win/setup.zip", "4.8.1", sha256), {{"delay", 5.0}})});
    QElapsedTimer clock;
    clock.start();
    SoftwareUpdate update;
    EXPECT_EQ(update.exec(), 0);
    // The limit lies below the scripted delay of 5.0, so the test passes only if exec gives up
    // before the answer arrives.
    EXPECT_LT(clock.elapsed(), 4500);
    EXPECT_EQ(prompts, QStringList{"There was a problem checking for updates.\nError ID: 1"});
}

TEST_F(SoftwareUpdateTest, WithoutInternetNothingIsSent)
{
    Settings::setValue(Settings::InternetConnection, false);
    serve(QString());
    SoftwareUpdate update;
    EXPECT_EQ(update.exec(), 0);
    ASSERT_EQ(prompts.size(), 1);
    // The prompt has to name the settings file as well.
    EXPECT_TRUE(prompts[0].startsWith("The internet connection is switched off") && prompts[0].contains(Utils::GetSettingsFilePath()))
        << prompts[0].toStdString();
    EXPECT_TRUE(stub.requests().isEmpty());
}

#include "SoftwareUpdateTest.moc"
