// The measurements manager's list models: groups, types, dates, state icons, bold rows, drags.
#include "JobsTestHome.h"

#include "../../support/PipeWatchdog.h"

#include "jobs/GJobsMeasurementsManager.h"

#include "foundation/ObjectRegistry.h"
#include "foundation/ReservedFileName.h"
#include "foundation/Settings.h"
#include "util/ProcessOrigin.h"

#include <QHeaderView>
#include <QMimeData>
#include <QTreeView>
#include <QTemporaryDir>
#include <QUrl>

#include <map>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

class MeasurementsModelTest : public JobsTestHome {
protected:
    void SetUp() override
    {
        JobsTestHome::SetUp();
        QDir().mkpath(root.path() + QStringLiteral("/Template"));
        measurements = root.path() + QStringLiteral("/Measurements");
        QDir().mkpath(measurements);
        objectRegistry().registerObject(QStringLiteral("NoxFoldersDateTime"), &seen);
    }
    void TearDown() override { objectRegistry().registerObject(QStringLiteral("NoxFoldersDateTime"), static_cast<QVariantMap*>(nullptr)); }

    void touch(const QString& path, const QDateTime& modified)
    {
        ASSERT_TRUE(writeFile(path, path.toUtf8()));
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::ReadWrite));
        ASSERT_TRUE(file.setFileTime(modified, QFileDevice::FileModificationTime));
    }

    QTemporaryDir root;
    QString measurements;
    QVariantMap seen;
};

