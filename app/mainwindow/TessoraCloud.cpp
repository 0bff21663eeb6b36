// The main window's colour-QC service client: one for the whole run, in a thread of its own, given
// the account of the settings when the cloud connection is on. The password comes from the
// desktop keyring, never from the settings file.
#include "mainwindow/Tessora.h"

#include "chart/SoapManager.h"
#include "foundation/CloudPassword.h"
#include "foundation/Settings.h"

void Tessora::startCloudClient()
{
    // No transport to the service is built yet: the stand-in answers every list with its reason,
    // and the status label keeps "Disconnected", so the upload panel stays hidden.
    cloudClient = new UnavailableSoapManager;
    cloudClient->moveToThread(&cloudThread);
    connect(&cloudThread, &QThread::finished, cloudClient, &QObject::deleteLater);
    if (Settings::value(Settings::UseCloudConnection).toBool()) {
        cloudClient->account = Settings::value(Settings::SoapAccount).toString();
        cloudClient->password = CloudPassword::read();
        cloudClient->url = Settings::value(Settings::SoapUrl).toString();
    }
    cloudThread.start();
}

void Tessora::stopCloudClient()
{
    cloudThread.quit();
    cloudThread.wait();
    cloudClient = nullptr;
}
