// The qualify workflow's side of the online colour-data service: the web client, the requests in
// flight, the sign-in data and the jobs model, which finished requests fill.
#pragma once

#include "spot/GHueledgerWebClient.h"
#include "spot/HueledgerResponseData.h"

#include <QObject>
#include <QSet>
#include <QStandardItemModel>

class GHueledgerClientObject;

class GHueledgerOperations : public QObject {
    Q_OBJECT
public:
    GHueledgerOperations();
    ~GHueledgerOperations() override;

    // Starts a request: its object is kept in the pending set until it is destroyed.
    void startSignIn(const QString& email, const QString& password);
    void startJobsListDownload();
    // Signing out forgets id, token and cookies, and drops every request still running, so that no
    // answer of the old session lands afterwards.
    void signOut();

    static void handleLoginResult(GHueledgerOperations* operations, GHueledgerClientObject* client);
    static void handleJobsListResult(GHueledgerOperations* operations, GHueledgerClientObject* client);

    GHueledgerWebClient webClient;
    QSet<GHueledgerClientObject*> pending;
    tAuthData signIn;
    // How the last sign-in ended (a GHueledgerClientObject status), for the panel to say why it failed.
    int loginStatus = 0;
    QStandardItemModel jobsModel;

signals:
    void loginFinished(bool ok);
    void jobsListDownloaded(bool ok);

public slots:
    void RequestFinished(GHueledgerClientObject* client);
    void ClientObjectDestroyed(QObject* object);

private:
    GHueledgerClientObject* newRequest();
};
