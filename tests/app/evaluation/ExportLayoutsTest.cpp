// The export layouts for outside profiling packages: field counts read back by Little CMS's IT8
// reader where the layout is CGATS, line structure of the others, and the writer choice.
#include "ErrorLogText.h"
#include "LibraryHome.h"

#include "evaluation/TargetUtil.h"

#include "foundation/Utils.h"

#include "kandrel/target.h"

#include <QDir>
#include <QFile>
#include <QProcess>

#include <cstring>

#include <sys/stat.h>

namespace {

class ExportLayoutsTest : public LibraryHome {
protected:
    void SetUp() override
    {
        LibraryHome::SetUp();
        target.Patches_X = 2;
        target.Patches_Y = 2;
        target.Number_of_Pages = 1;
        target.Number_of_Patches = 4;
        ASSERT_EQ(Zudiruv_InitTarget(&target), 1);
        for (int n = 0; n < 4; ++n) {
            ZudiruvData& p = target.Row_Table[n / 2][n % 2];
            p.Lab_L = 90 - n * 10;
            p.Lab_a = n;
            p.Lab_b = -n;
            for (int k = 0; k < ZUDIRUV_SPECTRUM_COUNT; ++k)
                p.Spectrum[k] = 0.5 + 0.01 * n;
        }
        std::strcpy(target.Originator_Line, "ORIGINATOR\t\"Quenvari Tessora\"\r\n");
        std::strcpy(target.Instrument_Info, "Zudiruv QMX");
        reference = home.path() + "/ref.txt";
        QFile file(reference);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("CGATS.17\nORIGINATOR \"maker\"\nDESCRIPTOR \"Four patches\"\nNUMBER_OF_FIELDS 9\nBEGIN_DATA_FORMAT\n"
                   "SAMPLE_ID SAMPLE_NAME CMYK_C CMYK_M CMYK_Y CMYK_K LAB_L LAB_A LAB_B\nEND_DATA_FORMAT\n"
                   "NUMBER_OF_SETS 4\nBEGIN_DATA\n1 A1 0 0 0 0 95 0 0\n2 A2 100 0 0 0 55 -37 -50\n"
                   "3 B1 0 100 0 0 48 74 -3\n4 B2 0 0 0 100 16 0 0\nEND_DATA\n");
        file.close();
        std::strcpy(target.Reference_File_Name, QFile::encodeName(reference).constData());
        output = home.path() + "/out";
        std::strcpy(target.Output_File_Name, QFile::encodeName(output).constData());
        std::strcpy(target.Output_File_Name_Ext, "txt");
    }
    void TearDown() override { Zudiruv_FreeTarget(&target); }

    // A reference file of the home folder with the given field line and rows (blank-separated).
    QString writeReference(const QString& name, const QByteArray& fields, const QList<QByteArray>& rows)
    {
        QByteArray text = "CGATS.17\nNUMBER_OF_FIELDS " + QByteArray::number(fields.split(' ').size())
            + "\nBEGIN_DATA_FORMAT\n" + fields + "\nEND_DATA_FORMAT\nNUMBER_OF_SETS " + QByteArray::number(rows.size())
            + "\nBEGIN_DATA\n";
        for (const QByteArray& row : rows)
            text += row + '\n';
        text += "END_DATA\n";
        const QString path = home.path() + '/' + name;
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly) && file.write(text) == text.size());
        return path;
    }
    // The Cromanet layout's own reference: its nine fields first, in its order, then Lab; its rows
    // give the patches of the chart's rows left to right, as their ROW and COL say.
    QString cromanetReference()
    {
        return writeReference("cromanet.txt", "SAMPLE_ID SAMPLE_NAME CMYK_C CMYK_M CMYK_Y CMYK_K SECTION ROW COL LAB_L LAB_A LAB_B",
            {"1 A1 0 0 0 0 1 1 1 95 0 0", "2 A2 100 0 0 0 1 1 2 55 -37 -50", "3 B1 0 100 0 0 1 2 1 48 74 -3",
                "4 B2 0 0 0 100 1 2 2 16 0 0"});
    }

    QString it8dump(const QString& path)
    {
        QProcess p;
        p.start(IT8DUMP_PATH, {path});
        p.waitForFinished(60000);
        EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
        return QString::fromLatin1(p.readAllStandardOutput());
    }
    QByteArray outputText()
    {
        QFile f(output + ".txt");
        EXPECT_TRUE(f.open(QIODevice::ReadOnly));
        return f.readAll();
    }

    ZudiruvTarget target{};
    QString reference, output;
};

} // namespace

