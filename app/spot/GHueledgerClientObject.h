// One request to the online colour-data service, from its start to its result. The consumer
// deletes it once the result is handled; that also deletes an answer collector still attached.
#pragma once

#include <QObject>

class GHueledgerReply;
class tHueledgerResponseData;

class GHueledgerClientObject : public QObject {
    Q_OBJECT
public:
    enum Kind { NoRequest = 0, SignIn = 2, JobsList = 4 };
    enum Status { Created = 0, Waiting = 1, Answered = 2, NetworkError = 3, InvalidAnswer = 4 };

    GHueledgerClientObject();
    ~GHueledgerClientObject() override;

    // Deletes and clears the response of an earlier request on this object.
    void clearResponse();

    GHueledgerReply* reply = nullptr;
    int kind = NoRequest;
    int status = Created;
    tHueledgerResponseData* response = nullptr;

signals:
    // Once per answered request, after status and response are set.
    void requestFinished(GHueledgerClientObject* self);
};
