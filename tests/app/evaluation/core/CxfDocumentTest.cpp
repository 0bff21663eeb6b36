// The CxF3 document reader that the program's and the report library's reference readers share:
// the strict rules of the program and the lenient ones of the report library on the same bytes.
#include "evaluationcore/CxfDocument.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Returns a CxF document with one complete object of the given type and one empty "Standard"
// object. The root name goes into both the opening and the closing tag, so the XML stays well
// formed for any root. Three irregularities are built in for the tests below: an upper-case cc:A,
// a density without a visual value, and a second spot color without a name.
std::string document(const std::string& root, const std::string& objectType)
{
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<" + root
           + " xmlns:cc=\"http://colorexchangeformat.com/CxF3-core\">\n"
             " <cc:Resources><cc:ObjectCollection>\n"
             "  <cc:Object ObjectType=\"" + objectType + "\" Id=\"P1\"><cc:ColorValues>\n"
             "   <cc:ColorCIELab><cc:L>50.5</cc:L><cc:A>-2</cc:A><cc:b>3</cc:b></cc:ColorCIELab>\n"
             "   <cc:ColorDensity><cc:D_RED>1</cc:D_RED><cc:D_GREEN>2</cc:D_GREEN><cc:D_BLUE>3</cc:D_BLUE></cc:ColorDensity>\n"
             "   <cc:ReflectanceSpectrum>0.1 0.2 </cc:ReflectanceSpectrum>\n"
             "  </cc:ColorValues><cc:DeviceColorValues><cc:ColorCMYKPlusN>\n"
             "   <cc:Cyan>10</cc:Cyan><cc:Magenta>0</cc:Magenta><cc:Yellow>0</cc:Yellow><cc:Black>0</cc:Black>\n"
             "   <cc:SpotColor><cc:Name>Orange</cc:Name><cc:Percentage>40</cc:Percentage></cc:SpotColor>\n"
             "   <cc:SpotColor><cc:Percentage>5</cc:Percentage></cc:SpotColor>\n"
             "  </cc:ColorCMYKPlusN></cc:DeviceColorValues></cc:Object>\n"
             "  <cc:Object ObjectType=\"Standard\" Id=\"S\"/>\n"
             " </cc:ObjectCollection></cc:Resources>\n</" + root + ">\n";
}

TEST(CxfDocument, StrictAndLenientRulesOnTheSameBytes)
{
    // The targets count is compared only when the document was read, so in a row with read = false
    // its 0 is a filler.
    struct Case {
        const char* what;
        std::string bytes;
        bool lenient;
        bool read;
        std::size_t targets;
    };
    // Rows in pairs hold the same bytes and differ in the lenient flag alone. With the object type
    // "TargetPatch" the strict reader still accepts the document but finds 0 targets, while the
    // lenient one finds 1. The last row shows that leniency does not reach as far as bytes that
    // are no XML.
    const Case cases[] = {
        {"the program's file", document("cc:CxF", "Target"), false, true, 1},
        {"read leniently", document("cc:CxF", "Target"), true, true, 1},
        {"another root, strict", document("cc:Other", "Target"), false, false, 0},
        {"another root, lenient", document("cc:Other", "Target"), true, true, 1},
        {"a patch type, strict", document("cc:CxF", "TargetPatch"), false, true, 0},
        {"a patch type, lenient", document("cc:CxF", "TargetPatch"), true, true, 1},
        {"text after the root, lenient", document("cc:CxF", "Target") + "trailing words", true, true, 1},
        {"no XML", "CGATS.17\nBEGIN_DATA\n", true, false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The read is not stated to be lenient anywhere but here; each row sets the flag
        // explicitly.
        const auto read = cxf::readDocument(c.bytes, {.lenient = c.lenient});
        ASSERT_EQ(read.has_value(), c.read);
        if (read)
            EXPECT_EQ(read->targets.size(), c.targets);
    }
}

TEST(CxfDocument, TheTextsOfATarget)
{
    const auto read = cxf::readDocument(document("cc:CxF", "Target"), {});
    ASSERT_TRUE(read);
    // front() on an empty list is undefined, so the count has to stop the test first. The
    // "Standard" object is not among the targets.
    ASSERT_EQ(read->targets.size(), 1u);
    const cxf::Target& target = read->targets.front();
    EXPECT_EQ(target.id, "P1");
    EXPECT_TRUE(target.lab.complete);
    EXPECT_EQ(target.lab.texts, (std::vector<std::string>{"50.5", "-2", "3"})) << "cc:A stands in for cc:a";
    EXPECT_TRUE(target.density.present);
    EXPECT_FALSE(target.density.complete) << "no visual density";
    // The spectrum is kept as raw text, including the blank before the closing tag.
    EXPECT_EQ(target.spectrum, "0.1 0.2 ");
    // The four process inks inside ColorCMYKPlusN fill cmykPlusN and must not make a plain CMYK
    // value appear as well.
    EXPECT_FALSE(target.cmyk.present);
    EXPECT_TRUE(target.cmykPlusN.complete);
    ASSERT_EQ(target.plusNSpots.size(), 2u);
    EXPECT_EQ(target.plusNSpots[0].name, "Orange");
    // A spot without a name stays in the list with its percentage, so the later entries keep their
    // positions.
    EXPECT_FALSE(target.plusNSpots[1].name);
    EXPECT_EQ(target.plusNSpots[1].percentage, "5");
    EXPECT_FALSE(target.hasCustom);
}

} // namespace