TEST_F(ExportLayoutsTest, PressSignLoadsInLittleCmsWithItsFieldCount)
{
    std::strcpy(target.File_Format, "Bodoni Systems pressSIGN");
    target.Save_Lab = 1;
    target.Save_Spectral = 1;
    ASSERT_TRUE(TargetUtil::saveCIEFile(home.path(), "x", "txt", &target, Utils::ChartKind));
    const QString dump = it8dump(output + ".txt");
    EXPECT_TRUE(dump.contains("fields 39")) << dump.toStdString(); // SAMPLE_ID + CMYK + Lab + 31 spectral
    EXPECT_TRUE(dump.contains("property NUMBER_OF_FIELDS=39"));
    EXPECT_TRUE(dump.contains("sets 4"));
    EXPECT_TRUE(dump.contains("field SPECTRAL_700"));
    EXPECT_TRUE(outputText().contains("\r\n2\t100\t0\t0\t0\t80.00000\t1.00000\t-1.00000\t51.00\t"));
}

TEST_F(ExportLayoutsTest, PressSignWithoutReferenceNumbersItsRows)
{
    std::strcpy(target.File_Format, "Bodoni Systems pressSIGN");
    target.Reference_File_Name[0] = '\0';
    ASSERT_TRUE(TargetUtil::saveCIEFile(home.path(), "x", "txt", &target, Utils::ChartKind));
    EXPECT_EQ(target.Save_Lab, 1); // all flags were off: Lab is exported
    const QString dump = it8dump(output + ".txt");
    EXPECT_TRUE(dump.contains("fields 4")) << dump.toStdString();
    EXPECT_TRUE(dump.contains("row 4\t"));
}

TEST_F(ExportLayoutsTest, MimakiProfilingFieldsAndDates)
{
    std::strcpy(target.File_Format, "Mimaki Profiling");
    target.Save_Lab = target.Save_XYZ = target.Save_Density = 1;
    ASSERT_TRUE(TargetUtil::saveCIEFile(home.path(), "x", "txt", &target, Utils::ChartKind));
    const QByteArray text = outputText();
    EXPECT_TRUE(text.startsWith("ORIGINATOR\t\"Quenvari Tessora\"\r\nFILE_DESCRIPTOR     \"Four patches\"\r\n"));
    EXPECT_TRUE(text.contains("NUMBER_OF_FIELDS    19\r\n")) << text.toStdString(); // 2 + 4 + 3 + 3 + 3 + 4
    EXPECT_TRUE(text.contains("SAMPLE_ID\tSAMPLE_NAME\tCMYK_C\tCMYK_M\tCMYK_Y\tCMYK_K\tLAB_L\tLAB_A\tLAB_B\tLCH_L\t"));
    EXPECT_TRUE(text.contains("NUMBER_OF_SETS\t4\r\n"));
    EXPECT_TRUE(text.contains("\r\n4\tB2\t0\t0\t0\t100\t60.00\t3.00\t-3.00\t"));
    EXPECT_TRUE(text.endsWith("END_DATA\r\n\r\n\r\n"));
    const QString dump = it8dump(output + ".txt");
    EXPECT_TRUE(dump.contains("fields 19")) << dump.toStdString();
    EXPECT_TRUE(dump.contains("sets 4"));
}

TEST_F(ExportLayoutsTest, RasterLinkRewritesTheReferenceHeader)
{
    std::strcpy(target.File_Format, "Mimaki RasterLink");
    ASSERT_TRUE(TargetUtil::saveCIEFile(home.path(), "x", "txt", &target, Utils::ChartKind));
    // The layout keeps only the reference's ORIGINATOR, INSTRUMENTATION, data format and
    // NUMBER_OF_SETS lines, so it is no CGATS file Little CMS reads: its lines are checked here.
    const QList<QByteArray> lines = outputText().split('\n');
    ASSERT_GE(lines.size(), 9);
    EXPECT_EQ(lines[0], "ORIGINATOR\t\"Quenvari Tessora\"\r");
    EXPECT_EQ(lines[1], "INSTRUMENTATION\t\"Zudiruv QMX\"\r");
    EXPECT_EQ(lines[2], "BEGIN_DATA_FORMAT\r");
    EXPECT_EQ(lines[3], "SampleID\tSAMPLE_NAME\tCMYK_C\tCMYK_M\tCMYK_Y\tCMYK_K\tLAB_L\tLAB_A\tLAB_B\r");
    EXPECT_EQ(lines[4], "END_DATA_FORMAT\r");
    EXPECT_EQ(lines[5], "NUMBER_OF_SETS\t4\r");
    EXPECT_EQ(lines[6], "BEGIN_DATA\r");
    EXPECT_EQ(lines[8], "2\tA2\t100\t0\t0\t0\t80.000\t1.000\t-1.000\t\r");
}

