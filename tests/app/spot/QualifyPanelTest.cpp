// The qualify wizard and its service panel in a test main window: signing in and out, the jobs
// tree, and the slides of the panel.
#include "QualifyFixture.h"

#include "spot/GHueledgerClientWidget.h"
#include "spot/GQualifyWizard.h"
#include "spot/GWidgetTriangle.h"

#include "foundation/GBusyButton.h"
#include "foundation/GSpinningWheel.h"

#include <QEasingCurve>
#include <QElapsedTimer>
#include <QPropertyAnimation>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTest>

namespace {

// Drives the qualify wizard and its service panel by their own buttons and fields and checks what
// they then show. A click goes through the wizard's operations to the stub, whose answer has to be
// scripted beforehand, and comes back as a signal. signIn() and refresh() wait for that signal, so
// the tests read labels, buttons and jobs model after the answer was handled. The slide tests call
// setStepAreaSize() first, because the panel takes its size from the page area. Window and wizard
// are built anew for each test, after the base has started the stub and stored its address.
class QualifyPanelTest : public QualifyFixture {
protected:
    void SetUp() override
    {
        QualifyFixture::SetUp();
        window = std::make_unique<QualifyMainWindow>();
        wizard = new GQualifyWizard(window.get());
        panel = wizard->panel;
        ASSERT_NE(panel, nullptr);
    }
    void TearDown() override
    {
        // The wizard was built on the window, so it goes first, while the window still stands.
        // Deleting null is harmless if the setup stopped early.
        delete wizard;
        window.reset();
    }

    Ui_HueledgerClientWidget& ui() { return panel->ui; }

    // Returns once the sign-in has ended, whether well or badly; the caller checks which. It needs
    // an enabled sign-in button, so the panel must be signed out.
    void signIn(const QString& answerBody, int status = 200)
    {
        answer(answerBody, status);
        ui().lineEmail->setText(QStringLiteral("me@x"));
        ui().linePassword->setText(QStringLiteral("secret"));
        // The spy has to exist before the click, or a signal sent early would be missed.
        QSignalSpy done(&wizard->operations, &GHueledgerOperations::loginFinished);
        QTest::mouseClick(ui().buttonSignIn, Qt::LeftButton);
        ASSERT_TRUE(done.wait(20000));
    }

    // Needs a signed-in panel: while signed out the refresh button is disabled, click() does
    // nothing, and the wait would run out.
    void refresh(const QString& answerBody, int status = 200)
    {
        answer(answerBody, status);
        QSignalSpy done(&wizard->operations, &GHueledgerOperations::jobsListDownloaded);
        ui().buttonRefresh->click();
        // The busy state can be checked here because the answer is handled in the event loop,
        // which runs again in the wait below.
        EXPECT_FALSE(ui().buttonRefresh->isEnabled());
        EXPECT_TRUE(ui().buttonRefresh->wheel->spinning());
        ASSERT_TRUE(done.wait(20000));
    }

    // Gives the fields below a job as "name=value" in model order, so a comparison checks the
    // sorting too. A row that does not exist gives an empty list.
    QStringList childRows(int row)
    {
        QStringList rows;
        const QStandardItem* job = wizard->operations.jobsModel.item(row, 0);
        for (int i = 0; job && i < job->rowCount(); ++i)
            rows << job->child(i, 0)->text() + QLatin1Char('=') + job->child(i, 1)->text();
        return rows;
    }

    void setStepAreaSize(int width, int height)
    {
        window->area->setFixedSize(width, height);
        window->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
        // Applies the new fixed size at once instead of at the next layout pass, so the area has
        // its final size before the panel is told.
        window->layout()->activate();
        ASSERT_EQ(window->area->size(), QSize(width, height));
        // Resize events of the window may come before the area has settled. Sending the signal
        // again makes the panel work out its size from the final area.
        emit window->mainWindowResized();
    }

    std::unique_ptr<QualifyMainWindow> window;
    GQualifyWizard* wizard = nullptr;
    GHueledgerClientWidget* panel = nullptr;
};

} // namespace

