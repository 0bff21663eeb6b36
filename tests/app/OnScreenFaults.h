// What a screen reader or a laptop screen would miss on a window shown under an X server: an
// interactive widget without an accessible name, and a widget that lies off the screen.
#pragma once

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAbstractScrollArea>
#include <QAbstractSpinBox>
#include <QAccessible>
#include <QComboBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QRect>
#include <QScrollBar>
#include <QStringList>
#include <QTabBar>
#include <QWidget>

namespace onscreen {

inline QString describe(const QWidget* w)
{
    return QStringLiteral("%1 \"%2\"").arg(QString::fromLatin1(w->metaObject()->className()), w->objectName());
}

inline QString accessibleName(QObject* object)
{
    QAccessibleInterface* face = QAccessible::queryAccessibleInterface(object);
    return face ? face->text(QAccessible::Name) : QString();
}

// The widgets a user operates; parts of another control (a spin box's or a combo box's line edit)
// are named through their owner.
inline bool isInteractive(const QWidget* w)
{
    if (qobject_cast<const QLineEdit*>(w))
        return !qobject_cast<const QAbstractSpinBox*>(w->parentWidget()) && !qobject_cast<const QComboBox*>(w->parentWidget());
    // A header is read as part of its view, its sections by their column titles.
    if (qobject_cast<const QScrollBar*>(w) || qobject_cast<const QHeaderView*>(w))
        return false;
    return qobject_cast<const QAbstractButton*>(w) || qobject_cast<const QAbstractSpinBox*>(w) || qobject_cast<const QComboBox*>(w)
        || qobject_cast<const QAbstractItemView*>(w);
}

inline QStringList unnamedControls(QWidget* top)
{
    QStringList faults;
    for (QWidget* w : top->findChildren<QWidget*>()) {
        if (!w->isVisible())
            continue;
        if (isInteractive(w) && accessibleName(w).trimmed().isEmpty())
            faults << QStringLiteral("no accessible name: ") + describe(w);
        if (auto* tabs = qobject_cast<QTabBar*>(w)) {
            QAccessibleInterface* face = QAccessible::queryAccessibleInterface(tabs);
            for (int i = 0; face && i < tabs->count(); ++i)
                if (tabs->isTabVisible(i) && (!face->child(i) || face->child(i)->text(QAccessible::Name).trimmed().isEmpty()))
                    faults << QStringLiteral("no accessible name: tab %1 of ").arg(i) + describe(tabs);
        }
    }
    return faults;
}

inline QRect globalRect(const QWidget* w)
{
    return QRect(w->mapToGlobal(QPoint(0, 0)), w->size());
}

inline bool isScrollViewport(const QWidget* w)
{
    auto* area = qobject_cast<const QAbstractScrollArea*>(w->parentWidget());
    return area && area->viewport() == w;
}

// What the user sees is judged: a widget with no visible widget inside. A frame may reach beyond
// its parent by design as long as what it holds does not.
inline bool showsItself(const QWidget* w)
{
    for (const QObject* child : w->children())
        if (child->isWidgetType() && static_cast<const QWidget*>(child)->isVisible()
            && !static_cast<const QWidget*>(child)->isWindow())
            return false;
    return true;
}

// A widget must lie within each widget around it up to the window, except inside a scroll area,
// where it may lie beyond the viewport's edge; what of it is in view must lie on the screen.
inline QStringList offScreen(QWidget* top, const QRect& screenRect = QRect(0, 0, 1366, 768))
{
    QStringList faults;
    if (!screenRect.contains(top->frameGeometry()))
        faults << QStringLiteral("window %1 at %2,%3 %4 x %5").arg(describe(top)).arg(top->frameGeometry().x())
                      .arg(top->frameGeometry().y()).arg(top->frameGeometry().width()).arg(top->frameGeometry().height());
    for (QWidget* w : top->findChildren<QWidget*>()) {
        if (!w->isVisible() || w->isWindow() || w->size().isEmpty() || !showsItself(w))
            continue;
        QRect part = globalRect(w);
        bool cut = false;
        for (QWidget* up = w->parentWidget(); up && !up->isWindow(); up = up->parentWidget()) {
            if (isScrollViewport(up)) {
                part &= globalRect(up);
                cut = true;
            } else if (!cut && !globalRect(up).contains(part)) {
                faults << QStringLiteral("cut off by %1: %2").arg(describe(up), describe(w));
                cut = true;
            }
        }
        if (!part.isEmpty() && !screenRect.contains(part))
            faults << QStringLiteral("off the screen: %1 at %2,%3 %4 x %5").arg(describe(w)).arg(part.x()).arg(part.y())
                          .arg(part.width()).arg(part.height());
    }
    return faults;
}

} // namespace onscreen
