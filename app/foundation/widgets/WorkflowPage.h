// A page that the main window shows in its step area: a workflow wizard or a tool page. The main
// window knows its pages only through this interface, so each subsystem brings its own page
// through one factory and the main window needs no change when a page lands.
#pragma once

#include "foundation/GivenFile.h"

#include <QByteArray>
#include <QEvent>
#include <QString>
#include <QWidget>

// The job a command-line run hands the page of its kind.
struct CommandLineJob {
    QString file;             // the job file, as the program reads its name
    QByteArray bytes;         // what it holds, read from the descriptor the command line checked
    QString listFolder;       // whose measurements the page's list shows besides; none when empty
    QString givenMeasurement; // not empty: the job's measurement, read instead of measured; names its output
    QString measurementFile;  // the measurement file given, as the program reads its name
    CheckedFile measurement;  // that file, open since its check (read from there, not by its name)
};

class WorkflowPage : public QWidget {
    Q_OBJECT
public:
    explicit WorkflowPage(const QString& title, QWidget* parent = nullptr);

    QString title() const { return title_; }
    bool isActive() const { return active_; }
    void setActive(bool active) { active_ = active; }

    // Wizards show the step row with Previous, Next and Home; tool pages do not.
    virtual bool showsStepRow() const { return true; }
    // The page is about to be shown.
    virtual void enterPage() {}
    // The main window leaves the page. False keeps the user on it (a question answered No, a
    // running tool). With closing set the program is about to end.
    virtual bool leavePage(bool closing);
    // True while the user may connect or disconnect the instrument from this page (a wizard on
    // its first step, a tool page without an open calibration).
    virtual bool allowsConnectionChange() const { return true; }
    virtual void keyPressed(QObject* target, int key, bool isKeyRelease);
    virtual void mouseEvent(QObject* target, QEvent::Type type);
    virtual void instrumentConnectionEnd(bool connected);
    // A configuration-file download of the main window has ended (downloaded: it succeeded).
    virtual void configurationDownloaded(bool /*downloaded*/) {}
    // The job file given on the command line becomes the only job of the page's list, which then
    // also shows the measurements of the job's list folder. False when the page has no job list or
    // the job does not load.
    virtual bool takeCommandLineJob(const CommandLineJob& /*job*/) { return false; }
    // The instrument of a command-line run has connected: the page sets off towards measuring
    // on its own, as nobody is there to press Next.
    virtual void runCommandLineJob() {}
    // The main window found the link to the instrument lost during a command-line run: the page
    // ends the run with 1 and its line, at once or, while a worker of its page has yet to report,
    // once it has stored what was measured. False when the page has no such run to end.
    virtual bool instrumentLinkLost() { return false; }

private:
    QString title_;
    bool active_ = false;
};
