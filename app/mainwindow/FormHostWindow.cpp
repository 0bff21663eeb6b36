/*
 * Shows the form built by Ui_MainWindow in a plain window, which comes on screen when
 * dataInitialized() runs.
 */
#include "mainwindow/FormHostWindow.h"

#include "foundation/ColourTransforms.h"
#include "foundation/VersionTexts.h"

#include <QFile>
#include <QStackedWidget>
#include <QToolButton>
#include <QLabel>

FormHostWindow::FormHostWindow(bool commandLineMode, QWidget* parent)
    : QMainWindow(parent)
    , commandLineMode_(commandLineMode)
{
    ui.setupUi(this);
    // The style sheet applies to the pages of the step area and their children.
    QFile styleSheet(QStringLiteral(":/Stylessheets/Ui/qss/tessora.qss"));
    if (styleSheet.open(QIODevice::ReadOnly | QIODevice::Text))
        ui.stackedWidget->setStyleSheet(QString::fromLatin1(styleSheet.readAll()));
    // Hidden buttons still count in their exclusive groups, so the two invisible ones keep working
    // as the "nothing chosen" entry.
    ui.button_Invisible->hide();
    ui.button_Invisible2->hide();
    ui.buttonHL->hide();
    ui.buttonOneClick->hide();
}

FormHostWindow::~FormHostWindow()
{
    ColourTransforms::releaseColorTransforms();
}

void FormHostWindow::applyCommandLine(const CommandLine& commandLine)
{
    commandLine_ = commandLine;
    if (commandLine.commandLineMode()) {
        // Unchecked is the easy mode. Qt allows this from code because the button has no
        // auto-exclusive sibling.
        ui.pushButtonAdvanced->setChecked(false);
        ui.widgetActions->hide();
    }
}

void FormHostWindow::updateVersionLabels()
{
    // Replaces the fixed version texts that retranslateUi() put in, so it has to follow setupUi().
    ui.labelVersionInfo->setText(applicationVersionString());
    ui.labelKandrelInfo->setText(deviceLibraryVersionString());
    ui.labelKandrelVLTInfo->setText(reportLibraryVersionString());
}

void FormHostWindow::dataInitialized()
{
    show();
}

std::unique_ptr<QMainWindow> createMainWindow(bool commandLineMode)
{
    return std::make_unique<FormHostWindow>(commandLineMode);
}
