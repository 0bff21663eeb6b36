/*
 * Implements the steps of editing a table cell: making an editor, filling it from the model,
 * writing it back and closing it. The date and number editors report editingFinished to
 * commitAndCloseEditor, which finds the editor through sender() and emits commitData before
 * closeEditor, so that the value is stored before the view lets the editor go. Delegates with an
 * editorClose signal answer Qt's closeEditor with it and pass themselves along.
 */
#include "reportengine/ItemDelegates.h"

#include <QDate>
#include <QDateEdit>
#include <QDebug>
#include <QDoubleSpinBox>
#include <QDoubleValidator>
#include <QHBoxLayout>
#include <QIcon>
#include <QIntValidator>
#include <QLineEdit>
#include <QPushButton>

ItemDelegate::ItemDelegate(QObject* parent)
    : QItemDelegate(parent)
{
    // QItemDelegate emits closeEditor itself too, for example on Escape, so this connection also
    // reports closings that did not come from commitAndCloseEditor.
    connect(this, &QAbstractItemDelegate::closeEditor, this, &ItemDelegate::editorClose_);
}

void ItemDelegate::commitAndCloseEditor()
{
    // sender() names the editor only while this runs as a slot of one of its signals, so it must
    // not be called as an ordinary method.
    auto* editor = qobject_cast<QWidget*>(sender());
    emit commitData(editor);
    emit closeEditor(editor);
    qDebug() << "commit";
}

void ItemDelegate::editorClose_(QWidget*, QAbstractItemDelegate::EndEditHint)
{
    emit editorClose(this);
    qDebug() << "close";
}

DigDelegate::DigDelegate(QObject* parent)
    : QItemDelegate(parent)
{
    connect(this, &QAbstractItemDelegate::closeEditor, this, &DigDelegate::editorClose_);
}

void DigDelegate::setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const
{
    auto* lineEdit = qobject_cast<QLineEdit*>(editor);
    // For any other kind of editor nothing is written, as the base class is not called either.
    if (!lineEdit)
        return;
    QString text = lineEdit->text();
    int position = 0;
    if (type == QLatin1String("DBL")) {
        QDoubleValidator validator(lineEdit);
        // Only Acceptable passes: an empty text or a lone "-" is Intermediate to the validator, so
        // the cell keeps its earlier value.
        if (validator.validate(text, position) != QValidator::Acceptable)
            return;
    } else if (type == QLatin1String("INT")) {
        // With no range given, the validator takes the whole int range; 3000000000 is too large
        // and is not written.
        QIntValidator validator(lineEdit);
        if (validator.validate(text, position) != QValidator::Acceptable)
            return;
    }
    // The model receives the text as typed, even for "DBL" and "INT", so readers of the cell must
    // convert it themselves.
    model->setData(index, text, Qt::EditRole);
}

void DigDelegate::updateEditorGeometry(QWidget* editor, const QStyleOptionViewItem& option, const QModelIndex&) const
{
    editor->setGeometry(option.rect);
}

void DigDelegate::commitAndCloseEditor()
{
    auto* editor = qobject_cast<QWidget*>(sender());
    emit commitData(editor);
    emit closeEditor(editor);
}

void DigDelegate::editorClose_(QWidget*, QAbstractItemDelegate::EndEditHint) { emit editorClose(this); }

CalendarDelegate::CalendarDelegate(bool calendarPopup, QObject* parent)
    : QItemDelegate(parent), calendarPopup(calendarPopup)
{
}

QWidget* CalendarDelegate::createEditor(QWidget* parent, const QStyleOptionViewItem&, const QModelIndex&) const
{
    auto* editor = new QDateEdit(parent);
    editor->setCalendarPopup(calendarPopup);
    // QItemDelegate's event filter handles keys such as Tab and Escape and the loss of focus. The
    // cast is needed because createEditor is const, while a filter must be a non-const object.
    editor->installEventFilter(const_cast<CalendarDelegate*>(this));
    connect(editor, &QDateEdit::editingFinished, this, &CalendarDelegate::commitAndCloseEditor);
    return editor;
}

void CalendarDelegate::setEditorData(QWidget* editor, const QModelIndex& index) const
{
    QDate date = index.model()->data(index, Qt::EditRole).toDate();
    // Dates before 2008 (and no date) stand for "not set": the editor starts at today.
    if (!date.isValid() || date.year() < 2008)
        date = QDate::currentDate();
    // The cast is unchecked and relies on createEditor having made this editor.
    static_cast<QDateEdit*>(editor)->setDate(date);
}

void CalendarDelegate::setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const
{
    auto* dateEdit = static_cast<QDateEdit*>(editor);
    // Text that was typed but not yet taken over is read first; otherwise date() could still
    // return the earlier date.
    dateEdit->interpretText();
    model->setData(index, dateEdit->date(), Qt::EditRole);
}

void CalendarDelegate::updateEditorGeometry(QWidget* editor, const QStyleOptionViewItem& option, const QModelIndex&) const
{
    editor->setGeometry(option.rect);
}

void CalendarDelegate::commitAndCloseEditor()
{
    auto* editor = qobject_cast<QDateEdit*>(sender());
    // The order matters: after closeEditor the view may dispose of the editor, and its value could
    // no longer be read.
    emit commitData(editor);
    emit closeEditor(editor);
}

