// The upload worker of the firmware tool, and what follows its end: the outcome, the report to
// the firmware service and, for a network instrument, the wait for its return after it installed
// the package and the check of every unit's version.
#include "tools/ToolFirmwareUpload.h"

#include "foundation/LoadWindow.h"
#include "foundation/Logs.h"
#include "foundation/PromptService.h"
#include "tools/FirmwareResults.h"
#include "ui_ToolFirmwareUpload.h"

#include <QApplication>
#include <QFile>

#include <kandrel/errors.h>
#include <kandrel/link.h>
#include <kandrel/service.h>
#include <kandrel/settings.h>

namespace {

// Tags the line with the kind shared by the firmware messages here, so the whole update can be
// followed in the log, on success and on failure.
void firmwareLog(const QString& text)
{
    writeLog(text, FirmwareUpdateLogKind);
}

// A free function has no tr() of its own, so the title borrows the tool's translation context.
QMessageBox::StandardButton tell(PromptService::Kind kind, const QString& text)
{
    PromptService::Message message{kind, nullptr, ToolFirmwareUpload::tr("Tessora"), text, QMessageBox::Ok,
                                   QMessageBox::Ok};
    return PromptService::ask(message);
}

// An icon other than Critical or Warning is shown as plain information.
PromptService::Kind kindOf(FirmwareResult::Icon icon)
{
    switch (icon) {
    case FirmwareResult::Icon::Critical:
        return PromptService::Kind::Critical;
    case FirmwareResult::Icon::Warning:
        return PromptService::Kind::Warning;
    default:
        return PromptService::Kind::Information;
    }
}

} // namespace

// Inside the parentheses the names mean the parameters, not the members. Both members are const,
// so run() can read them from the worker without a lock.
ToolFirmwareUpload::ThreadFirmwareUpload::ThreadFirmwareUpload(QString packagePath, int comPort)
    : packagePath(std::move(packagePath))
    , comPort(comPort)
{
}

// The library passes no context pointer, so the tool is looked up through current(), and a
// percentage that arrives when there is none is dropped. The callback runs during the upload, so
// it touches no widget and only emits a signal.
void ToolFirmwareUpload::ThreadFirmwareUpload::progressCallback(int percent, const char* /*text*/)
{
    if (ToolFirmwareUpload* tool = ToolFirmwareUpload::current())
        emit tool->progressChanged(percent);
}

// Leaves its outcome in success, which uploadFinished() reads. The early return keeps it false, so
// an empty path ends as a failed upload.
void ToolFirmwareUpload::ThreadFirmwareUpload::run()
{
    // An empty path would make the library ask for a file itself.
    if (packagePath.isEmpty())
        return;
    Zudiruv_SetWarningBoxHandler(&GThread::warningBoxCallback, this);
    // Only a return of 1 counts as success. The encoded path is a temporary that lives until the
    // call returns, so the pointer stays valid for the whole upload.
    success = Zudiruv_FirmwareUpdate(comPort, QFile::encodeName(packagePath).constData(), &progressCallback) == 1;
    // The library must not keep a pointer to this worker, which uploadFinished() deletes.
    Zudiruv_SetWarningBoxHandler(nullptr, nullptr);
}

void ToolFirmwareUpload::uploadFinished()
{
    if (!uploadWorker)
        return; // the tool is closing
    // busy() stays true after this because uploadWorker is still set, so the tools page cannot be
    // left during the messages and the wait below.
    uploadInProgress = false;
    // Model and serial are read now because verifyNetworkUnits() disconnects the instrument, and
    // its later log lines still need them.
    const FirmwareInstrument updated = instrument();
    const QString serial = QString::fromLatin1(Zudiruv_Get_s_pSerialNumber2());
    if (uploadWorker->succeeded()) {
        firmwareLog(QStringLiteral("Successfully firmware upload"));
        tell(PromptService::Kind::Information,
             networkFamilyUpload ? tr("Firmware correctly copied to instrument. Update now in progress...\nPlease wait up "
                                      "to 10 minutes until instrument initializes and is ready for use.")
                                 : tr("Firmware update successful."));
        ui->label_FirmwareValue->setText(ui->labelFirmwareLatestValue->text());
        firmwareLog(QStringLiteral("Instrument ") + updated.modelName + QStringLiteral(" with serial: ") + serial);
        // A network instrument has only received the package at this point, so its report waits
        // for verifyNetworkUnits(), which sends it with the result text.
        if (lastRequest == 2 && !networkFamilyUpload) {
            sendFirmwareServiceRequest(1, QString());
            firmwareLog(QStringLiteral("Announce Automatic Update without message for Instrument ") + updated.modelName
                        + QStringLiteral(" with serial: ") + serial);
        }
        if (networkFamilyUpload)
            verifyNetworkUnits(updated.modelName, serial);
    } else {
        // The device library's own words say why: a file it refused, a unit that stopped answering.
        const QString reason = Utils::lastZudiruvError().trimmed();
        tell(PromptService::Kind::Critical, reason.isEmpty() ? tr("Error during firmware update.")
                                                             : tr("Error during firmware update.") + QStringLiteral("\n\n") + reason);
    }
    ui->pushButtonStart->setEnabled(false);
    ui->pushButtonCheck->setEnabled(automaticAvailable);
    ui->progressBar->hide();
    // The worker is tested again because the dialogs above process events while they are open.
    // Clearing the pointer is what finally makes busy() false.
    if (uploadWorker) {
        uploadWorker->deleteLater();
        uploadWorker = nullptr;
    }
    // Runs after success and failure alike, once the worker no longer reads the package. Only the
    // uploaded side is removed; the other side keeps its folder.
    cleanupFirmwareFiles(uploadSide);
}

