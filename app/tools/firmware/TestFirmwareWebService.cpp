/*
 * Posts a firmware service request in test mode for each click, built from the linked instrument
 * and the type chosen in the combo box, and appends the text it is handed to the text box.
 */
#include "tools/TestFirmwareWebService.h"

#include "ui_TestFirmwareWebService.h"
#include "web/WebServiceContext.h"

#include <kandrel/settings.h>

TestFirmwareWebService::TestFirmwareWebService(std::function<FirmwareInstrument()> instrument)
    : QDialog(nullptr)
    , ui(std::make_unique<Ui::TestFirmwareWebService>())
    , instrument(std::move(instrument))
{
    ui->setupUi(this);
    connect(ui->pushButton, &QAbstractButton::clicked, this, &TestFirmwareWebService::SendButton);
    connect(ui->pushButton_2, &QAbstractButton::clicked, this, &TestFirmwareWebService::Clear);
}

TestFirmwareWebService::~TestFirmwareWebService() = default;

void TestFirmwareWebService::SendButton()
{
    // Without an instrument source a default record stands in, so the request still goes out.
    const FirmwareInstrument connected = instrument ? instrument() : FirmwareInstrument{};
    const QString serial = QString::fromLatin1(Zudiruv_Get_s_pSerialNumber2());
    const QString firmware = QString::number(connected.model.firmware, 'g');
    // Stored before the post, so lastFirmwareRequestType() already answers for this request.
    selectedType = ui->comboBox->currentIndex();
    WebServiceContext& context = WebServiceContext::instance();
    context.testMode = true;
    context.postFirmwareRequest(serial, connected.modelName, firmware, selectedType, this, QString());
}

void TestFirmwareWebService::Clear()
{
    ui->textEdit->clear();
}

void TestFirmwareWebService::appendFirmwareServiceText(const QString& text)
{
    ui->textEdit->append(text);
}

void TestFirmwareWebService::continueAfterAgreement()
{
    // The entry must be selected first, because SendButton() reads the type from the combo box.
    ui->comboBox->setCurrentIndex(1);
    SendButton();
}
