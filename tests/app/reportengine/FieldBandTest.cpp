// Reading fields and bands: attribute defaults and the template words as written.
#include "ReportTestSupport.h"

#include "reportengine/RptBandObject.h"
#include "reportengine/RptEngine.h"
#include "reportengine/RptFieldObject.h"

#include <QDomDocument>

#include <gtest/gtest.h>

namespace {

// Loads a template with odd and faulty attributes and checks what the field and band objects make
// of them. Each test gets a newly loaded engine and its first page, so a test may change fields
// through the setters without touching the others. The FieldReaders tests need no template: they
// pass small XML elements or default-built fields straight to the reader functions and to the
// engine's pen. Most expected values are defaults that apply when a word is missing or not
// recognised.
class FieldsTemplate : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(engine.loadReport(reportFixture("invalid/fields.xml")));
        page = engine.getPage(0);
        ASSERT_NE(page, nullptr);
    }
    // Gives null for a name the page does not hold, hence the ASSERT_NE before the attributes are
    // read.
    RptFieldObject* field(const char* name) { return page->findFieldObjectByName(QString::fromLatin1(name)); }

    RptEngine engine;
    // Borrowed from the engine, which frees its pages; nothing here may delete it.
    RptPageObject* page = nullptr;
};

// Each call loads new content into the one shared document, so use the returned element before
// calling again, as the readers below do within one expression.
QDomElement element(const QString& xml)
{
    static QDomDocument document; // keeps the element's document alive
    document.setContent(xml);
    return document.documentElement();
}

} // namespace

TEST_F(FieldsTemplate, FieldAttributesAsWritten)
{
    const RptFieldObject* plain = field("plain");
    ASSERT_NE(plain, nullptr);
    EXPECT_EQ(plain->value, "Total ;: [amount]") << "&Acirc goes, the semicolon stays";
    EXPECT_EQ(plain->type, Text);
    // QRect::right() is left + width - 1, so 59 means that the field ends just before 60.
    EXPECT_EQ(plain->rect.right(), 59);
    EXPECT_EQ(plain->printing, "1");
    EXPECT_EQ(plain->borderWidth, 1);
    EXPECT_EQ(plain->borderStyle, "solid");
    // An invalid colour means that none was read. A field built without an element has black
    // instead, see FieldWithoutElementDefaults.
    EXPECT_FALSE(plain->borderTop.isValid());
    EXPECT_FALSE(plain->fontColor.isValid());
    EXPECT_TRUE(plain->textWrap);
    EXPECT_EQ(plain->barcodeType, 13);
    EXPECT_EQ(plain->barcodeHeight, 50);
    EXPECT_EQ(plain->ignoreAspectRatio, 1);
    EXPECT_EQ(plain->imgFormat, "PNG");
    EXPECT_EQ(plain->alignment, 0);

    // Alignment is the sum of Qt flags: 132 is 128 (AlignVCenter) + 4 (AlignHCenter). 0 means that
    // neither direction was read. An unknown type word falls back to Text, and a width keeps its
    // number without the unit.
    struct { const char* name; int type; int alignment; int borderWidth; } cases[] = {
        {"wrongShape", Text, 0, 1},        // "rectangle" is not the template's word
        {"shape", Reactangle, 0, 2},       // "2px"
        {"centred", Text, 132, 1},
        {"misspelt", Text, 0, 1},          // names with the "n" are not read
        {"picture", Image, 0, 1},          // no type, a picture: an image
        {"hostPicture", TextImage, 0, 1},  // labelImage stays, picture or not
    };
    for (const auto& c : cases) {
        const RptFieldObject* f = field(c.name);
        ASSERT_NE(f, nullptr) << c.name;
        EXPECT_EQ(f->type, c.type) << c.name;
        EXPECT_EQ(f->alignment, c.alignment) << c.name;
        EXPECT_EQ(f->borderWidth, c.borderWidth) << c.name;
    }
}

