// What the online colour-data service answered to one request, as the parsers read it.
#pragma once

#include <QList>
#include <QMap>
#include <QString>

class tHueledgerResponseData {
public:
    virtual ~tHueledgerResponseData() = default;
};

// The answer to a sign-in: the account's id and the session token.
class tAuthData : public tHueledgerResponseData {
public:
    QString id;
    QString token;
};

// The jobs the service keeps for the account, in answer order; each maps field name to text.
class tJobsListData : public tHueledgerResponseData {
public:
    QList<QMap<QString, QString>> jobs;
};
