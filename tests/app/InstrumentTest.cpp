// The main program's view of the connected instrument: classification of the simulator's model
// texts, the property lists, the firmware texts and the small helpers around the connection.
#include "TestHome.h"

#include "foundation/TasklistModel.h"
#include "foundation/TasklistWidget.h"
#include "foundation/CopyWindow.h"
#include "mainwindow/InstrumentClassification.h"
#include "mainwindow/InstrumentConnection.h"
#include "mainwindow/InstrumentModelTests.h"
#include "mainwindow/InstrumentProperties.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// One expected result per model text. The picture is the bare file name, empty where there is
// none. The property kinds are joined with commas and compared as one string, so their order
// counts: "0,1,7,2" and "0,1,2,7" are different results.
struct Classified {
    const char* modelText; // as the simulator's personas report it
    DeviceKind kind;
    const char* picture;
    const char* properties; // enabled property icons in order, as kinds
};

} // namespace

// Takes each model text the whole way: kind, picture, then the property list built from text,
// firmware and abilities. Two rows stand for special cases: the unknown "X9" gives NoDevice
// without picture or properties, and "T40 Pivra", which holds two family words, has to come out as
// a T40.
TEST(InstrumentClassification, SimulatorModelTextsGiveKindPictureAndProperties)
{
    // Abilities as the simulator's personas report them: reflection, transmission, apertures.
    const struct {
        Classified row;
        InstrumentAbilities abilities;
    } rows[] = {
        {{"Zudiruv T100 ver: 6.95", DeviceT100, "Zudiruv T100.gif", ""}, {true, true, 2, 8, false}},
        {{"Zudiruv T50 RT ver: 3.19", DeviceT50, "Zudiruv T50.gif", ""}, {true, true, 2, 6, false}},
        {{"Zudiruv T40 ver: 4.19", DeviceT40, "Zudiruv T40.gif", ""}, {true, false, 2, 6, false}},
        {{"Zudiruv Pivra ver: 3.72", DevicePivra, "Zudiruv Pivra.gif", "0,2,7"}, {true, false, 2, 6, false}},
        {{"Zudiruv PIVRA-VQ RT ver: 6.95", DevicePivraVq, "Zudiruv Pivra vq.png", "0,1,7,2"}, {true, true, 2, 6, false}},
        {{"Zudiruv QMX ver: 6.10", DeviceQmx, "ZudiruvQMX.gif", "0,11,2,3,7"}, {true, false, 2, 6, false}},
        {{"Zudiruv QMX S2 KTX ver: 6.10", DeviceQmxS2, "ZudiruvQMX_S2.gif", "0,3,4,7,10"}, {true, false, 2, 8, false}},
        {{"Zudiruv QMX Pvq ver: 6.82", DeviceQmxVq, "ZudiruvQMXvq.png", "0,11,2,3,4,7"}, {true, false, 2, 8, true}},
        {{"Zudiruv nox ver: 5.80", DeviceNox, "ZudiruvNox.jpg", "0,3"}, {true, false, 2, 6, false}},
        {{"Zudiruv X9 ver: 3.00", NoDevice, "", ""}, {true, false, 2, 6, false}},
        {{"Zudiruv T40 Pivra ver: 4.19", DeviceT40, "Zudiruv T40.gif", ""}, {true, false, 2, 6, false}},
    };
    for (const auto& [row, abilities] : rows) {
        const QString text = QString::fromLatin1(row.modelText);
        EXPECT_EQ(classifyDevice(text, false), row.kind) << row.modelText;
        const QString picture = devicePicture(row.kind);
        // The part after the last slash is compared, so the table is free of the folder. An empty
        // path has an empty last part, which suits the NoDevice row.
        EXPECT_EQ(picture.section('/', -1), QString::fromLatin1(row.picture)) << row.modelText;
        if (!picture.isEmpty()) {
            // Comparing names would not notice a picture that was renamed or left out of the
            // program's resources; this does.
            EXPECT_TRUE(QFile::exists(picture)) << picture.toStdString();
        }

        // A new object for each row, because entries are kept once per kind and those of an
        // earlier row would mix with the next.
        InstrumentProperties properties;
        // buildPropertyList() is handed nothing but the abilities, so text, name and firmware must
        // already be in the object when it is called.
        properties.fullModelText = text;
        properties.setModelName(modelNameFromText(text));
        properties.firmware = firmwareFromText(text);
        properties.buildPropertyList(abilities);
        QStringList kinds;
        // Disabled entries stay out of the compared string, but the icon check further down covers
        // them too.
        for (const auto& entry : properties.entries())
            if (entry->enabled)
                kinds << QString::number(entry->kind);
        EXPECT_EQ(kinds.join(','), QString::fromLatin1(row.properties)) << row.modelText;
        for (const auto& entry : properties.entries())
            EXPECT_TRUE(QFile::exists(":/Devices/Images/Devices/Properties/" + entry->icon)) << entry->icon.toStdString();
    }
    // The same text gives two kinds: the second argument alone decides whether the spectral unit
    // is recognised or the text falls back to DeviceVq.
    EXPECT_EQ(classifyDevice("Zudiruv vq spectral unit ver: 6.95", true), DeviceVqSpectralUnit);
    EXPECT_EQ(classifyDevice("Zudiruv vq spectral unit ver: 6.95", false), DeviceVq);
}