TEST_F(QualifyPanelTest, TheWizardHasOneEmptyJobsListPageAndAHiddenPanel)
{
    EXPECT_EQ(wizard->jobKind, 3);
    ASSERT_EQ(wizard->stepCount(), 1);
    EXPECT_EQ(wizard->stepAt(0)->title, QStringLiteral("Jobs List"));
    EXPECT_EQ(wizard->stepAt(0)->modeMask, 15);
    // The panel lies in the page area and not in the wizard's page, so its geometry is relative to
    // that area.
    EXPECT_EQ(panel->parentWidget(), window->area);
    EXPECT_TRUE(panel->isHidden());
    EXPECT_EQ(ui().treeJobs_1->model(), &wizard->operations.jobsModel);
    // Signed out at the start.
    EXPECT_TRUE(ui().buttonSignIn->isEnabled());
    EXPECT_FALSE(ui().buttonSignOut->isEnabled());
    EXPECT_FALSE(ui().buttonRefresh->isEnabled());

    // On a plain widget the wizard has neither panel nor steps. The widget is declared first so
    // that the wizard built on it is destroyed before it.
    QWidget stranger;
    GQualifyWizard orphan(&stranger);
    EXPECT_EQ(orphan.panel, nullptr);
    EXPECT_EQ(orphan.stepCount(), 0);
}

TEST_F(QualifyPanelTest, SigningInEmptiesAndLocksTheFieldsAndShowsTheUser)
{
    signIn(signInAnswer(QStringLiteral("4711")));
    EXPECT_EQ(ui().labelAdditionalInfo->text(), QStringLiteral("Logged in."));
    EXPECT_EQ(ui().labelInfoUser->text(), QStringLiteral("User ID: 4711"));
    EXPECT_TRUE(ui().lineEmail->text().isEmpty());
    EXPECT_TRUE(ui().linePassword->text().isEmpty());
    EXPECT_FALSE(ui().lineEmail->isEnabled());
    EXPECT_FALSE(ui().buttonSignIn->isEnabled());
    EXPECT_FALSE(ui().buttonSignIn->wheel->spinning());
    EXPECT_TRUE(ui().buttonSignOut->isEnabled());
    EXPECT_TRUE(ui().buttonRefresh->isEnabled());
    // The token is kept in the operations, not shown in the panel.
    EXPECT_EQ(wizard->operations.signIn.token, QStringLiteral("t0ken"));
}

TEST_F(QualifyPanelTest, AFailedSignInKeepsWhatWasTypedAndOffersSignInAgain)
{
    struct Case {
        QString body;
        int status;
        QString said;
    };
    // The bodies are readable XML without a token, XML that is cut off, and a good answer sent
    // with status 500. The last shows that the HTTP status counts before the body. The cases share
    // one panel, so each further round also proves that a failed sign-in can be repeated.
    for (const Case& c : {Case{QStringLiteral("<r><data><id>1</id></data></r>"), 200,
                               QStringLiteral("Login failed! The service's answer could not be read.")},
             Case{QStringLiteral("<r><data"), 200, QStringLiteral("Login failed! The service's answer could not be read.")},
             Case{signInAnswer(), 500,
                  QStringLiteral("Login failed! The service could not be reached or refused the request.")}}) {
        signIn(c.body, c.status);
        EXPECT_EQ(ui().labelAdditionalInfo->text(), c.said);
        EXPECT_EQ(ui().lineEmail->text(), QStringLiteral("me@x"));
        EXPECT_EQ(ui().linePassword->text(), QStringLiteral("secret"));
        EXPECT_TRUE(ui().buttonSignIn->isEnabled());
        EXPECT_FALSE(ui().buttonSignIn->wheel->spinning());
        EXPECT_FALSE(ui().buttonRefresh->isEnabled());
    }
}

