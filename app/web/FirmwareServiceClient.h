// What the firmware service's answer needs of whoever asked: the firmware update tool or its test
// dialog. The firmware tool implements it; the web clients know no tool class.
#pragma once

#include <QString>

class QObject;

class FirmwareServiceClient {
public:
    virtual ~FirmwareServiceClient() = default;

    // The object whose lifetime decides whether an answer is still wanted.
    virtual QObject* serviceClientObject() = 0;
    // The request type the client last asked for (the test dialog: its selected type).
    virtual int lastFirmwareRequestType() const = 0;
    // The firmware tool: the service's verdict on an automatic update (request type 2).
    virtual void firmwareAgreement(bool agreed) = 0;
    // The same verdict, telling a refusal (the service answered) from a failure to reach it.
    virtual void firmwareAnswer(bool agreed, bool serviceAnswered)
    {
        (void)serviceAnswered;
        firmwareAgreement(agreed);
    }

    // The test dialog: a line for its text view.
    virtual void appendFirmwareServiceText(const QString& text) { (void)text; }
    // The test dialog: after an agreeing answer, select the second request type and send again.
    virtual void continueAfterAgreement() {}
};
