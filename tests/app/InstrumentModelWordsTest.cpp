/*
 * Checks which spellings of a word the ModelWords functions accept in an instrument's model text,
 * and which neighbouring characters they ask for. Three tables drive the tests: the first puts
 * several family words to each text, the second pairs one function with one text per row, and the
 * third covers functions that take no Case argument. In the first two a text is asked twice, with
 * Case::Exact and with Case::AnyCase, so a row shows both the accepted spelling and the near miss.
 * Some functions are also called with a QByteArray, which has to give the same answer as the
 * QString.
 */
#include "foundation/InstrumentModelWords.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using ModelWords::Case;

namespace {

// One model text and what each word test answers for it, exact case first, then any case.
struct FamilyCase
{
    // Kept as a plain literal because the loop builds both a QString and a QByteArray from it.
    const char* model;
    // The columns come in pairs, exact before any case. An exact match is a match in any case too,
    // so a row with true followed by false within a pair would contradict itself.
    bool qmx, qmxAny, pivra, pivraAny, nox, noxAny, t40, t40Any, vq, vqAny;
};

} // namespace

TEST(InstrumentModelWords, FamilyWordsKeepTheirCase)
{
    // Some answers depend on more than letters. "PIVRA-VQ" counts as an exact Pivra while "PIVRA"
    // alone matches only in any case. "Zudiruvnox" is an exact nox although the word is joined to
    // the name. "Zudiruv QMX vq" has the vq word, but "Zudiruv-vq" has it in neither mode, because
    // a dash stands where the other text has a space.
    const std::vector<FamilyCase> cases = {
        // model                    qmx    any    pivra  any    nox    any    t40    any    vq     any
        {"Zudiruv QMX",             true,  true,  false, false, false, false, false, false, false, false},
        {"Zudiruv qmx",             false, true,  false, false, false, false, false, false, false, false},
        {"Zudiruv Pivra S2",        false, false, true,  true,  false, false, false, false, false, false},
        {"Zudiruv PIVRA-VQ",        false, false, true,  true,  false, false, false, false, false, false},
        {"Zudiruv PIVRA",           false, false, false, true,  false, false, false, false, false, false},
        {"Zudiruvnox",              false, false, false, false, true,  true,  false, false, false, false},
        {"Zudiruv NOX",             false, false, false, false, false, true,  false, false, false, false},
        {"Zudiruv T40",             false, false, false, false, false, false, true,  true,  false, false},
        {"Zudiruv t40",             false, false, false, false, false, false, false, true,  false, false},
        {"Zudiruv QMX vq",          true,  true,  false, false, false, false, false, false, true,  true},
        {"Zudiruv QMX VQ",          true,  true,  false, false, false, false, false, false, false, true},
        {"Zudiruv-vq",              false, false, false, false, false, false, false, false, false, false},
        {"",                        false, false, false, false, false, false, false, false, false, false},
    };
    for (const FamilyCase& c : cases) {
        const QString model = QString::fromLatin1(c.model);
        // The expectations below share their lines between the rows, so a failure could not be
        // placed without the model text in its message.
        SCOPED_TRACE(c.model);
        EXPECT_EQ(ModelWords::hasQmx(model, Case::Exact), c.qmx);
        EXPECT_EQ(ModelWords::hasQmx(model, Case::AnyCase), c.qmxAny);
        EXPECT_EQ(ModelWords::hasPivra(model, Case::Exact), c.pivra);
        EXPECT_EQ(ModelWords::hasPivra(model, Case::AnyCase), c.pivraAny);
        EXPECT_EQ(ModelWords::hasNox(model, Case::Exact), c.nox);
        EXPECT_EQ(ModelWords::hasNox(model, Case::AnyCase), c.noxAny);
        EXPECT_EQ(ModelWords::hasT40(model, Case::Exact), c.t40);
        EXPECT_EQ(ModelWords::hasT40(model, Case::AnyCase), c.t40Any);
        EXPECT_EQ(ModelWords::hasVq(model, Case::Exact), c.vq);
        EXPECT_EQ(ModelWords::hasVq(model, Case::AnyCase), c.vqAny);
        // The device library's Latin-1 bytes answer as the text does.
        const QByteArray bytes(c.model);
        // The bytes are asked in exact case only. T40 is missing from this group; its byte form is
        // checked at the end of the next test.
        EXPECT_EQ(ModelWords::hasQmx(bytes, Case::Exact), c.qmx);
        EXPECT_EQ(ModelWords::hasPivra(bytes, Case::Exact), c.pivra);
        EXPECT_EQ(ModelWords::hasNox(bytes, Case::Exact), c.nox);
        EXPECT_EQ(ModelWords::hasVq(bytes, Case::Exact), c.vq);
    }
}