TEST_F(QualifyPanelTest, WithoutInternetConnectionTheSignInFailsWithinASecondAndSendsNothing)
{
    // The wizard exists already, so the switch has to take effect at the next request and not just
    // at start-up.
    Settings::setValue(Settings::InternetConnection, false);
    QElapsedTimer timer;
    timer.start();
    QSignalSpy done(&wizard->operations, &GHueledgerOperations::loginFinished);
    ui().buttonSignIn->click();
    // The failure may be signalled within click() itself. wait() sees just later signals, so the
    // count is looked at first.
    ASSERT_TRUE(done.count() == 1 || done.wait(1000));
    EXPECT_LT(timer.elapsed(), 1000);
    EXPECT_EQ(done.at(0).at(0).toBool(), false);
    EXPECT_EQ(ui().labelAdditionalInfo->text(),
              QStringLiteral("Login failed! The Internet connection is switched off in the settings."));
    EXPECT_TRUE(ui().buttonSignIn->isEnabled());
    EXPECT_TRUE(stub.requests().isEmpty());
}

// A service that cannot be reached is named as the reason, not taken for a wrong password.
TEST_F(QualifyPanelTest, AnUnreachableServiceIsSaidSo)
{
    // Listening without a port number lets the system choose a free one. Once the server is
    // closed, a connection to that port finds nobody.
    QTcpServer closed;
    ASSERT_TRUE(closed.listen(QHostAddress::LocalHost));
    const quint16 port = closed.serverPort();
    closed.close(); // nobody listens there now
    Settings::setValue(Settings::WebColourDataService, QStringLiteral("https://127.0.0.1:%1/").arg(port));
    QSignalSpy done(&wizard->operations, &GHueledgerOperations::loginFinished);
    ui().lineEmail->setText(QStringLiteral("me@x"));
    ui().linePassword->setText(QStringLiteral("secret"));
    ui().buttonSignIn->click();
    ASSERT_TRUE(done.count() == 1 || done.wait(30000));
    EXPECT_EQ(ui().labelAdditionalInfo->text(),
              QStringLiteral("Login failed! The service could not be reached or refused the request."));
    EXPECT_TRUE(ui().buttonSignIn->isEnabled());
}

TEST_F(QualifyPanelTest, TheJobsTreeHoldsNameAndIdWithTheOtherFieldsSortedBelow)
{
    signIn(signInAnswer());
    // The second job has no name and one field besides its id, so it covers both the empty first
    // column and a short list below it.
    refresh(jobsAnswer(fullItem(1, QStringLiteral("first")) + QStringLiteral("<item><id>2</id><status>x</status></item>")
        + fullItem(3, QStringLiteral("third"))));
    const QStandardItemModel& model = wizard->operations.jobsModel;
    ASSERT_EQ(model.rowCount(), 3);
    EXPECT_EQ(model.columnCount(), 2);
    EXPECT_EQ(model.item(0, 0)->text(), QStringLiteral("first"));
    EXPECT_EQ(model.item(0, 1)->text(), QStringLiteral("1"));
    // Of the 15 fields, name and id fill the two columns and the other 13 stand below, ordered by
    // field name: the answer gives user_id second, the tree puts it last.
    EXPECT_EQ(childRows(0),
        QStringList({"company_id=c", "date_added=2026-01-02", "device_id=d", "device_type=t", "filename_reading_lab=f.txt",
            "firmware_version=1.0", "media_id=m", "printer_id=r", "profile_id=p", "software_version=2.0", "status=open",
            "systemsetup_id=s", "user_id=u"}));
    // A job without a name: empty first column, its fields still below it.
    EXPECT_TRUE(model.item(1, 0)->text().isEmpty());
    EXPECT_EQ(childRows(1), QStringList({"status=x"}));
    EXPECT_EQ(ui().labelAdditionalInfo->text(), QStringLiteral("3 jobs list downloaded."));
    EXPECT_TRUE(ui().buttonRefresh->isEnabled());
    EXPECT_FALSE(ui().buttonRefresh->wheel->spinning());

    // A failed download says so and keeps the rows.
    refresh(QStringLiteral("trouble"), 500);
    EXPECT_EQ(ui().labelAdditionalInfo->text(), QStringLiteral("Jobs list download failed."));
    EXPECT_EQ(model.rowCount(), 3);

    // Signing out keeps the listed jobs.
    ui().buttonSignOut->click();
    EXPECT_EQ(model.rowCount(), 3);
    EXPECT_TRUE(ui().buttonSignIn->isEnabled());
    EXPECT_TRUE(ui().labelInfoUser->text().isEmpty());
    // Signing out drops id and token, although the downloaded jobs stay in the tree.
    EXPECT_TRUE(wizard->operations.signIn.id.isEmpty());
    EXPECT_TRUE(wizard->operations.signIn.token.isEmpty());
}