// The layout's own reference gives its nine fields as the reference writes them, then the Lab and
// spectrum of the patch its ROW and COL name: reference row n goes with patch n of the rows left to
// right, as on the measuring chart and in the profiling files, never with a patch of another column.
TEST_F(ExportLayoutsTest, CromanetPairsEachReferenceRowWithThePatchOfItsRowAndColumn)
{
    std::strcpy(target.File_Format, "DuPont Cromanet CS and Mimaki RasterLink");
    std::strcpy(target.Reference_File_Name, QFile::encodeName(cromanetReference()).constData());
    const QString folder = home.path() + "/dupont/clb";
    ASSERT_TRUE(TargetUtil::saveCIEFile(folder + "\\", "chart", "txt", &target, Utils::ChartKind));
    QFile f(folder + "/chart.clb");
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QList<QByteArray> lines = f.readAll().split('\n');
    ASSERT_EQ(lines.size(), 17);
    EXPECT_EQ(lines[0], "DUP_TAB\r");
    EXPECT_TRUE(lines[4].startsWith("NUMBER_OF_FIELDS\t48"));
    EXPECT_EQ(lines[6].count('\t'), 47);
    // Reference row 1 (ROW 1, COL 1) with the first patch of the first row; row 2 (ROW 1, COL 2) with
    // the patch beside it; row 4 (ROW 2, COL 2) with the last.
    QByteArray spectrum;
    for (int k = 0; k < 36; ++k)
        spectrum += k ? "\t0.50000" : "0.50000";
    EXPECT_EQ(lines[9], "1\tA1\t0\t0\t0\t0\t1\t1\t1\t90.00000\t0.00000\t0.00000\t" + spectrum + '\r');
    EXPECT_TRUE(lines[10].startsWith("2\tA2\t100\t0\t0\t0\t1\t1\t2\t80.00000\t1.00000\t-1.00000\t0.51000\t"));
    EXPECT_TRUE(lines[11].startsWith("3\tB1\t0\t100\t0\t0\t1\t2\t1\t70.00000\t2.00000\t-2.00000\t0.52000\t"));
    EXPECT_TRUE(lines[12].startsWith("4\tB2\t0\t0\t0\t100\t1\t2\t2\t60.00000\t3.00000\t-3.00000\t0.53000\t"));
    EXPECT_EQ(lines[13], "END_DATA\r");
    const QString dump = it8dump(folder + "/chart.clb");
    EXPECT_TRUE(dump.contains("fields 48")) << dump.toStdString();
    EXPECT_TRUE(dump.contains("sets 4"));
}

// A reference of fewer rows than the chart lists the rows it has, and its header counts those: a
// reader of the file takes the count for the data lines that follow.
TEST_F(ExportLayoutsTest, CromanetCountsTheRowsItLists)
{
    std::strcpy(target.File_Format, "DuPont Cromanet CS and Mimaki RasterLink");
    const QString shorter = writeReference("three.txt", "SAMPLE_ID SAMPLE_NAME CMYK_C CMYK_M CMYK_Y CMYK_K SECTION ROW COL",
        {"1 A1 0 0 0 0 1 1 1", "2 A2 100 0 0 0 1 1 2", "3 B1 0 100 0 0 1 2 1"});
    std::strcpy(target.Reference_File_Name, QFile::encodeName(shorter).constData());
    const QString folder = home.path() + "/dupont/short";
    ASSERT_TRUE(TargetUtil::saveCIEFile(folder + "\\", "chart", "txt", &target, Utils::ChartKind));
    QFile f(folder + "/chart.clb");
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray text = f.readAll();
    EXPECT_TRUE(text.contains("NUMBER_OF_SETS\t3\r\nNUMBER_OF_POINTS\t3\r\n")) << text.left(200).toStdString();
    const QString dump = it8dump(folder + "/chart.clb");
    EXPECT_TRUE(dump.contains("sets 3")) << dump.toStdString();
}

