// A page that the main window shows in its step area: a workflow wizard or a tool page. The main
// window knows its pages only through this interface, so each subsystem brings its own page
// through one factory and the main window needs no change when a page lands.
#pragma once

#include <QEvent>
#include <QString>
#include <QWidget>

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
    // also shows the measurements of listFolder (none when empty). A non-empty givenMeasurement
    // is the job's measurement, read instead of measured, and names its output file. False when
    // the page has no job list or the job does not load.
    virtual bool takeCommandLineJob(const QString& /*jobFile*/, const QString& /*listFolder*/,
        const QString& /*givenMeasurement*/)
    {
        return false;
    }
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
