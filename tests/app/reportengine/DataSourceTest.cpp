// Data sources of a page: rows in the template, a plug-in of our own, an SQLite query.
#include "ReportTestSupport.h"

#include "reportengine/RptDsInline.h"
#include "reportengine/RptDsPlugin.h"
#include "reportengine/RptEngine.h"
#include "reportengine/RptSql.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTextCodec>

#include <gtest/gtest.h>

namespace {

// Writes a one-page template holding the given data sources and loads it.
bool loadSources(RptEngine& engine, const QTemporaryDir& dir, const QString& sources)
{
    // The file name is fixed, so another load with the same directory overwrites the previous
    // template. Tests that load several times rely on this.
    const QString path = dir.filePath("template.xml");
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    // The sources go in as raw XML, so callers escape their own attribute values and text. The
    // single Report element becomes page 0, which the tests ask for.
    file.write(("<Reports><Report>" + sources + "</Report></Reports>").toUtf8());
    file.close();
    return engine.loadReport(path);
}

QString escaped(const QString& text) { return text.toHtmlEscaped(); }

// A database made by the sqlite3 program, not by the code under test.
bool makeDatabase(const QString& path, const QString& sql)
{
    // The arguments are passed as a list without a shell, so quotes and semicolons in the SQL need
    // no extra escaping. If the program cannot be started, waitForFinished returns false and the
    // fixture's setup fails.
    QProcess sqlite;
    sqlite.start("sqlite3", {path, sql});
    return sqlite.waitForFinished(60000) && sqlite.exitCode() == 0;
}

} // namespace

TEST(InlineSource, RecordsNamesAndCounts)
{
    RptEngine engine;
    ASSERT_TRUE(engine.loadReport(reportFixture("inline_source.xml")));
    engine.prepareDataSets();
    RptPageObject* page = engine.getPage(0);
    ASSERT_NE(page->inlineDataSource, nullptr);
    EXPECT_EQ(page->sqlDataSource, nullptr) << "\"sql\" in lower case is ignored";
    EXPECT_EQ(engine.dataSetRecordCountByName(0, "inks"), 2);
    EXPECT_EQ(engine.dataSetRecordCountByName(0, "headed"), 5) << "rowCount, whatever the rows";

    // The page keeps the later of its two sources, "headed", so the values of "inks" cannot be
    // read through the page. This second copy is fed the same kind of element by hand.
    RptDsInline inks(&engine);
    QDomDocument document;
    document.setContent(QStringLiteral("<DataSource type='INLINE' name='inks' rowCount='2' delimiter=';'>"
                                       "<Row value='id;name'/><Row value='1;Alpha'/><Row value='2;Beta'/>"
                                       "</DataSource>"));
    inks.setProperty(document.documentElement());
    // The first Row names the columns, so record 0 is "1;Alpha". Names match by case, and an
    // unknown column or a record before the first or past the last gives an empty string.
    struct { const char* column; int record; const char* value; } cases[] = {
        {"name", 0, "Alpha"}, {"name", 1, "Beta"}, {"id", 1, "2"}, {"name", 2, ""}, {"Name", 0, ""}, {"name", -1, ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(inks.getFieldValue(c.column, c.record), QString::fromLatin1(c.value)) << c.column << c.record;

    auto* headed = page->inlineDataSource;
    EXPECT_EQ(headed->dsName, "headed") << "the later source is the page's";
    EXPECT_EQ(headed->getFieldValue("name", 0), "first") << "the first Row is not a record";
    EXPECT_EQ(headed->getFieldValue("name", 1), "second");
    EXPECT_EQ(headed->getFieldValue("name", 3), "");
}

// Hands the test plug-in a file path through the environment. The plug-in creates that file when
// it is loaded, so the file's existence tells whether library code ran. The variable has to be set
// before a template's data sets are prepared, and it is removed afterwards so that other tests in
// the process do not see it.
class PluginSource : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        marker = dir.filePath("marker");
        qputenv("TESSORA_TEST_PLUGIN_MARKER", QFile::encodeName(marker));
    }
    void TearDown() override { qunsetenv("TESSORA_TEST_PLUGIN_MARKER"); }

    QString pluginSource(const QString& plugin) const
    {
        // The first line of the data holds the column names, which leaves two records: Ada and
        // Grace.
        return "<DataSource type='INLINE' name='people' dsAliasName='people' plugin='" + escaped(plugin)
            + "'><Data><![CDATA[name;city\nAda;London\nGrace;Arlington]]></Data></DataSource>";
    }

    QTemporaryDir dir;
    QString marker;
};