// A reference that lists its rows in another order (column by column from the right, as some peers
// write it, or shuffled) keeps that order in the layout, each line with the Lab of the patch its ROW
// and COL name; one whose places do not name one patch each pairs its rows in their order.
TEST_F(ExportLayoutsTest, CromanetTakesEachLineToThePatchItsRowAndColumnName)
{
    std::strcpy(target.File_Format, "DuPont Cromanet CS");
    const QByteArray fields = "SAMPLE_ID SAMPLE_NAME CMYK_C CMYK_M CMYK_Y CMYK_K SECTION ROW COL";
    // The patches' L* by ROW and COL (90 top left, 80 top right, 70 and 60 below).
    const struct {
        const char* what;
        QList<QByteArray> rows;
        QList<QByteArray> lines; // each line's first ten cells
        const char* logged = nullptr; // why the rows go in their order, on the message log
    } cases[] = {
        {"column by column from the right",
         {"1 A2 1 0 0 0 1 1 2", "2 B2 2 0 0 0 1 2 2", "3 A1 3 0 0 0 1 1 1", "4 B1 4 0 0 0 1 2 1"},
         {"1\tA2\t1\t0\t0\t0\t1\t1\t2\t80.00000", "2\tB2\t2\t0\t0\t0\t1\t2\t2\t60.00000",
          "3\tA1\t3\t0\t0\t0\t1\t1\t1\t90.00000", "4\tB1\t4\t0\t0\t0\t1\t2\t1\t70.00000"}},
        {"shuffled, a place quoted (a quoted number is that number)",
         {"1 B1 1 0 0 0 1 \"2\" 1", "2 A1 2 0 0 0 1 1 1", "3 B2 3 0 0 0 1 2 2", "4 A2 4 0 0 0 1 1 2"},
         {"1\tB1\t1\t0\t0\t0\t1\t2\t1\t70.00000", "2\tA1\t2\t0\t0\t0\t1\t1\t1\t90.00000",
          "3\tB2\t3\t0\t0\t0\t1\t2\t2\t60.00000", "4\tA2\t4\t0\t0\t0\t1\t1\t2\t80.00000"}},
        {"two rows naming one patch: in order",
         {"1 A2 1 0 0 0 1 1 2", "2 B2 2 0 0 0 1 2 2", "3 A1 3 0 0 0 1 1 2", "4 B1 4 0 0 0 1 2 1"},
         {"1\tA2\t1\t0\t0\t0\t1\t1\t2\t90.00000", "2\tB2\t2\t0\t0\t0\t1\t2\t2\t80.00000",
          "3\tA1\t3\t0\t0\t0\t1\t1\t2\t70.00000", "4\tB1\t4\t0\t0\t0\t1\t2\t1\t60.00000"},
         "row 3: ROW 1, COL 2 name the patch of row 1: its rows go with the patches in their order"},
        {"rows of letters: in order",
         {"1 A2 1 0 0 0 1 A 2", "2 B2 2 0 0 0 1 B 2", "3 A1 3 0 0 0 1 A 1", "4 B1 4 0 0 0 1 B 1"},
         {"1\tA2\t1\t0\t0\t0\t1\tA\t2\t90.00000", "2\tB2\t2\t0\t0\t0\t1\tB\t2\t80.00000",
          "3\tA1\t3\t0\t0\t0\t1\tA\t1\t70.00000", "4\tB1\t4\t0\t0\t0\t1\tB\t1\t60.00000"},
         "row 1: ROW \"A\" is no whole number from 1: its rows go with the patches in their order"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const QString reference = writeReference("placed.txt", fields, c.rows);
        std::strcpy(target.Reference_File_Name, QFile::encodeName(reference).constData());
        ASSERT_TRUE(TargetUtil::saveCIEFile(home.path(), "placed", "txt", &target, Utils::ChartKind));
        QFile f(home.path() + "/placed.clb");
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        const QList<QByteArray> lines = f.readAll().split('\n');
        ASSERT_EQ(lines.size(), 17);
        for (int n = 0; n < 4; ++n)
            EXPECT_EQ(lines[9 + n].split('\t').mid(0, 10).join('\t'), c.lines[n]) << "line " << n + 1;
        // Each case writes the same reference anew: its own line is the log's last of the layout.
        const QStringList logged = logText(Constants::MessageLogName).split('\n').filter("SaveDuPontCromanetCS");
        if (c.logged)
            EXPECT_TRUE(!logged.isEmpty() && logged.last().contains(QDir::toNativeSeparators(reference) + ", " + c.logged))
                << logged.join('\n').toStdString();
        else
            EXPECT_TRUE(logged.isEmpty()) << logged.join('\n').toStdString();
    }
}

// A reference of another column order gives each of the nine fields its own values, as Little CMS
// reads them back: the layout takes them by their names.
TEST_F(ExportLayoutsTest, CromanetTakesTheReferencesFieldsByTheirNames)
{
    std::strcpy(target.File_Format, "DuPont Cromanet CS");
    const QString reference = writeReference("reordered.txt",
        "SAMPLE_ID LAB_L LAB_A LAB_B COL ROW SECTION CMYK_K CMYK_Y CMYK_M CMYK_C SAMPLE_NAME",
        {"1 95 0 0 1 1 7 0 0 0 5 A1", "2 55 -37 -50 2 1 7 0 0 10 100 A2", "3 48 74 -3 1 2 7 0 20 100 0 B1",
            "4 16 0 0 2 2 7 100 30 0 0 B2"});
    std::strcpy(target.Reference_File_Name, QFile::encodeName(reference).constData());
    ASSERT_TRUE(TargetUtil::saveCIEFile(home.path() + "/dupont", "chart", "txt", &target, Utils::ChartKind));

    const auto table = [this](const QString& path) {
        QStringList fields;
        QMap<QString, QMap<QString, QString>> rows; // by SAMPLE_ID
        for (const QString& line : it8dump(path).split('\n')) {
            if (line.startsWith("field "))
                fields << line.mid(6);
            if (!line.startsWith("row "))
                continue;
            const QStringList cells = line.mid(4).split('\t');
            QMap<QString, QString> row;
            for (qsizetype k = 0; k < fields.size() && k < cells.size(); ++k)
                row.insert(fields[k], cells[k]);
            rows.insert(row.value("SAMPLE_ID"), row);
        }
        return rows;
    };
    const auto wanted = table(reference);
    const auto written = table(home.path() + "/dupont/chart.clb");
    ASSERT_EQ(wanted.keys(), QStringList({"1", "2", "3", "4"}));
    ASSERT_EQ(written.keys(), wanted.keys());
    for (const QString& id : wanted.keys())
        for (const char* field : {"SAMPLE_NAME", "CMYK_C", "CMYK_M", "CMYK_Y", "CMYK_K", "SECTION", "ROW", "COL"})
            EXPECT_EQ(written[id].value(field), wanted[id].value(field)) << id.toStdString() << " " << field;
    // The patch's own colour follows them, not the reference's.
    EXPECT_DOUBLE_EQ(written["1"].value("LAB_L").toDouble(), 90);
    EXPECT_DOUBLE_EQ(written["4"].value("LAB_L").toDouble(), 60);
}

// A reference that cannot give the nine fields (one missing, a row short of cells, a word for a
// CMYK value) writes no layout file; the error log names the reference and why.
TEST_F(ExportLayoutsTest, CromanetRefusesAReferenceThatCannotGiveItsFields)
{
    std::strcpy(target.File_Format, "DuPont Cromanet CS");
    const QByteArray nine = "SAMPLE_ID SAMPLE_NAME CMYK_C CMYK_M CMYK_Y CMYK_K SECTION ROW COL";
    const struct {
        const char* name;
        QByteArray fields;
        QList<QByteArray> rows;
        QString why;
    } cases[] = {
        {"unnamed.txt", "SAMPLE_ID CMYK_C CMYK_M CMYK_Y CMYK_K SECTION ROW COL LAB_L LAB_A LAB_B",
         {"1 0 0 0 0 1 1 2 95 0 0", "2 100 0 0 0 1 2 2 55 -37 -50", "3 0 100 0 0 1 1 1 48 74 -3", "4 0 0 0 100 1 2 1 16 0 0"},
         "the field SAMPLE_NAME is missing"},
        {"plain.txt", "SAMPLE_ID SAMPLE_NAME CMYK_C CMYK_M CMYK_Y CMYK_K LAB_L LAB_A LAB_B",
         {"1 A1 0 0 0 0 95 0 0", "2 A2 100 0 0 0 55 -37 -50", "3 B1 0 100 0 0 48 74 -3", "4 B2 0 0 0 100 16 0 0"},
         "the field SECTION is missing"},
        {"short.txt", nine, {"1 A1 0 0 0 0 1 1 2", "2 A2 100 0 0 0 1 2 2", "3 B1 0 100 0 0 1 1", "4 B2 0 0 0 100 1 2 1"},
         "row 3: COL is missing"},
        {"words.txt", nine, {"1 A1 0 0 0 0 1 1 2", "2 A2 100 x 0 0 1 2 2", "3 B1 0 100 0 0 1 1 1", "4 B2 0 0 0 100 1 2 1"},
         "row 2: CMYK_M \"x\" is no number"},
    };
    const QString folder = home.path() + "/dupont";
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString reference = writeReference(c.name, c.fields, c.rows);
        std::strcpy(target.Reference_File_Name, QFile::encodeName(reference).constData());
        EXPECT_FALSE(TargetUtil::saveCIEFile(folder, "chart", "txt", &target, Utils::ChartKind));
        EXPECT_EQ(QDir(folder).entryList(QDir::Files | QDir::Hidden), QStringList()) << "no .clb, whole or begun";
        EXPECT_TRUE(errorLogText().contains("SaveDuPontCromanetCS: Error in Input File " + reference + ": " + c.why))
            << errorLogText().toStdString();
    }
}