// The variant words, one row per word and text: how the word itself, another spelling and a near
// miss answer exactly and in any case.
TEST(InstrumentModelWords, VariantWordsKeepTheirCase)
{
    using Test = bool (*)(const QString&, Case);
    struct Row
    {
        // Used only for the failure message; the function in the next field decides what is
        // searched for.
        const char* word;
        // The functions enter the table by address, so each must fit this signature exactly, with
        // the Case argument spelled out.
        Test test;
        const char* model;
        bool exact, anyCase;
    };
    // The near misses mark the edges of each word. "PIVRA VQ" fails hasPivraVq for want of the
    // dash, and "QMX vq" fails hasDashVq for the same reason. "T100" must not pass as T50, nor
    // "S3" as S2. The two functions with Anywhere in their names accept the word without a space
    // before it, as in "QMXqlr" and "Pivra-VQ". The last row makes sure that an empty text matches
    // nothing.
    const std::vector<Row> rows = {
        {"Pivra", ModelWords::hasPivraName, "Zudiruv Pivra S2", true, true},
        {"Pivra", ModelWords::hasPivraName, "Zudiruv PIVRA-VQ", false, true},
        {"PIVRA-VQ", ModelWords::hasPivraVq, "Zudiruv PIVRA-VQ RT", true, true},
        {"PIVRA-VQ", ModelWords::hasPivraVq, "Zudiruv Pivra-vq", false, true},
        {"PIVRA-VQ", ModelWords::hasPivraVq, "Zudiruv PIVRA VQ", false, false},
        {"T50", ModelWords::hasT50, "Zudiruv T50 RT", true, true},
        {"T50", ModelWords::hasT50, "Zudiruv t50", false, true},
        {"T50", ModelWords::hasT50, "Zudiruv T100", false, false},
        {"T100", ModelWords::hasT100, "Zudiruv T100", true, true},
        {"T100", ModelWords::hasT100, "Zudiruv t100", false, true},
        {"S2", ModelWords::hasS2, "Zudiruv QMX S2 KTX", true, true},
        {"S2", ModelWords::hasS2, "Zudiruv pivra s2", false, true},
        {"S2", ModelWords::hasS2, "Zudiruv QMX S3", false, false},
        {"-vq", ModelWords::hasDashVq, "Zudiruv Pivra-vq", true, true},
        {"-vq", ModelWords::hasDashVq, "Zudiruv PIVRA-VQ", false, true},
        {"-vq", ModelWords::hasDashVq, "Zudiruv QMX vq", false, false},
        {"Pvq ", ModelWords::hasPvq, "Zudiruv QMX Pvq ver: 6.82", true, true},
        {"Pvq ", ModelWords::hasPvq, "Zudiruv QMX PVQ 2", false, true},
        {"Pvq ", ModelWords::hasPvq, "Zudiruv QMX Pvq", false, false}, // needs the space after it
        {"spectral unit", ModelWords::hasSpectralUnit, "Zudiruv vq spectral unit", true, true},
        {"spectral unit", ModelWords::hasSpectralUnit, "Zudiruv VQ Spectral Unit", false, true},
        {"ktx", ModelWords::hasKtx, "Zudiruv QMX S2 ktx", true, true},
        {"ktx", ModelWords::hasKtx, "Zudiruv QMX S2 KTX", false, true},
        {"Basic", ModelWords::hasBasic, "Zudiruv QMX S2 Basic", true, true},
        {"Basic", ModelWords::hasBasic, "Zudiruv QMX S2 BASIC", false, true},
        {"vq", ModelWords::hasVqAnywhere, "Zudiruv Pivra vq", true, true},
        {"vq", ModelWords::hasVqAnywhere, "Zudiruv Pivra-VQ", false, true},
        {"vq", ModelWords::hasVqAnywhere, "Zudiruv Pivra", false, false},
        {"qlr", ModelWords::hasQlrAnywhere, "Zudiruv QMXqlr", true, true},
        {"qlr", ModelWords::hasQlrAnywhere, "Zudiruv QMX QLR", false, true},
        {"", ModelWords::hasPivraVq, "", false, false},
    };
    for (const Row& r : rows) {
        const QString model = QString::fromLatin1(r.model);
        // One side has to be a std::string, since two char pointers cannot be joined with a plus
        // sign.
        SCOPED_TRACE(std::string(r.word) + " in " + r.model);
        EXPECT_EQ(r.test(model, Case::Exact), r.exact);
        EXPECT_EQ(r.test(model, Case::AnyCase), r.anyCase);
    }
    // The device library's Latin-1 bytes answer as the text does.
    EXPECT_TRUE(ModelWords::hasT50(QByteArray("Zudiruv T50 RT"), Case::Exact));
    EXPECT_TRUE(ModelWords::hasT40(QByteArray("Zudiruv T40"), Case::Exact));
    // The text has "PVQ " with its space, so only the letter case can make this false: bytes are
    // held to the exact spelling as well.
    EXPECT_FALSE(ModelWords::hasPvq(QByteArray("Zudiruv QMX PVQ 2"), Case::Exact));
}

