// What a target sheet's QR code says ("JN=" job name, "PN=" page number) and the checks of an
// inserted sheet against the job. The parameters are a plain map so the wizard keeps them among its
// named values and queued signals carry them.
#pragma once

#include <QMap>
#include <QMetaType>
#include <QObject>
#include <QString>
#include <QVariant>

struct ZudiruvTarget;

using QrCodeParameters = QMap<QString, QVariant>;

// Reads "JN=" and "PN=" from a QR text into out (a page text that is no integer leaves no "PN=").
// False when the text names neither.
bool readQrCodeParameters(const char* qrText, QrCodeParameters& out);
bool qrCodeJobName(const QrCodeParameters& parameters, QString& name);
bool qrCodePageNumber(const QrCodeParameters& parameters, int& page);

class QrCodeReader : public QObject {
    Q_OBJECT
public:
    enum Result {
        Read = 1,
        NoCode = 2,
        InvalidCode = 3,
        NoJobName = 5,
        OtherJob = 6,
        NoPageNumber = 7,
        NoSuchPage = 8,
    };
    Q_ENUM(Result)

    // Looks for the code in the band of the camera image that position names.
    static Result identifyTarget(ZudiruvTarget* target, int position, QrCodeParameters& out, QString& message);
    // Whether the sheet belongs to the job (an empty name: the record's own) and names a page of it.
    static Result checkInsertedPage(const ZudiruvTarget* target, const QrCodeParameters& parameters,
        QString& message, QString jobName);
};

Q_DECLARE_METATYPE(QrCodeReader::Result)