TEST_F(MeasurementsModelTest, OneGroupPerMeasurementWithTypesDatesAndState)
{
    const QDateTime pdfTime(QDate(2026, 1, 2), QTime(8, 0));
    const QString stamp = QStringLiteral("Press-20251224235900");
    touch(measurements + '/' + stamp + QStringLiteral("11.bin"), QDateTime(QDate(2026, 3, 1), QTime(12, 0)));
    touch(measurements + '/' + stamp + QStringLiteral("11.spd.txt"), QDateTime(QDate(2026, 3, 1), QTime(12, 0)));
    touch(measurements + '/' + stamp + QStringLiteral("11.pdf"), pdfTime);
    touch(measurements + '/' + stamp + QStringLiteral("11.doc"), pdfTime);
    touch(measurements + QStringLiteral("/Press-2025122423590001.bin"), pdfTime);
    touch(measurements + QStringLiteral("/Press-2025122423590010.bin"), pdfTime);
    touch(measurements + QStringLiteral("/Press-00000000000000.bin"), pdfTime);
    seen.insert(QStringLiteral("Local (Zudiruv QMX, Pivra)"), QDateTime(QDate(2026, 2, 1), QTime(0, 0)).toString(Qt::ISODate));

    GJobsMeasurementsManager manager;
    manager.setFolder(4, root.path() + QStringLiteral("/Template"), false);
    manager.scanListFolder(measurements);
    QStandardItemModel& model = manager.measurementsModel;
    ASSERT_EQ(model.rowCount(), 4);
    EXPECT_EQ(model.horizontalHeaderItem(2)->text(), QStringLiteral("Type"));

    QStandardItem* group = manager.measurementGroupItem(stamp + QStringLiteral("11"));
    ASSERT_EQ(group->rowCount(), 3) << "the .doc file is not listed";
    QStringList types, dates;
    for (int i = 0; i < group->rowCount(); ++i) {
        dates << group->child(i, 1)->text();
        types << group->child(i, 2)->text();
    }
    EXPECT_EQ(types, (QStringList{QStringLiteral("binary"), QStringLiteral("pdf"), QStringLiteral("spd")}));
    EXPECT_EQ(dates, (QStringList{QStringLiteral("2025-12-24T23:59:00"), pdfTime.toString(Qt::ISODate),
                                  QStringLiteral("2025-12-24T23:59:00")}));
    EXPECT_EQ(model.item(group->row(), 1)->text(), QStringLiteral("2025-12-24T23:59:00"));
    EXPECT_TRUE(group->font().bold()) << "its binary is newer than the last look";
    EXPECT_EQ(group->data(GJobsMeasurementsManager::SuffixesRole).toStringList(),
              (QStringList{QStringLiteral(".bin"), QStringLiteral(".pdf"), QStringLiteral(".spd.txt")}));

    const auto icon = [&](const QString& name) { return !model.item(manager.measurementGroupItem(name)->row(), 2)->icon().isNull(); };
    EXPECT_TRUE(icon(stamp + QStringLiteral("11")));
    EXPECT_TRUE(icon(QStringLiteral("Press-2025122423590001")));
    EXPECT_FALSE(icon(QStringLiteral("Press-2025122423590010"))) << "not evaluated: no icon";
    QStandardItem* unparsed = manager.measurementGroupItem(QStringLiteral("Press-00000000000000"));
    EXPECT_FALSE(unparsed->data(GJobsMeasurementsManager::NameParsedRole).toBool());
    EXPECT_FALSE(icon(QStringLiteral("Press-00000000000000")));
    EXPECT_FALSE(manager.measurementGroupItem(QStringLiteral("Press-2025122423590001"))->font().bold());

    manager.addMeasurementFile(QFileInfo(measurements + '/' + stamp + QStringLiteral("11.pdf")));
    EXPECT_EQ(group->rowCount(), 3) << "a repeated add is ignored";

    // Looking now makes nothing bold, and the time is kept per folder in setting 19.
    manager.setNoxFoldersDateTime(QDateTime::currentDateTime().addSecs(60).toString(Qt::ISODate));
    EXPECT_FALSE(group->font().bold());
    EXPECT_TRUE(seen.contains(measurements));
    EXPECT_EQ(Settings::value(Settings::NoxFoldersDateTime).toMap().value(measurements), seen.value(measurements));

    // A look at the list as the job list shows it: groups with their files, state icons, bold rows.
    group->setFont([&] { QFont f = group->font(); f.setBold(true); return f; }());
    QTreeView view;
    view.setModel(&model);
    view.expandAll();
    view.resize(620, 260);
    view.header()->resizeSection(0, 260);
    view.show();
    EXPECT_TRUE(view.grab().save(QStringLiteral(TESSORA_BINARY_DIR "/tests/app/jobs/measurements-list.png")));
    manager.setNoxFoldersDateTime(QDateTime::currentDateTime().addSecs(60).toString(Qt::ISODate));

    std::unique_ptr<QMimeData> dragged(model.mimeData({group->index(), group->child(1)->index()}));
    ASSERT_TRUE(dragged);
    const QString base = measurements + '/' + stamp + QStringLiteral("11.");
    EXPECT_EQ(dragged->urls(), (QList<QUrl>{QUrl::fromLocalFile(base + "bin"), QUrl::fromLocalFile(base + "pdf"),
                                            QUrl::fromLocalFile(base + "spd.txt")}));
    EXPECT_EQ(model.mimeData({}), nullptr);
}

