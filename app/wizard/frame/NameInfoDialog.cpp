#include "wizard/NameInfoDialog.h"

#include "ui_NameInfoDialog.h"

#include "foundation/PromptService.h"
#include "foundation/Utils.h"

#include <QCoreApplication>
#include <QKeyEvent>

namespace {

struct DialogTexts {
    const char* context; // the class whose translations hold the texts
    const char* title;
    const char* group;
    const char* label;
    const char* field;
    const char* inUse;
};

const DialogTexts& textsOf(NameInfoDialog::Kind kind)
{
    static const DialogTexts table[] = {
        {"MediaInfoDlg", QT_TRANSLATE_NOOP("MediaInfoDlg", "Media"), QT_TRANSLATE_NOOP("MediaInfoDlg", "Media Info"),
            QT_TRANSLATE_NOOP("MediaInfoDlg", "Media name"), "lineEditMediaName",
            QT_TRANSLATE_NOOP("MediaInfoDlg", "There is already a media with this name!")},
        {"PrinterInfoDlg", QT_TRANSLATE_NOOP("PrinterInfoDlg", "Printer"),
            QT_TRANSLATE_NOOP("PrinterInfoDlg", "Printer Info"), QT_TRANSLATE_NOOP("PrinterInfoDlg", "Printer name"),
            "lineEditPrinterName", QT_TRANSLATE_NOOP("PrinterInfoDlg", "There is already a printer with this name!")},
        {"ProfileInfoDlg", QT_TRANSLATE_NOOP("ProfileInfoDlg", "Profile"),
            QT_TRANSLATE_NOOP("ProfileInfoDlg", "Profile Info"), QT_TRANSLATE_NOOP("ProfileInfoDlg", "Profile name"),
            "lineEditProfileName", QT_TRANSLATE_NOOP("ProfileInfoDlg", "There is already a profile with this name!")},
    };
    return table[static_cast<int>(kind)];
}

QString translated(const DialogTexts& texts, const char* text) { return QCoreApplication::translate(texts.context, text); }

} // namespace

NameInfoDialog::NameInfoDialog(Kind kind, QWidget* parent)
    : QDialog(parent)
    , kind(kind)
    , ui(std::make_unique<Ui_NameInfoDialog>())
{
    ui->setupUi(this);
    const DialogTexts& texts = textsOf(kind);
    setWindowTitle(translated(texts, texts.title));
    ui->groupBoxName->setTitle(translated(texts, texts.group));
    ui->labelName->setText(translated(texts, texts.label));
    ui->lineEditName->setObjectName(QString::fromLatin1(texts.field));
    ui->pushButtonOk->setText(QCoreApplication::translate(texts.context, "Ok"));
    ui->pushButtonCancel->setText(QCoreApplication::translate(texts.context, "Cancel"));
    setFixedSize(450, 122);
    connect(ui->pushButtonOk, &QToolButton::clicked, this, &NameInfoDialog::okClicked);
    connect(ui->pushButtonCancel, &QToolButton::clicked, this, &QDialog::reject);
    connect(ui->lineEditName, &QLineEdit::editingFinished, this, &NameInfoDialog::editingFinished);
}

NameInfoDialog::~NameInfoDialog() = default;

QLineEdit* NameInfoDialog::nameField() const { return ui->lineEditName; }

QString NameInfoDialog::name() const { return ui->lineEditName->text(); }

bool NameInfoDialog::checkName()
{
    const QString typed = ui->lineEditName->text();
    const QString trimmed = typed.trimmed();
    if (trimmed.isEmpty() || trimmed.compare(currentName, Qt::CaseInsensitive) == 0)
        return false;
    // Names in use are compared as typed, blanks included.
    if (existingNames.contains(typed, Qt::CaseInsensitive)) {
        const DialogTexts& texts = textsOf(kind);
        refuse(translated(texts, texts.inUse));
        return false;
    }
    if (kind == Kind::Printer && !Utils::IsValidUnitName(trimmed)) {
        refuse(QCoreApplication::translate("PrinterInfoDlg", "No special characters are allowed in the printer name!"));
        return false;
    }
    return true;
}

void NameInfoDialog::refuse(const QString& text)
{
    PromptService::Message message{PromptService::Kind::Warning, this,
        QCoreApplication::translate("Tessora", "Charts wizard"), text, QMessageBox::Ok, QMessageBox::Ok};
    PromptService::ask(message);
    ui->lineEditName->setFocus();
}

void NameInfoDialog::editingFinished()
{
    // Leaving the field for Ok with Tab checks at once; Ok itself checks again.
    if (ui->pushButtonOk->hasFocus())
        checkName();
}

void NameInfoDialog::okClicked()
{
    // Ok lets through what Return lets through, so a printer name that cannot be a file name, or a
    // name in use, never reaches the caller; an unchanged name of a rename may be confirmed as well.
    const QString trimmed = name().trimmed();
    const bool unchanged = !trimmed.isEmpty() && trimmed.compare(currentName, Qt::CaseInsensitive) == 0;
    if (unchanged || checkName())
        accept();
}

void NameInfoDialog::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Return) {
        // The buttons are tool buttons, which no dialog presses for Return: a name that passes is
        // taken here as Ok would take it.
        if (checkName())
            accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

MediaInfoDlg::MediaInfoDlg(QWidget* parent)
    : NameInfoDialog(Kind::Media, parent)
{
}

PrinterInfoDlg::PrinterInfoDlg(QWidget* parent)
    : NameInfoDialog(Kind::Printer, parent)
{
}

ProfileInfoDlg::ProfileInfoDlg(QWidget* parent)
    : NameInfoDialog(Kind::Profile, parent)
{
}