TEST(InstrumentClassification, ModelNameAndFirmwareFromTheModelText)
{
    EXPECT_EQ(modelNameFromText("Zudiruv T100 ver: 6.95"), "Zudiruv T100");
    // The name ends before "ver:", and a comma or space left at its end is dropped as well. A text
    // without "ver:" is returned whole, as the next line shows.
    EXPECT_EQ(modelNameFromText("Zudiruv QMX S2, ver: 6.10"), "Zudiruv QMX S2");
    EXPECT_EQ(modelNameFromText("Zudiruv Boot Manager"), "Zudiruv Boot Manager");
    EXPECT_DOUBLE_EQ(firmwareFromText("Zudiruv nox ver: 5.52"), 5.52);
    // The number may follow the colon directly, may use a decimal comma, and ends before other
    // words: "5,53 beta" is read as 5.53.
    EXPECT_DOUBLE_EQ(firmwareFromText("Zudiruv nox ver:5,53 beta"), 5.53);
    // -1.0 stands for a text that states no firmware, which keeps it apart from any real version.
    EXPECT_DOUBLE_EQ(firmwareFromText("Zudiruv Boot Manager"), -1.0);
    // The version is turned into whole hundredths, 6.28 into 628. The missing version, -1.0,
    // becomes 0 and not -100, so it compares as lower than any real one.
    EXPECT_EQ(firmwareNumber(6.28), 628);
    EXPECT_EQ(firmwareNumber(-1.0), 0);
}

TEST(InstrumentProperties, EntriesOnceEachAndVqDisplayNames)
{
    InstrumentProperties properties;
    EXPECT_TRUE(properties.addProperty(0, "Reflective measurements", "reflective.png", true));
    // A kind is entered once. The second call returns false and leaves the first entry as it was,
    // which the description on the next line proves.
    EXPECT_FALSE(properties.addProperty(0, "again", "x.png", false));
    EXPECT_EQ(properties.findProperty(0)->description, "Reflective measurements");
    EXPECT_EQ(properties.findProperty(4), nullptr);
    properties.setModelName("Zudiruv Pivra-vq", true);
    // The model name keeps the spelling it was given; the readable form with the aperture size
    // goes to displayName alone.
    EXPECT_EQ(properties.modelName, "Zudiruv Pivra-vq");
    EXPECT_EQ(properties.displayName, "Zudiruv Pivra vq 2 mm");
    properties.setModelName("Zudiruv PIVRA-VQ RT", true);
    EXPECT_EQ(properties.displayName, "Zudiruv Pivra vq 6 mm RT");
    // A Pivra vq whose smallest aperture is 4 gets no aperture entry.
    properties.fullModelText = "Zudiruv PIVRA-VQ RT ver: 6.95";
    properties.firmware = 6.95;
    // The third value is the smallest aperture. The table above gives this same model text with a
    // 2 there, and kind 2 appears in its list; with a 4 none of the kinds 2, 3 and 4 may be
    // present.
    properties.buildPropertyList(InstrumentAbilities{true, true, 4, 6, false});
    for (int kind : {2, 3, 4})
        EXPECT_EQ(properties.findProperty(kind), nullptr);
    // A kind without an icon gives an empty string. Otherwise the bare file name comes back, to
    // which the resource folder still has to be added.
    EXPECT_EQ(instrumentPropertyIcon(9), QString());
    EXPECT_EQ(instrumentPropertyIcon(8), "manual.png");
}

