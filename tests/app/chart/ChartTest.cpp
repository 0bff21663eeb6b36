// Chart definition files read into Chart records, and the collections of a job kind.
#include "../TestHome.h"

#include "chart/definition/Chart.h"
#include "chart/definition/ChartCollection.h"
#include "chart/definition/ChartSuitability.h"
#include "chart/definition/ShippedCharts.h"
#include "jobs/ChartTemplate.h"

#include "foundation/Utils.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QSet>
#include <QTextStream>

namespace {

// Writes small chart definitions to disk, loads them with Chart::load or ChartCollection::reload,
// and checks the resulting fields, the order of the charts and what was logged. The helpers put,
// settings and putTemplate make the input, and errorLog reads back the reports, so a refusal can
// be told from a silent skip by counting lines. The last tests cover the registry of collections
// by kind and the installation of the shipped charts, whose templates, definitions, references and
// pictures are checked against each other.
class ChartTest : public TestHome {
protected:
    // Makes the parent folder first, because opening a QFile does not create it, and counts a
    // short write as a failure.
    static bool write(const QString& path, const QByteArray& bytes)
    {
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile file(path);
        return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
    }
    // The name includes its extension and may hold a subfolder, as in sub/inner.xml, which write
    // then creates.
    QString put(const QString& name, const QByteArray& bytes)
    {
        const QString path = Utils::GetTargetsFolder(Utils::ChartKind) + QLatin1Char('/') + name;
        EXPECT_TRUE(write(path, bytes));
        return path;
    }
    static QByteArray settings(const QByteArray& keys) { return "<?xml version=\"1.0\"?><settings>" + keys + "</settings>"; }
    // The lines of today's error log.
    QStringList errorLog() const
    {
        QStringList lines;
        const QDir logs(Utils::GetLogFolder());
        for (const QFileInfo& f : logs.entryInfoList(QDir::Files)) {
            if (!f.fileName().contains(QStringLiteral("Error")))
                continue;
            QFile file(f.filePath());
            // Lines are trimmed so that a test can compare their ends without minding the line
            // break style.
            if (file.open(QIODevice::ReadOnly))
                for (const QString& line : QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts))
                    lines << line.trimmed();
        }
        return lines;
    }
    // Writes no Chart key: a chart gets its category from the template that has the same name as
    // the chart.
    void putTemplate(const QString& name, const QByteArray& category)
    {
        EXPECT_TRUE(write(Utils::GetDataFolder() + QStringLiteral("/StandardTemplates/") + name + QStringLiteral(".xml"),
            "<StandardTemplate><Category>" + category + "</Category></StandardTemplate>"));
    }
};

TEST_F(ChartTest, DefaultsAndOneKeyAlone)
{
    Chart chart;
    ASSERT_TRUE(chart.load(QFileInfo(put(QStringLiteral("IT8.7.xml"), settings("<patchesx>12</patchesx>")))));
    EXPECT_EQ(chart.name, QStringLiteral("IT8.7")) << "the whole name, never the part before the first dot";
    // The file gives no date, so the record carries today's.
    EXPECT_EQ(chart.date, QDate::currentDate());
    EXPECT_EQ(chart.patchesx, 12);
    EXPECT_EQ(chart.patchesy, 33);
    // Still 45 times 33, the default grid, although patchesx is now 12: loading does not
    // recalculate the count.
    EXPECT_EQ(chart.numberofpatches, 1485);
    EXPECT_EQ(chart.targetsize.x, 220);
    EXPECT_EQ(chart.targetsize.y, 170);
    EXPECT_EQ(chart.file_format, QString::fromLatin1(chartLayoutNames[1]));
    EXPECT_TRUE(chart.save_cxf);
    EXPECT_FALSE(chart.cloud_connection);
    EXPECT_TRUE(chart.filename.isEmpty());
}