SpinDelegate::SpinDelegate(double minimum, double maximum, double singleStep, int decimals, QObject* parent)
    : QItemDelegate(parent), minimum(minimum), maximum(maximum), singleStep(singleStep), decimals(decimals)
{
}

QWidget* SpinDelegate::createEditor(QWidget* parent, const QStyleOptionViewItem&, const QModelIndex&) const
{
    auto* editor = new QDoubleSpinBox(parent);
    editor->setMinimum(minimum);
    editor->setMaximum(maximum);
    editor->setDecimals(decimals);
    editor->setSingleStep(singleStep);
    editor->installEventFilter(const_cast<SpinDelegate*>(this));
    connect(editor, &QDoubleSpinBox::editingFinished, this, &SpinDelegate::commitAndCloseEditor);
    return editor;
}

void SpinDelegate::setEditorData(QWidget* editor, const QModelIndex& index) const
{
    // A value that is not a number reads as 0, and the spin box then moves it into its limits.
    // With a minimum of 10, an empty cell starts at 10.
    static_cast<QDoubleSpinBox*>(editor)->setValue(index.model()->data(index, Qt::EditRole).toDouble());
}

void SpinDelegate::setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const
{
    auto* spin = static_cast<QDoubleSpinBox*>(editor);
    // As with dates, typed text must be turned into a number before value() is read.
    spin->interpretText();
    model->setData(index, spin->value(), Qt::EditRole);
}

void SpinDelegate::updateEditorGeometry(QWidget* editor, const QStyleOptionViewItem& option, const QModelIndex&) const
{
    editor->setGeometry(option.rect);
}

void SpinDelegate::commitAndCloseEditor()
{
    auto* editor = qobject_cast<QDoubleSpinBox*>(sender());
    emit commitData(editor);
    emit closeEditor(editor);
}

BtnDelegate::BtnDelegate(QObject* parent)
    : QItemDelegate(parent)
{
}

QWidget* BtnDelegate::createEditor(QWidget* parent, const QStyleOptionViewItem&, const QModelIndex&) const
{
    // The view knows just this container as the editor. The line edit inside it is found again
    // with findChild, so it must remain the only QLineEdit there.
    auto* editor = new QWidget(parent);
    editor->setStyleSheet(QStringLiteral("background-color: red; border-top-color: white; border-bottom-color: red;"));
    auto* layout = new QHBoxLayout(editor);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    auto* lineEdit = new QLineEdit(editor);
    lineEdit->setStyleSheet(QStringLiteral("background-color: white; border-top-color: white; border-bottom-color: red;"));
    auto* button = new QPushButton(QStringLiteral("..."), editor);
    button->setMaximumWidth(20);
    layout->addWidget(lineEdit);
    layout->addWidget(button);
    auto* self = const_cast<BtnDelegate*>(this);
    // Each editor makes the same connections: exactly one of each must remain.
    disconnect(button, &QPushButton::clicked, self, &BtnDelegate::clicked);
    connect(button, &QPushButton::clicked, self, &BtnDelegate::clicked);
    // The delegate outlives its editors: without the disconnect, a third editor would leave three
    // connections, and each closing would be reported three times.
    disconnect(self, &QAbstractItemDelegate::closeEditor, self, &BtnDelegate::editorClose_);
    connect(self, &QAbstractItemDelegate::closeEditor, self, &BtnDelegate::editorClose_);
    // The view gives focus to the container, and the proxy passes it on to the line edit so that
    // typing starts there.
    editor->setFocusProxy(lineEdit);
    return editor;
}

void BtnDelegate::setEditorData(QWidget* editor, const QModelIndex& index) const
{
    auto* lineEdit = editor->findChild<QLineEdit*>();
    if (!lineEdit)
        return;
    lineEdit->setText(index.model()->data(index, Qt::EditRole).toString());
    const QVariant decoration = index.model()->data(index, Qt::DecorationRole);
    // An icon, or the number 1, as decoration hides the text and leaves just the button. The text
    // was set beforehand, so that it is still there for writing back.
    if (decoration.typeId() == QMetaType::QIcon) {
        lineEdit->setReadOnly(true);
        lineEdit->hide();
    } else if (decoration == QVariant(1)) {
        lineEdit->hide();
    }
}

void BtnDelegate::setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const
{
    // A hidden line edit is found as well, so a cell that shows only the button gets its own text
    // back and not an empty one.
    if (auto* lineEdit = editor->findChild<QLineEdit*>())
        model->setData(index, lineEdit->text(), Qt::EditRole);
}

void BtnDelegate::updateEditorGeometry(QWidget* editor, const QStyleOptionViewItem& option, const QModelIndex&) const
{
    editor->setGeometry(option.rect);
}

void BtnDelegate::commitAndCloseEditor()
{
    auto* editor = qobject_cast<QLineEdit*>(sender());
    emit commitData(editor);
    emit closeEditor(editor);
}

void BtnDelegate::editorClose_(QWidget* editor, QAbstractItemDelegate::EndEditHint)
{
    // Deletion waits for the event loop, because the closeEditor signal that carries this editor
    // is still being delivered.
    if (editor)
        editor->deleteLater();
    emit editorClose(this);
}

// The parameters fit QTableWidget::currentItemChanged, so that moving to another cell can be
// reported as a closing too; neither item is used.
void BtnDelegate::currentItemChanged_(QTableWidgetItem*, QTableWidgetItem*) { emit editorClose(this); }
