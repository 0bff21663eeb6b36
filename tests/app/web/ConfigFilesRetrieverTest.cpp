/*
 * Runs ConfigFilesRetriever against a scripted WebStub and checks the saved files, the questions
 * asked and the fileDownloaded signals. The two flags of requestFile set the course: the first
 * makes the download interactive, with a question beforehand and a progress window; the second
 * marks a caller that waits for the outcome and is asked whether to go on after a failure. With
 * both false the download is silent and emits nothing. The signal's bool tells whether the file
 * was fetched. Replies to questions come from answers, which has to be filled before the request.
 */
#include "WebTestHome.h"

#include "web/ConfigFilesRetriever.h"

#include "foundation/PromptService.h"
#include "foundation/Utils.h"

#include <QCryptographicHash>
#include <QFile>
#include <QProcess>
#include <QProgressDialog>
#include <QSignalSpy>

namespace {

class ConfigFilesRetrieverTest : public WebTestHome {
protected:
    void SetUp() override
    {
        WebTestHome::SetUp();
        // The value lies below the delay of 5 used for stalled answers and above the 0.3 of the
        // merely slow one, so the first runs into the timeout and the second does not.
        Settings::setValue(Settings::WebTransferTimeout, 2);
        PromptService::setAnswerer([this](const PromptService::Message& m) {
            questions << m.text;
            // Replies are used up in order; once none are left the answer is Yes. Tests that leave
            // answers empty therefore agree to each question.
            return answers.isEmpty() ? QMessageBox::Yes : answers.takeFirst();
        });
        retriever = std::make_unique<ConfigFilesRetriever>();
        // The spy is connected before the first request, because without an internet connection
        // the signal is emitted inside requestFile. It is declared after retriever, so it is
        // destroyed first, while the object it watches still exists.
        spy = std::make_unique<QSignalSpy>(retriever.get(), &ConfigFilesRetriever::fileDownloaded);
    }
    void TearDown() override { PromptService::setAnswerer({}); }

    QString local(const QString& name) const { return Utils::GetConfigFilesFolder() + QLatin1Char('/') + name; }

    void writeLocal(const QString& name, const QByteArray& bytes) const
    {
        QFile file(local(name));
        // Opening replaces earlier content, but QFile creates no folders, so the configuration
        // folder has to exist by now.
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }

    QByteArray read(const QString& name) const
    {
        QFile file(local(name));
        // The marker keeps a file that cannot be opened apart from an empty one, which reads as an
        // empty array.
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
    }

    // md5sum(1) of a local file.
    QString md5sum(const QString& name) const
    {
        QProcess process;
        process.start(QStringLiteral("md5sum"), {local(name)});
        process.waitForFinished(30000);
        // md5sum prints the hash, then blanks and the name, so the part before the first blank is
        // the hash. For a missing file nothing comes on standard output and the result is empty.
        return QString::fromLatin1(process.readAllStandardOutput()).section(QLatin1Char(' '), 0, 0);
    }

    bool idle() const { return !retriever->isBusy(); }

    QStringList paths() const
    {
        QStringList all;
        for (const QJsonObject& request : stub.requests())
            all << request[QStringLiteral("path")].toString();
        return all;
    }

    QStringList questions;
    QList<QMessageBox::StandardButton> answers;
    std::unique_ptr<ConfigFilesRetriever> retriever;
    std::unique_ptr<QSignalSpy> spy;
};

} // namespace

