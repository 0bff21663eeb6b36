// The program's one sender of form posts to the maker's web server: the firmware service's request
// and the check of the online chart list. Each post gets a reply object that hands its answer to
// the client, on the GUI thread; nothing is sent while InternetConnection is off.
#pragma once

#include <QIODevice>
#include <QNetworkAccessManager>
#include <QPointer>
#include <QString>

#include <functional>

class FirmwareServiceClient;

class WebServiceContext {
public:
    static WebServiceContext& instance();

    static const QString FirmwareServicePath;
    static const QString ChartsRepositoryPath;

    // The firmware test dialog sets it before its requests, the firmware tool clears it before its
    // own; each post keeps the value it was sent with.
    bool testMode = false;

    void postFirmwareRequest(const QString& serial, const QString& instrument, const QString& firmwareVersion,
        int requestType, FirmwareServiceClient* client, const QString& result);

    // The chart list of a chart type ("chart", "vlt", "pictal" or empty). The answer is given to
    // onAnswer while client lives; a client destroyed first ends the transfer.
    using ChartListHandler = std::function<void(QIODevice& answer)>;
    void postChartListCheck(const QString& chartType, QObject* client, ChartListHandler onAnswer);

    QNetworkAccessManager& manager();

private:
    WebServiceContext() = default;
    // Belongs to the application object, so that it goes before Qt's networking does.
    QPointer<QNetworkAccessManager> sharedManager;
};
