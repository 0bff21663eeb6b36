// Shows the chart wizard's File Settings page with the cloud box on, its lists fetched by the
// page's own colour-QC client from the scripted HTTPS stub, and saves a screenshot: usage
// CloudFileSettingsShow <output folder>. HOME must be empty.
#include "SavePagesWizard.h"
#include "ShowProgram.h"
#include "support/WebStub.h"

#include "foundation/CloudPassword.h"
#include "foundation/Settings.h"
#include "foundation/Utils.h"
#include "jobs/Job.h"

#include "ui_GStepFileSettings.h"

#include "kandrel/library.h"

#include <QDir>
#include <QJsonArray>
#include <QJsonObject>

#include <cstdio>

// Points the program's settings at a scripted local server, opens the page as a user would and
// turns the outcome into an exit code: 2 or 3 when the display or the server cannot be used, 4
// when the lists have other lengths than expected, 1 when the picture cannot be saved. The server
// is started and scripted first, because its address and certificate go into the settings, and
// these are written before the window is built and the page entered.
int main(int argc, char** argv)
{
    ShowProgram show(argc, argv);
    if (!show.usable())
        return 2;
    tessora::test::WebStub stub;
    if (!stub.started())
        return 3;
    using tessora::test::WebStub;
    stub.script({WebStub::soapCall("TrackList", QStringLiteral(R"([{"Device":"Press 1","TrackName":"Coated proof","TrackWorkflowName":"wf-1"},)"
                                                     R"({"Device":"Press 1","TrackName":"Uncoated run","TrackWorkflowName":"wf-2"},)"
                                                     R"({"Device":"Digital 2","TrackName":"Labels","TrackWorkflowName":"wf-3"}])")),
        WebStub::soapCall("InstrumentTargetList", QStringLiteral("[]"))});
    Zudiruv_InitLibrary_d(1);
    QDir().mkpath(Utils::GetDataFolder());
    Settings::setValue(Settings::WebColourQcUrl, stub.baseUrl() + QStringLiteral("/api"));
    Settings::setValue(Settings::WebExtraCaCertificates, stub.caFile());
    Settings::setValue(Settings::UseCloudConnection, true);
    Settings::setValue(Settings::SoapAccount, QStringLiteral("press-room"));
    // Stands in for the system keyring: reading gives a fixed password, and the second function
    // reports success without storing anything.
    CloudPassword::setKeyring({[] { return QStringLiteral("pw"); }, [](const QString&, QString*) { return true; }});

    ConnectedWindow window;
    PagesWizard* wizard = PagesWizard::shownWithJob(window, QSize(1366, 768));
    window.show();
    wizard->steps->setCurrentWidget(wizard->files);
    wizard->files->enterStep();
    wizard->files->findChild<QGroupBox*>(QStringLiteral("groupBoxEnableCloudConnection"))->setChecked(true);
    auto* devices = wizard->files->findChild<QComboBox*>(QStringLiteral("comboBoxDevice"));
    auto* tracks = wizard->files->findChild<QComboBox*>(QStringLiteral("comboBoxTrackNames"));
    // Printed before the check, so the counts can be read when the program ends with 4.
    std::fprintf(stderr, "devices %d, tracks %d, requests %d\n", int(devices->count()), int(tracks->count()), int(stub.requests().size()));
    // The three scripted rows name two devices, "Press 1" and "Digital 2", and two of the tracks
    // belong to "Press 1". Three entries in the second box would mean that it was not narrowed to
    // one device.
    if (devices->count() != 2 || tracks->count() != 2)
        return 4;
    return show.grabWindow(&window, QStringLiteral("file-settings-cloud")) ? 0 : 1;
}