TEST_F(QualifyPanelTest, TheAnswerToADownloadStartedBeforeSignOutIsDropped)
{
    signIn(signInAnswer());
    refresh(jobsAnswer(fullItem(1, QStringLiteral("kept"))));
    // The late answer has two jobs, and its first has the same id as the kept one. Both the row
    // count and the name would therefore give it away.
    answer(jobsAnswer(fullItem(1, QStringLiteral("late")) + fullItem(2, QStringLiteral("late"))), 200, 1.0);
    QSignalSpy downloaded(&wizard->operations, &GHueledgerOperations::jobsListDownloaded);
    ui().buttonRefresh->click();
    // The sign-in and the first refresh made two requests, so the third is the download under way.
    // Signing out before it arrived would test a request that was not yet sent.
    ASSERT_TRUE(waitFor([&] { return stub.requests().size() == 3; }, 20000)) << "the download did not reach the stub";
    ui().buttonSignOut->click();
    EXPECT_FALSE(ui().buttonRefresh->wheel->spinning());
    // Longer than the stub holds its answer back.
    EXPECT_FALSE(downloaded.wait(2500));
    // The dropped request must not stay listed as pending either.
    EXPECT_TRUE(wizard->operations.pending.isEmpty());
    ASSERT_EQ(wizard->operations.jobsModel.rowCount(), 1);
    EXPECT_EQ(wizard->operations.jobsModel.item(0, 0)->text(), QStringLiteral("kept"));
}

TEST_F(QualifyPanelTest, ThePanelCoversNinetyFivePercentOfThePageArea)
{
    setStepAreaSize(900, 599);
    // 900 * 0.95 = 855, and 599 * 0.95 = 569.05, cut to 569.
    EXPECT_EQ(panel->panelSize(), QSize(855, 569));
    EXPECT_EQ(panel->geometry(), QRect(0, 0, 855, 569));
    for (QPropertyAnimation* slide : {panel->showAnimation, panel->hideAnimation}) {
        EXPECT_EQ(slide->duration(), 250);
        EXPECT_EQ(slide->easingCurve().type(), QEasingCurve::InOutQuad);
        EXPECT_EQ(slide->propertyName(), QByteArray("geometry"));
    }
    // The triangle sits 10 px right of the content's left edge after every resize.
    panel->show();
    // The panel is shown beforehand because Qt holds back the resize event of a hidden widget, and
    // then the triangle would not be moved.
    for (const QSize size : {QSize(855, 569), QSize(600, 400)}) {
        panel->resize(size);
        EXPECT_EQ(ui().widget_2->x(), ui().widget->x() + 10);
    }
}

TEST_F(QualifyPanelTest, ToggleSlidesInFromATwentiethAndOutAgain)
{
    setStepAreaSize(900, 599);
    // setChecked() emits toggled(), which is enough to start the slide; no mouse click is needed.
    window->buttonHLG->setChecked(true);
    EXPECT_TRUE(panel->isVisible());
    EXPECT_EQ(panel->showAnimation->state(), QAbstractAnimation::Running);
    // A twentieth of the panel size, cut to whole pixels: 855 / 20 = 42.75 gives 42, and 569 / 20
    // = 28.45 gives 28.
    EXPECT_EQ(panel->showAnimation->startValue().toRect(), QRect(0, 0, 42, 28));
    EXPECT_EQ(panel->showAnimation->endValue().toRect(), QRect(0, 0, 855, 569));
    QElapsedTimer timer;
    timer.start();
    QSignalSpy shown(panel->showAnimation, &QAbstractAnimation::finished);
    ASSERT_TRUE(shown.wait(5000));
    // The slide takes 250 ms. The limit is lower because the timer starts a little after the
    // animation does.
    EXPECT_GE(timer.elapsed(), 200);
    EXPECT_EQ(panel->geometry(), QRect(0, 0, 855, 569));

    window->buttonHLG->setChecked(false);
    EXPECT_EQ(panel->hideAnimation->endValue().toRect(), QRect(0, 0, 42, 28));
    QSignalSpy hidden(panel->hideAnimation, &QAbstractAnimation::finished);
    ASSERT_TRUE(hidden.wait(5000));
    // The panel is hidden at the end of the slide, not at its start, or the movement could not be
    // seen.
    EXPECT_TRUE(panel->isHidden());
}