// A dot or a dash in a job's name never joins its measurements to another's: each measurement is
// a row of its whole name with every file it has, an export's "_custom" and "_M1" ones included,
// and its files are dragged by their own paths.
TEST_F(MeasurementsModelTest, EachWholeNameIsItsOwnMeasurement)
{
    const QDateTime made(QDate(2026, 12, 5), QTime(9, 0));
    const struct {
        const char* job;
        const char* measurement;
        QStringList files;
    } rows[] = {
        {"A", "A-2026120110000000", {".bin", ".lab.txt"}},
        {"A-1", "A-1-2026120210000000", {".bin"}},
        {"A.B", "A.B-2026120110000000", {".bin", ".lab.txt", "_custom.lab.txt", "_M1.spd.txt"}},
        {"A.B-1", "A.B-1-2026120310000000", {".bin"}},
        {"Задание.v2", "Задание.v2-2026120410000000", {".bin", ".CIE.txt"}},
    };
    for (const auto& row : rows)
        for (const QString& suffix : row.files)
            touch(measurements + '/' + QString::fromUtf8(row.measurement) + suffix, made);

    GJobsMeasurementsManager manager;
    manager.setFolder(3, root.path() + QStringLiteral("/Template"), false);
    manager.scanListFolder(measurements);
    QStandardItemModel& model = manager.measurementsModel;
    ASSERT_EQ(model.rowCount(), int(std::size(rows)));
    for (const auto& row : rows) {
        const QString name = QString::fromUtf8(row.measurement);
        SCOPED_TRACE(name.toStdString());
        const auto found = model.findItems(name, Qt::MatchExactly, 0);
        ASSERT_EQ(found.size(), 1);
        const QStandardItem* group = found.first();
        for (const auto& other : rows)
            EXPECT_EQ(GJobsMeasurementsManager::isMeasurementOfJob(group->data(GJobsMeasurementsManager::BaseNameRole).toString(),
                                                                   QString::fromUtf8(other.job)),
                      &other == &row)
                << other.job;
        EXPECT_EQ(group->data(GJobsMeasurementsManager::DateRole).toDate(), QDate(2026, 12, name.mid(name.size() - 10, 2).toInt()));
        QStringList children, expected;
        QList<QUrl> urls;
        for (int i = 0; i < group->rowCount(); ++i)
            children << group->child(i)->text();
        for (const QString& suffix : row.files) {
            expected << name + suffix;
            urls << QUrl::fromLocalFile(measurements + '/' + name + suffix);
        }
        children.sort();
        expected.sort();
        EXPECT_EQ(children, expected);
        std::unique_ptr<QMimeData> dragged(model.mimeData({group->index()}));
        QList<QUrl> draggedUrls = dragged->urls();
        std::sort(draggedUrls.begin(), draggedUrls.end());
        std::sort(urls.begin(), urls.end());
        EXPECT_EQ(draggedUrls, urls);
    }
}

// A measurement's row holds every file a save writes for it, each with its type (the CxF file as
// "cxf"), so that Delete, drag and copy take them all; a file the list cannot type (a writer's
// temporary file, a suffix in other letters than the program writes) makes no row of its own.
TEST_F(MeasurementsModelTest, EveryFileASaveWritesIsTypedInItsMeasurementsRow)
{
    const std::map<QString, QString> types = {
        {".bin", "binary"}, {".lab.txt", "lab"}, {".spd.txt", "spd"}, {".xyz.txt", "xyz"}, {".den.txt", "density"},
        {".CIE.txt", "cie"}, {".cie", "cie"}, {".mxf", "mxf"}, {".cxf", "cxf"}, {".pdf", "pdf"}, {".xml", "xml"},
        {".opacity.txt", "?"}, {".adc.txt", "?"}, {".adc10.txt", "?"}, {".dark.txt", "?"}, {".white.txt", "?"},
        {".adc_white.txt", "?"}, {".prisma.txt", "?"}, {"_Lab.txt", "?"}, {"_XYZ.txt", "?"}, {".txt", "?"},
        {".Spec", "spec"}, {".clb", "clb"}, {".dfp", "dfp"},
        {"_custom.bin", "binary"}, {"_custom.lab.txt", "lab"}, {"_M1.spd.txt", "spd"}, {"_M2.mxf", "mxf"}, {".CIE", "cie"},
    };
    for (const QString& suffix : Utils::MeasurementSuffixes())
        EXPECT_EQ(types.count(suffix), 1u) << "every suffix a save writes has a type: " << suffix.toStdString();
    const QString name = QStringLiteral("A.B-2026120110000000");
    for (const auto& [suffix, type] : types)
        touch(measurements + '/' + name + suffix, QDateTime::currentDateTime());
    // Of another measurement only files that are none of a save's.
    const QString untyped = QStringLiteral("A.B-2026120210000000");
    for (const QString& suffix : {QStringLiteral(".PDF"), QStringLiteral(".Bin"), QStringLiteral(".cxf.a1B2c3"),
                                  QStringLiteral(".bin.part") + QString::number(::getpid()) + QStringLiteral("-7"), QStringLiteral(".doc")})
        touch(measurements + '/' + untyped + suffix, QDateTime::currentDateTime());

    GJobsMeasurementsManager manager;
    manager.setFolder(3, root.path() + QStringLiteral("/Template"), false);
    manager.scanListFolder(measurements);
    QStandardItemModel& model = manager.measurementsModel;
    ASSERT_EQ(model.rowCount(), 1) << "no row for a measurement without a file of its own";
    QStandardItem* group = model.item(0);
    EXPECT_EQ(group->text(), name);
    std::map<QString, QString> listed;
    for (int i = 0; i < group->rowCount(); ++i)
        listed[group->child(i, 0)->text().mid(name.size())] = group->child(i, 2)->text();
    EXPECT_EQ(listed, types);
    std::unique_ptr<QMimeData> dragged(model.mimeData({group->index()}));
    EXPECT_EQ(dragged->urls().size(), int(types.size()));
    EXPECT_EQ(GJobsMeasurementsManager::filesOfRow(group).size(), int(types.size()));
}

