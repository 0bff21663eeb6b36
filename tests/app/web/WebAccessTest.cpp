/*
 * Runs the web helpers on fixed inputs and compares the results, mostly row by row from small
 * tables. The server address and the transfer time-out come from Settings, so those tests use the
 * TestHome fixture and change the setting between calls. Form encoding, XML reading, file names
 * and the firmware answer are tested without a fixture. SCOPED_TRACE names the row that failed.
 */
#include "../TestHome.h"

#include "web/ChartDownload.h"
#include "web/ConfigFilesRetriever.h"
#include "web/FirmwareUpdateNetworkReply.h"
#include "web/SafeXml.h"
#include "web/WebAccess.h"

#include "foundation/Settings.h"

#include <QDomDocument>

using WebAccessTest = TestHome;

TEST_F(WebAccessTest, TheMakersServerIsAnHttpsAddressOrNothing)
{
    const struct {
        const char* setting;
        const char* url;
    } rows[] = {
        {"", ""},
        {"   ", ""},
        {"maker.example:8443", "https://maker.example:8443"},
        {"https://maker.example/", "https://maker.example"},
        {"http://maker.example", ""}, // no certificate to check
        {"ftp://maker.example", ""},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.setting);
        Settings::setValue(Settings::WebMakerServer, QString::fromLatin1(row.setting));
        EXPECT_EQ(WebAccess::makerServer().toString(), QString::fromLatin1(row.url));
    }
    Settings::setValue(Settings::WebMakerServer, QStringLiteral("maker.example"));
    EXPECT_EQ(WebAccess::makerServerUrl(QStringLiteral("/ini/a b.ini")).toString(QUrl::FullyEncoded),
        QStringLiteral("https://maker.example/ini/a%20b.ini"));
}

TEST_F(WebAccessTest, TheTransferTimeOutIsThirtySecondsUnlessSet)
{
    EXPECT_EQ(WebAccess::transferTimeoutMs(), 30000);
    // The setting counts seconds and the result milliseconds: 2 becomes 2000. Text that is no
    // number, as below, falls back to the default.
    Settings::setValue(Settings::WebTransferTimeout, 2);
    EXPECT_EQ(WebAccess::transferTimeoutMs(), 2000);
    Settings::setValue(Settings::WebTransferTimeout, QStringLiteral("never"));
    EXPECT_EQ(WebAccess::transferTimeoutMs(), 30000);
}

TEST(WebForm, EveryNameAndValueIsPercentEncodedInOrder)
{
    // b stays ahead of a, so the pairs are not sorted. A space becomes %20 and a real plus %2B,
    // and ä is encoded as its two UTF-8 bytes.
    EXPECT_EQ(WebAccess::formBody({{QStringLiteral("b"), QStringLiteral("1+1 = 2&")}, {QStringLiteral("a"), QStringLiteral("ä/")}}),
        QByteArray("b=1%2B1%20%3D%202%26&a=%C3%A4%2F"));
}

TEST(WebSafeXml, DocumentTypeDeclarationsAndBrokenDocumentsAreRefused)
{
    // The second row is well formed and its entity is internal, yet the declaration is enough to
    // refuse it.
    const struct {
        const char* xml;
        bool read;
    } rows[] = {
        {"<response action=\"listcharts\"><c name=\"a\"/></response>", true},
        {"<!DOCTYPE r [<!ENTITY e \"x\">]><response action=\"&e;\"/>", false},
        {"<!DOCTYPE r SYSTEM \"file:///etc/passwd\"><response/>", false},
        {"<response><unclosed></response>", false},
        {"", false},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.xml);
        QDomDocument document;
        EXPECT_EQ(SafeXml::read(QByteArray(row.xml), document), row.read);
    }
}

TEST(WebNames, PackagesAndConfigurationFilesKeepOnlyTheirBaseName)
{
    const struct {
        const char* header;
        const char* name;
    } packages[] = {
        {"attachment; filename=\"IT8 chart.zip\"", "IT8 chart.zip"},
        {"attachment; filename=\"../x.zip\"", "x.zip"},
        {"attachment; filename=\"/etc/cron.d/x.zip\"", "x.zip"},
        {"attachment; filename=\"..\\\\..\\\\x.zip\"", "x.zip"},
        {"attachment; filename=\"..\"", "unamed.zip"},
        {"attachment; filename=x.zip", "unamed.zip"},
        {"", "unamed.zip"},
    };
    for (const auto& row : packages) {
        SCOPED_TRACE(row.header);
        EXPECT_EQ(ChartDownload::packageFileName(QByteArray(row.header)), QString::fromLatin1(row.name));
    }
    // A refused path gives an empty name here, not a fallback as for packages. Leading folders are
    // dropped, but a . or .. part, a leading slash or a missing last part refuses the whole path.
    const struct {
        const char* file;
        const char* target;
    } files[] = {
        {"QMX.ini", "QMX.ini"},
        {"Pivra/References/ref 2.txt", "ref 2.txt"},
        {"../QMX.ini", ""},
        {"a/./b.ini", ""},
        {"a/", ""},
        {"/abs.ini", ""},
        {"..", ""},
        {"a\\..\\b", ""},
    };
    for (const auto& row : files) {
        SCOPED_TRACE(row.file);
        EXPECT_EQ(ConfigFilesRetriever::targetNameOf(QString::fromLatin1(row.file)), QString::fromLatin1(row.target));
    }
}

TEST(WebFirmwareAnswer, OnlyTheWordOkAgrees)
{
    // Case and surrounding white space do not count, but the whole text must be the word: okay
    // fails, and so does a page that contains ok.
    for (const char* yes : {"ok", "OK\n", "  Ok \r\n"})
        EXPECT_TRUE(FirmwareUpdateNetworkReply::isAgreement(QString::fromLatin1(yes))) << yes;
    for (const char* no : {"", "not ok", "<html><body>ok</body></html>", "okay", "o k"})
        EXPECT_FALSE(FirmwareUpdateNetworkReply::isAgreement(QString::fromLatin1(no))) << no;
}