TEST(InstrumentModelTests, NothingConnectedMeansEveryModelTestIsFalse)
{
    // This test needs the global pointer to be null, so a test that creates a connection has to
    // delete it and reset the pointer before it ends.
    EXPECT_EQ(currentInstrumentConnection, nullptr);
    for (bool (*test)() : {isPivraInstrument, isVqInstrument, isQmxInstrument, isPvqInstrument, isQlrInstrument,
                           isVqSpectralUnit, isNoxInstrument, isNoxQuillorInstrument, isVqNonQmxInstrument})
        EXPECT_FALSE(test());
    // This one is phrased as a negative and is therefore true with nothing connected. A true
    // answer does not mean that an instrument is there.
    EXPECT_TRUE(isNotQmxS2BasicOrVq());
    EXPECT_TRUE(getServiceReportReferenceFile().isEmpty());
}

TEST(InstrumentModelTests, UnitFirmwareLinesOfAPvq)
{
    // The units are separated by carriage returns, and the text includes an empty line, a word
    // after a version, and a "ver:" with no space behind it. None of these may disturb the result.
    const auto units = parseUnitFirmwareVersions(
        "Platform ver: 7.06 x\rSpectral Unit ver: 7.07.1\rTransmission Unit not connected ver: 1.0\r\rSensing unit ver:1.02");
    EXPECT_EQ(units.value("Platform"), "7.06");
    // The space is taken out of the unit's name to make the key. "Sensing unit" with its small u
    // still ends up under "SensingUnit".
    EXPECT_EQ(units.value("SpectralUnit"), "7.07.1");
    // A unit that is not connected gets "NC" even though its line goes on to state version 1.0.
    EXPECT_EQ(units.value("TransmissionUnit"), "NC");
    EXPECT_EQ(units.value("SensingUnit"), "1.02");
}

TEST(InstrumentModelTests, UnitFirmwareOffersTheCameraPositioningOptionsFrom631And106)
{
    // Both versions must reach their minimum, platform 6.3.1 and sensing unit 1.0.6. Lowering
    // either one by a single step, to 6.3.0 or 1.0.5, gives Outdated. "NC" for the sensing unit is
    // reported as detached, while empty versions count as outdated.
    const struct {
        const char* platform;
        const char* sensing;
        PositioningFirmware expected;
    } rows[] = {
        {"6.3.1", "1.0.6", PositioningFirmware::Ready},    {"6.82", "1.10", PositioningFirmware::Ready},
        {"6.3.0", "1.0.6", PositioningFirmware::Outdated}, {"6.3.1", "1.0.5", PositioningFirmware::Outdated},
        {"6.82", "NC", PositioningFirmware::SensingUnitDetached}, {"", "", PositioningFirmware::Outdated},
    };
    for (const auto& row : rows) {
        const QMap<QString, QString> units{{"Platform", row.platform}, {"SensingUnit", row.sensing}};
        EXPECT_EQ(positioningFirmwareOf(units), row.expected) << row.platform << " " << row.sensing;
    }
    EXPECT_EQ(positioningFirmware(), PositioningFirmware::NoPvqUnit) << "nothing connected";
}

