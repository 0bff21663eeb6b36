// The report engine's widgets and helpers that are made by name: barcode, bar chart, key filter,
// SQL highlighter, item delegates and the table-to-HTML holder.
#include "ReportTestSupport.h"

#include "reportengine/DormantWidgets.h"

#include <QBuffer>
#include <QDateEdit>
#include <QDoubleSpinBox>
#include <QImage>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QSequentialIterable>
#include <QSignalSpy>
#include <QTest>
#include <QStandardItemModel>
#include <QStyleOptionViewItem>
#include <QTemporaryDir>
#include <QTextBlock>
#include <QTextDocument>

#include <algorithm>

#include <gtest/gtest.h>

using reportengine::Chart;
using reportengine::GraphParam;
using reportengine::GraphParamList;

namespace {

// The smallest rectangle holding every pixel that differs from the background.
QRect inkBounds(const QImage& image, QRgb background)
{
    // Starts as a null rectangle, which the union ignores, so the first differing pixel sets the
    // bounds. An image of one colour leaves it null, with a height of 0.
    QRect bounds;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (image.pixel(x, y) != background)
                bounds |= QRect(x, y, 1, 1);
    return bounds;
}

template <typename T>
QByteArray streamed(const T& value)
{
    QByteArray bytes;
    // The stream keeps Qt's default version, and so do the readers in this file; setting a version
    // on one side alone could make the bytes unreadable on the other.
    QDataStream out(&bytes, QIODevice::WriteOnly);
    out << value;
    return bytes;
}

// Counts the paint events of a watched widget. The filter returns false so that each event still
// reaches the widget and it paints as usual.
class PaintCounter : public QObject {
public:
    int paints = 0;
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Paint)
            ++paints;
        return false;
    }
};

} // namespace

TEST(DormantWidgets, EveryNameMakesItsDefaults)
{
    // Must come first: looking up a type by name gives an invalid type until it has been
    // registered.
    registerReportEngineTypes();
    for (const char* name : {"BarCode", "Chart", "GraphParam", "GraphParamList", "GraphThread", "GraphChart",
                             "KeyFilter", "SQLHighlighter", "ItemDelegate", "DigDelegate", "CalendarDelegate",
                             "SpinDelegate", "BtnDelegate", "TableWidgetToHtml"}) {
        const QMetaType type = QMetaType::fromName(name);
        ASSERT_TRUE(type.isValid()) << name;
        // The object comes from the type's default constructor as an untyped pointer, so it has to
        // be destroyed through the same meta type, which knows the right destructor.
        void* made = type.create();
        ASSERT_NE(made, nullptr) << name;
        // Types that are not objects or gadgets have no meta object and skip this check. Those in
        // a namespace report a qualified class name, so a match at the end after "::" counts as
        // well.
        if (type.metaObject()) {
            EXPECT_TRUE(type.metaObject()->className() == QByteArray(name)
                        || QByteArray(type.metaObject()->className()).endsWith("::" + QByteArray(name)))
                << name << " " << type.metaObject()->className();
        }
        type.destroy(made);
    }
    QMetaType barcodeType = QMetaType::fromName("BarCode");
    auto* barcode = static_cast<BarCode*>(barcodeType.create());
    EXPECT_EQ(barcode->value(), "RptEngine");
    EXPECT_EQ(barcode->barcodeType(), BarCode::CODE128);
    EXPECT_EQ(barcode->frameType(), BarCode::NO_BORDER);
    EXPECT_TRUE(barcodeType.hasRegisteredDataStreamOperators());
    barcodeType.destroy(barcode);
    auto* spin = static_cast<SpinDelegate*>(QMetaType::fromName("SpinDelegate").create());
    EXPECT_DOUBLE_EQ(spin->maximum, 999999999.99);
    QMetaType::fromName("SpinDelegate").destroy(spin);
    auto* table = static_cast<TableWidgetToHtml*>(QMetaType::fromName("TableWidgetToHtml").create());
    EXPECT_TRUE(table->texts.isEmpty());
    QMetaType::fromName("TableWidgetToHtml").destroy(table);
    EXPECT_TRUE(QMetaType::fromName("Chart").hasRegisteredDataStreamOperators());
    EXPECT_TRUE(QMetaType::canConvert(QMetaType::fromName("GraphParamList"), QMetaType::fromType<QSequentialIterable>()));
}