// These functions take the text alone and ignore letter case by themselves: "QLR" and "qlr" give
// the same answer in the first two rows.
TEST(InstrumentModelWords, FullModelTextWordsInAnyCase)
{
    struct Row
    {
        const char* text;
        bool qlr, quillor, s3, qmxVq, zudiruvnox, vqSpectralUnit;
    };
    // A word can need its exact surroundings. "QMX VQ" is found with a space but not as "QMX-vq",
    // and "QMX PVQ 2" does not count because a P stands before the VQ. "VQ Unit" lacks the middle
    // word of the spectral unit's name. "Zudiruvnox QUILLOR" is the one row that answers true
    // twice.
    const std::vector<Row> rows = {
        {"Zudiruv QMX PVQ 2 QLR",            true,  false, false, false, false, false},
        {"Zudiruv QMX qlr",                  true,  false, false, false, false, false},
        {"Zudiruv QMXqlr",                   false, false, false, false, false, false}, // " qlr" needs the space before it
        {"Zudiruvnox QUILLOR",               false, true,  false, false, true,  false},
        {"Zudiruv nox",                      false, false, false, false, false, false}, // the name is one word
        {"Zudiruv QMX S3",                   false, false, true,  false, false, false},
        {"Zudiruv QMX VQ",                   false, false, false, true,  false, false},
        {"Zudiruv QMX-vq",                   false, false, false, false, false, false},
        {"Zudiruv VQ Spectral Unit 3",       false, false, false, false, false, true},
        {"Zudiruv VQ Unit",                  false, false, false, false, false, false},
    };
    for (const Row& r : rows) {
        const QString text = QString::fromLatin1(r.text);
        SCOPED_TRACE(r.text);
        // All six functions are asked about each text, so one that answers for another's word
        // fails here as well as one that misses its own.
        EXPECT_EQ(ModelWords::hasQlr(text), r.qlr);
        EXPECT_EQ(ModelWords::hasQuillor(text), r.quillor);
        EXPECT_EQ(ModelWords::hasS3(text), r.s3);
        EXPECT_EQ(ModelWords::hasQmxVq(text), r.qmxVq);
        EXPECT_EQ(ModelWords::namesZudiruvnox(text), r.zudiruvnox);
        EXPECT_EQ(ModelWords::namesVqSpectralUnit(text), r.vqSpectralUnit);
    }
}
