#include "foundation/CheckableButtonAccessible.h"

#include <QAbstractButton>
#include <QContextMenuEvent>
#include <QCoreApplication>
#include <QKeySequence>
#include <QPushButton>
#include <QToolButton>

CheckableButtonAccessible::CheckableButtonAccessible(QAbstractButton* button)
    : QAccessibleWidget(button, QAccessible::Button)
{
}

QAbstractButton* CheckableButtonAccessible::button() const
{
    return static_cast<QAbstractButton*>(widget());
}

QString CheckableButtonAccessible::text(QAccessible::Text kind) const
{
    if (kind != QAccessible::Name)
        return QAccessibleWidget::text(kind);
    // A button says its own text; only a name set for it replaces that. Qt's widget default would
    // offer the title of the group box around it or a label that names it as buddy instead, and
    // every button of a group would read alike. A button that shows only a picture keeps that
    // default: the label beside it that names it.
    if (!widget()->accessibleName().isEmpty())
        return widget()->accessibleName();
    const QString own = withoutMnemonics(button()->text());
    return own.isEmpty() ? QAccessibleWidget::text(kind) : own;
}

QString CheckableButtonAccessible::withoutMnemonics(QString text)
{
    // "&Tools" is read "Tools", "Save && Close" "Save & Close".
    for (qsizetype i = text.indexOf(QLatin1Char('&')); i >= 0; i = text.indexOf(QLatin1Char('&'), i + 1))
        text.remove(i, 1);
    return text;
}

QAccessible::State CheckableButtonAccessible::state() const
{
    QAccessible::State state = QAccessibleWidget::state();
    state.checkable = button()->isCheckable();
    state.checked = button()->isChecked();
    state.pressed = button()->isDown();
    if (auto* push = qobject_cast<QPushButton*>(button()))
        state.defaultButton = push->isDefault();
    return state;
}

namespace {

const char* const OffersContextMenu = "offersContextMenu";

bool offersContextMenu(const QWidget* button)
{
    return button->property(OffersContextMenu).toBool();
}

} // namespace

void CheckableButtonAccessible::setOffersContextMenu(QAbstractButton* button, bool offers)
{
    button->setProperty(OffersContextMenu, offers);
}

QStringList CheckableButtonAccessible::actionNames() const
{
    QStringList names;
    if (widget()->isEnabled()) {
        names << pressAction();
        if (button()->isCheckable())
            names << toggleAction();
        if (offersContextMenu(widget()))
            names << showMenuAction();
    }
    return names + QAccessibleWidget::actionNames();
}

void CheckableButtonAccessible::doAction(const QString& actionName)
{
    if (actionName == pressAction() || actionName == toggleAction()) {
        if (!widget()->isEnabled())
            return;
        if (actionName == pressAction()) {
            QEvent press(pressEventType());
            press.setAccepted(false);
            QCoreApplication::sendEvent(button(), &press);
            if (press.isAccepted())
                return;
        }
        // As a mouse click: pressed, the new check state, released and clicked, in that order.
        button()->animateClick();
        return;
    }
    if (actionName == showMenuAction()) {
        if (!widget()->isEnabled() || !offersContextMenu(widget()))
            return;
        const QPoint at = widget()->rect().center();
        QContextMenuEvent request(QContextMenuEvent::Keyboard, at, widget()->mapToGlobal(at));
        QCoreApplication::sendEvent(widget(), &request);
        return;
    }
    QAccessibleWidget::doAction(actionName);
}

QStringList CheckableButtonAccessible::keyBindingsForAction(const QString& actionName) const
{
    if (actionName == pressAction() && !button()->shortcut().isEmpty())
        return {button()->shortcut().toString(QKeySequence::NativeText)};
    if (actionName == showMenuAction() && offersContextMenu(widget()))
        return {QKeySequence(Qt::Key_Menu).toString(QKeySequence::NativeText),
                QKeySequence(Qt::SHIFT | Qt::Key_F10).toString(QKeySequence::NativeText)};
    return QAccessibleWidget::keyBindingsForAction(actionName);
}

QAccessibleInterface* CheckableButtonAccessible::factory(const QString& /*className*/, QObject* object)
{
    // Qt keeps the first interface made for a widget, often while it is being built and before it
    // is made checkable: every push and tool button without a menu gets this one, which answers
    // by the button's state when asked.
    auto* button = qobject_cast<QAbstractButton*>(object);
    if (!button)
        return nullptr;
    if (auto* push = qobject_cast<QPushButton*>(button); push && !push->menu())
        return new CheckableButtonAccessible(button);
    if (auto* tool = qobject_cast<QToolButton*>(button); tool && !tool->menu())
        return new CheckableButtonAccessible(button);
    return nullptr;
}

namespace {

bool factoryInstalled = false;

} // namespace

void CheckableButtonAccessible::install()
{
    if (factoryInstalled)
        return;
    QAccessible::installFactory(&CheckableButtonAccessible::factory);
    factoryInstalled = true;
    // Qt forgets its factories with the application object; so does the flag.
    qAddPostRoutine([] { factoryInstalled = false; });
}

QEvent::Type CheckableButtonAccessible::pressEventType()
{
    static const auto type = static_cast<QEvent::Type>(QEvent::registerEventType());
    return type;
}