TEST_F(ConfigFilesRetrieverTest, QueuedFilesAreFetchedInRequestOrder)
{
    // The first answer is held back by 0.3, so the other two requests are made while it is still
    // under way and have to wait in the queue.
    stub.script({rule(QStringLiteral("/ini/first.ini"), 200, QStringLiteral("1"), {{QStringLiteral("delay"), 0.3}}),
        rule(QStringLiteral("/ini/QMX/second.ini"), 200, QStringLiteral("2")), rule(QStringLiteral("/ini/third.ini"), 200, QStringLiteral("3"))});
    retriever->requestFile(QStringLiteral("first.ini"), false, true);
    retriever->requestFile(QStringLiteral("QMX/second.ini"), false, true);
    retriever->requestFile(QStringLiteral("third.ini"), false, true);
    ASSERT_TRUE(waitFor([&] { return spy->count() == 3; }, 20000));
    EXPECT_EQ(paths(), (QStringList{QStringLiteral("/ini/first.ini"), QStringLiteral("/ini/QMX/second.ini"), QStringLiteral("/ini/third.ini")}));
    for (const QList<QVariant>& signal : *spy)
        EXPECT_TRUE(signal.at(0).toBool());
    EXPECT_EQ(read(QStringLiteral("first.ini")), "1");
    EXPECT_EQ(read(QStringLiteral("second.ini")), "2") << "saved under its last segment";
    EXPECT_EQ(read(QStringLiteral("third.ini")), "3");
    EXPECT_TRUE(questions.isEmpty());
}

TEST_F(ConfigFilesRetrieverTest, AFailedSilentDownloadKeepsTheLocalFile)
{
    writeLocal(QStringLiteral("QMX.ini"), "the user's only copy\r\n");
    const QString before = md5sum(QStringLiteral("QMX.ini"));
    // An empty hash would equal another empty hash, and the comparisons below would then pass even
    // with the file gone.
    ASSERT_FALSE(before.isEmpty());
    // Four ways to fail: two error statuses, an answer delayed beyond the timeout, and a body of 4
    // bytes announced as 100. The last one arrives with status 200, so the status alone cannot
    // decide whether the local file may be replaced.
    const struct {
        const char* what;
        QJsonObject rule;
    } rows[] = {
        {"server error", rule(QStringLiteral("/ini/QMX.ini"), 500, QStringLiteral("broken"))},
        {"not found", rule(QStringLiteral("/ini/QMX.ini"), 404, QString())},
        {"stalled", rule(QStringLiteral("/ini/QMX.ini"), 200, QStringLiteral("late"), {{QStringLiteral("delay"), 5}})},
        {"cut short", rule(QStringLiteral("/ini/QMX.ini"), 200, QStringLiteral("part"),
                          {{QStringLiteral("headers"), QJsonObject{{QStringLiteral("Content-Length"), QStringLiteral("100")}}}})},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        stub.script({row.rule});
        const int sent = stub.requests().size();
        retriever->requestFile(QStringLiteral("QMX.ini"), false, false);
        // A retriever that has not started yet would also look idle, so the wait asks for a newly
        // recorded request as well.
        ASSERT_TRUE(waitFor([&] { return stub.requests().size() > sent && idle(); }, 20000));
        EXPECT_EQ(md5sum(QStringLiteral("QMX.ini")), before);
    }
    EXPECT_EQ(spy->count(), 0) << "nobody waits for a silent download";

    // The failures leave the retriever usable. A silent download emits no signal, so its success
    // is seen by polling the file's content.
    stub.script({rule(QStringLiteral("/ini/QMX.ini"), 200, QStringLiteral("new"))});
    retriever->requestFile(QStringLiteral("QMX.ini"), false, false);
    ASSERT_TRUE(waitFor([&] { return idle() && read(QStringLiteral("QMX.ini")) == "new"; }, 20000));
}

TEST_F(ConfigFilesRetrieverTest, SilentDownloadsFollowRedirectsOnlyOnTheSameServer)
{
    stub.script({rule(QStringLiteral("/ini/a.ini"), 302, QString(), {{QStringLiteral("redirect"), QStringLiteral("/ini/moved/a.ini")}}),
        rule(QStringLiteral("/ini/moved/a.ini"), 200, QStringLiteral("moved")),
        rule(QStringLiteral("/ini/b.ini"), 302, QString(),
            {{QStringLiteral("redirect"), stub.baseUrl(QStringLiteral("localhost")) + QStringLiteral("/ini/moved/a.ini")}})});
    retriever->requestFile(QStringLiteral("a.ini"), false, true);
    ASSERT_TRUE(waitFor([&] { return spy->count() == 1; }, 20000));
    EXPECT_TRUE(spy->at(0).at(0).toBool());
    EXPECT_EQ(read(QStringLiteral("a.ini")), "moved");
    EXPECT_EQ(paths(), (QStringList{QStringLiteral("/ini/a.ini"), QStringLiteral("/ini/moved/a.ini")}));

    // Another origin (same machine, other host name): not followed; the waiting check is asked.
    answers = {QMessageBox::Yes};
    // The Yes prepared above answers the question whether to go on with the local file. It brings
    // the signal, but with false, because nothing was fetched.
    retriever->requestFile(QStringLiteral("b.ini"), false, true);
    ASSERT_TRUE(waitFor([&] { return spy->count() == 2; }, 20000));
    EXPECT_FALSE(spy->at(1).at(0).toBool());
    // Two requests came from a.ini and its redirect, one from b.ini; a followed redirect would
    // have made a fourth.
    EXPECT_EQ(paths().size(), 3);
    EXPECT_FALSE(QFile::exists(local(QStringLiteral("b.ini"))));
}

