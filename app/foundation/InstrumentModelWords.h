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
bool hasNox(const QString& model, Case how);
bool hasT40(const QString& model, Case how);
// " vq": a vq unit named after its family ("QMX vq", "Zudiruvnox vq").
bool hasVq(const QString& model, Case how);

// These are asked in any case only.
// "-vq": the Pivra vq table ("Pivra-vq").
bool hasDashVq(const QString& model);
// "pvq ", "qlr" (after a space) and "quillor" in the full model text.
bool hasPvq(const QString& fullModelText);
bool hasQlr(const QString& fullModelText);
bool hasQuillor(const QString& fullModelText);
bool namesVqSpectralUnit(const QString& fullModelText);

// The device library keeps its model text in Latin-1.
inline bool hasQmx(const QByteArray& model, Case how) { return hasQmx(QString::fromLatin1(model), how); }
inline bool hasPivra(const QByteArray& model, Case how) { return hasPivra(QString::fromLatin1(model), how); }
inline bool hasNox(const QByteArray& model, Case how) { return hasNox(QString::fromLatin1(model), how); }
inline bool hasVq(const QByteArray& model, Case how) { return hasVq(QString::fromLatin1(model), how); }

} // namespace ModelWords