TEST_F(FieldsTemplate, CommentIsAFieldWithDefaults)
{
    const RptBandObject* band = page->getBand("data");
    ASSERT_NE(band, nullptr);
    // The count includes the XML comment, which becomes a field of its own at the end of the list.
    ASSERT_EQ(band->fieldList.size(), 9);
    const RptFieldObject* comment = band->fieldList.last();
    EXPECT_EQ(comment->type, Text);
    EXPECT_EQ(comment->rect, QRect(0, 0, 0, 0));
    EXPECT_TRUE(comment->name.isEmpty());
}

TEST_F(FieldsTemplate, PageAndBandAttributes)
{
    // A bare "Report" keeps none of the constructor's A4 values.
    EXPECT_EQ(page->pageWidth, 0);
    EXPECT_EQ(page->pageHeight, 0);
    EXPECT_EQ(page->marginsLeft, 0);
    EXPECT_FLOAT_EQ(page->watermarkOpacity, 0.5f);
    // Built directly and never read from an element, so the constructor's values remain: 840 by
    // 1188 is A4's 210 by 297 mm at four units per millimetre.
    RptPageObject fresh(&engine);
    EXPECT_EQ(fresh.pageWidth, 840);
    EXPECT_EQ(fresh.pageHeight, 1188);
    EXPECT_EQ(fresh.marginsTop, 40);

    // A band with an unknown type word stays in the list as NoBand, so the positions below follow
    // the template.
    ASSERT_EQ(page->bandList.size(), 3);
    const RptBandObject* data = page->bandList[0];
    EXPECT_EQ(data->type, MasterData);
    EXPECT_EQ(data->height, 120);
    // The real height starts out equal to the height from the template.
    EXPECT_EQ(data->realHeight, 120);
    EXPECT_EQ(data->bandNo, 1);
    EXPECT_EQ(data->groupLevel, 0);
    EXPECT_TRUE(data->sortDataInGroup);
    EXPECT_FALSE(data->groupHeaderEachlevel);
    EXPECT_EQ(page->bandList[1]->type, NoBand) << "lower-case word";
    EXPECT_EQ(page->bandList[2]->type, PageHeader);
    EXPECT_EQ(page->bandList[2]->groupLevel, 2);
    EXPECT_EQ(page->getBand("data"), data) << "the first of two bands with that name";
    EXPECT_EQ(page->getBand("none"), nullptr);
    EXPECT_EQ(page->findFieldObjectByName("none"), nullptr);
}

TEST_F(FieldsTemplate, ScriptSettersMoveOneEdge)
{
    RptFieldObject* plain = field("plain");
    // Only the left edge moves; the right one stays at 59, so the width becomes 59 - 20 + 1 = 40.
    plain->setLeft(20);
    EXPECT_EQ(plain->getLeft(), 20);
    EXPECT_EQ(plain->rect.right(), 59);
    EXPECT_EQ(plain->getWidth(), 40);
    // Height is measured from the unchanged top: 4 + 30 - 1 = 33.
    plain->setHeight(30);
    EXPECT_EQ(plain->getTop(), 4);
    EXPECT_EQ(plain->rect.bottom(), 33);
    // Now the bottom stays at 33, which leaves 33 - 10 + 1 = 24.
    plain->setTop(10);
    EXPECT_EQ(plain->getHeight(), 24);
    // The same through the properties scripts use.
    plain->setProperty("width", 100);
    // Left is still 20 from the first step, so the right edge is 20 + 100 - 1 = 119.
    EXPECT_EQ(plain->rect.right(), 119);
    plain->setProperty("visible", false);
    EXPECT_FALSE(plain->visible);
}

TEST_F(FieldsTemplate, HighlightingWithoutRulesKeepsTheTemplate)
{
    RptFieldObject* bold = field("bold");
    bold->fontColor = Qt::blue;
    bold->font.setItalic(true);
    // With no rules the call puts the template's colour back over the blue, but leaves the font
    // alone: the italic set above survives next to the template's bold.
    bold->updateHighlightingParam();
    EXPECT_EQ(bold->fontColor, QColor(255, 0, 0, 255)) << "back to the template colour";
    EXPECT_TRUE(bold->font.bold());
    EXPECT_TRUE(bold->font.italic());
    EXPECT_EQ(bold->backgroundColor, QColor(Qt::white));
}