// The one rule that names a measurement's job: the job's whole name, then what a save puts after
// it. Names of other jobs that begin like it, a pattern character or a dot in the name, and the
// capitals of another job's name are each told apart; of a handheld unit's folder, whose file system
// does not tell capitals apart, the name counts in any case and the unit's numbers are its job's.
TEST_F(MeasurementsModelTest, AMeasurementIsTheJobsWhoseWholeNameItBears)
{
    using Naming = GJobsMeasurementsManager::Naming;
    const struct {
        const char* job;
        const char* measurement;
        bool computers;
        bool units;
    } cases[] = {
        // What the saves write.
        {"A", "A", true, true},                          // a spot save's own name; a save without its date
        {"A", "A-20261201100000", true, true},           // a spot save's dated copy
        {"A", "A-2026120110000000", true, true},         // a chart save
        {"A", "A-2026120110000011", true, true},         // an output-control save's verdict
        {"A", "A-p2026120110000001", true, true},
        {"A", "A-2026120110000000-1", true, true},       // a taken name
        {"A", "A-2026120110000000-123456789", true, true},
        {"A", "A-00000000000000" "00", true, true},      // a save without a readable date
        {"A", "A-p1", false, true},                      // the unit's number; on the computer, job A-p1's name
        {"A", "A-p12_2", false, true},                   // ... on a computer that had that name already
        // Capitals: on the computer the job's name as written, on a unit in any case.
        {"A", "a", false, true},
        {"A", "a-2026120110000000", false, true},
        {"Press", "PRESS-p4", false, true},
        {"A", "A-P4", false, false},
        // Other jobs whose names begin like A's.
        {"A", "A.B", false, false},
        {"A", "A.B-2026120110000000", false, false},
        {"A", "A-1", false, false},
        {"A", "A-1-2026120110000000", false, false},
        {"A", "A-1-p2", false, false},
        {"A", "AB", false, false},
        {"A", "AB-2026120110000000", false, false},
        {"A", "A_2026120110000000", false, false},
        {"A", "A-notes", false, false},
        {"A", "A-2026120110000000-0", false, false},
        {"A", "A-2026120110000000-1234567890", false, false},
        {"A", "A-20261201100000001", false, false},
        {"A", "A-2026120110000000 ", false, false},
        {"A", "A-p", false, false},
        {"A", "A-p1_0", false, false},
        {"A", "A-1_2", false, false},
        {"A", "B-2026120110000000", false, false},
        {"A", "", false, false},
        {"", "-2026120110000000", false, false},
        // Dots and pattern characters are the name's own.
        {"A.B", "A.B-2026120110000000", true, true},
        {"A.B", "A.B-1-2026120110000000", false, false},
        {"A.B", "AxB-2026120110000000", false, false},
        {"A.B-1", "A.B-1-2026120110000000", true, true},
        {"A[1]", "A[1]-2026120110000000", true, true},
        {"A[1]", "A1-2026120110000000", false, false},
        {"A*", "AB-2026120110000000", false, false},
        {"A?", "A?-p3", false, true},
        {"Задание.v2", "Задание.v2-2026120110000000", true, true},
        {"Задание.v2", "задание.V2-2026120110000000", false, true},
        {"Задание", "Задание.v2-2026120110000000", false, false},
    };
    for (const auto& c : cases) {
        const QString measurement = QString::fromUtf8(c.measurement);
        const QString job = QString::fromUtf8(c.job);
        EXPECT_EQ(GJobsMeasurementsManager::isMeasurementOfJob(measurement, job), c.computers)
            << "\"" << c.measurement << "\" of job \"" << c.job << "\" on the computer";
        EXPECT_EQ(GJobsMeasurementsManager::isMeasurementOfJob(measurement, job, Naming::Unit), c.units)
            << "\"" << c.measurement << "\" of job \"" << c.job << "\" of a unit";
    }
}

