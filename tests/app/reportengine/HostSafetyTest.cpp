// What a template's script or a host's value can do to the report: break it, never the program,
// and never run as code.
#include "ReportHost.h"
#include "ReportTestSupport.h"

#include "reportengine/RptEngine.h"
#include "reportengine/RptFieldObject.h"
#include "reportengine/RptScriptEngine.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Prints small generated templates with hostile scripts or host values and reads the results back
// with outside tools. writeTemplate puts a script into a two-page report in a temporary directory,
// answerCustomer sets what the host says for the variables, and a new engine loads and prints it.
// The PDF is then checked by its text and page count, the HTML by a Python parser and xmllint.
// Engine state, such as script globals, field values and the page list, is checked beside the
// printed output.
class HostSafety : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(dir.isValid()); }
    QString path(const QString& name) const { return dir.filePath(name); }

    // A two-page template: page 1 holds "note", "formula", "plain", "echo" and "terms", page 2 "second".
    QString writeTemplate(const QString& name, const QString& script) const
    {
        // The checks in this helper use EXPECT because gtest's ASSERT macros need a function that
        // returns void.
        QFile file(path(name));
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        // Formulas are written with &lt; and &gt;, which the XML reader turns back into angle
        // brackets. The script goes into a CDATA section, so it needs no escaping, but it must not
        // contain the characters that close such a section.
        file.write(QStringLiteral(R"(<?xml version="1.0" encoding="UTF-8"?>
<Reports>
  <Report pageWidth="840" pageHeight="1188">
    <ReportBand name="title" type="ReportTitle" height="250">
      <Field name="note" value="Customer: [customer]" left="0" top="0" width="800" height="40"/>
      <Field name="formula" value="Twice: &lt;[a]*2&gt;" left="0" top="50" width="800" height="40"/>
      <Field name="plain" value="unchanged" left="0" top="100" width="800" height="40"/>
      <Field name="echo" value="Echo: &lt;[customer]&gt;" left="0" top="150" width="800" height="40"/>
      <Field name="terms" value="Terms &amp; conditions" left="0" top="200" width="800" height="40"/>
    </ReportBand>
  </Report>
  <Report pageWidth="840" pageHeight="1188">
    <ReportBand name="title2" type="ReportTitle" height="60">
      <Field name="second" value="Second page" left="0" top="0" width="400" height="40"/>
    </ReportBand>
  </Report>
  <Script><![CDATA[%1]]></Script>
</Reports>
)").arg(script).toUtf8());
        // The file is flushed and closed when the local QFile goes out of scope, before a caller
        // loads the path.
        return file.fileName();
    }

    QTemporaryDir dir;
};

// The template's variables: "customer" is the value, "a" is 21.
void answerCustomer(ReportHost& host, const QString& value)
{
    // The value is captured by copy because the host calls this function long after answerCustomer
    // has returned. Other names get an invalid QVariant.
    host.values = [value](int, const QString& name, int) -> QVariant {
        return name == "customer" ? QVariant(value) : name == "a" ? QVariant(21) : QVariant();
    };
}

// The texts of an HTML report's divs, and its other tags, as Python's html.parser reads them.
struct HtmlReport {
    QStringList texts;
    QJsonArray tags;
};

// If the checker prints no valid JSON, both lists stay empty, so a search for an expected text
// fails instead of passing by accident.
HtmlReport readHtml(const QString& path)
{
    const QJsonObject parsed = QJsonDocument::fromJson(
        run("/usr/bin/python3", {TESSORA_SOURCE_DIR "/tests/checkers/report_html.py", path}).toUtf8()).object();
    HtmlReport report;
    for (const QJsonValue& div : parsed["divs"].toArray())
        report.texts << div.toObject()["text"].toString();
    report.tags = parsed["tags"].toArray();
    return report;
}

// What libxml2's HTML parser finds wrong with a file; empty when it reads cleanly.
QString htmlErrors(const QString& path)
{
    QProcess xmllint;
    xmllint.start(QStringLiteral("xmllint"), {QStringLiteral("--html"), QStringLiteral("--noout"), path});
    // Also false when xmllint cannot be started; the returned message then fails the comparison
    // with an empty string.
    if (!xmllint.waitForFinished(30000))
        return QStringLiteral("xmllint did not finish");
    // The exit code is added so that a failure without any error text is still not taken for a
    // clean file.
    return QString::fromUtf8(xmllint.readAllStandardError()) + (xmllint.exitCode() != 0 ? QStringLiteral("exit code %1").arg(xmllint.exitCode()) : QString());
}

} // namespace

