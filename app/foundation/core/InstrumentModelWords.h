// The words that tell an instrument's family from its model text (the device library's model text,
// or the model name and full model text of the connection's properties). Every place that asks the
// text itself asks here, so a family is told apart the same way everywhere.
#pragma once

#include <QByteArray>
#include <QString>

namespace ModelWords {

// Exact: the word as the instrument writes it ("QMX", "Pivra", "PIVRA-VQ", "T40", "nox", " vq");
// AnyCase: the text lowered first, so any spelling counts.
enum class Case { Exact, AnyCase };

bool hasQmx(const QString& model, Case how);
// Exact: "Pivra" or "PIVRA-VQ"; any case: "pivra".
bool hasPivra(const QString& model, Case how);
// The two spellings on their own: "Pivra" as the table is named, "PIVRA-VQ" as its vq unit writes it.
bool hasPivraName(const QString& model, Case how);
bool hasPivraVq(const QString& model, Case how);
bool hasNox(const QString& model, Case how);
bool hasT40(const QString& model, Case how);
bool hasT50(const QString& model, Case how);
bool hasT100(const QString& model, Case how);
// "S2": the second generation of a table ("Pivra S2", "QMX S2").
bool hasS2(const QString& model, Case how);
// " vq": a vq unit named after its family ("QMX vq", "Zudiruvnox vq").
bool hasVq(const QString& model, Case how);
// "-vq": the Pivra vq table ("Pivra-vq").
bool hasDashVq(const QString& model, Case how);
// "Pvq ": the QMX on the pvq platform, in the full model text.
bool hasPvq(const QString& fullModelText, Case how);
bool hasSpectralUnit(const QString& model, Case how);
// The QMX lines without transmission ("ktx", "Basic").
bool hasKtx(const QString& model, Case how);
bool hasBasic(const QString& model, Case how);
// "vq" and "qlr" with no blank before them, so also inside a word ("Pivra-vq", "QMXqlr").
bool hasVqAnywhere(const QString& model, Case how);
bool hasQlrAnywhere(const QString& fullModelText, Case how);

// These are asked in any case only.
// "qlr" (after a space), "quillor", "s3" (the third generation) and "qmx vq" in the model text.
bool hasQlr(const QString& fullModelText);
bool hasQuillor(const QString& fullModelText);
bool hasS3(const QString& fullModelText);
bool hasQmxVq(const QString& model);
// The handheld unit's own name, "Zudiruvnox".
bool namesZudiruvnox(const QString& model);
bool namesVqSpectralUnit(const QString& fullModelText);

// The device library keeps its model text in Latin-1.
inline bool hasQmx(const QByteArray& model, Case how) { return hasQmx(QString::fromLatin1(model), how); }
inline bool hasPivra(const QByteArray& model, Case how) { return hasPivra(QString::fromLatin1(model), how); }
inline bool hasNox(const QByteArray& model, Case how) { return hasNox(QString::fromLatin1(model), how); }
inline bool hasT40(const QByteArray& model, Case how) { return hasT40(QString::fromLatin1(model), how); }
inline bool hasT50(const QByteArray& model, Case how) { return hasT50(QString::fromLatin1(model), how); }
inline bool hasVq(const QByteArray& model, Case how) { return hasVq(QString::fromLatin1(model), how); }
inline bool hasPvq(const QByteArray& model, Case how) { return hasPvq(QString::fromLatin1(model), how); }

} // namespace ModelWords
