// The CxF3 document of one measurement export pass: the measured spectra of the measuring record
// and the device values of the job's reference, shaped as outside profiling software expects it.
#pragma once

#include <QDateTime>
#include <QDomDocument>
#include <QDomElement>
#include <QString>

#include <functional>

class ReferenceFile;
struct ZudiruvTarget;

namespace MeasurementCxfDocument {

using Clock = std::function<QDateTime()>;

// How a document differs from the wizards' export: the handheld conversion writes no QR comment
// and names the spectra of an M3 measurement after the M2 specification; the tools page writes no
// comments at all, and its black-point document limits every spectral value to 1.0.
struct Variant {
    bool comments = true;
    bool qrComment = true;
    bool m3SpecificationAsM2 = false;
    bool spectrumAtMostOne = false;
};

// Appends to parent a new element called name holding one text node with value.
void AddTextNode(QDomDocument document, QDomElement parent, const QString& name, const QString& value);

// The document as text; the clock gives every creation date (UTC now when empty).
QString build(const ZudiruvTarget& measuring, const ZudiruvTarget& job, const ReferenceFile& reference,
    const Clock& clock = {}, const Variant& variant = {});

// Writes the document to path, replacing the file only when the new one is complete.
bool write(const QString& path, const ZudiruvTarget& measuring, const ZudiruvTarget& job,
    const ReferenceFile& reference, const Clock& clock = {}, const Variant& variant = {});

// The comment texts of the maker's information block ("QUENVARI_INFO_<n> <parts>").
QStringList makerInformationComments(const QString& block);

} // namespace MeasurementCxfDocument
