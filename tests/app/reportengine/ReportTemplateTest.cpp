// Reading report templates: pages, script, data sets asked from the host, failures.
#include "ReportTestSupport.h"

#include "reportengine/RptBandObject.h"
#include "reportengine/RptEngine.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

// Checks what an engine holds after loading templates: its pages and script text, what a failed or
// repeated load leaves in place, and how data-set sizes are asked from the host and kept. The
// data-set tests follow the path from prepareDataSets through the setDSInfo signal, whose handler
// fills in recordCount, to the lookups by number and by name. The last test looks up signals and
// slots by signature text, as string-based connections do. Each test builds its own engine, so
// nothing is shared between them.
TEST(ReportTemplate, PagesAndCdataScriptInTemplateOrder)
{
    RptEngine engine;
    ASSERT_TRUE(engine.loadReport(reportFixture("invalid/two_pages_script.xml")));
    ASSERT_EQ(engine.pageList.size(), 2);
    // Two countings meet here: getPage takes an index from 0, while pageNo starts at 1.
    EXPECT_EQ(engine.getPage(0)->pageNo, 1);
    EXPECT_EQ(engine.getPage(1)->pageNo, 2);
    EXPECT_EQ(engine.getPage(1)->orientation, 1);
    EXPECT_EQ(engine.scriptText(), "var total = 1 + 2;");
    // An index outside the list gives a null pointer on either side.
    EXPECT_EQ(engine.getPage(-1), nullptr);
    EXPECT_EQ(engine.getPage(2), nullptr);
    // Scripts see the pages through the property.
    EXPECT_EQ(engine.property("pageList").value<PageList>().size(), 2);
}

TEST(ReportTemplate, ScriptWithoutCdataLeavesTheScriptText)
{
    RptEngine engine;
    ASSERT_TRUE(engine.loadReport(reportFixture("text_script.xml")));
    EXPECT_EQ(engine.pageList.size(), 1);
    EXPECT_TRUE(engine.scriptText().isEmpty());

    // The same engine loads twice more: the pages come from the latest file, but the script text
    // outlives a load that brings no CDATA.
    ASSERT_TRUE(engine.loadReport(reportFixture("invalid/two_pages_script.xml")));
    ASSERT_TRUE(engine.loadReport(reportFixture("text_script.xml")));
    EXPECT_EQ(engine.scriptText(), "var total = 1 + 2;") << "a later text Script keeps the earlier CDATA";
}

TEST(ReportTemplate, MalformedOrMissingFileKeepsTheLoadedPages)
{
    RptEngine engine;
    ASSERT_TRUE(engine.loadReport(reportFixture("invalid/two_pages_script.xml")));
    // The pointer is kept so that the last check can show that the page object itself survived,
    // not an equal one built anew.
    RptPageObject* first = engine.getPage(0);
    {
        // Each attempt has a capture in a block of its own, so the second log starts empty.
        MessageLogCapture log;
        EXPECT_FALSE(engine.loadReport(reportFixture("invalid/malformed.xml")));
        EXPECT_TRUE(log.contains("Report file not found"));
    }
    {
        MessageLogCapture log;
        EXPECT_FALSE(engine.loadReport(reportFixture("no-such-template.xml")));
        // Unlike the malformed file, a missing one fails without a message; only the return value
        // tells.
        EXPECT_TRUE(log.messages.isEmpty());
    }
    ASSERT_EQ(engine.pageList.size(), 2);
    EXPECT_EQ(engine.getPage(0), first);
}

