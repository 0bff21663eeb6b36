// A service aid: sends firmware-service requests of a chosen type by hand and shows the raw
// answers, including the continuation the firmware tool makes after an agreed announcement.
// Nothing in the program opens it; code that needs it constructs it.
#pragma once

#include "tools/FirmwareToolLinks.h"
#include "web/FirmwareServiceClient.h"

#include <QDialog>

#include <memory>

namespace Ui {
class TestFirmwareWebService;
}

class TestFirmwareWebService : public QDialog, public FirmwareServiceClient {
    Q_OBJECT
public:
    explicit TestFirmwareWebService(std::function<FirmwareInstrument()> instrument = {});
    ~TestFirmwareWebService() override;

    Ui::TestFirmwareWebService& form() const { return *ui; }
    int selectedRequestType() const { return selectedType; }

    QObject* serviceClientObject() override { return this; }
    int lastFirmwareRequestType() const override { return selectedType; }
    void firmwareAgreement(bool) override {}
    void appendFirmwareServiceText(const QString& text) override;
    void continueAfterAgreement() override;

public slots:
    void SendButton();
    void Clear();

private:
    std::unique_ptr<Ui::TestFirmwareWebService> ui;
    std::function<FirmwareInstrument()> instrument;
    int selectedType = -1;
};
