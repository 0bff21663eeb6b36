// Item delegates for editing table cells: plain, digits only, dates, amounts and a "..." button.
#pragma once

#include <QAbstractItemDelegate>
#include <QItemDelegate>
#include <QString>

// Declares delegates that a view uses to edit its cells, all built directly on QItemDelegate. Each
// overrides just the steps it changes: ItemDelegate none, DigDelegate the writing back and the
// placing, the others the whole path from making the editor to storing its value. The public
// fields are read during those steps, so a change takes effect the next time the step runs.
class QTableWidgetItem;

// Keeps Qt's default editors and adds a signal for their closing.
class ItemDelegate : public QItemDelegate {
    Q_OBJECT

public:
    explicit ItemDelegate(QObject* parent = nullptr);

signals:
    // Passes the delegate itself, so that one slot can serve several delegates and tell them
    // apart.
    void editorClose(QItemDelegate* item);

private slots:
    void commitAndCloseEditor();
    void editorClose_(QWidget* editor, QAbstractItemDelegate::EndEditHint hint);
};

// Checks the text when it is written back, not while it is typed; a refused text leaves the cell
// unchanged.
class DigDelegate : public QItemDelegate {
    Q_OBJECT

public:
    explicit DigDelegate(QObject* parent = nullptr);

    void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override;
    void updateEditorGeometry(QWidget* editor, const QStyleOptionViewItem& option, const QModelIndex& index) const override;

    // "DBL" accepts numbers, "INT" whole numbers, anything else any text.
    QString type;

signals:
    void editorClose(QItemDelegate* item);

private slots:
    void commitAndCloseEditor();
    void editorClose_(QWidget* editor, QAbstractItemDelegate::EndEditHint hint);
};

// Stores a QDate in the cell. An editor opened on an unset date starts at today, and committing it
// writes that date.
class CalendarDelegate : public QItemDelegate {
    Q_OBJECT

public:
    explicit CalendarDelegate(bool calendarPopup = true, QObject* parent = nullptr);

    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    void setEditorData(QWidget* editor, const QModelIndex& index) const override;
    void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override;
    void updateEditorGeometry(QWidget* editor, const QStyleOptionViewItem& option, const QModelIndex& index) const override;

    // Read when an editor is made, so an editor already open keeps its setting.
    bool calendarPopup;

private slots:
    void commitAndCloseEditor();
};

class SpinDelegate : public QItemDelegate {
    Q_OBJECT

public:
    // Negative amounts need a lower minimum: with the default of 0, a stored -5 is shown as 0.
    explicit SpinDelegate(double minimum = 0, double maximum = 999999999.99, double singleStep = 0.1, int decimals = 2,
                          QObject* parent = nullptr);

    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    void setEditorData(QWidget* editor, const QModelIndex& index) const override;
    void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override;
    void updateEditorGeometry(QWidget* editor, const QStyleOptionViewItem& option, const QModelIndex& index) const override;

    double minimum;
    double maximum;
    double singleStep;
    int decimals;

private slots:
    void commitAndCloseEditor();
};

// Shows a line edit with a button beside it. What a click does is left to whoever connects to
// clicked().
class BtnDelegate : public QItemDelegate {
    Q_OBJECT

public:
    explicit BtnDelegate(QObject* parent = nullptr);

    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    void setEditorData(QWidget* editor, const QModelIndex& index) const override;
    void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override;
    void updateEditorGeometry(QWidget* editor, const QStyleOptionViewItem& option, const QModelIndex& index) const override;

signals:
    // Carries no cell, so the receiver must find out for itself which one is being edited, for
    // example from the view's current index.
    void clicked();
    void editorClose(QItemDelegate* item);

private slots:
    void commitAndCloseEditor();
    void editorClose_(QWidget* editor, QAbstractItemDelegate::EndEditHint hint);
    void currentItemChanged_(QTableWidgetItem* current, QTableWidgetItem* previous);
};
