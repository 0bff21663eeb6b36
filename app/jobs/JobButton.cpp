#include "jobs/JobButton.h"

#include "foundation/CheckableButtonAccessible.h"
#include "foundation/GEvent.h"
#include "foundation/PromptService.h"
#include "foundation/Utils.h"
#include "jobs/GJobsManager.h"
#include "jobs/HeldJob.h"
#include "jobs/Job.h"

#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPixmapCache>
#include <QStyle>
#include <QVBoxLayout>

#include <algorithm>

namespace {

JobButton::InstrumentTests& instrumentTests()
{
    static JobButton::InstrumentTests tests;
    return tests;
}

JobButton::PrinterRenamer& printerRenamer()
{
    static JobButton::PrinterRenamer renamer;
    return renamer;
}

JobButton::JobEditor& jobEditor()
{
    static JobButton::JobEditor editor;
    return editor;
}

// An accepted edit is saved over the job's file only when the file is still the one the edit
// began from, or when the user says so: another window or a synchronisation with the unit may have
// written or removed it meanwhile, and neither their change nor the edit goes without a word.
bool saveOverOtherChanges(QWidget* parent, const QString& folder, const QString& name, const QString& startHash)
{
    const QStringList files = {folder + '/' + name + QStringLiteral(".xml"), folder + '/' + name + QStringLiteral(".txt")};
    const auto exists = [](const QString& path) { return QFileInfo::exists(path); };
    const auto unchanged = [&](const QString& path) {
        return exists(path) && fileMd5Hex(path).compare(startHash, Qt::CaseInsensitive) == 0;
    };
    QString text;
    if (std::none_of(files.begin(), files.end(), exists))
        text = JobButton::tr("The job \"%1\" was deleted elsewhere while you edited it.\n\n"
                             "Save it again with your changes? No leaves your changes unsaved.");
    else if (!startHash.isEmpty() && std::none_of(files.begin(), files.end(), unchanged))
        text = JobButton::tr("The job \"%1\" was changed elsewhere while you edited it, in another window or by a "
                             "synchronisation with the device.\n\n"
                             "Save your changes over it? No keeps the other changes and leaves yours unsaved.");
    else
        return true;
    return PromptService::ask({PromptService::Kind::Question, parent, JobButton::tr("Tessora"), text.arg(name),
                               QMessageBox::Yes | QMessageBox::No, QMessageBox::No})
        == QMessageBox::Yes;
}

// Gives the job the edit (under the job's own name: a new name is a rename of its own) and saves it
// over its file. A failed save leaves the job as it was, so that the list keeps showing what the
// file holds, and `failure` says why.
bool saveEditInto(Job& job, const Job& edit, const QString& name, QString& failure)
{
    const Job before(job);
    Job applied(edit);
    applied.name = name;
    job = applied;
    job.hash = before.hash;
    if (job.save(QString(), false, &failure))
        return true;
    job = before;
    if (!before.hasCloudSettings())
        job.cloud.reset();
    return false;
}

// After a save from the edit, the list shows the job as its folder holds it: a job deleted
// elsewhere and saved again is back at once, and one whose file is gone (deleted elsewhere, saved
// again in vain) leaves the list, as the folder watcher's reading of the folder would do.
void showInList(GJobsManager& manager, const QString& folder, const QString& name)
{
    const Job* held = manager.job(name);
    if (!held) {
        manager.addJobFile(folder + '/' + name + QStringLiteral(".xml"));
        return;
    }
    if (QFileInfo::exists(held->filePath()) || manager.folder.isEmpty())
        return;
    manager.clear();
    manager.loadFolder(QDir(manager.folder));
}

const char* const ButtonStyle =
    "QToolButton {background: none; border-radius: 10px; border: 1px solid #CCC;}"
    "QToolButton:hover {background: rgba(230, 230, 230, 255);}"
    "QToolButton:checked {background: rgb(176, 177, 179);}"
    // Where the keyboard is: the style sheet hides the style's own focus frame.
    "QToolButton:focus {border: 2px solid rgb(90, 90, 210);}"
    "QMenu {background: rgba(245, 245, 245, 255);}"
    "QMenu::item {padding: 2px 25px 2px 20px; border: 1px solid transparent;}"
    "QMenu::item:selected {border-radius: 5px; background: rgba(170, 170, 255, 30);}"
    "QToolTip {background: rgba(245, 245, 245, 255);}"
    "#jobPreview {background: transparent;}";

QString defaultPreview(int kind)
{
    if (kind == Utils::SpotKind)
        return QStringLiteral(":/General/Images/SpotPreviewImage.png");
    if (kind == Utils::VltKind)
        return QStringLiteral(":/General/Images/VLTDefault.png");
    return QStringLiteral(":/General/Images/DefaultPreviewImage.bmp");
}

// A picture in landscape, fitted into the button.
QPixmap fitted(QPixmap picture)
{
    if (picture.height() > picture.width())
        picture = picture.transformed(QTransform().rotate(90), Qt::SmoothTransformation);
    return picture.scaled(120, 120, Qt::KeepAspectRatio, Qt::SmoothTransformation);
}

// The job's own preview, or the default picture of its kind, fitted once for all the buttons
// that show it.
QPixmap buttonPicture(const QString& previewPath, int kind)
{
    const QPixmap own(previewPath);
    if (!own.isNull())
        return fitted(own);
    const QString path = defaultPreview(kind);
    const QString key = QStringLiteral("jobButtonDefault:") + path;
    QPixmap picture;
    if (!QPixmapCache::find(key, &picture)) {
        picture = fitted(QPixmap(path));
        QPixmapCache::insert(key, picture);
    }
    return picture;
}

QLabel* makeMark(QWidget* parent, JobButton::Mark which)
{
    struct Look {
        const char* picture;
        int side;
        QPoint at;
    };
    static const Look looks[] = {
        {":/General/Images/Synchronized.png", 50, {5, 5}},
        {":/General/Images/NotSynchronized.png", 50, {5, 5}},
        {":/General/Images/oneClickExecutionSupported.png", 40, {105, 5}},
    };
    const Look& look = looks[int(which)];
    auto* mark = new QLabel(parent);
    mark->setPixmap(QPixmap(QString::fromLatin1(look.picture))
                        .scaled(look.side, look.side, Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
    mark->setFixedSize(look.side, look.side);
    mark->move(look.at);
    return mark;
}

} // namespace

// The job's picture above its name, centred in the room the name leaves and cut to it, as a
// label of a picture shows one; a plain widget, since a label costs a job's button more to make.
class JobPreview : public QWidget {
public:
    JobPreview(QWidget* parent, const QPixmap& picture)
        : QWidget(parent)
        , picture(picture)
    {
        setObjectName(QStringLiteral("jobPreview"));
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
        setFixedWidth(140);
    }
    QSize sizeHint() const override { return picture.deviceIndependentSize().toSize(); }
    QSize minimumSizeHint() const override { return sizeHint(); }

    const QPixmap picture;

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        style()->drawItemPixmap(&painter, rect(), Qt::AlignCenter, picture);
    }
};

// A name kept on a handheld unit (a job of a unit's mirror, a printer) keeps to the unit's
// characters; a local job's name only names its own file and may use any letter.
bool JobButton::acceptableName(const QString& name, const GJobsManager* manager, bool printer)
{
    // A job file whose name begins with a dot is hidden: the job list would never show it again.
    if (!printer && name.startsWith(QLatin1Char('.')))
        return false;
    return printer || (manager && manager->isNoxMirror()) ? Utils::IsValidUnitName(name) : Utils::IsValidFileName(name);
}

void JobButton::setInstrumentTests(InstrumentTests tests)
{
    instrumentTests() = std::move(tests);
}

bool JobButton::noxConnected()
{
    return instrumentTests().isNoxInstrument && instrumentTests().isNoxInstrument();
}

bool JobButton::pvqConnected()
{
    return instrumentTests().isPvqInstrument && instrumentTests().isPvqInstrument();
}

JobButton::JobButton(Job* job, QObject* owner, QWidget* parent)
    : QToolButton(parent)
    , m_job(job)
    , m_owner(owner)
{
    connect(this, &QToolButton::toggled, this, &JobButton::reemitChecked);
    setStyleSheet(QString::fromLatin1(ButtonStyle) + JobNameText::displayRules());

    // A menu item's work runs once the menu has finished handling the click or key that chose it:
    // the edit and the boxes run event loops, and a reload of the job list meanwhile deletes this
    // button with its menu, which must not be running then.
    const auto action = [this](const QString& text, void (JobButton::*slot)()) {
        auto* a = new QAction(text, this);
        connect(a, &QAction::triggered, this, slot, Qt::QueuedConnection);
        return a;
    };
    copyToNoxAction = action(tr("Copy job to device"), &JobButton::CopyJobToNox);
    copyToLocalAction = action(QStringLiteral("Copy job to Local"), &JobButton::CopyJobToLocal);
    deleteAction = action(tr("Delete job"), &JobButton::DeleteJob);
    renameAction = action(tr("Rename job"), &JobButton::RenameJob);
    editAction = action(tr("Edit job"), &JobButton::EditJob);
    duplicateAction = action(tr("Duplicate job"), &JobButton::DuplicateJob);
    qrTextAction = action(tr("Copy QR code text to clipboard"), &JobButton::copyQrCodeTextToClipboard);

    connectJob();
    // A screen reader offers the menu too; it opens as by the keyboard.
    CheckableButtonAccessible::setOffersContextMenu(this, job && owner);
}

void JobButton::connectJob()
{
    if (!m_job)
        return;
    connect(m_job, &Job::jobSyncStateChanged, this, &JobButton::JobSyncStateChanged);
    connect(m_job, &QObject::destroyed, this, &JobButton::JobDestroyed);
    connect(m_job, &Job::jobNameHasChanged, this, &JobButton::JobNameHasChanged);
    connect(m_job, &Job::jobPropertiesChanged, this, &JobButton::refreshAppearance);
}

void JobButton::showJob(Job* job)
{
    if (job == m_job)
        return;
    if (m_job)
        disconnect(m_job, nullptr, this, nullptr);
    m_job = job;
    connectJob();
    if (!job)
        return;
    showJobName();
    JobSyncStateChanged();
    refreshAppearance();
}

void JobButton::setPrinterRenamer(PrinterRenamer renamer)
{
    printerRenamer() = std::move(renamer);
}

bool JobButton::isPrinterButton(const QAbstractButton* button)
{
    return button && !qobject_cast<const JobButton*>(button) && button->property("printerName").isValid();
}

QString JobButton::printerNameOf(const QAbstractButton* printerButton)
{
    return printerButton ? printerButton->property("printerName").toString() : QString();
}

bool JobButton::renamePrinter(QAbstractButton* printerButton, const QString& newName)
{
    return printerRenamer() && printerRenamer()(printerButton, newName);
}

JobButton* createJobButton(const QString& name, const QString& toolTip, const QString& previewPath, Job* job,
                           QObject* owner, QWidget* parent)
{
    auto* button = new JobButton(job, owner, parent);
    button->setCheckable(true);
    button->setAutoExclusive(true);

    const QPixmap picture = buttonPicture(previewPath, job ? job->kind : 0);

    // The picture and the name are made inside the button, in the order they are shown and read: a
    // widget that joins the button later has the style sheets worked out for it once more.
    auto* preview = new JobPreview(button, picture);
    button->m_preview = preview;

    button->m_nameText = new JobButton::JobNameText(button);
    button->m_nameText->setDisplayText(name);

    auto* layout = new QVBoxLayout(button);
    layout->setSpacing(0);
    layout->setContentsMargins(9, 9, 9, 0);
    layout->addWidget(preview);
    layout->addWidget(button->m_nameText);
    button->setFixedSize(160, 120);
    button->setToolTip(toolTip);
    button->setAccessibleName(name);

    // A job on the unit is marked as the same there or not; the New Job button has no job to mark.
    button->JobSyncStateChanged();
    return button;
}

QPixmap JobButton::picture() const
{
    return m_preview ? m_preview->picture : QPixmap();
}

bool JobButton::markShown(Mark mark) const
{
    const QLabel* label = m_marks[int(mark)];
    return label && label->isVisibleTo(this);
}

void JobButton::showMark(Mark mark, bool shown)
{
    QLabel*& label = m_marks[int(mark)];
    if (!label && shown)
        label = makeMark(this, mark);
    if (label)
        label->setVisible(shown);
}

void JobButton::setJobEditor(JobEditor editor)
{
    jobEditor() = std::move(editor);
}

void JobButton::postToOwner(int subType)
{
    if (m_owner)
        GEvent::post(m_owner, subType, m_job);
}

void JobButton::refreshAppearance()
{
    if (m_job)
        showMark(Mark::OneClick, pvqConnected() && !m_job->commandList.isEmpty());
}

void JobButton::reemitClicked()
{
    emit clicked(m_job);
}

void JobButton::reemitChecked(bool checked)
{
    if (checked)
        emit clicked(m_job);
}

void JobButton::CopyJobToNox()
{
    postToOwner(GEvent::CopyJobToUnit);
}

void JobButton::CopyJobToLocal()
{
    postToOwner(GEvent::CopyJobToLocal);
}

void JobButton::DeleteJob()
{
    postToOwner(GEvent::DeleteJob);
}

void JobButton::RenameJob()
{
    if (m_owner && m_nameText && m_job)
        m_nameText->beginRename();
}

void JobButton::EditJob()
{
    if (!m_job || !jobEditor())
        return;
    // The dialog and the boxes below run event loops: a reload of the job list meanwhile (the
    // folder watcher after another window or a synchronisation wrote the folder) deletes the job
    // and this button. The edit then goes to the job of that name as the list holds it after the
    // last box, and the button is touched only while it lives.
    const QPointer<JobButton> self(this);
    const QPointer<GJobsManager> manager = m_manager;
    HeldJob heldJob(m_job);
    const QString oldName = m_job->name;
    QString startHash = m_job->hash;
    auto copy = std::make_unique<Job>(*m_job);
    // A save that fails is told, and the dialog opens again with the edit: the user may mend the
    // cause (room on the disk, a folder's rights) and save, or cancel.
    bool saved = false; // the settings at least, when only the rename failed
    for (;;) {
        if (!jobEditor()(copy.get(), manager))
            break;

        const QString newName = copy->name;
        if (newName != oldName && manager && manager->job(newName)) {
            PromptService::warning(self, tr("Tessora"), tr("Modifications were not saved. A job with the same name already exists!"));
            break;
        }
        if (newName != oldName && (newName.isEmpty() || !acceptableName(newName, manager, false))) {
            PromptService::warning(self, tr("Tessora"), tr("Modifications were not saved. Job name is not valid!"));
            break;
        }
        if (!saveOverOtherChanges(self, copy->folder, oldName, startHash))
            break;

        Job* job = manager && manager->job(oldName) ? manager->job(oldName) : heldJob.get();
        const QString hashBefore = job->hash;
        QString failure;
        QString told;
        QString savedName = oldName;
        QApplication::setOverrideCursor(Qt::WaitCursor);
        if (!saveEditInto(*job, *copy, oldName, failure)) {
            told = tr("The job \"%1\" could not be saved: %2").arg(oldName, failure);
        } else {
            saved = true;
            startHash = job->hash;
            if (newName == oldName) {
                if (job->hash != hashBefore && manager && manager->isNoxMirror())
                    manager->exportJob(job);
            } else if (job->rename(newName, &failure)) {
                savedName = newName;
            } else {
                told = tr("The changes to the job \"%1\" are saved, but it could not be renamed to \"%2\": %3")
                           .arg(oldName, newName, failure);
            }
        }
        if (manager)
            showInList(*manager, copy->folder, savedName);
        QApplication::restoreOverrideCursor();

        if (told.isEmpty())
            break;
        PromptService::warning(self, tr("Tessora"),
                               told + QStringLiteral("\n\n")
                                   + tr("Your changes are kept: the job opens again, so that you can save them once "
                                        "the cause is mended, or cancel them."));
    }

    if (!saved || !self || !m_job)
        return;
    showJobName();
    emit edited(m_job);
    refreshAppearance();
}

void JobButton::DuplicateJob()
{
    if (!m_job)
        return;
    GJobsManager* manager = m_manager;
    if (!manager)
        return;
    const QString name = m_job->name;
    auto copy = std::make_unique<Job>(*m_job);
    copy->name = name + QStringLiteral(" - Copy");
    copy->selectOnInsert = true;
    QString failure;
    if (!manager->duplicateJob(m_job, std::move(copy), &failure))
        PromptService::warning(this, tr("Tessora"), tr("The job \"%1\" could not be duplicated: %2").arg(name, failure));
}

QString JobButton::qrCodeText(const Job& job)
{
    if (job.name.contains(QLatin1Char('=')) || job.name.contains(QLatin1Char('%')))
        return {};
    // A job without a target record has no pages to name: its QR text is the name alone.
    const int pages = job.target ? int(job.target->Number_of_Pages) : 1;
    if (pages == 1)
        return QStringLiteral("JN=") + job.name;
    QString text;
    for (int page = 1; page <= pages; ++page)
        text += QStringLiteral("JN=%1%PN=%2\n").arg(job.name).arg(page);
    return text;
}

void JobButton::copyQrCodeTextToClipboard()
{
    if (!m_job)
        return;
    if (m_job->name.contains(QLatin1Char('=')) || m_job->name.contains(QLatin1Char('%'))) {
        PromptService::critical(this, tr("Invalid characters in jobname"),
                                tr("The characters '=' and '%' are not allowed in QR code.\nPlease rename the job."));
        return;
    }
    QGuiApplication::clipboard()->setText(qrCodeText(*m_job));
}

void JobButton::JobSyncStateChanged()
{
    if (!m_job)
        return;
    showMark(Mark::Synced, m_job->onUnit && m_job->identicalToUnit);
    showMark(Mark::NotSynced, m_job->onUnit && !m_job->identicalToUnit);
}

void JobButton::JobDestroyed(QObject* object)
{
    if (object == m_job) {
        m_job = nullptr;
        deleteLater();
    }
}

void JobButton::JobNameHasChanged(QString, QString)
{
    showJobName();
}

void JobButton::showJobName()
{
    if (!m_job)
        return;
    // An open name box keeps what the user types.
    if (m_nameText && !m_nameText->renaming())
        m_nameText->setDisplayText(m_job->name);
    // The tool-tip names the job; assistive technology reads it as the button's description.
    setToolTip(m_job->infoText());
    setAccessibleName(m_job->name);
}

void JobButton::mouseDoubleClickEvent(QMouseEvent* event)
{
    if (event->button() != Qt::RightButton)
        emit mouseDoubleClicked(m_job);
}

QMenu* JobButton::contextMenu()
{
    if (!m_owner || !m_job || (m_nameText && m_nameText->renaming()))
        return nullptr;
    if (!m_menu)
        m_menu = new QMenu(this);
    QMenu* menu = m_menu;
    menu->clear();
    if (noxConnected()) {
        menu->addAction(copyToNoxAction);
        menu->addAction(copyToLocalAction);
    }
    menu->addAction(deleteAction);
    menu->addAction(renameAction);

    GJobsManager* manager = m_manager;
    if (manager && manager->isNoxMirror()) {
        // A mirror shows the connected unit's jobs only when its serial is that unit's.
        const bool sameUnit = noxConnected() && manager->isMirrorOfConnectedUnit();
        copyToNoxAction->setEnabled(false);
        copyToLocalAction->setEnabled(true);
        deleteAction->setEnabled(sameUnit);
        renameAction->setEnabled(sameUnit);
    } else {
        copyToNoxAction->setEnabled(true);
        copyToLocalAction->setEnabled(false);
        deleteAction->setEnabled(true);
        renameAction->setEnabled(true);
    }
    menu->addAction(editAction);
    menu->addAction(duplicateAction);
    menu->addAction(qrTextAction);
    return menu;
}

void JobButton::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton) {
        QToolButton::mouseReleaseEvent(event);
        event->accept();
        return;
    }
    if (QMenu* menu = contextMenu())
        menu->popup(event->globalPosition().toPoint());
}

