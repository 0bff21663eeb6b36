// The small modal dialogs that ask for one name: media, printer and profile. One family, told by one
// table of texts; the printer dialog also refuses names that cannot serve as a file name.
#pragma once

#include <QDialog>
#include <QStringList>

#include <memory>

class QLineEdit;
class Ui_NameInfoDialog;

class NameInfoDialog : public QDialog {
    Q_OBJECT

public:
    enum class Kind { Media, Printer, Profile };

    ~NameInfoDialog() override;

    // True when the name may be taken: not empty, not the name being edited, not in use, and for
    // printers a valid file name. A refused name shows its warning and takes the focus back.
    bool checkName();
    QLineEdit* nameField() const;
    // The name as typed (untrimmed), as the caller takes it.
    QString name() const;

    QString currentName;
    QStringList existingNames;

protected:
    NameInfoDialog(Kind kind, QWidget* parent);
    void keyPressEvent(QKeyEvent* event) override;

private slots:
    void editingFinished();
    void okClicked();

private:
    void refuse(const QString& text);

    Kind kind;
    std::unique_ptr<Ui_NameInfoDialog> ui;
};

class MediaInfoDlg : public NameInfoDialog {
    Q_OBJECT
public:
    explicit MediaInfoDlg(QWidget* parent = nullptr);
public slots:
    bool checkMediaExistance() { return checkName(); }
};

class PrinterInfoDlg : public NameInfoDialog {
    Q_OBJECT
public:
    explicit PrinterInfoDlg(QWidget* parent = nullptr);
public slots:
    bool checkPrinterExistance() { return checkName(); }
};

class ProfileInfoDlg : public NameInfoDialog {
    Q_OBJECT
public:
    explicit ProfileInfoDlg(QWidget* parent = nullptr);
public slots:
    bool checkProfileExistance() { return checkName(); }
};