TEST(InstrumentModelTests, ChosenTypesAndTheirTransmissionWidths)
{
    // Fills currentInstrumentConnection, which the loop then uses. No real instrument is needed,
    // as the type tests depend on the type name set there.
    createInstrumentConnection(nullptr);
    const struct {
        const char* type;
        // The whole name has to match, letter case included. "Zudiruv QMX vq" is not also a plain
        // QMX, "Zudiruvnox Quillor" is not also a plain nox, and the lower-case "zudiruv qmx" is
        // no known type.
        bool qmx, qmxVq, nox, quillor, pivraS2;
        // Only the two QMX types have a width, 235 and 265; the others give 0. Whole numbers like
        // these are exact in a double, so the plain comparison below is enough.
        double width;
    } rows[] = {
        {"Zudiruv QMX", true, false, false, false, false, 235.0},
        {"Zudiruv QMX vq", false, true, false, false, false, 265.0},
        {"Zudiruvnox", false, false, true, false, false, 0.0},
        {"Zudiruvnox Quillor", false, false, false, true, false, 0.0},
        {"Zudiruv Pivra S2", false, false, false, false, true, 0.0},
        {"zudiruv qmx", false, false, false, false, false, 0.0},
    };
    for (const auto& row : rows) {
        currentInstrumentConnection->instrumentTypeName = row.type;
        EXPECT_EQ(isTypeQmx(), row.qmx) << row.type;
        EXPECT_EQ(isTypeQmxVq(), row.qmxVq) << row.type;
        EXPECT_EQ(isTypeNox(), row.nox) << row.type;
        EXPECT_EQ(isTypeNoxQuillor(), row.quillor) << row.type;
        EXPECT_EQ(isTypePivraS2(), row.pivraS2) << row.type;
        EXPECT_EQ(transmissionReferenceWidth(), row.width) << row.type;
    }
    delete currentInstrumentConnection;
    // Deleting the object does not clear the pointer by itself here, and the test for nothing
    // connected relies on null whatever order the tests run in.
    currentInstrumentConnection = nullptr;
}

TEST(InstrumentConnection, AddressesAreNormalised)
{
    for (auto [in, out] : {std::pair{"010.001.000.005", "10.1.0.5"}, {"", "0"}, {"a.2.3.4", "0.2.3.4"}}) {
        QString address = QString::fromLatin1(in);
        normalizeIpAddress(address);
        EXPECT_EQ(address, out);
    }
}

class TaskList : public TestHome {};

// Column 0 shows the marker and column 1 the task's text. Each new task takes the marker over from
// the one before, so after A, B and C it stands beside C.
TEST_F(TaskList, OnlyTheLastTaskCarriesTheMarker)
{
    TasklistWidget list;
    list.updateLastTaskStatus(1); // an empty list stays empty
    EXPECT_EQ(list.tasks()->rowCount(), 0);
    for (const char* text : {"A", "B", "C"})
        list.showNewTaskInExecution(text);
    TasklistModel* model = list.tasks();
    ASSERT_EQ(model->rowCount(), 3);
    EXPECT_EQ(model->data(model->index(0, 0)).toString(), "");
    EXPECT_EQ(model->data(model->index(1, 0)).toString(), "");
    EXPECT_EQ(model->data(model->index(2, 0)).toString(), ">");
    EXPECT_EQ(model->data(model->index(2, 1)).toString(), "C");
    // The text of a task cannot be overwritten through the display role. The marker column does
    // accept a value through the edit role, and a 2 there shows no marker.
    EXPECT_FALSE(model->setData(model->index(0, 1), "X", Qt::DisplayRole));
    EXPECT_TRUE(model->setData(model->index(0, 0), 2, Qt::EditRole));
    EXPECT_EQ(model->data(model->index(0, 0)).toString(), "");
}

TEST(DataFolderMove, NestedFoldersAreFoundThroughDotsAndLinks)
{
    QTemporaryDir root;
    const QString data = root.path() + "/data";
    // Only data and data/Log are created. The other folders named in the table, such as "inner" or
    // "alias/new", do not exist, so the check must also work for a destination that has yet to be
    // made.
    QDir().mkpath(data + "/Log");
    ASSERT_TRUE(QFile::link(data, root.path() + "/alias"));
    const struct {
        QString first;
        QString second;
        bool nest;
    } cases[] = {
        {data, data + "/inner", true},
        {data + "/Log", data, true},
        {data, root.path() + "/./data/../data", true},
        {root.path() + "/alias/new", data, true},
        {data, root.path() + "/moved", false},
        {data, root.path() + "/data2", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(foldersNest(c.first, c.second), c.nest) << c.first.toStdString() << " " << c.second.toStdString();
}