TEST_F(ExportLayoutsTest, MissingReferenceWritesNothing)
{
    std::strcpy(target.File_Format, "Mimaki Profiling");
    std::strcpy(target.Reference_File_Name, "/nowhere/ref.txt");
    EXPECT_FALSE(TargetUtil::saveCIEFile(home.path(), "x", "txt", &target, Utils::ChartKind));
    EXPECT_FALSE(QFile::exists(output + ".txt"));
}

// Every layout written after its reference tells a save that asks which file it did not write and
// why: the reference missing (no reason: the layout has nothing to be written of), refused (the
// reference, the row and the field), or no file any reader of a reference takes (a folder, a FIFO
// nobody writes into: refused at once, never waited on), in the words of every such reader; nothing
// of the layout is written, and the export succeeds, as nothing else failed. A caller that does not
// ask sees the export fail, as before.
TEST_F(ExportLayoutsTest, ALayoutItsReferenceCannotServeIsToldAsAShortfall)
{
    const QString nine = "SAMPLE_ID SAMPLE_NAME CMYK_C CMYK_M CMYK_Y CMYK_K SECTION ROW COL";
    const QString words = writeReference("words.txt", nine.toLatin1(),
        {"1 A1 x 0 0 0 1 1 2", "2 A2 100 0 0 0 1 2 2", "3 B1 0 100 0 0 1 1 1", "4 B2 0 0 0 100 1 2 1"});
    const QString gone = home.path() + "/gone.txt";
    const QString folder = home.path() + "/folder.txt";
    ASSERT_TRUE(QDir().mkpath(folder));
    // Nobody ever writes into this FIFO: a writer that opened it for reading would hold the save for good.
    const QString fifo = home.path() + "/fifo.txt";
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    const QString names = home.path() + "/names";
    const struct {
        const char* layout;
        QString file;
    } layouts[] = {
        {"DuPont Cromanet CS", names + "/chart.clb"},
        {"Bodoni Systems pressSIGN", names + "/chart.txt"},
        {"Mimaki RasterLink", names + "/chart.txt"},
        {"Mimaki Profiling", names + "/chart.txt"},
    };
    const struct {
        QString reference;
        QString refusal;
    } references[] = {
        {gone, QString()},
        {words, QDir::toNativeSeparators(words) + ", row 1: CMYK_C \"x\" is no number"},
        {folder, QDir::toNativeSeparators(folder) + " is a folder"},
        {fifo, QDir::toNativeSeparators(fifo) + " cannot be read"},
    };
    for (const auto& layout : layouts)
        for (const auto& r : references) {
            SCOPED_TRACE(std::string(layout.layout) + " of " + r.reference.toStdString());
            std::strcpy(target.File_Format, layout.layout);
            std::strcpy(target.Reference_File_Name, QFile::encodeName(r.reference).constData());
            std::optional<LayoutShortfall> shortfall;
            EXPECT_TRUE(TargetUtil::saveExports({names, "chart", "txt"}, &target, Utils::ChartKind, &shortfall));
            ASSERT_TRUE(shortfall.has_value());
            EXPECT_EQ(shortfall->file, layout.file);
            EXPECT_EQ(shortfall->reference, r.reference);
            QString refusal = shortfall->refusal;
            if (refusal.endsWith('.'))
                refusal.chop(1);
            EXPECT_EQ(refusal, r.refusal);
            EXPECT_EQ(QDir(names).entryList(QDir::Files | QDir::Hidden), QStringList());
            EXPECT_FALSE(TargetUtil::saveExports({names, "chart", "txt"}, &target, Utils::ChartKind));
        }
}

