/*
 * Builds the frame first, because the contents are then created inside the scroll area it
 * provides.
 */
#include "mainwindow/MainWindowForm.h"

#include <QMainWindow>
#include <QScrollArea>
#include <QWidget>

void MainWindowForm::setupUi(QMainWindow* window)
{
    Ui_MainWindow::setupUi(window);
    auto* contents = new QWidget(scrollArea->viewport());
    Ui_MainWindowContents::setupUi(contents);
    scrollArea->setWidget(contents);
}