TEST_F(ChartTest, ValueFormsAndLengths)
{
    Chart chart;
    ASSERT_TRUE(chart.load(QFileInfo(put(QStringLiteral("forms.xml"),
        settings("<TargetSize.X>220500</TargetSize.X><pagesize.y>-1500</pagesize.y><patchsizex>5250</patchsizex>"
                 "<Deviceqmx>1</Deviceqmx><devicenox>7</devicenox><aperture2mm>true</aperture2mm>"
                 "<patchesy>abc</patchesy><scalefactor>0.5</scalefactor><borderleft>x</borderleft>"
                 "<comment> kept as is </comment><patchesx>3</patchesx><patchesx>4</patchesx>"
                 "<filename>a.pdf</filename><!-- note --><filename>b.pdf</filename><FileName>c.tif</FileName>"
                 "<save_cxf>0</save_cxf><name>other</name><unknown>1</unknown>")))));
    EXPECT_EQ(chart.targetsize.x, 220);
    EXPECT_EQ(chart.pagesize.y, -1) << "cut toward zero";
    EXPECT_DOUBLE_EQ(chart.patchsizex, 5.25);
    EXPECT_TRUE(chart.deviceqmx);
    // Flags are read as integers, and a value other than 0, here 7, sets them.
    EXPECT_TRUE(chart.devicenox);
    EXPECT_FALSE(chart.aperture2mm) << "\"true\" is no integer";
    // Unreadable text gives 0 and does not keep the default of 33.
    EXPECT_EQ(chart.patchesy, 0);
    EXPECT_DOUBLE_EQ(chart.scalefactor, 0.5);
    EXPECT_DOUBLE_EQ(chart.borderleft, 0.0);
    EXPECT_EQ(chart.comment, QStringLiteral(" kept as is "));
    EXPECT_EQ(chart.patchesx, 4) << "the last value wins";
    // Repeated filename keys add up in file order, unlike patchesx, where a repeat replaces the
    // value.
    EXPECT_EQ(chart.filename, (QStringList{"a.pdf", "b.pdf", "c.tif"}));
    EXPECT_TRUE(chart.save_cxf) << "not read from the file";
    // The name comes from the file, so the name key with the value other has no effect.
    EXPECT_EQ(chart.name, QStringLiteral("forms"));

    Chart cleared;
    ASSERT_TRUE(cleared.load(QFileInfo(put(QStringLiteral("cleared.xml"), settings("<deviceqmx>true</deviceqmx>")))));
    EXPECT_FALSE(cleared.deviceqmx);
}

TEST_F(ChartTest, OtherRootLoadsWithDefaultsBrokenFileIsLogged)
{
    Chart other;
    // A root other than settings is no error: loading succeeds, and the patchesx inside it is
    // ignored, so the default of 45 remains.
    EXPECT_TRUE(other.load(QFileInfo(put(QStringLiteral("other.xml"), "<chart><patchesx>3</patchesx></chart>"))));
    EXPECT_EQ(other.patchesx, 45);
    EXPECT_EQ(other.name, QStringLiteral("other"));
    EXPECT_TRUE(other.date.isValid());

    Chart broken;
    // The closing settings tag is missing, so the error appears after patchesx has been read. The
    // 3 must still not reach the record.
    EXPECT_FALSE(broken.load(QFileInfo(put(QStringLiteral("broken.xml"), "<settings><patchesx>3</patchesx>"))));
    EXPECT_EQ(broken.patchesx, 45) << "nothing of a broken file is stored";
    Chart missing;
    EXPECT_FALSE(missing.load(QFileInfo(QDir(home.path()).filePath(QStringLiteral("none.xml")))));
    const QStringList log = errorLog();
    // One line for the broken file and one for the missing one; the foreign root logs nothing.
    ASSERT_EQ(log.size(), 2);
    // Compared from the end, because what stands before the dash is not fixed by the test.
    EXPECT_TRUE(log[0].endsWith(QStringLiteral(" - Chart: Cannot read file broken.xml"))) << log[0].toStdString();
    EXPECT_TRUE(log[1].endsWith(QStringLiteral(" - Chart: Cannot open file none.xml"))) << log[1].toStdString();
}