// A layout's file that cannot be written (its folder cannot be made, or lies below a plain file) is
// told as its shortfall with the system's words, the export succeeding, as the measurement it is made
// of is stored already; a caller that does not ask sees the export fail.
TEST_F(ExportLayoutsTest, ALayoutFileThatCannotBeWrittenIsToldAsAShortfall)
{
    const QString plain = home.path() + "/plain";
    QFile file(plain);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    const QString names = plain + "/names";
    const QString cromanet = cromanetReference();
    const struct {
        const char* layout;
        QString file;
        QString reference;
    } layouts[] = {
        {"DuPont Cromanet CS", names + "/chart.clb", cromanet},
        {"Bodoni Systems pressSIGN", names + "/chart.txt", reference},
        {"Mimaki RasterLink", names + "/chart.txt", reference},
        {"Mimaki Profiling", names + "/chart.txt", reference},
    };
    for (const auto& layout : layouts) {
        SCOPED_TRACE(layout.layout);
        std::strcpy(target.File_Format, layout.layout);
        std::strcpy(target.Reference_File_Name, QFile::encodeName(layout.reference).constData());
        std::optional<LayoutShortfall> shortfall;
        EXPECT_TRUE(TargetUtil::saveExports({names, "chart", "txt"}, &target, Utils::ChartKind, &shortfall));
        ASSERT_TRUE(shortfall.has_value());
        EXPECT_EQ(shortfall->file, layout.file);
        EXPECT_TRUE(shortfall->refusal.contains("Not a directory") || shortfall->refusal.contains("No such file"))
            << shortfall->refusal.toStdString();
        EXPECT_FALSE(TargetUtil::saveExports({names, "chart", "txt"}, &target, Utils::ChartKind));
    }
}

// Other layouts go to the device library; a resolved reference name that does not fit the record's
// field makes the export fail without writing anything, and the record keeps its own name.
TEST_F(ExportLayoutsTest, DeviceLibraryLayoutsNeedAReferenceNameThatFits)
{
    std::strcpy(target.File_Format, "QUENVARI - Horizontal (default)");
    // Fits the field, but not once it is resolved under the References folder.
    std::strcpy(target.Reference_File_Name, QByteArray("References/").append(QByteArray(290, 'n')).constData());
    EXPECT_FALSE(TargetUtil::saveCIEFile(home.path(), "x", "txt", &target, Utils::ChartKind));
    EXPECT_EQ(QByteArray(target.Reference_File_Name), QByteArray("References/").append(QByteArray(290, 'n')));
    EXPECT_FALSE(QFile::exists(output + ".txt"));
}