TEST_F(PluginSource, ServesCountsAndValuesFromTheProgramsPluginFolder)
{
    EXPECT_EQ(RptDsPlugin::pluginFolder(), QCoreApplication::applicationDirPath() + "/plugins");
    RptEngine engine;
    ASSERT_TRUE(loadSources(engine, dir, pluginSource("tessora_test_report_plugin")));
    engine.prepareDataSets();
    EXPECT_TRUE(QFile::exists(marker));
    EXPECT_EQ(engine.dataSetRecordCountByName(0, "people"), 2);
    RptDsAbstract* source = engine.getPage(0)->inlineDataSource;
    ASSERT_NE(source, nullptr);
    EXPECT_EQ(source->getFieldValue("city", 1), "Arlington");
    EXPECT_EQ(source->getFieldValue("name", 0), "Ada");
    // No such column exists in the data above; the plug-in itself answers this name to report what
    // it was given.
    EXPECT_EQ(source->getFieldValue("sawTemplate", 0), "yes") << "loadXML got the template";
}

TEST_F(PluginSource, PathsAreRefusedAndNothingIsLoaded)
{
    // The very same library, reachable by path: loading it would write the marker.
    const QString copy = dir.filePath("tessora_test_report_plugin.so");
    ASSERT_TRUE(QFile::copy(TESSORA_TEST_PLUGIN_FILE, copy));
    // Climbs from the plug-in folder to the copy, so this case names an existing library by a
    // relative path.
    const QString relative = QDir(RptDsPlugin::pluginFolder()).relativeFilePath(copy);
    // The cases are an absolute path, a relative one, a path that leads back into a folder named
    // plugins, a backslash and a drive prefix. The library's bare name, used in the test above, is
    // what gets loaded.
    for (const QString& plugin : {copy, relative, QStringLiteral("../plugins/tessora_test_report_plugin"),
                                  QStringLiteral("plugins\\tessora_test_report_plugin"),
                                  QStringLiteral("C:tessora_test_report_plugin")}) {
        // Each case gets a new engine and log, but the marker is shared: a single load would leave
        // the file behind and fail the later cases too.
        RptEngine engine;
        MessageLogCapture log;
        ASSERT_TRUE(loadSources(engine, dir, pluginSource(plugin)));
        engine.prepareDataSets();
        EXPECT_FALSE(QFile::exists(marker)) << plugin.toStdString();
        EXPECT_TRUE(log.contains("refused")) << plugin.toStdString();
        EXPECT_EQ(engine.dataSetRecordCountByName(0, "people"), 0);
        EXPECT_EQ(engine.getPage(0)->inlineDataSource->getFieldValue("name", 0), "");
    }
}

TEST_F(PluginSource, MissingLibraryServesNothing)
{
    RptEngine engine;
    MessageLogCapture log;
    ASSERT_TRUE(loadSources(engine, dir, pluginSource("no_such_plugin")));
    engine.prepareDataSets();
    EXPECT_TRUE(log.contains("Loading failed!"));
    EXPECT_EQ(engine.dataSetRecordCountByName(0, "people"), 0);
}

// Builds a new database file for each test, so the update statement in one test cannot change the
// rows another one reads. The maker column holds Latin-1 bytes as blobs, which leaves their
// decoding to the source's character set.
class SqlSource : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        database = dir.filePath("inks.sqlite");
        ASSERT_TRUE(makeDatabase(database,
            "create table inks(id integer, name text, maker blob);"
            "insert into inks values(1,'Cyan',X'4DFC6C6C6572');"  // "Müller" in Latin-1
            "insert into inks values(2,'Magenta',X'4AE972F46D65');" // "Jérôme"
            "insert into inks values(3,'Yellow',NULL);"));
    }
    QString sqlSource(const QString& name, const QString& query, const QString& extra = {}) const
    {
        // The source's name doubles as its connection name, so two sources on one page ask for
        // separate connections. The line breaks and indentation around the query are there to be
        // trimmed, and escaping lets a condition such as "id < 3" pass through the XML.
        return "<DataSource type='SQL' name='" + name + "' dbType='QSQLITE' dbConnectionName='" + name
            + "' dbName='" + escaped(database) + "' " + extra + ">\n  " + escaped(query) + "\n</DataSource>";
    }

    QTemporaryDir dir;
    QString database;
};

TEST_F(SqlSource, CountsValuesAndTheFieldNameWord)
{
    RptEngine engine;
    MessageLogCapture log;
    ASSERT_TRUE(loadSources(engine, dir, sqlSource("inks", "select id, name from inks order by id")));
    engine.prepareDataSets();
    RptSql* sql = engine.getPage(0)->sqlDataSource;
    ASSERT_NE(sql, nullptr);
    EXPECT_TRUE(log.contains("open DB"));
    EXPECT_EQ(sql->connection().sqlQuery, "select id, name from inks order by id") << "trimmed";
    EXPECT_EQ(engine.dataSetRecordCountByName(0, "inks"), 3);
    EXPECT_EQ(sql->getRecordCount(), 3);
    EXPECT_EQ(sql->fieldNames, (QStringList{"id", "name"}));
    EXPECT_EQ(sql->rows.value(1), (QStringList{"2", "Magenta"}));
    // Record 2 is read before record 0, so values must be available in any order and not just
    // while stepping forward.
    EXPECT_EQ(sql->getFieldValue("name", 2), "Yellow");
    EXPECT_EQ(sql->getFieldValue("name", 0), "Cyan");
    // This word is answered without consulting the records: the query has no such column, and
    // record 7 lies beyond the three rows.
    EXPECT_EQ(sql->getFieldValue("fieldName", 7), "as");
    // Records count from 0, so 3 is the first one past the end; it gives an empty string and a log
    // entry.
    EXPECT_EQ(sql->getFieldValue("name", 3), "");
    EXPECT_TRUE(log.contains("recNo more than recordCount"));
    EXPECT_EQ(sql->getFieldValue("nosuchcolumn", 0), "");
}

