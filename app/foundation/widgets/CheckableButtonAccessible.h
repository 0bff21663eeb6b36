// What a screen reader sees of a push or tool button. Qt offers a checkable one only the action
// "Toggle", which flips its check state without a click: the program's handlers, which answer a
// press or a click, never ran. Here a checkable button offers "Press" and "Toggle", a plain one
// "Press", and each acts as a click does. A button whose own activation is more than a click (as
// Enter or Space does it) answers the press event itself, and "Press" sends it that event. A button
// that has a context menu offers "ShowMenu" as well, which asks for the menu as the menu key does.
#pragma once

#include <QAccessibleWidget>
#include <QEvent>

class QAbstractButton;

class CheckableButtonAccessible : public QAccessibleWidget {
public:
    explicit CheckableButtonAccessible(QAbstractButton* button);

    QString text(QAccessible::Text kind) const override;
    QAccessible::State state() const override;
    QStringList actionNames() const override;
    void doAction(const QString& actionName) override;
    QStringList keyBindingsForAction(const QString& actionName) const override;

    // The accessibility factory: this interface for a QPushButton or QToolButton without a menu,
    // nothing (Qt's own) for everything else.
    static QAccessibleInterface* factory(const QString& className, QObject* object);
    // Installs the factory once per application object.
    static void install();
    // The event "Press" sends first; a button that accepts it has done its own activation, any
    // other is clicked.
    static QEvent::Type pressEventType();
    // Whether the button answers a keyboard context-menu request with a menu of its own.
    static void setOffersContextMenu(QAbstractButton* button, bool offers);
    // A button's text as it is read: without the "&" that marks its shortcut key.
    static QString withoutMnemonics(QString text);

private:
    QAbstractButton* button() const;
};