TEST(DormantWidgets, BarCodeEnumsKeepTheirNumbers)
{
    // The numbers matter as much as the names: the tests below set these properties by bare
    // number, 58 for QRCODE and 4 for BOX, so renumbering an entry would change what a stored
    // setting means.
    const QMetaEnum types = QMetaEnum::fromType<BarCode::BarcodeTypes>();
    EXPECT_EQ(types.keyCount(), 71);
    EXPECT_EQ(types.keyToValue("QRCODE"), 58);
    EXPECT_EQ(types.keyToValue("RSS_EXPSTACK_CC"), 139);
    EXPECT_EQ(types.keyToValue("TELEPEN_NUM"), 128);
    const QMetaEnum frames = QMetaEnum::fromType<BarCode::FrameTypes>();
    EXPECT_EQ(frames.keyCount(), 3);
    EXPECT_EQ(frames.keyToValue("BOX"), 4);
}

TEST(DormantWidgets, BarCodePaintsItsPlaceholderAndRepaintsAtOnce)
{
    BarCode barcode;
    barcode.resize(120, 30);
    // Rendering into an image needs no visible window. The top right pixel serves as the
    // background colour, so the text must stay out of that corner.
    const QImage image = barcode.grab().toImage();
    // The whole text inside the rectangle: ink over at least the capital letters' height, clear of the edges.
    const QRect ink = inkBounds(image, image.pixel(image.width() - 1, 0));
    EXPECT_GE(ink.height(), barcode.fontMetrics().capHeight()) << "only the underscore shows";
    EXPECT_GT(ink.top(), 0);
    EXPECT_LT(ink.bottom(), image.height() - 1);
    QTemporaryDir dir;
    image.save(dir.filePath("barcode.png"));
    keepArtifact(dir.filePath("barcode.png"));
    barcode.show();
    // The window has to be on screen before repaints can be counted, and the counter is installed
    // after this wait so that the first paints are left out.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&barcode));
    PaintCounter counter;
    barcode.installEventFilter(&counter);
    // No events are processed between this call and the check, so a paint that was merely
    // scheduled would not be counted; the widget has to repaint inside the setter.
    barcode.setValue("4006381333931");
    EXPECT_GE(counter.paints, 1) << "painted before setValue returned";
    EXPECT_EQ(barcode.value(), "4006381333931");
    const int before = counter.paints;
    barcode.setProperty("value", "x");
    EXPECT_GT(counter.paints, before);
}

TEST(DormantWidgets, BarCodeStreamsThroughItsProperties)
{
    BarCode written;
    written.setProperty("BarcodeTypes", 58);
    written.setProperty("FrameTypes", 4);
    written.setValue("hello");
    QByteArray bytes = streamed(written);
    BarCode read;
    QDataStream in(&bytes, QIODevice::ReadOnly);
    in >> read;
    EXPECT_EQ(read.barcodeType(), BarCode::QRCODE);
    EXPECT_EQ(read.frameType(), BarCode::BOX);
    EXPECT_EQ(read.value(), "hello");

    // A stream whose value entry is null keeps the value.
    BarCode nullValue;
    nullValue.setProperty("value", QVariant());
    QByteArray nullBytes;
    {
        QDataStream out(&nullBytes, QIODevice::WriteOnly);
        const QMetaObject* meta = nullValue.metaObject();
        // Writes by hand what the stream operator reads: the stored properties in meta-object
        // order, then the number of dynamic ones. Only the "value" entry is replaced, by a null
        // variant. A change to the streamed layout must be repeated here.
        for (int i = 0; i < meta->propertyCount(); ++i)
            if (meta->property(i).isStored())
                out << (QByteArray(meta->property(i).name()) == "value" ? QVariant() : meta->property(i).read(&nullValue));
        out << qint32(0); // no dynamic properties
    }
    BarCode fresh;
    QDataStream nullIn(&nullBytes, QIODevice::ReadOnly);
    nullIn >> fresh;
    EXPECT_EQ(fresh.value(), "RptEngine");
}

