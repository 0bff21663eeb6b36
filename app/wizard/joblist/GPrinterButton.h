// A printer of the output-control and image-quality job lists as a checkable button in the list's
// printer column: its icon, its name (renamable in place) and an arrow while it is the chosen
// printer; the right button opens "Rename Printer" and "Delete Printer". The column's first button,
// "Add New Printer", stands for all printers and adds a printer on a double-click.
#pragma once

#include "jobs/JobButton.h"

#include <QMap>
#include <QToolButton>
#include <QVariant>

class GStepJobListPrinters;
class QLabel;
class QMenu;

class GPrinterButton : public QToolButton {
    Q_OBJECT

public:
    // The role holding the printer name ("<All>" on the "Add New Printer" button).
    static constexpr int NameRole = 256;
    static const QString AllPrinters;

    // A printer's button, added to the list's column and map; none for the name "<All>".
    static GPrinterButton* createPrinterButton(const QString& name, GStepJobListPrinters* list);
    static GPrinterButton* createAddPrinterButton(GStepJobListPrinters* list);

    QVariant data(int role) const { return values.value(role); }
    void setData(int role, const QVariant& value);
    QString printerName() const { return data(NameRole).toString(); }
    bool isAddButton() const { return printerName() == AllPrinters; }

    GStepJobListPrinters* owner() const { return list; }
    JobButton::JobNameText* nameText() const { return name; }
    QLabel* arrowLabel() const { return arrow; }
    // Unchecks an auto-exclusive button, which refuses that while it is the checked one.
    void forceUncheck();
    // The button's one context menu with its enabling as it would open now; null on the "Add New
    // Printer" button. The button owns it: assistive technology keeps the items only while the
    // menu they were first shown in lives.
    QMenu* contextMenu();

    QAction* renameAction;
    QAction* deleteAction;

public slots:
    void Toggled(bool checked);
    void Clicked();
    void RenamePrinterAction();
    void DeletePrinterAction();

protected:
    bool event(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;

private:
    GPrinterButton(const QString& printer, GStepJobListPrinters* list, bool addButton);
    // What a double-click does on the "Add New Printer" button: all printers shown, then a new
    // printer asked for.
    void addPrinter();
    static bool activatesAddButton(const QKeyEvent* event);

    GStepJobListPrinters* list;
    QMap<int, QVariant> values;
    QLabel* icon = nullptr;
    JobButton::JobNameText* name = nullptr;
    QLabel* arrow = nullptr;
    QMenu* menu = nullptr;
};