TEST_F(SqlSource, StatementWithoutResultHasNoRecords)
{
    RptEngine engine;
    ASSERT_TRUE(loadSources(engine, dir, sqlSource("change", "update inks set name = 'Black' where id = 3")));
    engine.prepareDataSets();
    EXPECT_EQ(engine.getPage(0)->sqlDataSource->getRecordCount(), 0);
    EXPECT_EQ(engine.dataSetRecordCountByName(0, "change"), 0);
    // A statement that runs but returns no rows still gets an entry in the list, with a count of
    // 0. A failing query, tested below, gets none.
    ASSERT_EQ(engine.dataSetList().size(), 1);
}

TEST_F(SqlSource, SecondSourceCountOverwritesDataSetOne)
{
    RptEngine engine;
    ASSERT_TRUE(loadSources(engine, dir,
        sqlSource("first", "select * from inks") + sqlSource("second", "select * from inks where id < 3")));
    engine.prepareDataSets();
    EXPECT_EQ(engine.getPage(0)->sqlDataSource->dsName, "second");
    ASSERT_EQ(engine.dataSetList().size(), 1) << "the second count replaces the first entry";
    // The surviving entry mixes both sources: it keeps the name of the first one, but its count of
    // 2 comes from the second query, as the table has three rows.
    EXPECT_EQ(engine.dataSetList()[0].dataSetName, "first");
    EXPECT_EQ(engine.dataSetList()[0].recordCount, 2);
}

TEST_F(SqlSource, FailingQueryIsLoggedAndNotCounted)
{
    RptEngine engine;
    MessageLogCapture log;
    ASSERT_TRUE(loadSources(engine, dir, sqlSource("broken", "select * from no_such_table")));
    engine.prepareDataSets();
    EXPECT_TRUE(engine.dataSetList().isEmpty());
    EXPECT_EQ(engine.getPage(0)->sqlDataSource->getFieldValue("name", 0), "");
    EXPECT_TRUE(log.contains("Query is not active"));
}

TEST_F(SqlSource, CharsetDecodesThisSourceOnly)
{
    // Taken before the load so that the pointer can be compared afterwards; a source that switched
    // the process-wide codec would affect text conversion elsewhere.
    QTextCodec* localeCodec = QTextCodec::codecForLocale();
    RptEngine engine;
    ASSERT_TRUE(loadSources(engine, dir,
        sqlSource("latin", "select maker from inks order by id", "charsetCoding='ISO-8859-1'")
        + "<DataSource type='INLINE' name='other' rowCount='0' delimiter=';'><Row value='a'/></DataSource>"));
    engine.prepareDataSets();
    RptSql* sql = engine.getPage(0)->sqlDataSource;
    EXPECT_EQ(sql->getFieldValue("maker", 0), QString::fromUtf8("Müller"));
    EXPECT_EQ(sql->getFieldValue("maker", 1), QString::fromUtf8("Jérôme"));
    // The stored rows hold decoded text too, not just the values returned by getFieldValue.
    EXPECT_EQ(sql->rows.value(0).value(0), QString::fromUtf8("Müller"));
    EXPECT_EQ(sql->getFieldValue("maker", 2), "");
    EXPECT_EQ(QTextCodec::codecForLocale(), localeCodec) << "the process codec is not touched";

    RptEngine plain;
    // The same bytes without a character set: the byte FC is "ü" in Latin-1 but is not valid
    // UTF-8, so the name must not come out right by accident.
    ASSERT_TRUE(loadSources(plain, dir, sqlSource("raw", "select maker from inks order by id")));
    plain.prepareDataSets();
    EXPECT_NE(plain.getPage(0)->sqlDataSource->getFieldValue("maker", 0), QString::fromUtf8("Müller"));
}

TEST(SqlCoding, OnlyPlainCharacterSetNamesReachSetNames)
{
    for (const char* good : {"utf8", "latin1", "utf8mb4", "cp1251", "A_1"})
        EXPECT_TRUE(RptSql::isSafeCoding(good)) << good;
    // Quotes, spaces, semicolons and hyphens are refused, as is an empty name. The last entry
    // consists of plain letters, so it is its length of 33 characters that rules it out.
    for (const char* bad : {"", "utf8'; drop table x; --", "latin 1", "utf-8", "x'", "abcdefghijabcdefghijabcdefghijabc"})
        EXPECT_FALSE(RptSql::isSafeCoding(bad)) << bad;
}
