/*
 * Looks for fixed words in a model text. The questions all end in holds(), which compares the text
 * as written or lowers it first, so the word passed must already be spelled for that case.
 */
#include "foundation/InstrumentModelWords.h"

namespace ModelWords {

namespace {

// The words are written as they are compared: as the instrument writes them for Exact, lower case
// otherwise.
bool holds(const QString& model, const char* word, Case how)
{
    return how == Case::Exact ? model.contains(QLatin1String(word))
                              : model.toLower().contains(QLatin1String(word));
}

} // namespace

bool hasQmx(const QString& model, Case how)
{
    return holds(model, how == Case::Exact ? "QMX" : "qmx", how);
}

bool hasPivra(const QString& model, Case how)
{
    if (how == Case::AnyCase)
        return holds(model, "pivra", how);
    // "PIVRA-VQ" does not contain "Pivra" when case counts, so Exact has to look for both.
    return holds(model, "Pivra", how) || holds(model, "PIVRA-VQ", how);
}

// The word is the same in both cases, but "Nox" is found only with AnyCase.
bool hasNox(const QString& model, Case how) { return holds(model, "nox", how); }

bool hasT40(const QString& model, Case how)
{
    return holds(model, how == Case::Exact ? "T40" : "t40", how);
}

// The leading space keeps "Pivra-vq" out; hasDashVq() finds that one.
bool hasVq(const QString& model, Case how) { return holds(model, " vq", how); }

bool hasDashVq(const QString& model) { return holds(model, "-vq", Case::AnyCase); }
bool hasPvq(const QString& fullModelText) { return holds(fullModelText, "pvq ", Case::AnyCase); }
bool hasQlr(const QString& fullModelText) { return holds(fullModelText, " qlr", Case::AnyCase); }
bool hasQuillor(const QString& fullModelText) { return holds(fullModelText, "quillor", Case::AnyCase); }

bool namesVqSpectralUnit(const QString& fullModelText)
{
    return holds(fullModelText, "zudiruv vq spectral unit", Case::AnyCase);
}

} // namespace ModelWords
