/*
 * Shows the sign-in state and the outcome of requests in the service panel, and holds the two
 * animations that fold and unfold it. Login() and RefreshJobsList() hand a request to operations
 * and return at once; the outcome comes back through LoginFinished() and JobsListDownloaded(),
 * which end the busy state. setSignedIn() keeps signedIn_ and the widgets in step. Until
 * operations is set, no request can be started.
 */
#include "spot/GHueledgerClientWidget.h"

#include "spot/GHueledgerClientObject.h"
#include "spot/GHueledgerOperations.h"

#include "foundation/GBusyButton.h"
#include "foundation/GSpinningWheel.h"
#include "foundation/Settings.h"

#include <QAbstractAnimation>
#include <QDebug>
#include <QPropertyAnimation>
#include <QResizeEvent>

namespace {

constexpr int SlideMs = 250;

// Animates the panel's whole geometry; the start and end values are set later, by setPanelSize()
// or by the wizard just before a slide.
QPropertyAnimation* slide(QWidget* panel)
{
    auto* animation = new QPropertyAnimation(panel, QByteArrayLiteral("geometry"));
    animation->setEasingCurve(QEasingCurve::InOutQuad);
    animation->setDuration(SlideMs);
    return animation;
}

// The button stays disabled and turning until its request has ended.
void showBusy(GBusyButton* button)
{
    button->setEnabled(false);
    button->wheel->Show();
}

bool running(const QPropertyAnimation* animation)
{
    return animation->state() == QAbstractAnimation::Running;
}

} // namespace

GHueledgerClientWidget::GHueledgerClientWidget(QWidget* parent)
    : QFrame(parent)
    , showAnimation(slide(this))
    , hideAnimation(slide(this))
{
    ui.setupUi(this);
    // Each style is scoped to its own widget: inherited by the children, the translucent and the
    // transparent backgrounds paint the trees' header sections black.
    ui.widget->setStyleSheet(
        QStringLiteral("QWidget#widget{background-color: rgba(200, 200, 200, 200); border-radius: 10px;}"));
    ui.widget_2->setStyleSheet(QStringLiteral("background-color: rgba(200, 200, 200, 200);"));
    setStyleSheet(QStringLiteral("GHueledgerClientWidget{background-color: rgba(200, 200, 200, 0);}"));
    connect(hideAnimation, &QPropertyAnimation::finished, this, &GHueledgerClientWidget::HideAnimationFinished);
    setSignedIn(false);
}

GHueledgerClientWidget::~GHueledgerClientWidget()
{
    // Both animations are also children of the panel; deleting them here takes them off its child
    // list, so they are not deleted twice.
    delete showAnimation;
    delete hideAnimation;
}

// The two input lines are emptied on either change, so the typed password does not stay in the
// panel. The two labels are cleared only when signing out, which lets LoginFinished() fill them
// before it calls this.
void GHueledgerClientWidget::setSignedIn(bool signedIn)
{
    signedIn_ = signedIn;
    ui.buttonSignIn->setEnabled(!signedIn);
    ui.lineEmail->setEnabled(!signedIn);
    ui.linePassword->setEnabled(!signedIn);
    ui.buttonSignOut->setEnabled(signedIn);
    ui.buttonRefresh->setEnabled(signedIn);
    if (!signedIn) {
        ui.labelAdditionalInfo->clear();
        ui.labelInfoUser->clear();
    }
    ui.lineEmail->clear();
    ui.linePassword->clear();
}

void GHueledgerClientWidget::setPanelSize(int width, int height)
{
    panelWidth_ = width;
    panelHeight_ = height;
    const QRect open(0, 0, width, height);
    // Folded means a twentieth of the open size in whole pixels: 950 x 760 folds to 47 x 38.
    const QRect folded(0, 0, width / 20, height / 20);
    showAnimation->setStartValue(folded);
    showAnimation->setEndValue(open);
    hideAnimation->setStartValue(open);
    hideAnimation->setEndValue(folded);
    // During a slide the animation owns the geometry; setting it here as well would make the panel
    // jump.
    if (!running(showAnimation) && !running(hideAnimation))
        setGeometry(open);
}

void GHueledgerClientWidget::Login()
{
    if (!operations)
        return;
    showBusy(ui.buttonSignIn);
    operations->startSignIn(ui.lineEmail->text(), ui.linePassword->text());
}

void GHueledgerClientWidget::Logout()
{
    if (operations)
        operations->signOut();
    // A download dropped by the sign-out never ends by itself.
    ui.buttonRefresh->wheel->Hide();
    setSignedIn(false);
}

void GHueledgerClientWidget::RefreshJobsList()
{
    if (!operations)
        return;
    showBusy(ui.buttonRefresh);
    operations->startJobsListDownload();
}

void GHueledgerClientWidget::LoginFinished(bool ok)
{
    ui.buttonSignIn->wheel->Hide();
    if (ok) {
        ui.labelAdditionalInfo->setText(tr("Logged in."));
        // operations stores the id before it emits loginFinished, so it can be read here.
        ui.labelInfoUser->setText(QStringLiteral("User ID: ") + (operations ? operations->signIn.id : QString()));
        setSignedIn(true);
        return;
    }
    // The reason goes with the failure: a user cannot tell a wrong password from a service out of reach.
    QString reason;
    // Tested first, because a request that was not sent for this reason also ends as NetworkError
    // and would otherwise be reported as an unreachable service.
    if (!Settings::value(Settings::InternetConnection).toBool())
        reason = tr("The Internet connection is switched off in the settings.");
    else if (operations && operations->loginStatus == GHueledgerClientObject::NetworkError)
        reason = tr("The service could not be reached or refused the request.");
    else if (operations && operations->loginStatus == GHueledgerClientObject::InvalidAnswer)
        reason = tr("The service's answer could not be read.");
    ui.labelAdditionalInfo->setText(reason.isEmpty() ? tr("Login failed!") : tr("Login failed!") + QLatin1Char(' ') + reason);
    ui.buttonSignIn->setEnabled(true);
}

void GHueledgerClientWidget::JobsListDownloaded(bool ok)
{
    ui.buttonRefresh->wheel->Hide();
    // Follows the sign-in state instead of simply enabling, so the button cannot come back for a
    // signed-out user.
    ui.buttonRefresh->setEnabled(signedIn_);
    qDebug() << "Jobs list downloaded...";
    // Counts the top-level rows, one per job; the field rows beneath them are not included.
    const int rows = operations ? operations->jobsModel.rowCount() : 0;
    ui.labelAdditionalInfo->setText(ok ? QStringLiteral("%1 ").arg(rows) + tr("jobs list downloaded.")
                                       : tr("Jobs list download failed."));
}

void GHueledgerClientWidget::HideAnimationFinished()
{
    // A slide-in that has taken over needs the panel visible, so only an undisturbed slide-out
    // hides it.
    if (!running(showAnimation))
        hide();
}

void GHueledgerClientWidget::resizeEvent(QResizeEvent* event)
{
    QFrame::resizeEvent(event);
    // Keeps widget_2 ten pixels to the right of the left edge of widget after each new layout; its
    // height in the panel is left alone.
    ui.widget_2->move(ui.widget->x() + 10, ui.widget_2->y());
}