TEST(DormantWidgets, BarCodeSettingsReadBackInEveryOrderOfTheirKeys)
{
    // Every order in which a writer can have set the two keys, and a reader of the other order.
    const QList<std::pair<const char*, int>> settings = {{"BarcodeTypes", BarCode::QRCODE}, {"FrameTypes", BarCode::BOX}};
    for (bool reversed : {false, true}) {
        BarCode written;
        for (qsizetype i = 0; i < settings.size(); ++i) {
            // The reversed pass walks the list from its end, so with two entries i = 0 takes entry
            // 1 and sets FrameTypes before BarcodeTypes.
            const auto& [name, value] = settings.at(reversed ? settings.size() - 1 - i : i);
            written.setProperty(name, value);
        }
        QByteArray bytes = streamed(written);
        BarCode read;
        read.setProperty("FrameTypes", 0);
        QDataStream in(&bytes, QIODevice::ReadOnly);
        in >> read;
        EXPECT_EQ(in.status(), QDataStream::Ok);
        EXPECT_EQ(read.barcodeType(), BarCode::QRCODE) << reversed;
        EXPECT_EQ(read.frameType(), BarCode::BOX) << reversed;
    }
}

TEST(DormantWidgets, StreamsThatDoNotFitReadAsNothing)
{
    BarCode written;
    written.setValue("changed");
    written.setProperty("BarcodeTypes", BarCode::QRCODE);
    const QByteArray whole = streamed(written);
    // The cuts give an empty stream, one that ends after 7 bytes, one that ends halfway and one
    // that lacks just its last 3 bytes. In each case the reader must keep its defaults, not a
    // mixture of old and new settings.
    for (const qsizetype cut : {qsizetype(0), qsizetype(7), whole.size() / 2, whole.size() - 3}) {
        QByteArray bytes = whole.left(cut);
        BarCode read;
        QDataStream in(&bytes, QIODevice::ReadOnly);
        in >> read;
        EXPECT_NE(in.status(), QDataStream::Ok) << cut;
        EXPECT_EQ(read.value(), "RptEngine") << cut;
        EXPECT_EQ(read.barcodeType(), BarCode::CODE128) << cut;
    }

    Chart chart;
    chart.m_caption = "Inks";
    // Called after fields are assigned directly and before the chart is streamed. Charts filled
    // through setProperty, as in the test of key orders, are streamed without it.
    chart.setParams();
    QByteArray bytes = streamed(chart);
    // Missing five bytes at the very end is enough to leave the caption at its default, so
    // settings may not be applied while the stream is still being read.
    bytes.chop(5);
    Chart read;
    QDataStream in(&bytes, QIODevice::ReadOnly);
    in >> read;
    EXPECT_NE(in.status(), QDataStream::Ok);
    EXPECT_EQ(read.m_caption, "Example 1");
}

// Streams a widget out and into another, expecting the stream to fit.
template <class T>
void readBackInto(const T& written, T& read)
{
    QByteArray bytes = streamed(written);
    QDataStream in(&bytes, QIODevice::ReadOnly);
    in >> read;
    EXPECT_EQ(in.status(), QDataStream::Ok);
}

// Shared by the two chart stream tests, so both have to write these same four values, each
// different from what a new chart would give for at least the caption.
void expectChartSettings(const Chart& read)
{
    EXPECT_EQ(read.m_caption, "Inks");
    EXPECT_FALSE(read.m_drawGrid);
    EXPECT_EQ(read.m_rightSpaceWidth, 90);
    EXPECT_FLOAT_EQ(read.m_koefRes_w, 1.25f);
}