void ToolFirmwareUpload::verifyNetworkUnits(const QString& modelName, const QString& serial)
{
    firmwareLog(QStringLiteral("Disconnect Qmx Vq instrument"));
    if (links.disconnectInstrument)
        links.disconnectInstrument();
    // A copy, so that nothing that happens to the member while the instrument reconnects can
    // change what the units are compared with.
    const UnitVersions expected = unitVersions;
    if (!activeLoadWindow) {
        // Reconnects the instrument once it has installed the package, and closes then.
        activeLoadWindow = new LoadWindow(QApplication::activeWindow(), LoadWindow::FirmwareReconnect);
        PromptService::exec(*activeLoadWindow);
    }
    firmwareLog(QStringLiteral("Firmware Update Screen Show closed"));
    // Read afresh, since another instrument, or none, may be connected after the wait. Without a
    // network instrument the outcome is only logged and no report is sent.
    const FirmwareInstrument back = instrument();
    const FirmwareFamily backFamily = firmwareFamily(back.model);
    if (back.connected && isNetworkFamily(backFamily)) {
        // Network families other than QmxVq take the Pivra Vq check.
        const QString result = backFamily == FirmwareFamily::QmxVq ? showQmxVqResults(expected)
                                                                   : showPivraVqResults(expected);
        firmwareLog(QStringLiteral("Firmware Update Results: ") + result);
        if (lastRequest == 2) {
            sendFirmwareServiceRequest(1, result);
            firmwareLog(QStringLiteral("Announce Automatic Update with message for Instrument ") + modelName
                        + QStringLiteral(" with serial: ") + serial);
        } else {
            firmwareLog(QStringLiteral("Web Service Request Type: ") + QString::number(lastRequest));
        }
    } else {
        firmwareLog(QStringLiteral("The Qmx Vq instrument is no longer connected."));
        firmwareLog(back.connected ? QStringLiteral("Instrument ") + back.modelName : QStringLiteral("No instrument connected"));
    }
}

QString ToolFirmwareUpload::showQmxVqResults(const UnitVersions& expected)
{
    // If the command fails, no message is shown, but the caller still logs the unverified text and
    // may report it.
    if (Zudiruv_SendCommand("GIV\r") != 1)
        return unverifiedResult(qmxVqResultHeader());
    // The reply is taken from the library's receive buffer straight after the command that filled
    // it.
    const UnitVersions actual = parseUnitVersions(QString::fromLatin1(Zudiruv_Get_s_RxBuffer()));
    const FirmwareResult result = qmxVqResult(expected, actual, Zudiruv_Get_s_bT_Mode() == 1, instrument().qlr);
    tell(kindOf(result.icon), result.text);
    return result.text;
}

// Same exchange as showQmxVqResults(), but the verdict rests on the unit versions alone, without
// the mode and qlr. The returned text is the one shown to the user, so log and report match it.
QString ToolFirmwareUpload::showPivraVqResults(const UnitVersions& expected)
{
    if (Zudiruv_SendCommand("GIV\r") != 1)
        return unverifiedResult(pivraVqResultHeader());
    const FirmwareResult result = pivraVqResult(expected, parseUnitVersions(QString::fromLatin1(Zudiruv_Get_s_RxBuffer())));
    tell(kindOf(result.icon), result.text);
    return result.text;
}
