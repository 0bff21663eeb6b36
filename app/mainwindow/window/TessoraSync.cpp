// The main window's side of the handheld unit: the synchronisation panel in the footer with its
// Synchronize button, the folder-synchronisation dialog and the unit explorer. The synchronisation
// manager and the dialogs come from the handheld subsystem (found by name, made by factories).
#include "mainwindow/Tessora.h"

#include "foundation/PromptService.h"
#include "jobs/GNoxSyncManagerBase.h"
#include "mainwindow/InstrumentConnection.h"
#include "mainwindow/InstrumentModelTests.h"
#include "mainwindow/ServiceFactories.h"

#include <QDateTime>
#include <QFontMetrics>
#include <QLabel>
#include <QPixmap>

#include <algorithm>
#include <limits>

namespace {

const QString LocalFolderName = QStringLiteral("Local (Zudiruv QMX, Pivra)");

bool anInstrumentIsConnected()
{
    return currentInstrumentConnection && currentInstrumentConnection->connected;
}

QPixmap syncPicture(const QString& path)
{
    return QPixmap(path).scaled(50, 50, Qt::IgnoreAspectRatio, Qt::FastTransformation);
}

// The files a synchronisation left out, named in the footer's second line as far as two lines of the
// label at its narrowest hold, and how many more there are: the footer has no room for a third line,
// and the panel's tool tip and the box at the synchronisation's end name them all.
QString leftOutText(const QStringList& names, const QLabel& label)
{
    const QFontMetrics metrics(label.font());
    const QRect room(0, 0, std::max(label.minimumWidth(), 1), std::numeric_limits<int>::max() / 2);
    QString text;
    for (qsizetype shown = names.size(); shown >= 1; --shown) {
        const QString list = names.mid(0, shown).join(QStringLiteral(", "));
        text = shown == names.size() ? Tessora::tr("Left out: %1").arg(list)
                                     : Tessora::tr("Left out: %1 and %2 more").arg(list).arg(names.size() - shown);
        if (metrics.boundingRect(room, Qt::TextWordWrap, text).height() <= 2 * metrics.lineSpacing())
            break;
    }
    return text;
}

} // namespace

void Tessora::watchSyncManager()
{
    if (GNoxSyncManagerBase* manager = GNoxSyncManagerBase::lookup())
        connect(manager, &GNoxSyncManagerBase::deviceFilesCounted, this, &Tessora::ShowSyncGlobalInf, Qt::UniqueConnection);
}

void Tessora::ShowSyncGlobalInf()
{
    if (!isNoxInstrument()) {
        ui.SyncInfoWidget->hide();
        return;
    }
    ui.SyncInfoWidget->show();
    const GNoxSyncManagerBase* manager = GNoxSyncManagerBase::lookup();
    // What the last synchronisation left out comes first: the files stay where they were and the
    // user has to act (rename a job, look at a measurement) before a synchronisation can take them.
    if (manager && !manager->leftOut.isEmpty()) {
        QStringList names;
        for (const QString& note : manager->leftOut)
            names << note.section(QStringLiteral(": "), 0, 0);
        ui.SyncInfoImage->setPixmap(syncPicture(QStringLiteral(":/General/Images/NotSynchronized.png")));
        ui.SyncInfoLabel1->setText(tr("Zudiruvnox synchronization incomplete"));
        ui.SyncInfoLabel1->setStyleSheet(QStringLiteral("font: bold; color: #b35900;"));
        ui.SyncInfoLabel2->setText(leftOutText(names, *ui.SyncInfoLabel2));
        ui.SyncInfoWidget->setToolTip(manager->leftOut.join(QLatin1Char('\n')));
        return;
    }
    ui.SyncInfoWidget->setToolTip(QString());
    const int jobs = manager ? std::max(0, manager->deviceJobsCount) : 0;
    const int measurements = manager ? std::max(0, manager->deviceMeasurementsCount) : 0;
    if (jobs != 0 || measurements != 0) {
        ui.SyncInfoImage->setPixmap(syncPicture(QStringLiteral(":/General/Images/NotSynchronized.png")));
        QString text;
        if (jobs != 0)
            text = QString::number(jobs) + (jobs == 1 ? tr(" new job ") : tr(" new jobs "));
        if (measurements != 0)
            text += QString::number(measurements) + (measurements == 1 ? tr(" new measurement") : tr(" new measurements"));
        ui.SyncInfoLabel1->setText(text);
        ui.SyncInfoLabel1->setStyleSheet(QStringLiteral("font: normal; color: black;"));
        ui.SyncInfoLabel2->setText(tr("available on device"));
        return;
    }
    ui.SyncInfoImage->setPixmap(syncPicture(QStringLiteral(":/General/Images/Synchronized.png")));
    ui.SyncInfoLabel1->setText(tr("Zudiruvnox synchronization completed"));
    ui.SyncInfoLabel1->setStyleSheet(QStringLiteral("font: bold; color: green;"));
    // The local entry is the time this program started, not a synchronisation.
    QDateTime latest;
    for (auto entry = noxFoldersDateTime_.cbegin(); entry != noxFoldersDateTime_.cend(); ++entry) {
        if (entry.key() == LocalFolderName)
            continue;
        const QDateTime time = QDateTime::fromString(entry.value().toString(), Qt::ISODate);
        if (time.isValid() && (!latest.isValid() || time > latest))
            latest = time;
    }
    QString text = tr("Last synchronization: ");
    if (latest.isValid())
        text += latest.toString(Qt::TextDate);
    ui.SyncInfoLabel2->setText(text);
}

void Tessora::Synchronize()
{
    GNoxSyncManagerBase* manager = GNoxSyncManagerBase::lookup();
    if (!manager)
        return;
    if (const GNoxSyncThreadBase* thread = manager->syncThread(); thread && thread->isRunning())
        return;
    manager->synchronize();
}

void Tessora::showToolsMenuWhenItOffersSomething()
{
    const QList<QAction*> actions = ui.menuTools->actions();
    ui.menuTools->menuAction()->setVisible(
        std::any_of(actions.begin(), actions.end(), [](const QAction* action) { return action->isVisible(); }));
}

void Tessora::onSyncNox()
{
    if (!anInstrumentIsConnected()) {
        PromptService::information(nullptr, tr("Tessora"), tr("Please connect the instrument."));
        return;
    }
    QWidget* dialog = createNoxSyncDialog(this);
    if (!dialog) {
        PromptService::information(this, tr("Tessora"), tr("The folder synchronisation with the unit is not available yet."));
        return;
    }
    noxSyncDialog = dialog;
    dialog->show();
}

void Tessora::openNoxExplorer()
{
    if (!anInstrumentIsConnected()) {
        PromptService::information(nullptr, tr("Tessora"), tr("Please connect the instrument."));
        return;
    }
    if (!isNoxInstrument() && !isPvqInstrument() && !isVqInstrument()) {
        PromptService::information(nullptr, tr("Tessora"), tr("The Nox Explorer is not supported by the connected instrument."));
        return;
    }
    QWidget* explorer = createNoxExplorer();
    if (!explorer) {
        PromptService::information(nullptr, tr("Tessora"), tr("The Nox Explorer is not available yet."));
        return;
    }
    // A window of its own that ends with its closing.
    explorer->setAttribute(Qt::WA_DeleteOnClose);
    explorer->show();
}