TEST(DormantWidgets, ChartSettingsReadBackInEveryOrderOfTheirKeys)
{
    const QList<std::pair<const char*, QVariant>> settings = {
        {"m_caption", "Inks"}, {"m_drawGrid", false}, {"m_rightSpaceWidth", 90}, {"m_koefRes_w", 1.25f}};
    // The order must start sorted: next_permutation returns false on wrapping round to the sorted
    // order, so starting here covers all 24 orders.
    QList<int> order = {0, 1, 2, 3};
    do {
        Chart written;
        for (int i : order)
            written.setProperty(settings.at(i).first, settings.at(i).second);
        Chart read;
        readBackInto(written, read);
        expectChartSettings(read);
    } while (std::next_permutation(order.begin(), order.end()));
}

TEST(DormantWidgets, ChartDefaultsAndStreams)
{
    Chart chart;
    ASSERT_EQ(chart.listOfGraph.size(), 4);
    // Ratios are relative to the first graph, which is therefore 1. The correction factor checked
    // below is the inverse of the largest ratio: 220 / 150 times 150 / 220 is 1, which brings the
    // tallest bar to full height.
    const float ratios[] = {1.0f, 70.0f / 150, 220.0f / 150, 0.2f};
    for (int i = 0; i < 4; ++i)
        EXPECT_NEAR(chart.listOfGraph[i].ratio, ratios[i], 1e-6) << i;
    EXPECT_FLOAT_EQ(chart.m_correctValue, 150.0f / 220);
    EXPECT_EQ(chart.listOfGraph[2].color, QColor(255, 0, 0));

    chart.m_caption = "Inks";
    chart.m_drawGrid = false;
    chart.m_rightSpaceWidth = 90;
    chart.m_koefRes_w = 1.25f;
    chart.listOfGraph[1].firstText = "first";
    chart.setParams();
    Chart read;
    readBackInto(chart, read);
    expectChartSettings(read);
    EXPECT_FLOAT_EQ(read.m_correctValue, 150.0f / 220);
    ASSERT_EQ(read.listOfGraph.size(), 4);
    EXPECT_EQ(read.listOfGraph[1].firstText, "first");
    EXPECT_EQ(read.listOfGraph[3].caption, "Graph 4");
}

TEST(DormantWidgets, GraphListWithANegativeCountIsCorrupt)
{
    QByteArray bytes;
    {
        QDataStream out(&bytes, QIODevice::WriteOnly);
        out << qint32(-1);
    }
    // Starts with one element so that the empty list expected below proves the old contents were
    // dropped, not merely that nothing was added.
    GraphParamList list = {GraphParam()};
    QDataStream in(&bytes, QIODevice::ReadOnly);
    in >> list;
    EXPECT_TRUE(list.isEmpty());
    EXPECT_EQ(in.status(), QDataStream::ReadCorruptData);

    QByteArray shortBytes;
    {
        QDataStream out(&shortBytes, QIODevice::WriteOnly);
        // Announces three elements but holds one, so reading fails at the second. The element that
        // did arrive must be discarded as well.
        out << qint32(3) << GraphParam();
    }
    QDataStream shortIn(&shortBytes, QIODevice::ReadOnly);
    shortIn >> list;
    EXPECT_TRUE(list.isEmpty()) << "a stream that fails during the elements";
}

TEST(DormantWidgets, ChartPaintsStableAndSurvivesZeroValues)
{
    QTemporaryDir dir;
    Chart chart;
    chart.resize(520, 320);
    const QImage first = chart.grab().toImage();
    const QString shot = dir.filePath("report-chart.png");
    first.save(shot);
    keepArtifact(shot);
    // Bars: Graph 3 is the tallest and fills from the base line up to the title area.
    EXPECT_EQ(first.pixelColor(20 + 1 + 2 * 102 + 50, 320 - 10 - 20), QColor(255, 0, 0));

    chart.m_koefRes_w = 1.5f;
    chart.m_koefRes_h = 1.5f;
    const QImage scaled = chart.grab().toImage();
    // Painting must not alter the chart's state. If a paint multiplied its margins by the scale
    // factors in place, each repaint would differ from the one before and the right margin would
    // no longer be 110.
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(chart.grab().toImage(), scaled) << "repaint " << i;
    EXPECT_EQ(chart.m_rightSpaceWidth, 110);

    Chart flat;
    flat.listOfGraph.clear();
    GraphParam zero;
    zero.caption = "zero";
    // The first graph is the base for the ratios, and here it is 0. The ratio must then be 0 and
    // the correction factor 1, with no infinite or undefined value reaching the painting code.
    flat.addGraph(zero, 0);
    flat.addGraph(zero, 10);
    EXPECT_FLOAT_EQ(flat.m_correctValue, 1);
    EXPECT_FLOAT_EQ(flat.listOfGraph[0].ratio, 0);
    flat.resize(300, 200);
    EXPECT_FALSE(flat.grab().toImage().isNull());
}