// Of the jobs that could own a measurement the one that bears its whole name does: "A-p1" of a
// unit's folder is the job A-p1's, not A's with the unit's number.
TEST_F(MeasurementsModelTest, TheJobThatBearsMoreOfTheNameOwnsTheMeasurement)
{
    using Naming = GJobsMeasurementsManager::Naming;
    const QStringList jobs{"A", "a", "A-p1", "A.B", "A-1"};
    const struct {
        const char* measurement;
        Naming naming;
        const char* owner;
    } cases[] = {
        {"A-p1", Naming::Computer, "A-p1"},
        {"A-p1", Naming::Unit, "A-p1"},
        {"A-p2", Naming::Unit, "A"},
        {"A-p2", Naming::Computer, ""},
        {"A-p1-p3", Naming::Unit, "A-p1"},
        {"a-2026120110000000", Naming::Computer, "a"},
        {"A-2026120110000000", Naming::Computer, "A"},
        {"A-1-2026120110000000", Naming::Computer, "A-1"},
        {"A.B", Naming::Computer, "A.B"},
        {"B-2026120110000000", Naming::Computer, ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(GJobsMeasurementsManager::jobOfMeasurement(QString::fromUtf8(c.measurement), jobs, c.naming),
                  QString::fromUtf8(c.owner))
            << c.measurement << (c.naming == Naming::Unit ? " of a unit" : " on the computer");
}

// A tolerance set, a reference or a colour library is listed by its whole name less its last
// suffix, dots and all, and its row still carries the file by its own path.
TEST_F(MeasurementsModelTest, ToleranceReferenceAndLibraryRowsBearTheirWholeNames)
{
    const QStringList names{QStringLiteral("A"), QStringLiteral("A.B"), QStringLiteral("Задание.v2"), QStringLiteral("x.y.z")};
    struct List {
        const char* folder;
        const char* suffix;
        GJobsMeasurementsManager::GDragModel GJobsMeasurementsManager::*model;
    };
    const List lists[] = {{"Tolerances", ".xml", &GJobsMeasurementsManager::tolerancesModel},
                          {"VLTReferences", ".txt", &GJobsMeasurementsManager::vltReferencesModel},
                          {"Colorlibrary", ".txt", &GJobsMeasurementsManager::colorLibrariesModel}};
    GJobsMeasurementsManager manager;
    manager.setFolder(4, root.path() + QStringLiteral("/Template"), false);
    for (const List& list : lists) {
        SCOPED_TRACE(list.folder);
        const QString folder = root.path() + QLatin1Char('/') + QLatin1String(list.folder);
        QDir().mkpath(folder);
        for (const QString& name : names)
            touch(folder + QLatin1Char('/') + name + QLatin1String(list.suffix), QDateTime::currentDateTime());
        if (list.model == &GJobsMeasurementsManager::colorLibrariesModel)
            touch(folder + QStringLiteral("/lib.csv"), QDateTime::currentDateTime());
        manager.scanListFolder(folder);
        QStandardItemModel& model = manager.*list.model;
        ASSERT_EQ(model.rowCount(), names.size());
        for (int row = 0; row < model.rowCount(); ++row) {
            QStandardItem* item = model.item(row);
            const QString path = folder + QLatin1Char('/') + item->text() + QLatin1String(list.suffix);
            EXPECT_TRUE(names.contains(item->text())) << item->text().toStdString();
            EXPECT_EQ(item->data(GJobsMeasurementsManager::BaseNameRole).toString(), item->text());
            std::unique_ptr<QMimeData> dragged(model.mimeData({item->index()}));
            ASSERT_TRUE(dragged);
            EXPECT_EQ(dragged->urls(), QList<QUrl>{QUrl::fromLocalFile(path)});
        }
    }
}

// A measurement, tolerance, reference or colour-library list whose folder is not there yet (a first
// start, a unit's mirror not synchronised) shows its columns' names over no rows, as it does once its
// folder is read and found empty.
TEST_F(MeasurementsModelTest, ListsNameTheirColumnsBeforeTheirFoldersAreRead)
{
    const struct {
        GJobsMeasurementsManager::GDragModel GJobsMeasurementsManager::*model;
        QStringList headers;
    } lists[] = {
        {&GJobsMeasurementsManager::measurementsModel, {"Measurements", "Date", "Type"}},
        {&GJobsMeasurementsManager::tolerancesModel, {"Tolerance", "Date"}},
        {&GJobsMeasurementsManager::vltReferencesModel, {"VltReference", "Date"}},
        {&GJobsMeasurementsManager::colorLibrariesModel, {"Spotcolor Libraries", "Date"}},
    };
    GJobsMeasurementsManager manager;
    manager.setFolder(4, root.path() + QStringLiteral("/Template"), false);
    manager.scanListFolder(root.path() + QStringLiteral("/VLTReferences"));
    for (const auto& list : lists) {
        const QStandardItemModel& model = manager.*list.model;
        SCOPED_TRACE(list.headers.first().toStdString());
        EXPECT_EQ(model.rowCount(), 0);
        QStringList shown;
        for (int column = 0; column < model.columnCount(); ++column)
            shown << model.headerData(column, Qt::Horizontal).toString();
        EXPECT_EQ(shown, list.headers);
    }
}

TEST_F(MeasurementsModelTest, MeasurementNames)
{
    struct Case {
        const char* name;
        bool ok;
        const char* iso;
        bool passed, evaluated;
    } cases[] = {
        {"Job-2026030509070011", true, "2026-03-05T09:07:00", true, true},
        {"Job-p2026030509070001", true, "2026-03-05T09:07:00", false, true},
        {"A-B-2026030509070010", true, "2026-03-05T09:07:00", true, false},
        {"Job-0000000000000011", false, "", false, false},
        {"Job-202603050907001", false, "", false, false},
        {"Job-p202603050907001", false, "", false, false},
        {"Job-2026133509070011", false, "", false, false},
        {"NoDash2026030509070011", false, "", false, false},
        // A second save in the same second takes the name with "-1": still that measurement's date and verdict.
        {"Job-2026030509070011-1", true, "2026-03-05T09:07:00", true, true},
        {"Job-p2026030509070001-12", true, "2026-03-05T09:07:00", false, true},
        {"Job-2026030509070011-0", false, "", false, false},
        {"Job-2026030509070011-x", false, "", false, false},
        {"Job-1", false, "", false, false},
    };
    for (const auto& c : cases) {
        QString iso;
        bool passed = false, evaluated = false;
        EXPECT_EQ(GJobsMeasurementsManager::parseMeasurementName(QLatin1String(c.name), &iso, &passed, &evaluated), c.ok)
            << c.name;
        if (!c.ok)
            continue;
        EXPECT_EQ(iso, QLatin1String(c.iso)) << c.name;
        EXPECT_EQ(passed, c.passed) << c.name;
        EXPECT_EQ(evaluated, c.evaluated) << c.name;
    }
}

} // namespace

// A folder shared with another machine, container or an older version of the program: what their
// saves left (a mark, an empty reserved native file, exports, writers' temporary files) is theirs
// and survives the listing byte for byte; a pipe or a link to one named like a mark is never opened
// (an open would wait for a writer for ever). The measurement beside them is listed all the same.
TEST_F(MeasurementsModelTest, WhatOthersLeftAndMarksThatAreNoFilesSurviveTheListing)
{
    const pid_t child = ::fork();
    if (child == 0)
        ::_exit(0);
    ::waitpid(child, nullptr, 0);
    const QString gone = QString::number(child); // no process here has this id
    const QString foreign = QStringLiteral("0123456789abcdef-") + gone;
    const QString thisMachineGone = QString::fromStdString(kandrel::ProcessOriginTag()) + '-' + gone;
    const QString outside = root.path() + QStringLiteral("/outside");
    ASSERT_TRUE(QDir().mkpath(outside));
    const QList<QPair<QString, QByteArray>> laid = {
        {QStringLiteral(".unfinished-save-") + foreign + QStringLiteral("-0"), "F\nbin\nF\n1 2.3\n"},
        {QStringLiteral("F.bin"), {}},
        {QStringLiteral("F.lab.txt"), "lines of another machine"},
        {QStringLiteral("F.cxf.part") + foreign + QStringLiteral("-1"), "half a file"},
        {QStringLiteral(".unfinished-save-") + gone + QStringLiteral("-0"), "O\nbin\nO\n"},
        {QStringLiteral("O.bin"), {}},
        {QStringLiteral("O.lab.txt"), "lines of an older version"},
        {QStringLiteral("O.cxf.part") + gone + QStringLiteral("-1"), "half a file"},
        {QStringLiteral("Press-20251224235900.bin"), "a measurement"},
    };
    for (const auto& [name, bytes] : laid)
        ASSERT_TRUE(writeFile(measurements + '/' + name, bytes));
    const QStringList pipes = {measurements + QStringLiteral("/.unfinished-save-") + gone + QStringLiteral("-2"),
                               measurements + QStringLiteral("/.unfinished-save-") + thisMachineGone + QStringLiteral("-3"),
                               outside + QStringLiteral("/pipe")};
    std::vector<std::string> watched;
    for (const QString& pipe : pipes) {
        ASSERT_EQ(::mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
        watched.push_back(pipe.toStdString());
    }
    for (const QString& link : {QStringLiteral("/.unfinished-save-") + gone + QStringLiteral("-4"),
                                QStringLiteral("/.unfinished-save-") + thisMachineGone + QStringLiteral("-5")})
        ASSERT_TRUE(QFile::link(outside + QStringLiteral("/pipe"), measurements + link));
    const auto entries = [this] {
        return QDir(measurements).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot).join(' ').toStdString();
    };
    const std::string before = entries();

    GJobsMeasurementsManager manager;
    manager.setFolder(4, root.path() + QStringLiteral("/Template"), false);
    {
        const PipeWatchdog watchdog(watched, std::chrono::seconds(120));
        manager.scanListFolder(measurements);
        EXPECT_FALSE(watchdog.fired()) << "the listing waited on a pipe";
    }
    EXPECT_NE(manager.measurementGroupItem(QStringLiteral("Press-20251224235900")), nullptr);
    EXPECT_EQ(entries(), before);
    for (const auto& [name, bytes] : laid)
        EXPECT_EQ(readAll(measurements + '/' + name), bytes) << name.toStdString();
}
