#include "foundation/InstrumentModelWords.h"

#include <gtest/gtest.h>

#include <vector>

using ModelWords::Case;

namespace {

// One model text and what each word test answers for it, exact case first, then any case.
struct FamilyCase
{
    const char* model;
    bool qmx, qmxAny, pivra, pivraAny, nox, noxAny, t40, t40Any, vq, vqAny;
};

} // namespace

TEST(InstrumentModelWords, FamilyWordsKeepTheirCase)
{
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
        EXPECT_EQ(ModelWords::hasQmx(bytes, Case::Exact), c.qmx);
        EXPECT_EQ(ModelWords::hasPivra(bytes, Case::Exact), c.pivra);
        EXPECT_EQ(ModelWords::hasNox(bytes, Case::Exact), c.nox);
        EXPECT_EQ(ModelWords::hasVq(bytes, Case::Exact), c.vq);
    }
}

TEST(InstrumentModelWords, FullModelTextWordsInAnyCase)
{
    struct Row
    {
        const char* text;
        bool dashVq, pvq, qlr, quillor, vqSpectralUnit;
    };
    const std::vector<Row> rows = {
        {"Zudiruv Pivra-VQ",                 true,  false, false, false, false},
        {"Zudiruv QMX PVQ 2 QLR",            false, true,  true,  false, false},
        {"Zudiruv QMX pvq",                  false, false, false, false, false}, // "pvq" needs the space after it
        {"Zudiruv QMX qlr",                  false, false, true,  false, false},
        {"Zudiruv QMXqlr",                   false, false, false, false, false}, // " qlr" needs the space before it
        {"Zudiruvnox QUILLOR",               false, false, false, true,  false},
        {"Zudiruv VQ Spectral Unit 3",       false, false, false, false, true},
        {"Zudiruv VQ Unit",                  false, false, false, false, false},
    };
    for (const Row& r : rows) {
        const QString text = QString::fromLatin1(r.text);
        SCOPED_TRACE(r.text);
        EXPECT_EQ(ModelWords::hasDashVq(text), r.dashVq);
        EXPECT_EQ(ModelWords::hasPvq(text), r.pvq);
        EXPECT_EQ(ModelWords::hasQlr(text), r.qlr);
        EXPECT_EQ(ModelWords::hasQuillor(text), r.quillor);
        EXPECT_EQ(ModelWords::namesVqSpectralUnit(text), r.vqSpectralUnit);
    }
}