void JobButton::contextMenuEvent(QContextMenuEvent* event)
{
    // A right click opens the menu on its release; here the keyboard and assistive technology ask.
    QMenu* menu = event->reason() == QContextMenuEvent::Mouse ? nullptr : contextMenu();
    if (!menu) {
        QToolButton::contextMenuEvent(event);
        return;
    }
    menu->popup(event->globalPos());
    event->accept();
}

void JobButton::keyPressEvent(QKeyEvent* event)
{
    // The menu key and Shift+F10, as everywhere on the desktop; the X server's own menu-key event
    // reaches contextMenuEvent first and the key then goes to the open menu.
    const bool menuKey = event->key() == Qt::Key_Menu
                         || (event->key() == Qt::Key_F10 && event->modifiers() == Qt::ShiftModifier);
    if (!menuKey) {
        QToolButton::keyPressEvent(event);
        return;
    }
    const QPoint at = rect().center();
    QContextMenuEvent request(QContextMenuEvent::Keyboard, at, mapToGlobal(at), event->modifiers());
    QCoreApplication::sendEvent(this, &request);
    event->setAccepted(request.isAccepted());
}

void JobButton::focusInEvent(QFocusEvent* event)
{
    QToolButton::focusInEvent(event);
    // Qt lets Tab reach only one button of an auto-exclusive group, as of radio buttons; each job
    // is a place of its own, and Tab reaches every one.
    if (QWidget* grid = parentWidget())
        for (JobButton* sibling : grid->findChildren<JobButton*>(Qt::FindDirectChildrenOnly))
            sibling->setFocusPolicy(Qt::FocusPolicy(sibling->focusPolicy() | Qt::TabFocus));
}