TEST(DormantWidgets, GraphChartScalesByItsCharts)
{
    reportengine::GraphChart holder;
    // The charts are created as children of the holder, which deletes them. Both must exist before
    // the scale changes, as the expected figures are for a holder with two charts.
    new Chart(&holder);
    new Chart(&holder);
    holder.scaleChanged(240);
    EXPECT_DOUBLE_EQ(holder.horizontalScale(), 2.0);
    EXPECT_EQ(holder.minimumWidth(), 104);
    // The thread is not started here; the spy just confirms that the signal exists and can be
    // connected.
    QSignalSpy finished(new reportengine::GraphThread(&holder), &reportengine::GraphThread::updateFinished);
    EXPECT_TRUE(finished.isValid());
}

TEST(DormantWidgets, KeyFilterSignalsAndLetsKeysThrough)
{
    QLineEdit target;
    KeyFilter filter;
    target.installEventFilter(&filter);
    QSignalSpy deletes(&filter, &KeyFilter::keyDelete);
    QSignalSpy enters(&filter, &KeyFilter::keyEnter);
    QSignalSpy inserts(&filter, &KeyFilter::keyInsert);
    target.setText("ab");
    target.setCursorPosition(0);
    // Return and the keypad's Enter are different key codes that lead to the same signal, hence
    // two enters for four key presses.
    for (int key : {Qt::Key_Delete, Qt::Key_Return, Qt::Key_Enter, Qt::Key_Insert}) {
        QKeyEvent press(QEvent::KeyPress, key, key == Qt::Key_Enter ? Qt::KeypadModifier : Qt::NoModifier);
        QCoreApplication::sendEvent(&target, &press);
    }
    EXPECT_EQ(deletes.count(), 1);
    EXPECT_EQ(enters.count(), 2);
    EXPECT_EQ(inserts.count(), 1);
    // With the cursor at 0, Delete turns "ab" into "b". The text would still be "ab" if the filter
    // had swallowed the key after signalling.
    EXPECT_EQ(target.text(), "b") << "the Delete key reached the line edit";
}

TEST(DormantWidgets, SqlHighlighterFormats)
{
    QTextDocument document;
    // The two line breaks make three blocks, and positions below count from 0 within a block: in
    // block 0, "FROM" starts at 9, "t" is at 14 and the comment starts at 16.
    document.setPlainText("Select * FROM t -- note\nselect /* open\nstill comment */ zerofill from x");
    SQLHighlighter highlighter;
    highlighter.setDocument(&document);
    highlighter.rehighlight(); // setDocument only schedules the highlighting
    // Reads the colour from the formats laid over the block's text. Where no range covers the
    // position it returns an invalid colour, which is how the tests recognise plain text.
    auto colourAt = [&document](int block, int position) {
        const QTextBlock b = document.findBlockByNumber(block);
        for (const QTextLayout::FormatRange& range : b.layout()->formats())
            if (position >= range.start && position < range.start + range.length)
                return range.format.foreground().color();
        return QColor();
    };
    EXPECT_EQ(colourAt(0, 0), QColor("blue")) << "Select";
    EXPECT_EQ(colourAt(0, 9), QColor("blue")) << "FROM";
    EXPECT_EQ(colourAt(0, 17), QColor("green")) << "-- note";
    EXPECT_FALSE(colourAt(0, 14).isValid()) << "t";
    // The block state carries the open comment over to the next block, where highlighting
    // continues from it. Once the comment is closed in block 2, the state is back to 0.
    EXPECT_EQ(document.findBlockByNumber(1).userState(), 1) << "an open comment";
    EXPECT_EQ(colourAt(1, 10), QColor("green"));
    EXPECT_EQ(colourAt(2, 2), QColor("green")) << "the next block continues the comment";
    EXPECT_EQ(document.findBlockByNumber(2).userState(), 0);
    EXPECT_FALSE(colourAt(2, 18).isValid()) << "zerofill is no keyword";
    EXPECT_EQ(colourAt(2, 27), QColor("blue")) << "from";
    EXPECT_EQ(SQLHighlighter::style(4).name, "more exotic keywords");
    // An id without a style gives an entry with id -1, so callers can detect it.
    EXPECT_EQ(SQLHighlighter::style(9).id, -1);
    EXPECT_EQ(SQLHighlighter::format(3).fontWeight(), 400);
}

