// Screenshots of the firmware tool at 1366x768: the automatic tab of a QMX vq unit while the
// package is uploaded, the manual tab with a chosen package and with a package refused because it
// holds no firmware, the per-unit result box and the box of a refused image.
#include "app/chart/ShowProgram.h"

#include "tools/FirmwareResults.h"
#include "tools/ToolFirmwareUpload.h"
#include "ui_ToolFirmwareUpload.h"

#include <QDir>
#include <QMessageBox>

#include <quazip/quazip.h>
#include <quazip/quazipfile.h>
#include <quazip/quazipnewinfo.h>

namespace {

// A package that holds its "Version.txt" and nothing else.
bool writeVersionsOnlyPackage(const QString& path)
{
    QuaZip zip(path);
    if (!zip.open(QuaZip::mdCreate))
        return false;
    QuaZipFile entry(&zip);
    const bool written = entry.open(QIODevice::WriteOnly, QuaZipNewInfo(QStringLiteral("Version.txt")))
        && entry.write("Zudiruv QMX vq\nPlatform: 7.40\nSpectral Unit: 7.20\n") > 0;
    entry.close();
    zip.close();
    return written && zip.getZipError() == 0;
}

} // namespace

int main(int argc, char** argv)
{
    ShowProgram program(argc, argv);
    if (!program.usable())
        return 2;
    FirmwareToolLinks links;
    links.instrument = [] {
        FirmwareInstrument unit;
        unit.connected = true;
        unit.model.pvq = unit.model.qmx = true;
        unit.model.firmware = 7.30;
        unit.modelName = QStringLiteral("Zudiruv QMX vq");
        unit.modelText = QStringLiteral("Zudiruv QMX Pvq ver: 7.30");
        unit.serialNumber = QStringLiteral("SN000001");
        return unit;
    };
    bool ok = true;
    {
        // Built without the automatic check (nothing to fetch here), then shown as during an upload.
        ToolFirmwareUpload tool(links, false);
        tool.resize(1366, 768);
        tool.show();
        tool.form().labelFirmwareLatestValue->setText(QStringLiteral("7.40"));
        tool.form().buttonShowInfo->show();
        tool.form().progressBar->show();
        tool.progressSet(60);
        ok = program.grabWindow(&tool, QStringLiteral("firmware-automatic")) && ok;
        tool.form().tabFirmwareWidget->setCurrentIndex(1);
        tool.form().progressBar->hide();
        tool.form().lineEditFirmwareFilePath->setText(QStringLiteral("/home/user/Documents/qmxvq_v740.zip"));
        tool.form().labelFirmwareCurrentFileValue->setText(QStringLiteral("7.40"));
        tool.form().pushButtonStart->setEnabled(true);
        ok = program.grabWindow(&tool, QStringLiteral("firmware-manual")) && ok;

        // The package chosen for real: it holds no firmware, so Start stays disabled and the
        // file-version line says why.
        const QString package = QDir::home().filePath(QStringLiteral("update.zip"));
        ok = expectShown(writeVersionsOnlyPackage(package), "package written") && ok;
        PromptService::setFileAnswerer([&](const PromptService::FileRequest&) { return package; });
        tool.browseFilePressed();
        PromptService::setFileAnswerer({});
        ok = expectShown(tool.form().labelFirmwareCurrentFileValue->text()
                             == QStringLiteral("Error: The update package holds no firmware for the units it names."),
                         "the package is refused with its reason")
            && expectShown(!tool.form().pushButtonStart->isEnabled(), "Start disabled") && ok;
        ok = program.grabWindow(&tool, QStringLiteral("firmware-package-refused")) && ok;
    }
    {
        const UnitVersions package = {{Platform, {7, 40, -1}}, {SpectralUnit, {7, 20, -1}}, {SensingUnit, {1, 10, -1}}};
        UnitVersions installed = package;
        installed[SpectralUnit] = {7, 12, -1};
        const FirmwareResult result = qmxVqResult(package, installed, false, false);
        QMessageBox box(QMessageBox::Warning, QStringLiteral("Tessora"), result.text, QMessageBox::Ok);
        box.show();
        box.move(683 - box.width() / 2, 384 - box.height() / 2);
        ok = program.grabScreen(QStringLiteral("firmware-result"), QSize(1366, 768)) && ok;
    }
    {
        // A refused image: the box carries the device library's reason.
        QMessageBox box(QMessageBox::Critical, QStringLiteral("Tessora"),
                        QStringLiteral("Error during firmware update.\n\n0x110C Error in Input File "
                                       "</home/user/Documents/t50_v320.bin>: the image holds 196608 bytes, more than "
                                       "the 163840 bytes of the unit's flash\n (Kandrel)"),
                        QMessageBox::Ok);
        box.show();
        box.move(683 - box.width() / 2, 384 - box.height() / 2);
        ok = program.grabScreen(QStringLiteral("firmware-refused"), QSize(1366, 768)) && ok;
    }
    return ok ? 0 : 1;
}
