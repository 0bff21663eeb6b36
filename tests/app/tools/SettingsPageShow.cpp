// Shows the settings page with the cloud connection on and a stored account, for screenshots: on
// the USB port and on the network port.
#include "FakeSettingsHost.h"
#include "app/chart/ShowProgram.h"

#include "tools/SettingsWizard.h"

#include "foundation/CloudPassword.h"
#include "foundation/Settings.h"

int main(int argc, char** argv)
{
    ShowProgram program(argc, argv);
    if (!program.usable())
        return 2;
    CloudPassword::setKeyring({[] { return QStringLiteral("typed secret"); }, [](const QString&, QString*) { return true; }});
    Settings::setValue(Settings::UseCloudConnection, true);
    Settings::setValue(Settings::SoapAccount, QStringLiteral("press-room"));
    FakeSettingsHost::Log log;
    SettingsWizard page(std::make_unique<FakeSettingsHost>(log));
    page.resize(1000, 760);
    page.show();
    page.enterPage();
    if (!program.grabWindow(&page, QStringLiteral("settings")))
        return 1;
    // The network port shows the address row.
    Settings::setValue(Settings::TcpIpEnable, true);
    page.enterPage();
    return program.grabWindow(&page, QStringLiteral("settings-tcp")) ? 0 : 1;
}
