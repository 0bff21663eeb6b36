// What a screen reader hears of a window's buttons, fields and spin boxes, read from outside over
// the AT-SPI bus (tests/app/atspi_names.py) while this program's event loop answers the bus. Faults:
// a button with text of its own announced by anything but that text or a name set for it (its
// group's title, a label that names it); two buttons of one window announced alike whose texts
// differ; two fields or spin boxes of a group both announced by the group's title instead of labels
// of their own; a button the caller names that is not heard by its own text.
// Runs where the test's environment sets TESSORA_ATSPI_NAMES (a D-Bus session with an accessibility
// bus, Qt's bridge on).
#pragma once

#include "foundation/CheckableButtonAccessible.h"
#include "support/EventWait.h"

#include <QAbstractButton>
#include <QAbstractSpinBox>
#include <QCoreApplication>
#include <QGroupBox>
#include <QHash>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QRect>
#include <QSet>
#include <QStringList>
#include <QWidget>

#include <optional>
#include <vector>

namespace heard {

struct Control {
    QString role; // "button", "field", "spin", "combo"
    QRect rect;   // on the screen
    QString name;
};

inline bool wanted()
{
    return qEnvironmentVariableIsSet("TESSORA_ATSPI_NAMES");
}

// The program's showing controls as the bus names them; nothing with a fault in *error.
inline std::optional<std::vector<Control>> overTheBus(QString* error)
{
    QProcess reader;
    reader.start(QStringLiteral(TESSORA_PYTHON),
                 {QStringLiteral(TESSORA_SOURCE_DIR "/tests/app/atspi_names.py"),
                  QString::number(QCoreApplication::applicationPid())});
    // The reader's calls are answered by this loop: it is served, not blocked, while they run.
    if (!waitFor([&] { return reader.state() == QProcess::NotRunning; }, 300000)) {
        reader.kill();
        reader.waitForFinished();
        *error = QStringLiteral("the AT-SPI reader did not finish");
        return std::nullopt;
    }
    if (reader.exitStatus() != QProcess::NormalExit || reader.exitCode() != 0) {
        *error = QStringLiteral("the AT-SPI reader failed: ") + QString::fromUtf8(reader.readAllStandardError());
        return std::nullopt;
    }
    std::vector<Control> found;
    for (const QString& line : QString::fromUtf8(reader.readAllStandardOutput()).split(u'\n', Qt::SkipEmptyParts)) {
        const QStringList parts = line.split(u'\t');
        if (parts.size() < 6)
            continue;
        found.push_back({parts[0], QRect(parts[1].toInt(), parts[2].toInt(), parts[3].toInt(), parts[4].toInt()),
                         parts.mid(5).join(u'\t')});
    }
    return found;
}

inline QString describe(const QWidget* w)
{
    return QStringLiteral("%1 \"%2\"").arg(QString::fromLatin1(w->metaObject()->className()), w->objectName());
}

inline QRect onScreen(const QWidget* w)
{
    return QRect(w->mapToGlobal(QPoint(0, 0)), w->size());
}

inline const Control* heardAt(const std::vector<Control>& controls, const QString& role, const QRect& rect)
{
    for (const Control& c : controls)
        if (c.role == role && c.rect == rect)
            return &c;
    return nullptr;
}

inline bool isBuddyOfALabel(const QWidget* w)
{
    if (!w->parentWidget())
        return false;
    for (const QLabel* label : w->parentWidget()->findChildren<QLabel*>(Qt::FindDirectChildrenOnly))
        if (label->buddy() == w)
            return true;
    return false;
}

inline QString groupTitle(const QWidget* w)
{
    auto* group = qobject_cast<const QGroupBox*>(w->parentWidget());
    return group ? CheckableButtonAccessible::withoutMnemonics(group->title()) : QString();
}

// The faults of the window top as the bus names its controls; each of mustHear is the name of a
// button on show whose own text it is (a button named by anything else is not found by it).
inline QStringList faults(QWidget* top, const QStringList& mustHear = {})
{
    QString error;
    const auto controls = overTheBus(&error);
    if (!controls)
        return {error};
    QStringList found;
    QHash<QString, QSet<QString>> textsByName; // the buttons' own texts under each name heard
    QHash<const QWidget*, QStringList> fieldsByGroupTitle; // fields a group's title names, by group
    QSet<QString> heardByOwnText; // buttons heard as their own texts
    int buttonsHeard = 0;
    int buttonsShown = 0;
    for (QWidget* w : top->findChildren<QWidget*>()) {
        if (!w->isVisible() || w->window() != top)
            continue;
        if (auto* button = qobject_cast<QAbstractButton*>(w)) {
            ++buttonsShown;
            const Control* c = heardAt(*controls, QStringLiteral("button"), onScreen(w));
            if (!c)
                continue; // scrolled out of view, or part of another control
            ++buttonsHeard;
            const QString own = CheckableButtonAccessible::withoutMnemonics(button->text());
            if (!own.isEmpty() && c->name != own && c->name != button->accessibleName())
                found << QStringLiteral("button \"%1\" is announced \"%2\": %3").arg(own, c->name, describe(w));
            if (!c->name.isEmpty())
                textsByName[c->name].insert(own);
            if (c->name == own)
                heardByOwnText.insert(own);
            continue;
        }
        const bool field = qobject_cast<QLineEdit*>(w) && !qobject_cast<QAbstractSpinBox*>(w->parentWidget())
            && !w->parentWidget()->inherits("QComboBox");
        const bool spin = qobject_cast<QAbstractSpinBox*>(w);
        if (!field && !spin)
            continue;
        const Control* c = heardAt(*controls, QLatin1String(field ? "field" : "spin"), onScreen(w));
        const QString title = groupTitle(w);
        if (c && !title.isEmpty() && c->name == title && w->accessibleName().isEmpty() && !isBuddyOfALabel(w))
            fieldsByGroupTitle[w->parentWidget()] << describe(w);
    }
    // A group with one field may name it; two fields named by one title cannot be told apart.
    for (auto it = fieldsByGroupTitle.cbegin(); it != fieldsByGroupTitle.cend(); ++it)
        if (it->size() > 1)
            found << QStringLiteral("%1 are all announced by their group's title \"%2\", not by labels of their own")
                         .arg(it->join(QStringLiteral(", ")),
                              CheckableButtonAccessible::withoutMnemonics(static_cast<const QGroupBox*>(it.key())->title()));
    for (auto it = textsByName.cbegin(); it != textsByName.cend(); ++it)
        if (it->size() > 1)
            found << QStringLiteral("buttons with the texts \"%1\" are all announced \"%2\"")
                         .arg(QStringList(it->cbegin(), it->cend()).join(QStringLiteral("\", \"")), it.key());
    for (const QString& name : mustHear)
        if (!heardByOwnText.contains(name))
            found << QStringLiteral("no button on show is heard as its own text \"%1\"").arg(name);
    if (buttonsShown > 0 && buttonsHeard == 0)
        found << QStringLiteral("none of the %1 buttons on show was heard over AT-SPI").arg(buttonsShown);
    return found;
}

} // namespace heard
