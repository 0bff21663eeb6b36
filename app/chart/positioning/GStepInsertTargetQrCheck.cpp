// The insert-target worker's check of the sheet's QR code against the wizard's job and its pages.
#include "chart/positioning/GStepInsertTarget.h"

#include "foundation/Constants.h"
#include "foundation/GEvent.h"
#include "jobs/Job.h"
#include "wizard/GBaseWizard.h"

// Returns true when the worker may go on to measure. A false result posts no event here: the
// caller answers it with fail(), which keeps the failure to one event.
bool GStepInsertTarget::checkQrCodePage()
{
    QrCodeParameters parameters;
    // An alias of the status line, so what the reader puts into it is already there for the page;
    // the default branch below copies it for the error box.
    QString& message = statusText;
    int result = QrCodeReader::Read;
    if (wizard->stepValues.contains(Constants::QrCodeParametersKey)) {
        // Identified earlier in this wizard: compare without reading the code again.
        parameters = wizard->stepValues.value(Constants::QrCodeParametersKey).value<QrCodeParameters>();
    } else {
        result = QrCodeReader::identifyTarget(target(), 1, parameters, message);
        if (wizardCancelled())
            return false; // the caller reports the failure once
        // The first try passes 1 and the second 0; the second runs only when the first found no
        // code, not when it found an invalid one.
        if (result == QrCodeReader::NoCode)
            result = QrCodeReader::identifyTarget(target(), 0, parameters, message);
        // Only a successful read is remembered. After a failed one the key stays absent, so the
        // next call reads the code again.
        if (result == QrCodeReader::Read) {
            wizard->stepValues.insert(Constants::QrCodeParametersKey, QVariant::fromValue(parameters));
            QString name;
            if (qrCodeJobName(parameters, name))
                post(GEvent::QrCodeJobDetected);
        }
    }
    if (result == QrCodeReader::Read)
        result = QrCodeReader::checkInsertedPage(target(), parameters, message, job()->name);

    switch (result) {
    case QrCodeReader::Read:
        return confirmPageNotMeasured(parameters);
    case QrCodeReader::NoCode:
    case QrCodeReader::InvalidCode: {
        const bool goOn = askQuestionFromWorker(tr("QR code"), message + QLatin1Char('\n') + tr("Continue with measurement?"),
            tr("Continue and select page manually"));
        cancelledByUser = goOn;
        return goOn;
    }
    case QrCodeReader::NoPageNumber: {
        const bool goOn = askQuestionFromWorker(tr("Page number not found"), tr("The QR code contains no page number."),
            tr("Continue and select page manually"));
        if (!goOn)
            statusText = tr("Please insert next unmeasured page.");
        return goOn;
    }
    default: // no job name, another job, no such page
        errorText = message;
        return false;
    }
}

// True when nothing speaks against measuring: no page measured yet, no page number in the code, or
// a number not in the set. With pages 1 and 2 measured, page 3 passes at once and page 2 asks the
// user.
bool GStepInsertTarget::confirmPageNotMeasured(const QrCodeParameters& parameters)
{
    if (!wizard->stepValues.contains(Constants::MeasuredPagesKey))
        return true;
    int page = 0;
    if (!qrCodePageNumber(parameters, page))
        return true;
    if (!measuredPages(wizard->stepValues.value(Constants::MeasuredPagesKey)).contains(page))
        return true;
    return askQuestionFromWorker(tr("Page already measured"),
        tr("Page %1 has already been measured.\nAre you sure you want to overwrite existing data?").arg(page),
        tr("Continue and remeasure page"));
}