TEST_F(QualifyPanelTest, ToggleBackDuringTheSlideOutGrowsFromWhereItStands)
{
    setStepAreaSize(900, 599);
    window->buttonHLG->setChecked(true);
    QSignalSpy shown(panel->showAnimation, &QAbstractAnimation::finished);
    ASSERT_TRUE(shown.wait(5000));
    window->buttonHLG->setChecked(false);
    // Waits until the 250 ms slide is well under way, so the panel has a size between full and a
    // twentieth when it is turned round.
    ASSERT_TRUE(waitFor([&] { return panel->hideAnimation->currentTime() > 100; }, 5000));
    const QSize reached = panel->size();
    EXPECT_LT(reached.width(), 855);
    window->buttonHLG->setChecked(true);
    // Starting from the reached size avoids a jump back to 42 x 28.
    EXPECT_EQ(panel->showAnimation->startValue().toRect(), QRect(QPoint(0, 0), reached));
    // Both animations write the panel's geometry, so the old one has to stop; at its end it would
    // also hide the panel that is being opened.
    EXPECT_NE(panel->hideAnimation->state(), QAbstractAnimation::Running);
    // The spy still holds the first finish; wait() returns true just for a further one.
    ASSERT_TRUE(shown.wait(5000));
    EXPECT_TRUE(panel->isVisible());
    EXPECT_EQ(panel->geometry(), QRect(0, 0, 855, 569));
}

TEST_F(QualifyPanelTest, ResettingSlidesThePanelOutAndHidesTheServiceButton)
{
    setStepAreaSize(900, 599);
    // The window hides the service button when it is built; this call brings it out, so that its
    // hiding by the reset can be seen.
    wizard->buildStepList();
    EXPECT_FALSE(window->buttonHLG->isHidden());
    window->buttonHLG->setChecked(true);
    wizard->resetWizard();
    EXPECT_FALSE(window->buttonHLG->isChecked());
    EXPECT_TRUE(window->buttonHLG->isHidden());
    // The reset takes the button away at once, while the panel still slides out.
    EXPECT_EQ(panel->hideAnimation->state(), QAbstractAnimation::Running);
    QSignalSpy hidden(panel->hideAnimation, &QAbstractAnimation::finished);
    ASSERT_TRUE(hidden.wait(5000));
    EXPECT_TRUE(panel->isHidden());
    EXPECT_EQ(wizard->stepCount(), 1);
}

TEST_F(QualifyPanelTest, TheBusyButtonsWheelSitsAsFarFromTheLeftAsFromTheTop)
{
    // The wheel is 16 high and centred, so its top is (height - 16) / 2: 30 gives 7, 20 gives 2,
    // 40 gives 12. The same number is its distance from the left, whatever the width.
    for (const auto& [height, place] : {std::pair{30, 7}, std::pair{20, 2}, std::pair{40, 12}}) {
        GBusyButton button;
        // Shown before resizing, since a hidden widget gets its resize event later, when it is
        // shown.
        button.show();
        button.resize(80, height);
        EXPECT_EQ(button.wheel->pos(), QPoint(place, place)) << height;
        EXPECT_EQ(button.wheel->size(), QSize(16, 16));
        EXPECT_TRUE(button.wheel->isHidden());
    }
}
