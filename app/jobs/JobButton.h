// One job of a job list as a checkable button: its preview, its name (renamable in place), marks
// for the sync state with a handheld unit and for one-click execution, and a context menu with the
// job actions. Requests that need the page are posted to the owner as GEvents; an accepted edit and
// a rename are told by signals.
#pragma once

#include <QPlainTextEdit>
#include <QPointer>
#include <QToolButton>

#include <functional>

#include "GJobsManager.h"
#include "HeldKeys.h"
class Job;
class JobPreview;
class QLabel;

class JobButton : public QToolButton {
    Q_OBJECT

public:
    // A job's (or a printer's) name on its button, renamable in place. The name is painted as a
    // read-only text box shows it; the box itself is made for the first rename, since most names
    // are never renamed and a text box with its scroll area costs more than the rest of a button.
    class JobNameText : public QWidget {
    public:
        explicit JobNameText(QAbstractButton* button);
        // Shows a name read-only, elided for display only.
        void setDisplayText(const QString& text);
        // Ends an inline rename: checks the typed name and renames the job.
        void commitName();
        // Starts an inline rename of the full name.
        void beginRename();
        bool renaming() const { return !nameBeforeEdit.isEmpty(); }
        QString fullText() const { return full; }
        // The name as it is shown, elided when it is wide.
        QString shownText() const { return shown; }
        // The rename box; made on first use, shown only while a rename runs.
        QPlainTextEdit* editor();
        // The rule a button's own style sheet carries for the name: the page's rules would give
        // it a background of its own.
        static QString displayRules();

        QSize sizeHint() const override;
        QSize minimumSizeHint() const override;

    protected:
        void paintEvent(QPaintEvent* event) override;
        void resizeEvent(QResizeEvent* event) override;

    private:
        class Editor;
        void showText(const QString& text);
        // Whether the event's key has been held down since before the box opened.
        bool heldSinceBeforeOpening(const QKeyEvent* event) const;

        QAbstractButton* button;
        Editor* box = nullptr;
        QString nameBeforeEdit;
        bool escapePressed = false;
        // The key (Return or Enter) whose press the box saw; 0 for none.
        int returnPressed = 0;
        // The keys held down when the box opened, each until the server has it up again.
        HeldKeys::KeyCodes heldWhenOpened;
        QString full;
        QString shown;
        // Where the shown name begins: a short name is centred.
        QPoint textOrigin;
    };

    // The connected instrument's families, answered by the main window; false until installed.
    struct InstrumentTests {
        std::function<bool()> isNoxInstrument;
        std::function<bool()> isPvqInstrument;
    };
    static void setInstrumentTests(InstrumentTests tests);
    static bool noxConnected();
    static bool pvqConnected();

    JobButton(Job* job, QObject* owner, QWidget* parent = nullptr);

    // The editor of the edit action (the edit-job dialog, which hosts wizards); true when the edit
    // of `copy` was accepted. Without one no edit runs.
    using JobEditor = std::function<bool(Job* copy, GJobsManager* manager)>;
    static void setJobEditor(JobEditor editor);
    // The jobs manager that holds the button's job; the grid sets it.
    void setJobsManager(GJobsManager* manager) { m_manager = manager; }

    // Shows another job under the same name (the manager loaded the job anew).
    void showJob(Job* job);

    // Renames a printer of the output-control and image-quality job lists from its button's name
    // box; installed by those lists. Without a renamer a printer button is not renamed.
    using PrinterRenamer = std::function<bool(QAbstractButton* printerButton, const QString& newName)>;
    static void setPrinterRenamer(PrinterRenamer renamer);
    // Printer buttons carry their printer name (their data under Qt::UserRole) as the dynamic
    // property "printerName".
    static bool isPrinterButton(const QAbstractButton* button);
    static QString printerNameOf(const QAbstractButton* printerButton);
    static bool renamePrinter(QAbstractButton* printerButton, const QString& newName);

    Job* job() const { return m_job; }
    QObject* owner() const { return m_owner; }
    JobNameText* nameText() const { return m_nameText; }
    // The picture shown above the name.
    QPixmap picture() const;
    // The marks on a job's button: the job is on the unit as it is here, or differs there, or runs
    // with one click on the connected unit.
    enum class Mark { Synced, NotSynced, OneClick };
    bool markShown(Mark mark) const;
    // The button's one context menu, filled as it would open now (actions and their enabling);
    // null when none opens. The button owns it: assistive technology keeps its items only while
    // the menu they were first shown in lives.
    QMenu* contextMenu();

    QAction* copyToNoxAction;
    QAction* copyToLocalAction;
    QAction* deleteAction;
    QAction* renameAction;
    QAction* editAction;
    QAction* duplicateAction;
    QAction* qrTextAction;

    // The QR text of a job ("JN=" fields); empty when the name holds '=' or '%'.
    static QString qrCodeText(const Job& job);

signals:
    void clicked(Job* job);
    void mouseDoubleClicked(Job* job);
    // The job took an accepted edit (perhaps a new name) and is saved.
    void edited(Job* job);
    // The job was renamed in place.
    void renamed(Job* job);

public slots:
    void refreshAppearance();
    void reemitClicked();
    void reemitChecked(bool checked);
    void CopyJobToNox();
    void CopyJobToLocal();
    void DeleteJob();
    void EditJob();
    void RenameJob();
    void DuplicateJob();
    void copyQrCodeTextToClipboard();
    void JobSyncStateChanged();
    void JobDestroyed(QObject* object);
    void JobNameHasChanged(QString oldName, QString newName);

protected:
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;

private:
    friend JobButton* createJobButton(const QString&, const QString&, const QString&, Job*, QObject*, QWidget*);
    void postToOwner(int subType);
    void connectJob();
    // The job's name on the button, in its tool-tip and for assistive technology, all at once.
    void showJobName();
    // A mark is made the first time it shows: most buttons never show one.
    void showMark(Mark mark, bool shown);
    // A name a job may take: a unit's characters on a unit's mirror or a printer, a file name here.
    static bool acceptableName(const QString& name, const GJobsManager* manager, bool printer);

    Job* m_job;
    JobNameText* m_nameText = nullptr;
    JobPreview* m_preview = nullptr;
    QObject* m_owner;
    QPointer<GJobsManager> m_manager;
    QLabel* m_marks[3] = {};
    QMenu* m_menu = nullptr;
};

JobButton* createJobButton(const QString& name, const QString& toolTip, const QString& previewPath, Job* job,
                           QObject* owner, QWidget* parent = nullptr);
