// The qualify page with its service panel open after signing in, on a real X display at
// 1366 x 768, saved as a picture to look at.
#include "QualifyFixture.h"

#include "spot/GHueledgerClientWidget.h"
#include "spot/GQualifyWizard.h"

#include <QGuiApplication>
#include <QPropertyAnimation>
#include <QScreen>
#include <QTest>

namespace {

// Takes one window through a failed sign-in, a good one, a jobs download, signing out and signing
// in again, and saves a picture after the failure and at the end. The steps build on one another,
// so their order matters: the jobs in the last picture come from the download before the sign-out.
// Each request has its answer scripted first and is waited for by a spy, so the pictures show a
// settled panel.
class QualifyScreen : public QualifyFixture {
protected:
    void savePicture(const QString& name)
    {
        const QString path = QStringLiteral(TESSORA_BINARY_DIR "/tests/app/spot/") + name + QStringLiteral(".png");
        // Lets waiting paint events run, so the picture shows the latest texts.
        QTest::qWait(0);
        // Window id 0 stands for the whole screen, so the picture is right just while the test
        // window lies at 0, 0 and fills 1366 x 768.
        const QPixmap shot = QGuiApplication::primaryScreen()->grabWindow(0, 0, 0, 1366, 768);
        EXPECT_TRUE(shot.save(path)) << path.toStdString();
    }
};

} // namespace

TEST_F(QualifyScreen, SignedInWithThreeJobs)
{
    ASSERT_EQ(QGuiApplication::platformName(), QStringLiteral("xcb")) << "runs on an X display";
    QualifyMainWindow window;
    // Declared after the window it is built on, so it is destroyed first.
    auto wizard = std::make_unique<GQualifyWizard>(&window);
    window.stack->setCurrentWidget(wizard.get());
    window.resize(1366, 768);
    window.move(0, 0);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    // Entering the page brings out the service button, which the window hides when built.
    wizard->enterPage();
    ASSERT_TRUE(window.buttonHLG->isVisible());
    window.buttonHLG->setChecked(true);
    GHueledgerClientWidget* panel = wizard->panel;
    QSignalSpy shown(panel->showAnimation, &QAbstractAnimation::finished);
    ASSERT_TRUE(shown.wait(5000));
    Ui_HueledgerClientWidget& ui = panel->ui;

    // First a service that does not answer: the panel says so.
    answer(signInAnswer(), 500);
    ui.lineEmail->setText(QStringLiteral("qc@example.org"));
    ui.linePassword->setText(QStringLiteral("secret"));
    {
        QSignalSpy failed(&wizard->operations, &GHueledgerOperations::loginFinished);
        ui.buttonSignIn->click();
        ASSERT_TRUE(failed.wait(20000));
    }
    EXPECT_TRUE(ui.labelAdditionalInfo->text().startsWith(QStringLiteral("Login failed! The service")));
    savePicture(QStringLiteral("qualify-sign-in-failed"));

    auto signIn = [&] {
        answer(signInAnswer(QStringLiteral("4711")));
        // Typed again for each sign-in, because a successful one empties both fields.
        ui.lineEmail->setText(QStringLiteral("qc@example.org"));
        ui.linePassword->setText(QStringLiteral("secret"));
        QSignalSpy done(&wizard->operations, &GHueledgerOperations::loginFinished);
        ui.buttonSignIn->click();
        ASSERT_TRUE(done.wait(20000));
    };
    signIn();
    answer(jobsAnswer(fullItem(101, QStringLiteral("Press 4 coated")) + fullItem(102, QStringLiteral("Press 4 uncoated"))
        + fullItem(103, QStringLiteral("Digital proof"))));
    QSignalSpy downloaded(&wizard->operations, &GHueledgerOperations::jobsListDownloaded);
    ui.buttonRefresh->click();
    ASSERT_TRUE(downloaded.wait(20000));
    // The jobs stay through signing out and in again.
    ui.buttonSignOut->click();
    signIn();
    // Opens the first job, so that the picture also shows the fields below it.
    ui.treeJobs_1->expand(wizard->operations.jobsModel.index(0, 0));

    // The text comes from the second sign-in and has replaced the message of the download.
    EXPECT_EQ(ui.labelAdditionalInfo->text(), QStringLiteral("Logged in."));
    EXPECT_EQ(ui.labelInfoUser->text(), QStringLiteral("User ID: 4711"));
    EXPECT_TRUE(ui.lineEmail->text().isEmpty());
    EXPECT_FALSE(ui.lineEmail->isEnabled());
    EXPECT_FALSE(ui.linePassword->isEnabled());
    EXPECT_EQ(wizard->operations.jobsModel.rowCount(), 3);
    EXPECT_TRUE(ui.treeJobs_1->isVisible());
    savePicture(QStringLiteral("qualify-signed-in"));
}