TEST_F(ChartTest, ExternalEntityIsNotFetched)
{
    // A real, readable file, so that a parser which did follow the reference would bring its text
    // into the comment.
    const QString secret = QDir(home.path()).filePath(QStringLiteral("secret.txt"));
    ASSERT_TRUE(write(secret, "SECRET"));
    Chart chart;
    // The result of load is left open: refusing the file and skipping the entity are both fine, as
    // long as the text stays out.
    chart.load(QFileInfo(put(QStringLiteral("entity.xml"),
        "<?xml version=\"1.0\"?><!DOCTYPE settings [<!ENTITY x SYSTEM \"file://" + secret.toUtf8() + "\">]>"
        "<settings><comment>a&x;b</comment><patchesx>7</patchesx></settings>")));
    EXPECT_FALSE(chart.comment.contains(QStringLiteral("SECRET")));
    Chart dtd;
    // The same check for an external DTD, which a parser could fetch without the document using an
    // entity.
    dtd.load(QFileInfo(put(QStringLiteral("dtd.xml"),
        "<?xml version=\"1.0\"?><!DOCTYPE settings SYSTEM \"file://" + secret.toUtf8() + "\"><settings><comment>c</comment></settings>")));
    EXPECT_FALSE(dtd.comment.contains(QStringLiteral("SECRET")));
}

TEST_F(ChartTest, FileNamesFromDefinitionsStayInTheirFolder)
{
    const QString folder = QStringLiteral("/data/Chart");
    const struct {
        const char* name;
        const char* expected; // empty: refused
    } cases[] = {
        {"References/chart1.txt", "/data/Chart/References/chart1.txt"},
        {"References\\chart1.txt", "/data/Chart/References/chart1.txt"},
        {"./a/./b.png", "/data/Chart/a/b.png"},
        {"../x.png", ""},
        {"a/../../x.png", ""},
        {"a\\..\\b.png", ""},
        {"/etc/passwd", ""},
        {"\\etc\\passwd", ""},
        {"C:/x.png", ""},
        {".", ""},
    };
    // Backslashes count as separators, and single dots inside a path are dropped. A part of two
    // dots is refused even where the path would stay inside, as in a\..\b.png. Absolute paths,
    // drive letters and a lone dot, which names the folder itself, are refused too.
    for (const auto& c : cases)
        EXPECT_EQ(Chart::fileInFolder(folder, QString::fromLatin1(c.name)), QString::fromLatin1(c.expected)) << c.name;
    // Seven of the ten names are refused, with one log line for each.
    EXPECT_EQ(errorLog().size(), 7);
    EXPECT_TRUE(Chart::fileInFolder(folder, QString()).isEmpty());
    EXPECT_EQ(errorLog().size(), 7) << "an empty name is no refusal";
}

TEST_F(ChartTest, CollectionLoadsXmlFilesOfTheFolderOnly)
{
    // These two differ after the first dot, so a name cut there would make both of them a.
    put(QStringLiteral("a.xml"), settings("<patchesx>1</patchesx>"));
    put(QStringLiteral("a.b.xml"), settings("<patchesx>2</patchesx>"));
    // Four files that must not show up: an extension in capitals, a file in a subfolder, a hidden
    // one and a broken one.
    put(QStringLiteral("upper.XML"), settings(""));
    put(QStringLiteral("sub/inner.xml"), settings(""));
    put(QStringLiteral(".hidden.xml"), settings(""));
    put(QStringLiteral("broken.xml"), "<settings>");
    put(QStringLiteral("IT8.xml"), settings(""));
    ChartCollection collection(Utils::ChartKind);
    collection.reload();
    QStringList names;
    for (const Chart* chart : collection.charts)
        names << chart->name;
    names.sort();
    EXPECT_EQ(names, (QStringList{"IT8", "a", "a.b"})) << "each chart by its whole name";
    ASSERT_NE(collection.chartByName(QStringLiteral("a")), nullptr);
    EXPECT_EQ(collection.chartByName(QStringLiteral("a"))->patchesx, 1);
    ASSERT_NE(collection.chartByName(QStringLiteral("a.b")), nullptr);
    EXPECT_EQ(collection.chartByName(QStringLiteral("a.b"))->patchesx, 2);
    // Lookup minds case, so A does not find a.
    EXPECT_EQ(collection.chartByName(QStringLiteral("A")), nullptr);
    // True turns the names to lower case in the returned list; the charts keep theirs, as the call
    // with false shows.
    const QList<ChartNameDate> lower = collection.nameDateList(true);
    ASSERT_EQ(lower.size(), 3);
    EXPECT_EQ(lower[0].name, QStringLiteral("it8"));
    EXPECT_EQ(collection.nameDateList(false)[0].name, QStringLiteral("IT8"));
    EXPECT_TRUE(lower[0].date.isValid());
    collection.reload();
    EXPECT_EQ(collection.count(), 3) << "a reload replaces, it does not add";
    collection.clear();
    EXPECT_EQ(collection.count(), 0);
}