// A reference named under "References" is read from the References folder of the job kind the
// caller names, and from no other.
TEST_F(ExportLayoutsTest, ReferenceUnderReferencesComesFromTheNamedJobKind)
{
    std::strcpy(target.File_Format, "Mimaki Profiling");
    const QString folder = Utils::GetReferencesFolder(Utils::VltKind);
    ASSERT_TRUE(QDir().mkpath(folder));
    ASSERT_TRUE(QFile::copy(reference, folder + "/kinded.txt"));
    std::strcpy(target.Reference_File_Name, "References\\kinded.txt");

    EXPECT_FALSE(TargetUtil::saveCIEFile(home.path(), "x", "txt", &target, Utils::ChartKind));
    EXPECT_FALSE(QFile::exists(output + ".txt"));
    ASSERT_TRUE(TargetUtil::saveCIEFile(home.path(), "x", "txt", &target, Utils::VltKind));
    EXPECT_TRUE(outputText().contains("\r\n4\tB2\t0\t0\t0\t100\t60.00\t3.00\t-3.00\t"));
}

// A job written on Windows names a chart of a folder inside References with "\": the layouts take
// that chart, the one the measuring pages' profiling files are made of, as they take it named with "/".
TEST_F(ExportLayoutsTest, AReferenceInAFolderOfReferencesIsReadWhateverItsSeparator)
{
    std::strcpy(target.File_Format, "Mimaki Profiling");
    const QString folder = Utils::GetReferencesFolder(Utils::ChartKind) + "/press";
    ASSERT_TRUE(QDir().mkpath(folder));
    ASSERT_TRUE(QFile::copy(reference, folder + "/inner.txt"));
    for (const char* named : {"References/press/inner.txt", "References\\press\\inner.txt"}) {
        SCOPED_TRACE(named);
        QFile::remove(output + ".txt");
        std::strcpy(target.Reference_File_Name, named);
        ASSERT_TRUE(TargetUtil::saveCIEFile(home.path(), "x", "txt", &target, Utils::ChartKind));
        EXPECT_TRUE(outputText().contains("\r\n4\tB2\t0\t0\t0\t100\t60.00\t3.00\t-3.00\t")) << outputText().toStdString();
    }
}

namespace {

// Names in the record that an export by value must neither read nor change.
void putDecoyNames(ZudiruvTarget& t)
{
    std::strcpy(t.Output_File_Name, "/nonexistent/decoy");
    std::strcpy(t.Output_File_Name_Ext, "csv");
}

QStringList filesIn(const QString& folder)
{
    return QDir(folder).entryList(QDir::Files, QDir::Name);
}

} // namespace

// An export by value writes under the names it is given, in every kind of layout, and the record
// keeps the names it had.
TEST_F(ExportLayoutsTest, AnExportByValueGoesWhereItsNamesSayAndLeavesTheRecordsNames)
{
    const QString cromanet = cromanetReference();
    const struct {
        const char* layout;
        QStringList files;
        QString reference;
    } cases[] = {
        {"QUENVARI - Horizontal (default)", {"named.lab.txt"}, reference},
        {"Bodoni Systems pressSIGN", {"named.txt"}, reference},
        {"Mimaki Profiling", {"named.txt"}, reference},
        {"Mimaki RasterLink", {"named.txt"}, reference},
        {"DuPont Cromanet CS", {"named.clb"}, cromanet},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.layout);
        const QString folder = home.path() + "/byValue";
        ASSERT_TRUE(QDir(folder).removeRecursively() && QDir().mkpath(folder));
        std::strcpy(target.File_Format, c.layout);
        std::strcpy(target.Reference_File_Name, QFile::encodeName(c.reference).constData());
        target.Save_Lab = 1;
        target.Save_Spectral = target.Save_XYZ = target.Save_Density = target.Save_CxF = 0;
        putDecoyNames(target);
        ASSERT_TRUE(TargetUtil::saveExports({folder, "named", "txt", false}, &target, Utils::ChartKind));
        EXPECT_EQ(filesIn(folder), c.files);
        EXPECT_STREQ(target.Output_File_Name, "/nonexistent/decoy");
        EXPECT_STREQ(target.Output_File_Name_Ext, "csv");
        EXPECT_STREQ(target.Reference_File_Name, QFile::encodeName(c.reference).constData());
    }
}

// The Lab values asked for by value reach the layouts this program writes too; the record's save
// flag stays as it was.
TEST_F(ExportLayoutsTest, LabValuesAskedForByValueGetTheirColumns)
{
    std::strcpy(target.File_Format, "Bodoni Systems pressSIGN");
    target.Save_Lab = 0;
    target.Save_Spectral = 1;
    ASSERT_TRUE(TargetUtil::saveExports({home.path(), "out", "txt", true}, &target, Utils::ChartKind));
    EXPECT_TRUE(it8dump(output + ".txt").contains("fields 39")) << it8dump(output + ".txt").toStdString();
    EXPECT_EQ(target.Save_Lab, 0);
}