TEST(DormantWidgets, DelegatesEditAsTheyShould)
{
    // The one cell is shared by all the delegates below, so each part sets the value it needs
    // first.
    QStandardItemModel model(1, 1);
    const QModelIndex cell = model.index(0, 0);
    QWidget parent;
    QStyleOptionViewItem option;
    option.rect = QRect(0, 0, 120, 24);

    DigDelegate digits;
    QLineEdit edit;
    // With the type "INT", text that is not a whole number is dropped and the model keeps its old
    // value of 7. With an empty type the same text "12a" is stored as it is.
    digits.type = "INT";
    model.setData(cell, "7");
    edit.setText("12a");
    digits.setModelData(&edit, &model, cell);
    EXPECT_EQ(model.data(cell).toString(), "7");
    edit.setText("12");
    digits.setModelData(&edit, &model, cell);
    EXPECT_EQ(model.data(cell).toString(), "12");
    digits.type = "";
    edit.setText("12a");
    digits.setModelData(&edit, &model, cell);
    EXPECT_EQ(model.data(cell).toString(), "12a");

    CalendarDelegate calendar;
    auto* dateEdit = static_cast<QDateEdit*>(calendar.createEditor(&parent, option, cell));
    EXPECT_TRUE(dateEdit->calendarPopup());
    // A date of 31 December 2007 and a missing date both show today instead. The next day, 1
    // January 2008, is shown unchanged, so the two checks pin the limit from both sides.
    for (const QVariant& stored : {QVariant(QDate(2007, 12, 31)), QVariant()}) {
        model.setData(cell, stored);
        calendar.setEditorData(dateEdit, cell);
        EXPECT_EQ(dateEdit->date(), QDate::currentDate());
    }
    model.setData(cell, QDate(2008, 1, 1));
    calendar.setEditorData(dateEdit, cell);
    EXPECT_EQ(dateEdit->date(), QDate(2008, 1, 1));

    SpinDelegate spin;
    auto* spinBox = static_cast<QDoubleSpinBox*>(spin.createEditor(&parent, option, cell));
    EXPECT_DOUBLE_EQ(spinBox->maximum(), 999999999.99);
    EXPECT_DOUBLE_EQ(spinBox->singleStep(), 0.1);
    EXPECT_EQ(spinBox->decimals(), 2);
    // The value lies above the maximum, and the spin box clamps it to that maximum instead of
    // refusing it.
    spinBox->setValue(2e9);
    EXPECT_DOUBLE_EQ(spinBox->value(), 999999999.99);

    BtnDelegate button;
    QWidget* editor = button.createEditor(&parent, option, cell);
    // The editor is made a second time on purpose: one click must still give one signal, so
    // connections from the earlier editor may not add to it.
    editor = button.createEditor(&parent, option, cell);
    QSignalSpy clicked(&button, &BtnDelegate::clicked);
    editor->findChild<QPushButton*>()->click();
    EXPECT_EQ(clicked.count(), 1);
    model.setData(cell, "text");
    model.setData(cell, 1, Qt::DecorationRole);
    button.setEditorData(editor, cell);
    EXPECT_EQ(editor->findChild<QLineEdit*>()->text(), "text");
    // The editor is not shown in this test, so isVisible would be false in any case; isHidden
    // tells that the line edit itself was hidden, although its text was still filled in.
    EXPECT_TRUE(editor->findChild<QLineEdit*>()->isHidden());
}
