// A plain main window that shows the main window's form until the main window class itself
// exists. createMainWindow() is the one place where start-up builds the main window: the main
// window class replaces this host there.
#pragma once

#include "foundation/CommandLine.h"
#include "mainwindow/Ui_MainWindow.h"

#include <QMainWindow>

#include <memory>

class FormHostWindow : public QMainWindow {
    Q_OBJECT
public:
    explicit FormHostWindow(bool commandLineMode, QWidget* parent = nullptr);
    ~FormHostWindow() override;

    Ui_MainWindow ui;

    // Takes the command-line values that start-up accepted.
    void applyCommandLine(const CommandLine& commandLine);
    const CommandLine& commandLine() const { return commandLine_; }
    void updateVersionLabels();

public slots:
    // The start-up data are ready: show the window.
    void dataInitialized();

private:
    bool commandLineMode_;
    CommandLine commandLine_;
};

std::unique_ptr<QMainWindow> createMainWindow(bool commandLineMode);
