/*
 * Turns the text of a sheet's QR code into a map of named values and checks those against a job.
 * identifyTarget has the library find the code in the picture and passes the text from the target
 * record to readQrCodeParameters, which fills the map. checkInsertedPage later reads that map
 * through the two getters, so both sides depend on the same key constants.
 */
#include "chart/camera/QrCodeReader.h"
#include "foundation/RecordText.h"

#include "kandrel/camera.h"
#include "kandrel/records.h"

#include <vector>

namespace {

const QString JobNameKey = QStringLiteral("JN=");
const QString PageNumberKey = QStringLiteral("PN=");

} // namespace

// Entries are only added to out. Pass an empty map, or a value from an earlier sheet stays when
// this code lacks that field.
bool readQrCodeParameters(const char* qrText, QrCodeParameters& out)
{
    if (!qrText)
        return false;
    // The library's reader copies up to the next '%', at most the QR field's size.
    std::vector<char> buffer(ZUDIRUV_IMAGE_QR_LEN + 1, '\0');
    bool found = false;
    if (Zudiruv_ReadParamQrString(qrText, buffer.data(), "JN=")) {
        out[JobNameKey] = Utils::ReadRecordText(buffer.data(), buffer.size());
        found = true;
    }
    // Cleared so that nothing of the job name can be left behind the page number.
    std::fill(buffer.begin(), buffer.end(), '\0');
    if (Zudiruv_ReadParamQrString(qrText, buffer.data(), "PN=")) {
        // Set before the number is parsed, so a code with an unreadable page number still counts
        // as found.
        found = true;
        bool number = false;
        const int page = QString::fromLocal8Bit(buffer.data()).toInt(&number, 10);
        if (number)
            out[PageNumberKey] = page;
    }
    // A text that names neither field is no code of ours.
    return found;
}

bool qrCodeJobName(const QrCodeParameters& parameters, QString& name)
{
    if (!parameters.contains(JobNameKey))
        return false;
    name = parameters.value(JobNameKey).toString();
    return true;
}

bool qrCodePageNumber(const QrCodeParameters& parameters, int& page)
{
    if (!parameters.contains(PageNumberKey))
        return false;
    page = parameters.value(PageNumberKey).toInt();
    return true;
}

QrCodeReader::Result QrCodeReader::identifyTarget(ZudiruvTarget* target, int position, QrCodeParameters& out,
    QString& message)
{
    if (!Zudiruv_TargetIdentification(target, position)) {
        message = tr("No QR-code found.");
        return NoCode;
    }
    // The field may fill its array without a terminator, so the length is bounded by the array's
    // size; the copy supplies the terminator the parser needs.
    const QByteArray text(target->Image_QR_Text, qsizetype(qstrnlen(target->Image_QR_Text, sizeof target->Image_QR_Text)));
    if (!readQrCodeParameters(text.constData(), out)) {
        message = tr("Invalid QR code found.");
        return InvalidCode;
    }
    return Read;
}

QrCodeReader::Result QrCodeReader::checkInsertedPage(const ZudiruvTarget* target,
    const QrCodeParameters& parameters, QString& message, QString jobName)
{
    if (jobName.isEmpty())
        jobName = Utils::ReadRecordText(target->Job_Name);
    QString codeJob;
    if (!qrCodeJobName(parameters, codeJob)) {
        message = tr("The QR-code does not contain a jobname.");
        return NoJobName;
    }
    // The names must match exactly, including upper and lower case.
    if (codeJob != jobName) {
        message = tr("The inserted page belongs to a different job (%1).").arg(codeJob);
        return OtherJob;
    }
    int page = 0;
    if (qrCodePageNumber(parameters, page)) {
        // Pages count from 1: a job of three pages accepts 1 to 3 and refuses 0 and 4.
        if (page < 1 || page > target->Number_of_Pages) {
            message = tr("The target has no page %1.").arg(page);
            return NoSuchPage;
        }
        return Read;
    }
    // A sheet without a page number is unambiguous only in a job of one page. NoPageNumber leaves
    // message untouched, unlike the other refusals here.
    return target->Number_of_Pages > 1 ? NoPageNumber : Read;
}
