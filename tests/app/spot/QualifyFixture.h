// The qualify workflow's tests: an own HOME, a scripted HTTPS stub that the program trusts as the
// colour-data service through its settings, a dummy API key, and a main window with the page area
// and the header's service button.
#pragma once

#include "../TestHome.h"
#include "../wizard/TestWizard.h"

#include "support/WebStub.h"

#include "spot/GHueledgerClientObject.h"
#include "spot/GHueledgerOperations.h"
#include "spot/HueledgerResponseData.h"

#include "foundation/Settings.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QSignalSpy>
#include <QToolButton>

#include <memory>

// The test main window with what the qualify wizard reaches besides the wizard services.
class QualifyMainWindow : public TestMainWindow {
    Q_OBJECT
public:
    QualifyMainWindow()
    {
        header = new QWidget;
        auto* row = new QHBoxLayout(header);
        row->addWidget(buttonHLG = new QToolButton);
        buttonHLG->setCheckable(true);
        buttonHLG->setFixedSize(25, 25);
        buttonHLG->setIcon(QIcon(QStringLiteral(":/General/Images/hlg_connect.png")));
        buttonHLG->setIconSize(QSize(25, 25));
        buttonHLG->hide();
        row->addStretch();
        static_cast<QVBoxLayout*>(layout())->insertWidget(0, header);
        // The page stack lives in the page area, as in the program's window.
        area = new QWidget;
        auto* areaLayout = new QVBoxLayout(area);
        areaLayout->setContentsMargins(0, 0, 0, 0);
        layout()->replaceWidget(stack, area);
        areaLayout->addWidget(stack);
    }

    QWidget* stepArea() const override { return area; }
    QAbstractButton* serviceButton() const override { return buttonHLG; }

    QWidget* header;
    QWidget* area;
    QToolButton* buttonHLG;

signals:
    void mainWindowResized();

protected:
    void resizeEvent(QResizeEvent* event) override
    {
        TestMainWindow::resizeEvent(event);
        emit mainWindowResized();
    }
};

class QualifyFixture : public TestHome {
protected:
    static constexpr const char* DummyKey = "0123456789abcdef0123456789abcdef01234567";

    void SetUp() override
    {
        TestHome::SetUp();
        ASSERT_TRUE(stub.started()) << "the web stub did not start";
        qputenv("TESSORA_HUELEDGER_API_KEY", DummyKey);
        Settings::setValue(Settings::WebColourDataService, stub.baseUrl());
        Settings::setValue(Settings::WebExtraCaCertificates, stub.caFile());
    }

    // The stub answers every post to the service's path with body (and status).
    void answer(const QString& body, int status = 200, double delay = 0) const
    {
        QJsonObject rule{{QStringLiteral("path"), QStringLiteral("/core/")}, {QStringLiteral("status"), status},
            {QStringLiteral("body"), body},
            {QStringLiteral("headers"), QJsonObject{{QStringLiteral("Content-Type"), QStringLiteral("application/xml")}}}};
        if (delay > 0)
            rule.insert(QStringLiteral("delay"), delay);
        stub.script({rule});
    }

    static QString jobsAnswer(const QString& items)
    {
        return QStringLiteral("<?xml version=\"1.0\"?><response><status>ok</status><data>") + items
            + QStringLiteral("</data></response>");
    }

    // An item with every requested field, as the service lists a job.
    static QString fullItem(int id, const QString& name)
    {
        return QStringLiteral("<item><id>%1</id><name>%2</name><company_id>c</company_id><user_id>u</user_id>"
                              "<device_id>d</device_id><device_type>t</device_type><systemsetup_id>s</systemsetup_id>"
                              "<date_added>2026-01-02</date_added><status>open</status><profile_id>p</profile_id>"
                              "<media_id>m</media_id><printer_id>r</printer_id>"
                              "<filename_reading_lab>f.txt</filename_reading_lab><firmware_version>1.0</firmware_version>"
                              "<software_version>2.0</software_version></item>")
            .arg(id)
            .arg(name);
    }

    static QString signInAnswer(const QString& id = QStringLiteral("4711"))
    {
        return QStringLiteral("<?xml version=\"1.0\"?><response><data><id>%1</id><token>t0ken</token></data></response>")
            .arg(id);
    }

    tessora::test::WebStub stub;
};