TEST_F(ConfigFilesRetrieverTest, NoToOverwriteKeepsTheFileAndSendsNothing)
{
    writeLocal(QStringLiteral("Pivra.ini"), "mine");
    stub.script({rule(QStringLiteral("/ini/Pivra.ini"), 200, QStringLiteral("theirs"))});
    answers = {QMessageBox::Yes, QMessageBox::No};
    retriever->requestFile(QStringLiteral("Pivra.ini"), true, false);
    // Both questions are asked before requestFile returns, so no wait is needed. The first reply
    // agrees to connect, the second refuses to overwrite.
    ASSERT_EQ(questions.size(), 2);
    EXPECT_EQ(questions[0], QStringLiteral("Configuration file Pivra.ini is missing. \nConnect to Quenvari website and retrieve it ?"));
    EXPECT_EQ(questions[1], QStringLiteral("There already exists a file called %1 in the current directory. Overwrite?").arg(local(QStringLiteral("Pivra.ini"))));
    EXPECT_EQ(read(QStringLiteral("Pivra.ini")), "mine");
    // Refusing ends the request without a signal, so a caller hears nothing in this case.
    EXPECT_EQ(spy->count(), 0);
    EXPECT_TRUE(idle());

    // Yes replaces it, once complete.
    answers = {QMessageBox::Yes, QMessageBox::Yes};
    retriever->requestFile(QStringLiteral("Pivra.ini"), true, false);
    ASSERT_TRUE(waitFor([&] { return spy->count() == 1; }, 20000));
    EXPECT_TRUE(spy->at(0).at(0).toBool());
    EXPECT_EQ(read(QStringLiteral("Pivra.ini")), "theirs");
    // The one request belongs to the second attempt; the refused one never reached the server.
    EXPECT_EQ(stub.requests().size(), 1);
}

TEST_F(ConfigFilesRetrieverTest, AFailedContinueCheckDownloadAsksWhetherToGoOnWithTheLocalFile)
{
    writeLocal(QStringLiteral("ref.txt"), "local reference");
    stub.script({rule(QStringLiteral("/ini/ref.txt"), 500, QString())});
    const QString question = QStringLiteral("Cannot connect to the Quenvari web server for downloading the latest reference file. "
                                            "Continue with local reference file?");
    const struct {
        QMessageBox::StandardButton answer;
        // The trailing underscore keeps the name clear of the signals macro that Qt's headers
        // define by default.
        int signals_;
    } rows[] = {{QMessageBox::Yes, 1}, {QMessageBox::No, 0}};
    for (const auto& row : rows) {
        questions.clear();
        spy->clear();
        answers = {row.answer};
        const int sent = stub.requests().size();
        retriever->requestFile(QStringLiteral("ref.txt"), false, true);
        ASSERT_TRUE(waitFor([&] { return stub.requests().size() > sent && idle(); }, 20000));
        EXPECT_EQ(questions, QStringList{question});
        // Yes gives one signal carrying false, No gives none. This has to be an ASSERT, since
        // at(0) below needs an entry to read.
        ASSERT_EQ(spy->count(), row.signals_);
        if (row.signals_) {
            EXPECT_FALSE(spy->at(0).at(0).toBool());
        }
        EXPECT_EQ(read(QStringLiteral("ref.txt")), "local reference");
    }
}

