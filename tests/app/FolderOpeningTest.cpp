// Opening a file in the desktop's program: an opener that starts and then fails (no program for the
// file's type) is told with its own reason, not taken for a success.
#include "TestHome.h"

#include "foundation/FolderOpening.h"
#include "foundation/PromptService.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QUrl>

#include <algorithm>

class FolderOpeningTest : public TestHome {
protected:
    void SetUp() override
    {
        TestHome::SetUp();
        path = qgetenv("PATH");
        previous = PromptService::setAnswerer([this](const PromptService::Message& m) {
            messages << m.text;
            return QMessageBox::Ok;
        });
    }
    void TearDown() override
    {
        PromptService::setAnswerer(previous);
        qputenv("PATH", path);
    }

    // An "xdg-open" first on the PATH that says `words` on its error output and ends with `code`.
    void fakeOpener(const QByteArray& words, int code)
    {
        const QString bin = home.path() + QStringLiteral("/bin");
        ASSERT_TRUE(QDir().mkpath(bin));
        QFile script(bin + QStringLiteral("/xdg-open"));
        ASSERT_TRUE(script.open(QIODevice::WriteOnly));
        script.write("#!/bin/sh\necho \"" + words + "\" >&2\nexit " + QByteArray::number(code) + "\n");
        script.close();
        ASSERT_TRUE(script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
        qputenv("PATH", QFile::encodeName(bin) + ':' + path);
    }

    QByteArray path;
    QStringList messages;
    PromptService::Answerer previous;
};

TEST_F(FolderOpeningTest, AnOpenerThatFailsAfterItsStartIsTold)
{
    const QString pdf = home.path() + QStringLiteral("/report.pdf");
    fakeOpener("xdg-open: no method available for opening 'report.pdf'", 3);
    FolderOpening::open(nullptr, pdf);
    ASSERT_TRUE(waitFor([this] { return !messages.isEmpty(); }, 60000)) << "the failed opening is never told";
    ASSERT_EQ(messages.size(), 1);
    EXPECT_TRUE(messages[0].contains(pdf)) << messages[0].toStdString();
    EXPECT_TRUE(messages[0].contains(QStringLiteral("no method available"))) << messages[0].toStdString();
}

TEST_F(FolderOpeningTest, AnOpenerThatSucceedsSaysNothing)
{
    fakeOpener("", 0);
    FolderOpening::open(nullptr, home.path());
    // The opener's end is what would be told: wait until it has ended and gone.
    const auto ended = [] {
        const QList<QProcess*> openers = QCoreApplication::instance()->findChildren<QProcess*>();
        return std::all_of(openers.begin(), openers.end(), [](QProcess* p) { return p->state() == QProcess::NotRunning; });
    };
    ASSERT_TRUE(waitFor(ended, 60000));
    EXPECT_TRUE(messages.isEmpty()) << messages.join('\n').toStdString();
}
