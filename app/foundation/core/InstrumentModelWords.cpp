/*
 * Answers whether a model text contains a given word, by plain substring search. The functions
 * differ in the word they pass to holds(), apart from hasPivra(), which joins two of the others. A
 * word may sit anywhere in the text, so several answers can be true for one model and the order in
 * which a caller asks can matter. An empty text answers false throughout.
 */
#include "foundation/InstrumentModelWords.h"

namespace ModelWords {

namespace {

// Each word is written once, as the instrument writes it; any case compares both lowered.
bool holds(const QString& model, const char* word, Case how)
{
    const QLatin1String written(word);
    // Exact finds "QMX" but not "qmx"; any case lowers both sides, so words may be passed in with
    // capitals.
    return how == Case::Exact ? model.contains(written) : model.toLower().contains(QString(written).toLower());
}

} // namespace

bool hasQmx(const QString& model, Case how) { return holds(model, "QMX", how); }

// Exact finds no "Pivra" in "PIVRA-VQ" because the case differs, hence the second test.
bool hasPivra(const QString& model, Case how)
{
    // Lowered, "pivra" already covers the vq unit's capitals.
    return hasPivraName(model, how) || (how == Case::Exact && hasPivraVq(model, how));
}

bool hasPivraName(const QString& model, Case how) { return holds(model, "Pivra", how); }
bool hasPivraVq(const QString& model, Case how) { return holds(model, "PIVRA-VQ", how); }
bool hasNox(const QString& model, Case how) { return holds(model, "nox", how); }
bool hasT40(const QString& model, Case how) { return holds(model, "T40", how); }
bool hasT50(const QString& model, Case how) { return holds(model, "T50", how); }
bool hasT100(const QString& model, Case how) { return holds(model, "T100", how); }
bool hasS2(const QString& model, Case how) { return holds(model, "S2", how); }
// The leading blank matters: "QMX vq" matches, while "Pivra-vq" does not and is left to
// hasDashVq().
bool hasVq(const QString& model, Case how) { return holds(model, " vq", how); }
bool hasDashVq(const QString& model, Case how) { return holds(model, "-vq", how); }
bool hasPvq(const QString& fullModelText, Case how) { return holds(fullModelText, "Pvq ", how); }
bool hasSpectralUnit(const QString& model, Case how) { return holds(model, "spectral unit", how); }
bool hasKtx(const QString& model, Case how) { return holds(model, "ktx", how); }
bool hasBasic(const QString& model, Case how) { return holds(model, "Basic", how); }
bool hasVqAnywhere(const QString& model, Case how) { return holds(model, "vq", how); }
bool hasQlrAnywhere(const QString& fullModelText, Case how) { return holds(fullModelText, "qlr", how); }

bool hasQlr(const QString& fullModelText) { return holds(fullModelText, " qlr", Case::AnyCase); }
bool hasQuillor(const QString& fullModelText) { return holds(fullModelText, "quillor", Case::AnyCase); }
bool hasS3(const QString& fullModelText) { return holds(fullModelText, "s3", Case::AnyCase); }
bool hasQmxVq(const QString& model) { return holds(model, "qmx vq", Case::AnyCase); }
// hasNox() in any case is true for this name as well.
bool namesZudiruvnox(const QString& model) { return holds(model, "Zudiruvnox", Case::AnyCase); }

bool namesVqSpectralUnit(const QString& fullModelText)
{
    // A text that matches here also matches hasVq() and hasSpectralUnit() in any case.
    return holds(fullModelText, "zudiruv vq spectral unit", Case::AnyCase);
}

} // namespace ModelWords