TEST_F(HostSafety, ScriptsCannotPutForeignNullOrRepeatedPagesIntoThePageList)
{
    // Arrays are built without brackets: a bracket and a letter would read as a host variable.
    const struct { const char* name; const char* script; } cases[] = {
        {"null entry", "RptEngine.pageList = new Array(RptEngine.getPage(0), null);"},
        {"page past the end", "var pages = RptEngine.pageList; pages.push(RptEngine.getPage(7)); RptEngine.pageList = pages;"},
        {"same page twice", "var p = RptEngine.getPage(0); RptEngine.pageList = new Array(p, p);"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString report = writeTemplate(QStringLiteral("bad.xml"), QString::fromLatin1(c.script));
        MessageLogCapture log;
        {
            // The engine is destroyed at the end of this block while the log still listens, so
            // each case also runs the freeing of the pages after the refused change.
            RptEngine engine;
            ASSERT_TRUE(engine.loadReport(report));
            ReportHost host(engine);
            EXPECT_TRUE(engine.printPDF(path("bad.pdf"), false));
            // The assignment is refused as a whole: the valid page 0 in a bad list does not
            // replace the two pages either.
            EXPECT_EQ(engine.getPageList().size(), 2) << "the list stays as the template made it";
            EXPECT_EQ(pdfInfo(path("bad.pdf"), "Pages"), "2");
        }
        EXPECT_TRUE(log.contains(QStringLiteral("Report \"%1\": the page list was not changed").arg(report)))
            << log.messages.join('\n').toStdString();
    }

    // A script may reorder and drop the report's own pages (it runs once per pass); the engine still
    // frees every page it made.
    RptEngine engine;
    // The length test matters because the script runs again on later passes, when the list holds
    // one page and page 1 can no longer be asked for.
    ASSERT_TRUE(engine.loadReport(writeTemplate(QStringLiteral("good.xml"),
                                                "if (RptEngine.pageList.length == 2) RptEngine.pageList = new Array(RptEngine.getPage(1));")));
    ReportHost host(engine);
    EXPECT_TRUE(engine.printPDF(path("good.pdf"), false));
    ASSERT_EQ(engine.getPageList().size(), 1);
    EXPECT_TRUE(pdfText(path("good.pdf")).contains("Second page"));

    // A page of another engine is refused, and the host goes on to print the next report.
    RptEngine other;
    ASSERT_TRUE(other.loadReport(writeTemplate(QStringLiteral("other.xml"), QString())));
    // setPageList returns a message that says why the list was refused, so a text that is not
    // empty means nothing was changed.
    EXPECT_FALSE(engine.setPageList({other.getPage(0)}).isEmpty());
    EXPECT_TRUE(engine.setPageList({engine.getPage(0), engine.getPage(0)}).contains("the same page twice"));
    EXPECT_TRUE(other.printPDF(path("next.pdf"), false));
    EXPECT_TRUE(pdfText(path("next.pdf")).contains("unchanged"));
}

TEST_F(HostSafety, HostValuesPrintAsTheyAreAndNeverRunAsCode)
{
    // The values try to leave each place the script puts them in: a closing quote, a template
    // literal's ${...}, the end of a block comment, and a line break that would end a line
    // comment. "[a]" checks that a value is not substituted a second time, which would print 21.
    const QStringList values = {
        QStringLiteral("<Customer 1>"), QStringLiteral("\"); RptEngine.x=1; (\""), QStringLiteral("[1,2]"),
        QStringLiteral("Printer \"A4\" 'colour' \\ proof"), QStringLiteral("[a]"), QStringLiteral("`${plain.value='hacked'}`"),
        QStringLiteral("*/ plain.value='hacked'; /*"), QStringLiteral("x\nplain.value='hacked'"),
    };
    // The script reads the value outside and inside quotes, and in comments.
    const QString script = QStringLiteral(
        "var seen = [customer] + '|' + \"[customer]\" + `|[customer]|`; // [customer]\n"
        "/* [customer] */ var untouched = 1;");
    const QString report = writeTemplate(QStringLiteral("values.xml"), script);
    for (const QString& value : values) {
        SCOPED_TRACE(value.toStdString());
        // A new engine for each value, so a global or a changed field from one round cannot affect
        // the next.
        RptEngine engine;
        ASSERT_TRUE(engine.loadReport(report));
        ReportHost host(engine);
        answerCustomer(host, value);
        MessageLogCapture log;
        ASSERT_TRUE(engine.printPDF(path("values.pdf"), false));
        EXPECT_FALSE(log.contains("Uncaught exception")) << log.messages.join('\n').toStdString();
        // Bare, quoted and template literal forms must all give the same text: "[a]" has to end as
        // "[a]|[a]|[a]|".
        const QString expected = value + '|' + value + '|' + value + '|';
        EXPECT_EQ(engine.scriptEngine(0)->globalObject().property("seen").toString(), expected);
        EXPECT_EQ(engine.getPage(0)->findFieldObjectByName("plain")->value, "unchanged");
        // The second value would set this property if its text ran as code.
        EXPECT_EQ(engine.scriptEngine(0)->evaluate("typeof RptEngine.x").toString(), "undefined");

        const QString text = pdfText(path("values.pdf"));
        // Only the first line of the value is looked for, as a value with a line break is not
        // expected on one line of the extracted text; the HTML check below takes it whole.
        EXPECT_TRUE(text.contains(QStringLiteral("Customer: ") + value.section('\n', 0, 0))) << text.toStdString();
        EXPECT_TRUE(text.contains("Twice: 42")) << "the template's own formula still computes";

        ASSERT_TRUE(engine.printHTML(path("values.html"), false));
        const QStringList texts = readHtml(path("values.html")).texts;
        EXPECT_TRUE(texts.contains(QStringLiteral("Customer: ") + value)) << texts.join(" | ").toStdString();
        EXPECT_TRUE(texts.contains("Twice: 42"));
    }
}

TEST_F(HostSafety, HtmlFieldWithoutColoursIsBlackTextOnNoBackground)
{
    RptEngine engine;
    ASSERT_TRUE(engine.loadReport(writeTemplate(QStringLiteral("plain.xml"), QString())));
    ReportHost host(engine);
    ASSERT_TRUE(engine.printHTML(path("plain.html"), false));
    // Parsed here and not with readHtml, which keeps the texts of the divs but drops their styles.
    const QJsonObject parsed = QJsonDocument::fromJson(
        run("/usr/bin/python3", {TESSORA_SOURCE_DIR "/tests/checkers/report_html.py", path("plain.html")}).toUtf8())
                                   .object();
    // Without this flag the test would pass when no div with that text exists, because the loop
    // would check nothing.
    bool found = false;
    for (const QJsonValue& div : parsed["divs"].toArray()) {
        if (div.toObject()["text"].toString() != "unchanged")
            continue;
        found = true;
        QHash<QString, QString> style;
        // Splits at the first colon only, so a value that contains colons stays in one piece.
        for (const QString& item : div.toObject()["style"].toString().split(';', Qt::SkipEmptyParts))
            style.insert(item.section(':', 0, 0).trimmed(), item.section(':', 1).trimmed());
        EXPECT_EQ(style.value("color"), "#000000");
        // Both the short and the long property are checked, since either could set a background.
        EXPECT_FALSE(style.contains("background")) << div.toObject()["style"].toString().toStdString();
        EXPECT_FALSE(style.contains("background-color"));
    }
    EXPECT_TRUE(found);
}

TEST_F(HostSafety, HtmlAndPdfShowHostValuesLiterallyThroughFieldsAndFormulas)
{
    // The last value already looks escaped and must be shown with its &lt; and &amp; as typed, so
    // the writer has to escape the ampersands again.
    const QStringList values = {
        QStringLiteral("<b>Bold & \"Sons\"</b> 'Ltd'"),
        QStringLiteral("AT&T <i>"),
        QStringLiteral("&lt;already escaped&gt; &amp; &quot;"),
    };
    const QString report = writeTemplate(QStringLiteral("literal.xml"), QString());
    for (const QString& value : values) {
        SCOPED_TRACE(value.toStdString());
        RptEngine engine;
        ASSERT_TRUE(engine.loadReport(report));
        ReportHost host(engine);
        answerCustomer(host, value);
        // "Customer" is filled in by plain substitution and "Echo" by a formula, so the value
        // takes both ways to the page. Twice is 21 * 2, and the ampersand in Terms comes from the
        // template itself.
        const QStringList expected = {QStringLiteral("Customer: ") + value, QStringLiteral("Echo: ") + value,
                                      QStringLiteral("Twice: 42"), QStringLiteral("Terms & conditions")};

        ASSERT_TRUE(engine.printPDF(path("literal.pdf"), false));
        const QString text = pdfText(path("literal.pdf"));
        for (const QString& line : expected)
            EXPECT_TRUE(text.contains(line)) << line.toStdString() << " not in\n" << text.toStdString();

        ASSERT_TRUE(engine.printHTML(path("literal.html"), false));
        keepArtifact(path("literal.html"));
        EXPECT_EQ(htmlErrors(path("literal.html")), QString());
        const HtmlReport html = readHtml(path("literal.html"));
        for (const QString& line : expected)
            EXPECT_TRUE(html.texts.contains(line)) << line.toStdString() << " not in " << html.texts.join(" | ").toStdString();
        // The whole list is compared, so a <b> or <i> from a value that became markup would show
        // up as an extra tag.
        EXPECT_EQ(html.tags, (QJsonArray{"html", "head", "meta", "body"}))
            << "the value is text, not markup: " << QJsonDocument(html.tags).toJson().toStdString();
    }
}
