// The main window's outside services: the system's proxy, the colour-QC service client (one for the
// whole run, in a thread of its own) and the configuration files fetched from the maker's web server.
// The cloud password comes from the desktop keyring, never from the settings file.
#include "mainwindow/Tessora.h"

#include "web/SoapManager.h"
#include "foundation/CloudPassword.h"
#include "foundation/Constants.h"
#include "foundation/PromptService.h"
#include "foundation/Settings.h"
#include "foundation/WorkflowPage.h"
#include "mainwindow/ServiceFactories.h"
#include "mainwindow/SystemProxy.h"
#include "web/ConfigFilesRetriever.h"

SoapManager* Tessora::cloudClient()
{
    startNetworkServices();
    return cloudClient_;
}

void Tessora::startNetworkServices()
{
    if (networkServicesStarted_)
        return;
    networkServicesStarted_ = true;
    takeSystemProxy();
    startCloudClient();
}

void Tessora::startCloudClient()
{
    cloudClient_ = createCloudClient();
    cloudClient_->moveToThread(&cloudThread_);
    connect(&cloudThread_, &QThread::finished, cloudClient_, &QObject::deleteLater);
    connect(cloudClient_, &SoapManager::writeUrlSettings, this, &Tessora::writeUrlSettings);
    connect(cloudClient_, &SoapManager::updateCloudInformationLabels, this, &Tessora::updateCloudInformationLabels);
    connect(cloudClient_, &SoapManager::accountValidity, this, &Tessora::displayAccountValidity);
    // The account is used only while the user allows the program on the internet.
    if (Settings::value(Settings::UseCloudConnection).toBool() && Settings::value(Settings::InternetConnection).toBool()) {
        const QString account = Settings::value(Settings::SoapAccount).toString();
        const QString password = CloudPassword::read();
        {
            QMutexLocker locker(&cloudClient_->mutex);
            cloudClient_->account = account;
            cloudClient_->password = password;
            cloudClient_->url = Settings::value(Settings::SoapUrl).toString();
        }
        // Queued before the thread starts (the client carries a call from another thread into its
        // own), it is the client's first work there; the sign-in never holds up the window.
        cloudClient_->connectAccount(account, password, false);
    }
    cloudThread_.start();
}

void Tessora::stopCloudClient()
{
    // Nothing starts them once the window is going (a page asking for the client as it goes).
    networkServicesStarted_ = true;
    cloudThread_.quit();
    cloudThread_.wait();
    cloudClient_ = nullptr;
}

void Tessora::updateCloudInformationLabels(const bool& /*connected*/, const QString& status, const QString& jobs)
{
    ui.lblCloudStatus->setText(status);
    ui.lblCloudJobs->setText(jobs);
}

void Tessora::writeUrlSettings(const QString& url)
{
    Settings::setValue(Settings::SoapUrl, url);
}

void Tessora::displayAccountValidity(const bool& result)
{
    // The answer belongs to the check the user asked for on the Settings page; elsewhere it is dropped.
    WorkflowPage* settings = page(Constants::SettingsWizardKey);
    if (!settings || activeToolPage() != settings)
        return;
    PromptService::information(this, tr("Tessora"), result ? tr("Account is valid") : tr("Account is not valid"));
}

void Tessora::downloadConfiguration(QString fileName, bool acceptUserInteraction, bool continueCheckAfterDownload)
{
    if (!configRetriever) {
        configRetriever = new ConfigFilesRetriever(this);
        // A child of the window only to live as long; it shows nothing itself.
        configRetriever->hide();
        connect(configRetriever, &ConfigFilesRetriever::fileDownloaded, this, &Tessora::fileDownloaded);
    }
    configRetriever->requestFile(fileName, acceptUserInteraction, continueCheckAfterDownload);
}

void Tessora::fileDownloaded(bool downloaded)
{
    if (WorkflowPage* tool = activeToolPage())
        tool->configurationDownloaded(downloaded);
}
