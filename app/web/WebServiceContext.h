// The program's one sender of form posts to the maker's web server: the firmware service's request
// and the check of the online chart list. Each post gets a reply object that hands its answer to
// the client, on the GUI thread; nothing is sent while InternetConnection is off.
#pragma once

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QPointer>
#include <QString>

#include <functional>

class FirmwareServiceClient;
class HttpClient;
class HttpReply;

class WebServiceContext {
public:
    static WebServiceContext& instance();

    static const QString FirmwareServicePath;
    static const QString ChartsRepositoryPath;
    static const QString RecognitionUploadPath;

    // The firmware test dialog sets it before its requests, the firmware tool clears it before its
    // own; each post keeps the value it was sent with.
    bool testMode = false;

    void postFirmwareRequest(const QString& serial, const QString& instrument, const QString& firmwareVersion,
        int requestType, FirmwareServiceClient* client, const QString& result);

    // The chart list of a chart type ("chart", "vlt", "pictal" or empty). The answer is given to
    // onAnswer while client lives; a client destroyed first ends the transfer.
    using ChartListHandler = std::function<void(const QByteArray& answer)>;
    void postChartListCheck(const QString& chartType, QObject* client, ChartListHandler onAnswer);

    // A failed camera recognition for the maker: the text parts in their order, then the camera
    // picture and, when given and readable, the chart description, as one multipart form. Nothing
    // is sent (null) while InternetConnection is off, without a configured server or when the
    // picture cannot be read. The reply deletes itself when finished; the answer is not read.
    using TextParts = QList<QPair<QString, QString>>;
    HttpReply* postFailedRecognition(HttpClient& via, const TextParts& textParts,
        const QString& picturePath, const QString& chartInfoPath);

    HttpClient& manager();

private:
    WebServiceContext() = default;
    // Belongs to the application object, so that it goes before Qt's networking does.
    QPointer<HttpClient> sharedManager;
};
