/*
 * Builds the buttons of a job list's printer column and turns mouse, keyboard and assistive input
 * into requests to that list. Each factory hands its new button to the list. Checking a button
 * reaches the list through the toggled signal, while adding a printer calls the list and a
 * deletion is posted to it. The printer's name is kept in a role map, and the add button is
 * recognised by that name alone.
 */
#include "wizard/GPrinterButton.h"

#include "wizard/GStepJobListPrinters.h"

#include "foundation/CheckableButtonAccessible.h"
#include "foundation/GEvent.h"
#include "foundation/PromptService.h"
#include "jobs/GJobsManager.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>

const QString GPrinterButton::AllPrinters = QStringLiteral("<All>");

namespace {

const char* const PrinterButtonStyle =
    "QMenu {background-color: rgba(245, 245, 245, 255);} "
    "QMenu::item { padding: 2px 25px 2px 20px; border: 1px solid transparent; }"
    "QMenu::item:selected {border-radius: 5px; border-color: rgba(170, 170, 255, 240); background: rgba(170, 170, 255, 30);}"
    "QToolTip {background-color: rgba(245, 245, 245, 255);}"
    "QToolButton {background:none; border-radius:10px; border: 1px solid #CCC; }"
    "QToolButton:hover { background-color: rgba(230, 230, 230, 255); } "
    "QToolButton:Checked { background-color:rgb(176, 177, 179); }"
    "QLabel {border:none;}";

QLabel* pictureLabel(const QString& resource, QSize size)
{
    // Made without a parent: adding it to the button's row makes the button its parent, which then
    // deletes it.
    auto* label = new QLabel;
    label->setPixmap(QPixmap(resource).scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
    return label;
}

} // namespace

// addButton must be true just for the name AllPrinters, as both factories see to. The constructor
// goes by the flag but the event handlers by isAddButton(), so a mismatch would give a menu that
// never opens, or the add button's look without its keys.
GPrinterButton::GPrinterButton(const QString& printer, GStepJobListPrinters* owner, bool addButton)
    : list(owner)
{
    setStyleSheet(QString::fromLatin1(PrinterButtonStyle) + JobButton::JobNameText::displayRules());
    setFixedHeight(80);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setData(NameRole, printer);
    setObjectName(printer);
    setCheckable(true);
    setAutoExclusive(true);

    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(10, 0, 10, 0);
    row->setSpacing(addButton ? 0 : 1);
    icon = pictureLabel(addButton ? QStringLiteral(":/Actions/Images/new_job.png")
                                  : QStringLiteral(":/General/Images/printer_generic.png"),
        QSize(64, 64));
    row->addWidget(icon);
    name = new JobButton::JobNameText(this);
    name->setDisplayText(addButton ? tr("Add New Printer") : printer);
    if (addButton)
        setToolTip(tr("Double-click, or press Enter, to add a printer."));
    row->addWidget(name);
    setAccessibleDescription(addButton ? tr("Shows the jobs of all printers. A double-click, Enter or Space adds a printer.")
                                       : tr("Shows the jobs of this printer. Its context menu renames or deletes it."));
    row->addSpacerItem(new QSpacerItem(addButton ? 20 : 10, 10, QSizePolicy::Expanding, QSizePolicy::Minimum));
    // The add button gets neither arrow nor menu; both pointers stay null there, so code using
    // them has to test them.
    if (!addButton) {
        arrow = pictureLabel(QStringLiteral(":/General/Images/printer_arrow.png"), QSize(16, 64));
        arrow->hide();
        row->addWidget(arrow);
    }
    row->addStretch();

    renameAction = new QAction(tr("Rename Printer"), this);
    deleteAction = new QAction(tr("Delete Printer"), this);
    connect(this, &QAbstractButton::clicked, this, &GPrinterButton::Clicked);
    connect(this, &QAbstractButton::toggled, this, &GPrinterButton::Toggled);
    connect(renameAction, &QAction::triggered, this, &GPrinterButton::RenamePrinterAction);
    connect(deleteAction, &QAction::triggered, this, &GPrinterButton::DeletePrinterAction);
    if (!addButton) {
        menu = new QMenu(this);
        menu->addAction(renameAction);
        menu->addAction(deleteAction);
    }
}

GPrinterButton* GPrinterButton::createPrinterButton(const QString& printer, GStepJobListPrinters* list)
{
    if (printer == AllPrinters || !list)
        return nullptr;
    auto* button = new GPrinterButton(printer, list, false);
    list->addPrinterButton(button);
    return button;
}

GPrinterButton* GPrinterButton::createAddPrinterButton(GStepJobListPrinters* list)
{
    if (!list)
        return nullptr;
    auto* button = new GPrinterButton(AllPrinters, list, true);
    list->addPrinterButton(button);
    return button;
}

void GPrinterButton::setData(int role, const QVariant& value)
{
    // Stored before the rest, because isAddButton() below reads the name back from this map.
    values.insert(role, value);
    // The job buttons' name box knows a printer button by this property.
    if (role == NameRole) {
        setProperty("printerName", value);
        setAccessibleName(isAddButton() ? tr("Add New Printer") : value.toString());
    }
}

void GPrinterButton::forceUncheck()
{
    // In Qt, taking away checkability clears the checked state without emitting toggled. Toggled()
    // therefore does not run, and the arrow has to be hidden here.
    setCheckable(false);
    setChecked(false);
    if (arrow)
        arrow->hide();
    setCheckable(true);
    update();
}

void GPrinterButton::Toggled(bool checked)
{
    if (arrow)
        arrow->setVisible(checked);
    if (checked && list)
        list->selectPrinter(this);
}

void GPrinterButton::Clicked()
{
}

// Delete is enabled or disabled anew on each call, since the manager and the unit's connection can
// change between two openings. Without a manager it is off, with a local one on, and with a mirror
// it follows the connection.
QMenu* GPrinterButton::contextMenu()
{
    if (isAddButton() || !menu)
        return nullptr;
    const GJobsManager* manager = list ? list->stepJobsManager() : nullptr;
    // A mirror's printer lives on its unit: it can only go while the unit is there.
    deleteAction->setEnabled(manager && (!manager->isNoxMirror() || JobButton::noxConnected()));
    return menu;
}

void GPrinterButton::mouseReleaseEvent(QMouseEvent* event)
{
    // QToolButton makes the click out of a left release. A release of another button opens the
    // menu at the pointer instead and is not passed on.
    if (event->button() == Qt::LeftButton) {
        QToolButton::mouseReleaseEvent(event);
        return;
    }
    if (QMenu* shown = contextMenu())
        shown->exec(event->globalPosition().toPoint());
}

void GPrinterButton::mouseDoubleClickEvent(QMouseEvent* event)
{
    // The first press and release of the pair have already clicked the button. The second press is
    // kept from QToolButton, so it makes no second click.
    if (event->button() == Qt::LeftButton && isAddButton() && list)
        list->addNewPrinter();
}

bool GPrinterButton::activatesAddButton(const QKeyEvent* event)
{
    const int key = event->key();
    // Enter on the keypad arrives with KeypadModifier set; masking that out makes it count like
    // Return. Ctrl+Return leaves a modifier over, gives false and goes to QToolButton.
    return (key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Space)
        && !(event->modifiers() & ~Qt::KeypadModifier);
}

void GPrinterButton::keyPressEvent(QKeyEvent* event)
{
    if (isAddButton() && activatesAddButton(event)) {
        // A held key sends repeats: they are accepted but add nothing, so one press asks for one
        // printer.
        if (!event->isAutoRepeat())
            addPrinter();
        event->accept();
        return;
    }
    QToolButton::keyPressEvent(event);
}

void GPrinterButton::keyReleaseEvent(QKeyEvent* event)
{
    // The press did all; the button was never held down.
    if (isAddButton() && activatesAddButton(event)) {
        event->accept();
        return;
    }
    QToolButton::keyReleaseEvent(event);
}

bool GPrinterButton::event(QEvent* event)
{
    if (event->type() == CheckableButtonAccessible::pressEventType() && isAddButton()) {
        addPrinter();
        event->accept();
        return true;
    }
    return QToolButton::event(event);
}

void GPrinterButton::addPrinter()
{
    // click() does nothing on a disabled button, but the request queued below would still run, so
    // this is tested first.
    if (!list || !isEnabled())
        return;
    click();
    // The name is asked for after the key or the screen reader's call has returned: the dialog
    // runs a loop of its own.
    QMetaObject::invokeMethod(list, [owner = list] { owner->addNewPrinter(); }, Qt::QueuedConnection);
}

void GPrinterButton::RenamePrinterAction()
{
    name->beginRename();
}

void GPrinterButton::DeletePrinterAction()
{
    const QString printer = printerName();
    PromptService::Message message{PromptService::Kind::Warning, this, tr("Tessora"),
        tr("Delete printer ") + printer + tr(" and its jobs?"), QMessageBox::Yes | QMessageBox::No, QMessageBox::No};
    if (PromptService::ask(message) == QMessageBox::No)
        return;
    // Fetched only after the answer: the question runs an event loop, and the page may meanwhile
    // have been given another manager, or none.
    GJobsManager* manager = list ? list->stepJobsManager() : nullptr;
    if (!manager)
        return;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    manager->deletePrinter(printer);
    QApplication::restoreOverrideCursor();
    // Posted, so that the page deals with the button only after this slot has returned.
    // GStepJobList::event() then takes the name out of the manager's printers and passes the
    // button to removePrinterButton().
    GEvent::post(list, GEvent::PrinterDeleted, this);
}