// A light-box job: the export is written again under "_custom" with the fitted colours, merged with
// the reference, and the merge's ".CIE" settled as "_custom.cie" with its ".CIE.txt" copy. The
// record names that profiling file and keeps its output name.
TEST_F(ExportLayoutsTest, TheLightBoxRoadSettlesItsProfilingFileUnderTheCustomName)
{
    const auto spectrum = [this](const char* name, double value) {
        QByteArray text = "CGATS.17\nNUMBER_OF_FIELDS 41\nBEGIN_DATA_FORMAT\n";
        for (int nm = 380; nm <= 780; nm += 10)
            text += "SPECTRAL_" + QByteArray::number(nm) + ' ';
        text += "\nEND_DATA_FORMAT\nNUMBER_OF_SETS 1\nBEGIN_DATA\n";
        for (int nm = 380; nm <= 780; nm += 10)
            text += QByteArray::number(value) + ' ';
        text += "\nEND_DATA\n";
        const QString path = home.path() + '/' + name;
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly) && file.write(text) == text.size());
        return QFile::encodeName(path);
    };
    std::strcpy(target.File_Format, "QUENVARI - Horizontal (default)");
    target.Save_Lab = 1;
    target.Save_Spectral = target.Save_XYZ = target.Save_Density = target.Save_CxF = 0;
    target.Transmission_Workflow = 1;
    std::strcpy(target.Light_Box_Illumination, spectrum("lightbox.txt", 1.0).constData());
    std::strcpy(target.Substrate_Zudiruv, spectrum("substrate.txt", 0.9).constData());
    putDecoyNames(target);

    ASSERT_TRUE(TargetUtil::saveExports({home.path(), "lit", "txt", false}, &target, Utils::ChartKind));
    const QStringList files = filesIn(home.path()).filter("lit");
    EXPECT_EQ(files.join(' ').toStdString(), "lit.lab.txt lit_custom.CIE.txt lit_custom.cie lit_custom.lab.txt lit_custom.txt");
    EXPECT_TRUE(it8dump(home.path() + "/lit_custom.cie").contains("sets 4"));
    EXPECT_EQ(QString::fromUtf8(target.Profile_File_Name), home.path() + "/lit_custom.CIE");
    EXPECT_STREQ(target.Output_File_Name, "/nonexistent/decoy");
}

// A chart saved before every patch was read: the patch without a reading (here patch 1, reference
// row 2) is in none of the layouts written after the reference, and each says how many rows follow.
TEST_F(ExportLayoutsTest, APatchWithoutAReadingIsLeftOutOfEveryReferenceLayout)
{
    for (int n = 0; n < 4; ++n)
        target.Row_Table[n / 2][n % 2].Measured = 1;
    target.Row_Table[0][1] = ZudiruvData{};
    const QString cromanet = cromanetReference();
    const struct {
        const char* layout;
        QString file;
        QByteArray absentRow; // the row the unread patch would have had
        bool readByLittleCms;
        QString reference;
    } cases[] = {
        {"Bodoni Systems pressSIGN", output + ".txt", "\r\n2\t100\t", true, reference},
        {"Mimaki Profiling", output + ".txt", "\r\n2\tA2\t", true, reference},
        {"Mimaki RasterLink", output + ".txt", "\r\n2\tA2\t", false, reference},
        {"DuPont Cromanet CS", home.path() + "/dupont/chart.clb", "\r\n2\tA2\t", true, cromanet},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.layout);
        std::strcpy(target.File_Format, c.layout);
        std::strcpy(target.Reference_File_Name, QFile::encodeName(c.reference).constData());
        target.Save_Lab = 1;
        ASSERT_TRUE(TargetUtil::saveCIEFile(home.path() + "/dupont", "chart", "txt", &target, Utils::ChartKind));
        QFile f(c.file);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        const QByteArray text = f.readAll();
        EXPECT_FALSE(text.contains(c.absentRow)) << text.toStdString();
        EXPECT_TRUE(text.contains("NUMBER_OF_SETS\t3\r\n") || text.contains("NUMBER_OF_SETS      3\r\n"))
            << text.toStdString();
        EXPECT_FALSE(text.contains("\t0.00000\t0.00000\t0.00000\t") || text.contains("\t0.000\t0.000\t0.000\t"))
            << text.toStdString();
        if (c.readByLittleCms) {
            const QString dump = it8dump(c.file);
            EXPECT_TRUE(dump.contains("sets 3\n")) << dump.toStdString();
            EXPECT_EQ(dump.count("\nrow "), 3) << dump.toStdString();
        }
    }
}