TEST_F(ChartTest, CalibrationChartsFirstReversedInKindEight)
{
    // X and Y have the calibration category alone, W has it next to another, and A does not have
    // it.
    putTemplate(QStringLiteral("X"), "Sensing Unit Calibration");
    putTemplate(QStringLiteral("Y"), "Sensing Unit Calibration");
    putTemplate(QStringLiteral("W"), "Sensing Unit Calibration, Gloss");
    putTemplate(QStringLiteral("A"), "Gloss");
    // Written to the folder of ChartKind, yet both collections below are expected to list these
    // charts.
    for (const char* name : {"A", "W", "X", "Y"})
        put(QString::fromLatin1(name) + QStringLiteral(".xml"), settings(""));
    auto namesOf = [](const ChartCollection& c) {
        QStringList names;
        for (const Chart* chart : c.charts)
            names << chart->name + QLatin1Char(':') + chart->category;
        return names;
    };
    ChartCollection calibration(Utils::SecondChartKind);
    calibration.reload();
    // Charts whose whole category is the calibration one move to the front in reverse order, so Y
    // comes before X. W has a second category and stays behind A in name order.
    EXPECT_EQ(namesOf(calibration),
        (QStringList{"Y:Sensing Unit Calibration", "X:Sensing Unit Calibration", "A:Gloss", "W:Sensing Unit Calibration, Gloss"}));
    ChartCollection charts(Utils::ChartKind);
    charts.reload();
    // For this kind the calibration category changes nothing and the order is by name.
    EXPECT_EQ(namesOf(charts),
        (QStringList{"A:Gloss", "W:Sensing Unit Calibration, Gloss", "X:Sensing Unit Calibration", "Y:Sensing Unit Calibration"}));
}

TEST_F(ChartTest, CollectionsAreFoundByKind)
{
    ChartCollection vlt(Utils::VltKind);
    // A kind with nothing registered gives null, so callers have to check.
    EXPECT_EQ(chartCollectionOfKind(4), nullptr);
    registerChartCollection(4, &vlt);
    EXPECT_EQ(chartCollectionOfKind(4), &vlt);
    EXPECT_EQ(chartCollectionOfKind(3), nullptr);
    // Registering null takes the entry out. This has to happen before the local vlt goes out of
    // scope, or the registry would keep a pointer to a destroyed collection.
    registerChartCollection(4, nullptr);
    EXPECT_EQ(chartCollectionOfKind(4), nullptr);
}

} // namespace