TEST(ReportTemplate, HostIsAskedForEveryMasterDataNumber)
{
    RptEngine engine;
    ASSERT_TRUE(engine.loadReport(reportFixture("invalid/two_pages_script.xml")));
    QSignalSpy spy(&engine, &RptEngine::setDSInfo);
    QList<DataSetInfo> asked;
    QObject::connect(&engine, &RptEngine::setDSInfo, [&asked](DataSetInfo& info) {
        // Copied before the answer is filled in, so the checks below see the request as the engine
        // sent it, with a count of 0.
        asked.append(info);
        info.recordCount = 10 * info.dataSetNo; // the host answers
    });
    engine.prepareDataSets();

    EXPECT_EQ(spy.count(), 3);
    ASSERT_EQ(asked.size(), 3);
    // The second data set has no name, so it is asked for all the same and can be told apart only
    // by its number.
    const struct { const char* name; int number; } expected[] = {{"patches", 1}, {"", 2}, {"notes", 3}};
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(asked[i].dataSetName, QString::fromLatin1(expected[i].name)) << i;
        EXPECT_EQ(asked[i].dataSetNo, expected[i].number);
        EXPECT_EQ(asked[i].reportPage, 0);
        EXPECT_EQ(asked[i].recordCount, 0);
    }
    // The handler's answers, 10, 20 and 30 for the numbers 1 to 3, must have been written back
    // into the engine's list through the reference.
    EXPECT_EQ(engine.dataSetRecordCount(0, 3), 30);
    EXPECT_EQ(engine.dataSetRecordCountByName(0, "patches"), 10);
    // Page index 1 has no such data set, and an unknown one counts as 0 records.
    EXPECT_EQ(engine.dataSetRecordCount(1, 1), 0);

    // A second run asks again from an empty list.
    engine.prepareDataSets();
    // Three and not six: the second run replaces the entries instead of adding to them.
    EXPECT_EQ(engine.dataSetList().size(), 3);
}

TEST(ReportTemplate, DataSetCountsByNumberAndName)
{
    RptEngine engine;
    // The rows read name, page, number, count. Name "a" occurs twice on page 0 so that lookups by
    // name have to choose.
    engine.dataSetList() = {{"a", 0, 1, 4}, {"a", 0, 2, 7}, {"b", 1, 1, 9}};
    EXPECT_EQ(engine.dataSetRecordCountByName(0, "a"), 7) << "the last match wins";
    EXPECT_EQ(engine.dataSetRecordCount(0, 2), 7);
    EXPECT_EQ(engine.dataSetRecordCount(0, 3), 0);

    // Without a name or number, only number 1 of the given page is changed: the first row goes
    // from 4 to 5 and the other two keep 7 and 9.
    EXPECT_TRUE(engine.setDataSetRecordCount(0, 5));
    EXPECT_EQ(engine.dataSetList()[0].recordCount, 5);
    EXPECT_EQ(engine.dataSetList()[1].recordCount, 7) << "only data-set number 1";
    EXPECT_EQ(engine.dataSetList()[2].recordCount, 9) << "only that page";
    // No row belongs to page 2, so nothing is set and the call says so.
    EXPECT_FALSE(engine.setDataSetRecordCount(2, 5));
    EXPECT_TRUE(engine.setDataSetRecordCountByName(0, "a", 3));
    EXPECT_EQ(engine.dataSetList()[1].recordCount, 3);
    // "a" exists only on page 0; name and page must both match.
    EXPECT_FALSE(engine.setDataSetRecordCountByName(1, "a", 3));
}

TEST(ReportTemplate, HostSignalsConnectByTheirNormalisedSignatures)
{
    RptEngine engine;
    const QMetaObject* meta = engine.metaObject();
    // String-based connections find a signal by its normalised text, so a changed parameter type
    // would break them only at run time.
    for (const char* signature : {"setValue(int,QString,QVariant&,int)", "setValueImage(int,QString,QImage&,int)",
                                  "setDSInfo(DataSetInfo&)", "setField(RptFieldObject&)", "newPage(int)",
                                  "previewDestroyed()"})
        EXPECT_GE(meta->indexOfSignal(QMetaObject::normalizedSignature(signature)), 0) << signature;
    // Normalising drops const from parameters passed by value, so a host that spells the signature
    // this way still finds the same signal.
    EXPECT_GE(meta->indexOfSignal(QMetaObject::normalizedSignature("setValue(const int, const QString, QVariant&, const int)")), 0);
    // For a slot with a default argument Qt's meta-object also lists the shorter form, so both
    // spellings can be connected.
    EXPECT_GE(meta->indexOfSlot("printPDF(QString)"), 0);
    EXPECT_GE(meta->indexOfSlot("printPDF(QString,bool)"), 0);
    EXPECT_GE(meta->indexOfSlot("printExec()"), 0);
}