TEST_F(ConfigFilesRetrieverTest, CancellingAnInteractiveDownloadReportsFalseAndGoesOn)
{
    stub.script({rule(QStringLiteral("/ini/slow.ini"), 200, QStringLiteral("slow"), {{QStringLiteral("delay"), 5}}),
        rule(QStringLiteral("/ini/next.ini"), 200, QStringLiteral("next"))});
    retriever->requestFile(QStringLiteral("slow.ini"), true, false);
    // The window exists as soon as requestFile returns, the question before it having been
    // answered with the default Yes.
    ASSERT_NE(retriever->progressWindow(), nullptr);
    retriever->requestFile(QStringLiteral("next.ini"), false, true);
    // Waiting for the request to reach the server makes sure that cancel() hits a running
    // transfer. The file next.ini is queued behind it and must still be fetched afterwards.
    ASSERT_TRUE(waitFor([&] { return !stub.requests().isEmpty(); }, 20000));
    retriever->progressWindow()->cancel();
    ASSERT_TRUE(waitFor([&] { return spy->count() == 2; }, 20000));
    // The signals keep the request order: false for the cancelled file, then true for the queued
    // one.
    EXPECT_FALSE(spy->at(0).at(0).toBool());
    EXPECT_TRUE(spy->at(1).at(0).toBool());
    EXPECT_FALSE(QFile::exists(local(QStringLiteral("slow.ini"))));
    EXPECT_EQ(read(QStringLiteral("next.ini")), "next");
}

TEST_F(ConfigFilesRetrieverTest, WithoutInternetConnectionWaitingCallersHearAtOnce)
{
    stub.script({rule(QStringLiteral("/ini/a.ini"), 200, QStringLiteral("a"))});
    Settings::setValue(Settings::InternetConnection, false);
    retriever->requestFile(QStringLiteral("a.ini"), true, false);
    // No wait here: the signal is emitted during the call, once for the interactive request and
    // once for the waiting caller.
    EXPECT_EQ(spy->count(), 1);
    retriever->requestFile(QStringLiteral("a.ini"), false, true);
    EXPECT_EQ(spy->count(), 2);
    retriever->requestFile(QStringLiteral("a.ini"), false, false);
    EXPECT_EQ(spy->count(), 2) << "a silent download has no listener";
    for (const QList<QVariant>& signal : *spy)
        EXPECT_FALSE(signal.at(0).toBool());
    EXPECT_TRUE(idle());

    // The next request that may go out is the only one the server sees.
    Settings::setValue(Settings::InternetConnection, true);
    retriever->requestFile(QStringLiteral("a.ini"), false, true);
    ASSERT_TRUE(waitFor([&] { return spy->count() == 3; }, 20000));
    EXPECT_EQ(stub.requests().size(), 1);
}

TEST_F(ConfigFilesRetrieverTest, AServerCertifiedByAnotherIssuerGetsNoRequestAndTheFailureIsShown)
{
    tessora::test::WebStub stranger(true);
    ASSERT_TRUE(stranger.started());
    stranger.script({rule(QStringLiteral("/ini/a.ini"), 200, QStringLiteral("a"))});
    Settings::setValue(Settings::WebMakerServer, stranger.baseUrl());
    retriever->requestFile(QStringLiteral("a.ini"), true, false);
    ASSERT_TRUE(waitFor([&] { return spy->count() == 1; }, 20000));
    EXPECT_FALSE(spy->at(0).at(0).toBool());
    // The first question is whether to connect, the second reports the failure. No overwrite
    // question comes between them, as there is no local a.ini.
    ASSERT_EQ(questions.size(), 2);
    EXPECT_TRUE(questions[1].startsWith(QStringLiteral("Download failed: "))) << questions[1].toStdString();
    // The failure comes before a request is sent, so the file name is not passed on to that
    // server.
    EXPECT_TRUE(stranger.requests().isEmpty());
    EXPECT_FALSE(QFile::exists(local(QStringLiteral("a.ini"))));
}