// The shipped charts hang together: every template names a shipped chart, every chart's reference
// is there with one row per patch and its own device values per patch. A user's file of the same
// name is never replaced, and a second start writes nothing.
TEST_F(ChartTest, ShippedChartsInstallWhereMissingAndHangTogether)
{
    const QString templates = Utils::GetDataFolder() + QStringLiteral("/StandardTemplates");
    QDir().mkpath(templates);
    // Placed before installing, under the name of a shipped template, to stand for a user's own
    // file.
    QFile own(templates + QStringLiteral("/Tessora RGB 100.xml"));
    ASSERT_TRUE(own.open(QIODevice::WriteOnly));
    own.write("<StandardTemplate><Chart>Mine</Chart></StandardTemplate>");
    own.close();

    const QStringList written = ShippedCharts::installMissing();
    // Three charts: definition, reference, preview, template and the template's picture; the category file;
    // the three charts' definitions, references and previews for output control and for image quality; and
    // image quality's test form with its reference and preview; the multicolour data set.
    EXPECT_EQ(written.size(), 15 + 2 * 9 + 3 + 1) << written.join('\n').toStdString();
    EXPECT_TRUE(written.contains(Utils::GetDataFolder() + QStringLiteral("/MulticolorReference.txt")));
    for (int kind : {Utils::VltKind, Utils::PictalKind})
        EXPECT_TRUE(QFile::exists(Utils::GetTargetsFolder(kind) + QStringLiteral("/Tessora CMYK 100.xml"))) << kind;
    EXPECT_FALSE(written.contains(own.fileName()));
    // The content is checked as well, since a file could be replaced without being listed.
    ASSERT_TRUE(own.open(QIODevice::ReadOnly));
    EXPECT_TRUE(own.readAll().contains("Mine"));
    // The first call has filled the gaps, so nothing is left to write.
    EXPECT_TRUE(ShippedCharts::installMissing().isEmpty());

    ChartCollection collection(Utils::ChartKind);
    collection.reload();
    ASSERT_EQ(collection.count(), 3);
    QList<ChartTemplate*> list;
    QStringList categories;
    loadTemplatesFromFolder(templates, list, categories);
    EXPECT_EQ(categories, (QStringList{"CMYK", "RGB"}));
    int named = 0;
    for (const ChartTemplate* t : list) {
        QString chartName;
        // The user's template names a chart that does not exist, so it is passed over, which
        // leaves two of the three.
        if (t->getValue(QStringLiteral("Chart"), chartName) && chartName != QLatin1String("Mine")) {
            EXPECT_NE(collection.chartByName(chartName), nullptr) << chartName.toStdString();
            ++named;
        }
    }
    EXPECT_EQ(named, 2);
    // The list holds plain pointers that the test must delete. No assertion between loading and
    // this line ends the test early.
    qDeleteAll(list);
    for (const Chart* chart : collection.charts) {
        EXPECT_EQ(chart->numberofpatches, chart->patchesx * chart->patchesy * chart->numberofpages) << chart->name.toStdString();
        QFile reference(Utils::GetChartFolder() + QLatin1Char('/') + chart->referencefile);
        ASSERT_TRUE(reference.open(QIODevice::ReadOnly)) << reference.fileName().toStdString();
        // The reference is expected with CR LF line ends; split at LF alone, the lines would keep
        // a CR and the markers would not match.
        QStringList rows = QString::fromLatin1(reference.readAll()).split(QStringLiteral("\r\n"));
        // indexOf compares whole lines, so BEGIN_DATA_FORMAT is not mistaken for the start of the
        // data.
        rows = rows.mid(rows.indexOf(QStringLiteral("BEGIN_DATA")) + 1);
        rows = rows.mid(0, rows.indexOf(QStringLiteral("END_DATA")));
        ASSERT_EQ(rows.size(), chart->numberofpatches) << chart->name.toStdString();
        QSet<QString> values;
        // Leaves out the first two columns and keeps the rest of the row. Two patches with equal
        // values there would fall together in the set and make it smaller than the row count.
        for (const QString& row : rows)
            values.insert(row.section(QLatin1Char('\t'), 2));
        EXPECT_EQ(values.size(), rows.size()) << chart->name.toStdString();
        // The chart-definition page and the templates list show the chart's picture.
        const QImage preview(Utils::GetChartFolder() + QLatin1Char('/') + chart->previewfile);
        EXPECT_EQ(preview.width(), 131) << chart->previewfile.toStdString();
        // This picture lies beside the templates and is found by the chart's name, apart from the
        // preview in the chart folder.
        EXPECT_FALSE(QImage(templates + QLatin1Char('/') + chart->name + QStringLiteral(".png")).isNull())
            << chart->name.toStdString();
        // Made for every table: picked on each without a warning, marked in the lines the list marks.
        for (const char* model : {"zudiruv pivra ver: 3.72", "zudiruv qmx ver: 4.00", "zudiruv qmx pvq ver: 6.82",
                                  "zudiruv t40 ver: 4.19", "zudiruv t50 rt ver: 3.60"}) {
            // Built anew for each model, so no setting carries over from the one before.
            ChartInstrument instrument;
            instrument.model = QLatin1String(model);
            instrument.connectionExists = instrument.connected = true;
            instrument.pivra = instrument.model.contains(QLatin1String("pivra"));
            instrument.smallestAperture = [] { return 2; };
            EXPECT_TRUE(chartSuitsInstrument(*chart, instrument)) << chart->name.toStdString() << " on " << model;
        }
        // Marking is checked for three of the five models; for the t40 and t50 the test asks no
        // more than that the chart suits them.
        for (const char* model : {"zudiruv pivra ver: 3.72", "zudiruv qmx ver: 4.00", "zudiruv qmx pvq ver: 6.82"})
            EXPECT_TRUE(chartMarkedForModel(*chart, QLatin1String(model))) << chart->name.toStdString() << " on " << model;
    }
}
