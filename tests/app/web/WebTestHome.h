// A test with its own HOME and a scripted HTTPS stub that the program trusts as the maker's web
// server, through the settings alone.
#pragma once

#include "../TestHome.h"

#include "support/WebStub.h"

#include "foundation/Settings.h"

#include <QJsonArray>
#include <QJsonObject>

class WebTestHome : public TestHome {
protected:
    void SetUp() override
    {
        TestHome::SetUp();
        ASSERT_TRUE(stub.started()) << "the web stub did not start";
        trust(stub);
    }

    // Makes stub the maker's web server and trusts its authority.
    static void trust(const tessora::test::WebStub& server)
    {
        Settings::setValue(Settings::WebMakerServer, server.baseUrl());
        Settings::setValue(Settings::WebExtraCaCertificates, server.caFile());
    }

    // One rule of the stub's script.
    static QJsonObject rule(const QString& path, int status, const QString& body, const QJsonObject& more = {})
    {
        QJsonObject r = more;
        r.insert(QStringLiteral("path"), path);
        r.insert(QStringLiteral("status"), status);
        r.insert(QStringLiteral("body"), body);
        return r;
    }

    tessora::test::WebStub stub;
};
