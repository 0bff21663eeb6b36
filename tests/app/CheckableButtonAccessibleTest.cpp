// What a screen reader's actions do to a checkable button, read through Qt's accessibility
// interface (what the AT-SPI bridge serves): "Toggle" and "Press" each click it once, as a mouse
// does, so that handlers of pressed() and clicked() run; other controls keep Qt's own interface.
#include "TestHome.h"

#include "foundation/CheckableButtonAccessible.h"
#include "support/EventWait.h"

#include <QAccessible>
#include <QCheckBox>
#include <QPushButton>
#include <QSignalSpy>
#include <QToolButton>

namespace {

class CheckableButtonAccessibility : public TestHome {
protected:
    void SetUp() override
    {
        // Installed before the test makes any widget, because Qt caches the interface it first
        // creates for an object and a factory added later would not replace it.
        TestHome::SetUp();
        CheckableButtonAccessible::install();
    }
};

// The pointer is borrowed: Qt's accessibility cache owns the interface, so callers must not delete
// it. It is null when the widget has no interface or one without actions.
QAccessibleActionInterface* actionsOf(QWidget& widget)
{
    QAccessibleInterface* face = QAccessible::queryAccessibleInterface(&widget);
    return face ? face->actionInterface() : nullptr;
}

} // namespace

TEST_F(CheckableButtonAccessibility, ToggleAndPressEachClickACheckableButtonOnce)
{
    for (const QString& action : {QAccessibleActionInterface::toggleAction(), QAccessibleActionInterface::pressAction()}) {
        // Fresh buttons for each action, so that both start unchecked. A button reused from the
        // "Toggle" pass would be switched off again by "Press" and fail the isChecked() test.
        QPushButton push(QStringLiteral("&Tools"));
        QToolButton tool;
        tool.setAccessibleName(QStringLiteral("New Job"));
        for (QAbstractButton* button : std::initializer_list<QAbstractButton*>{&push, &tool}) {
            button->setCheckable(true);
            QSignalSpy pressed(button, &QAbstractButton::pressed);
            QSignalSpy clicked(button, &QAbstractButton::clicked);
            QAccessibleActionInterface* actions = actionsOf(*button);
            ASSERT_NE(actions, nullptr);
            EXPECT_TRUE(actions->actionNames().contains(QAccessibleActionInterface::pressAction()));
            EXPECT_TRUE(actions->actionNames().contains(QAccessibleActionInterface::toggleAction()));
            actions->doAction(action);
            // The click may arrive after doAction() has returned, so this waits up to five seconds
            // for it. Qt emits pressed() and changes the checked state before clicked(), so the
            // checks that follow need no wait of their own.
            ASSERT_TRUE(waitFor([&] { return clicked.count() == 1; }, 5000)) << action.toStdString();
            EXPECT_EQ(pressed.count(), 1);
            EXPECT_TRUE(button->isChecked());
            EXPECT_TRUE(QAccessible::queryAccessibleInterface(button)->state().checked);
        }
        // The name comes from the button's text with the mnemonic mark removed, "&Tools" giving
        // "Tools"; the tool button has no text and is named by its accessible name.
        EXPECT_EQ(QAccessible::queryAccessibleInterface(&push)->text(QAccessible::Name), QStringLiteral("Tools"));
        EXPECT_EQ(QAccessible::queryAccessibleInterface(&tool)->text(QAccessible::Name), QStringLiteral("New Job"));
    }
}

TEST_F(CheckableButtonAccessibility, APlainButtonIsPressedOnlyAndOtherControlsKeepQtsOwnInterface)
{
    QPushButton plain(QStringLiteral("Next"));
    QSignalSpy clicked(&plain, &QAbstractButton::clicked);
    // value(0) gives an empty string for an empty list, so a missing action fails the comparison
    // instead of reading out of range.
    EXPECT_EQ(actionsOf(plain)->actionNames().value(0), QAccessibleActionInterface::pressAction());
    EXPECT_FALSE(actionsOf(plain)->actionNames().contains(QAccessibleActionInterface::toggleAction()));
    EXPECT_FALSE(QAccessible::queryAccessibleInterface(&plain)->state().checkable);
    actionsOf(plain)->doAction(QAccessibleActionInterface::pressAction());
    EXPECT_TRUE(waitFor([&] { return clicked.count() == 1; }, 5000));

    QCheckBox box(QStringLiteral("Save Lab Values"));
    // A null result from a factory tells Qt to go on to its other ones, which is how the check box
    // keeps its own interface and role.
    EXPECT_EQ(CheckableButtonAccessible::factory(QStringLiteral("QCheckBox"), &box), nullptr);
    EXPECT_EQ(QAccessible::queryAccessibleInterface(&box)->role(), QAccessible::CheckBox);
}

namespace {

// A button whose activation is more than a click: it answers the press event itself.
class ActivatedButton : public QToolButton {
public:
    int activations = 0;

protected:
    bool event(QEvent* event) override
    {
        if (event->type() != CheckableButtonAccessible::pressEventType())
            return QToolButton::event(event);
        ++activations;
        // Marks the event as answered in both ways Qt has, the accepted flag and the return value.
        event->accept();
        return true;
    }
};

} // namespace

TEST_F(CheckableButtonAccessibility, PressLeavesItsActivationToAButtonThatAnswersThePressEvent)
{
    ActivatedButton own;
    own.setCheckable(true);
    QSignalSpy clicked(&own, &QAbstractButton::clicked);
    actionsOf(own)->doAction(QAccessibleActionInterface::pressAction());
    // Read without a wait: the press event has to be delivered before doAction() returns.
    EXPECT_EQ(own.activations, 1);
    // "Toggle" stays a click.
    actionsOf(own)->doAction(QAccessibleActionInterface::toggleAction());
    // The spy has been counting since before "Press", so the one click expected here is the one
    // from "Toggle".
    EXPECT_TRUE(waitFor([&] { return clicked.count() == 1; }, 5000));
    EXPECT_EQ(own.activations, 1);

    // A button that leaves the event alone is clicked.
    QToolButton plain;
    QSignalSpy plainClicked(&plain, &QAbstractButton::clicked);
    actionsOf(plain)->doAction(QAccessibleActionInterface::pressAction());
    EXPECT_TRUE(waitFor([&] { return plainClicked.count() == 1; }, 5000));
}