TEST_F(FieldsTemplate, HtmlFragmentOfABoldTextField)
{
    RptFieldObject* bold = field("bold");
    const QString html = bold->getHTMLStyle();
    // The result is a whole style attribute with its quotes, so the checks pin both ends. The
    // template's field is not italic, and then no italic declaration is written.
    EXPECT_TRUE(html.startsWith("style='color:#ff0000;background:#ffffff;")) << html.toStdString();
    EXPECT_TRUE(html.contains("font-size:15px;"));
    EXPECT_TRUE(html.endsWith("font-weight: bold;'")) << html.toStdString();
    EXPECT_FALSE(html.contains("italic"));
}

TEST(FieldReaders, TypeAlignmentAndPenWords)
{
    // Type words are matched by case, so 'Circle' ends as Text. A picture turns a missing type or
    // even a line into an Image, but an explicit label stays Text.
    struct { const char* xml; int type; } types[] = {
        {"<Field/>", Text},
        {"<Field type='label' picture='AAAA'/>", Text},
        {"<Field type='line'/>", Line},
        {"<Field type='crossTab'/>", CrossTab},
        {"<Field type='DatabaseImage'/>", DatabaseImage},
        {"<Field type='barcode'/>", Barcode},
        {"<Field type='roundedReactangle'/>", RoundedReactangle},
        {"<Field type='Circle'/>", Text},
        {"<Field type='line' picture='AAAA'/>", Image},
    };
    for (const auto& t : types)
        EXPECT_EQ(fieldTypeFromElement(element(QString::fromLatin1(t.xml))), t.type) << t.xml;

    // The attribute names are spelled without the "n", and a reader that looked for the usual
    // spelling would find nothing here.
    EXPECT_EQ(alignmentFromAttributes(element("<Field aligmentH='hJustify' aligmentV='vBottom'/>")),
              int(Qt::AlignJustify | Qt::AlignBottom));
    // A word in the wrong case adds no flag, and no default alignment takes its place.
    EXPECT_EQ(alignmentFromAttributes(element("<Field aligmentH='hright'/>")), 0);

    EXPECT_EQ(penStyleFromString("dashed"), Qt::DashLine);
    EXPECT_EQ(penStyleFromString("dot-dot-dash"), Qt::DashDotDotLine);
    EXPECT_EQ(penStyleFromString("Dotted"), Qt::SolidLine);
    EXPECT_EQ(penStyleFromString(""), Qt::SolidLine);
    // Compared as a list, so the order matters as well as the members.
    EXPECT_EQ(shapeFieldTypes(), (QList<int>{6, 7, 8, 5, 4}));
}

TEST(FieldReaders, BorderPenFollowsResolutionMode)
{
    RptEngine engine;
    RptFieldObject field;
    field.borderWidth = 2;
    field.borderStyle = "dotted";
    // In the engine's initial mode the pen is five times the field's width, 2 * 5 = 10; mode 0
    // uses the 2 as it is.
    EXPECT_EQ(engine.borderPen(&field).width(), 10);
    EXPECT_EQ(engine.borderPen(&field).style(), Qt::DotLine);
    engine.printerResolutionMode = 0;
    EXPECT_EQ(engine.borderPen(&field).width(), 2);
}

TEST(FieldReaders, FieldWithoutElementDefaults)
{
    // No element was read, so these values come from the constructor. They differ from a field
    // read from the template: colours are valid here and textWrap is off.
    RptFieldObject cell;
    EXPECT_EQ(cell.fontColor, QColor(Qt::black));
    EXPECT_EQ(cell.backgroundColor, QColor(Qt::white));
    EXPECT_EQ(cell.borderLeft, QColor(Qt::black));
    EXPECT_EQ(cell.font.pointSize(), 12);
    EXPECT_EQ(cell.alignment, int(Qt::AlignLeft | Qt::AlignVCenter));
    EXPECT_FALSE(cell.textWrap);
    EXPECT_TRUE(cell.visible);
}
