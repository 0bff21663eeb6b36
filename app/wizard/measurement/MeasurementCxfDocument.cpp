/*
 * Turns a measurement and its reference rows into a CxF3 XML document and saves it. The build step
 * writes optional comments, then the root with its file information, then one object collection
 * holding the measured patches followed by the reference rows, and last the colour specifications
 * those objects refer to. A single running number passes through both groups of objects, so their
 * Ids stay unique. Objects and specifications are tied together by Id strings, which have to match
 * on both sides.
 */
#include "wizard/MeasurementCxfDocument.h"
#include "foundation/RecordText.h"
#include "evaluation/HandTypedSpot.h"

#include "evaluation/core/PatchPlacement.h"
#include "evaluation/core/ReferenceFile.h"
#include "kandrel/records.h"

#include <QDomDocument>
#include <QSaveFile>
#include <QStringList>

#include <algorithm>
#include <cstring>
#include <vector>

namespace MeasurementCxfDocument {
namespace {

const QString CxfNamespace = QStringLiteral("http://colorexchangeformat.com/CxF3-core");
const QString SchemaInstanceNamespace = QStringLiteral("http://www.w3.org/2001/XMLSchema-instance");
// Spectra of the document run from 380 nm to 730 nm.
constexpr int SpectrumValues = 36;
// A maker-information comment is closed once its text grows past this.
constexpr int MakerCommentLimit = 199;

// Outside readers choke on quotes and line breaks inside comments.
QString commentText(QString text)
{
    // Quotes have to go before the escaping, which would otherwise turn them into entities that
    // this removal no longer matches. Line breaks leave no space behind, so the words on either
    // side of one join.
    text.remove(QLatin1Char('"')).remove(QLatin1Char('\n')).remove(QLatin1Char('\r'));
    return text.toHtmlEscaped();
}

QString deviceIllumination(int condition)
{
    // Condition 0 and every value outside 1 to 3 end up as M0.
    switch (condition) {
    case 1: return QStringLiteral("M1_Daylight");
    case 2: return QStringLiteral("M2_UVExcluded");
    case 3: return QStringLiteral("M3_Polarized");
    default: return QStringLiteral("M0_Incandescent");
    }
}

// Holds the document under construction and makes its nodes. Qt's DOM elements are handles to
// shared nodes, so passing them by value still changes this document. The clock is kept by
// reference and must outlive the builder, as the caller's parameter does in build.
class Builder {
public:
    Builder(const Clock& clock) : clock_(clock) {}

    QDomElement add(QDomNode parent, const QString& name)
    {
        QDomElement element = doc.createElement(name);
        parent.appendChild(element);
        return element;
    }
    QDomElement add(QDomElement parent, const QString& name, const QString& text)
    {
        AddTextNode(doc, parent, name, text);
        // AddTextNode returns nothing, so the element it has just appended is fetched as the
        // parent's last child.
        return parent.lastChildElement();
    }
    void tag(QDomNode parent, const QString& name, const QString& value)
    {
        QDomElement element = add(parent, QStringLiteral("cc:Tag"));
        element.setAttribute(QStringLiteral("Name"), name);
        element.setAttribute(QStringLiteral("Value"), value);
    }
    QString now() const
    {
        // An empty clock falls back to the system time. The clock is asked anew on each call, so
        // the dates within one document can differ by the time spent building it.
        return (clock_ ? clock_() : QDateTime::currentDateTimeUtc()).toUTC().toString(Qt::ISODate);
    }

    QDomDocument doc;

private:
    const Clock& clock_;
};

QString number(double value, int decimals) { return QString::number(value, 'f', decimals); }

QString specificationId(const ZudiruvTarget& measuring, const Variant& variant)
{
    // With the variant on, condition 3 yields M2_Measurement_spec, while the objects' type and
    // name still say M3_Measurement. Both the objects and the specification itself take the Id
    // from here, which keeps the reference intact.
    const int condition = variant.m3SpecificationAsM2 && measuring.Measurement_Condition == 3 ? 2 : measuring.Measurement_Condition;
    return QStringLiteral("M%1_Measurement_spec").arg(condition);
}

void addMeasurementObjects(Builder& b, QDomElement collection, const ZudiruvTarget& measuring, const Variant& variant, int& n)
{
    const QString condition = QStringLiteral("M%1_Measurement").arg(measuring.Measurement_Condition);
    const QString specification = specificationId(measuring, variant);
    const bool columnFirst = Utils::ReadRecordText(measuring.File_Format).contains(QLatin1String("ProfileMaker"));
    const int columns = measuring.Patches_X, rows = measuring.Patches_Y;
    // Without a row table or with an empty grid no measured object is written, and n stays where
    // it was for the reference objects.
    if (!measuring.Row_Table || columns <= 0 || rows <= 0)
        return;
    // Counts the patches passed over, with or without an object, so that the walk ends at
    // Number_of_Patches even when the last page is only partly filled.
    int written = 0;
    const bool leavesOutUnread = marksReadings(measuring);
    const auto addPatch = [&](int page, int row, int column) {
        if (written >= measuring.Number_of_Patches)
            return;
        // The rows of all pages lie one after another in the table: with 10 rows per page, row 2
        // of page 3 is entry 2 + 10 * 2 = 22. A missing row is skipped without being counted.
        const ZudiruvData* line = measuring.Row_Table[row + rows * (page - 1)];
        if (!line)
            return;
        const ZudiruvData& patch = line[column];
        // A patch without a reading gets no object; the others keep their place in the chart.
        if (leavesOutUnread && patch.Measured == 0) {
            // Only the patch count advances here, not n. If the second of three patches is unread,
            // the objects are c1 and c2, and c2 still carries the location of the third patch.
            ++written;
            return;
        }
        QDomElement object = b.add(collection, QStringLiteral("cc:Object"));
        object.setAttribute(QStringLiteral("ObjectType"), condition);
        object.setAttribute(QStringLiteral("Name"), condition + QString::number(n));
        object.setAttribute(QStringLiteral("Id"), QStringLiteral("c%1").arg(n));
        // The patch's own date when the measurement gave it one, as the CGATS and CxF3 files give it.
        b.add(object, QStringLiteral("cc:CreationDate"),
              patch.Measure_Time > 0 ? QDateTime::fromSecsSinceEpoch(patch.Measure_Time, Qt::UTC).toString(Qt::ISODate) : b.now());
        QDomElement colourValues = b.add(object, QStringLiteral("cc:ColorValues"));
        // The spectrum is 36 values in steps of 10 nm, the last at 380 + 35 * 10 = 730. The cap in
        // the variant works upwards only: 1.02 is written as 1.000000, and a negative value stays
        // as it is.
        if (HandTypedSpot::hasSpectrum(patch)) {
            QStringList values;
            for (int i = 0; i < SpectrumValues; ++i)
                values << number(variant.spectrumAtMostOne ? std::min(patch.Spectrum[i], 1.0) : patch.Spectrum[i], 6);
            QDomElement spectrum = b.add(colourValues, QStringLiteral("cc:ReflectanceSpectrum"), values.join(' '));
            spectrum.setAttribute(QStringLiteral("StartWL"), QStringLiteral("380"));
            spectrum.setAttribute(QStringLiteral("ColorSpecification"), specification);
        } else {
            // A measurement of L*a*b* alone carries its L*a*b*, not a spectrum of zeros.
            QDomElement lab = b.add(colourValues, QStringLiteral("cc:ColorCIELab"));
            lab.setAttribute(QStringLiteral("ColorSpecification"), specification);
            b.add(lab, QStringLiteral("cc:L"), number(patch.Lab_L, 3));
            b.add(lab, QStringLiteral("cc:A"), number(patch.Lab_a, 3));
            b.add(lab, QStringLiteral("cc:B"), number(patch.Lab_b, 3));
        }
        // Column carries the row and Row the column: outside readers expect the tags this way.
        QDomElement location = b.add(object, QStringLiteral("cc:TagCollection"));
        location.setAttribute(QStringLiteral("Name"), QStringLiteral("Location"));
        // Row and column count from 0 here, while the page counts from 1.
        b.tag(location, QStringLiteral("Column"), QString::number(row));
        b.tag(location, QStringLiteral("Page"), QString::number(page));
        b.tag(location, QStringLiteral("Row"), QString::number(column));
        ++n;
        ++written;
    };
    // The walking order decides both the numbering of the objects and which patches fall inside
    // Number_of_Patches. With 2 rows, column-first order visits row 0 and row 1 of column 0 before
    // it moves on to column 1.
    for (int page = 1; page <= measuring.Number_of_Pages; ++page) {
        if (columnFirst) {
            for (int c = 0; c < columns; ++c)
                for (int r = 0; r < rows; ++r)
                    addPatch(page, r, c);
        } else {
            for (int r = 0; r < rows; ++r)
                for (int c = 0; c < columns; ++c)
                    addPatch(page, r, c);
        }
    }
}

// The reference rows in the order of the patches they belong to, as the measurement's objects list
// the patches, so that the document's n-th reference object goes with its n-th patch (by the rule of
// every file of the measurement, ReferenceFile::rowsOfPatches); rows of no patch follow in their order.
std::vector<const ReferenceFileSet*> rowsInPatchOrder(const ReferenceFile& reference, const ZudiruvTarget& measuring)
{
    // Each row is listed exactly once, even if several patches share it. For four rows and patches
    // that map to 2, 0, -1, 2, the result is 2, 0, 1, 3: the negative entry and the repeat are
    // dropped, then the unused rows are added.
    std::vector<const ReferenceFileSet*> rows;
    std::vector<bool> taken(reference.sets.size(), false);
    for (const int row : reference.rowsOfPatches(measuring))
        if (row >= 0 && !taken[static_cast<std::size_t>(row)]) {
            taken[static_cast<std::size_t>(row)] = true;
            rows.push_back(reference.sets[static_cast<std::size_t>(row)].get());
        }
    for (std::size_t row = 0; row < reference.sets.size(); ++row)
        if (!taken[row])
            rows.push_back(reference.sets[row].get());
    return rows;
}

void addReferenceObjects(Builder& b, QDomElement collection, const ReferenceFile& reference,
    const ZudiruvTarget& measuring, int& n)
{
    int i = 1;
    for (const ReferenceFileSet* set : rowsInPatchOrder(reference, measuring)) {
        // An empty row uses up neither a Target number nor an Id, so both sequences stay without
        // gaps.
        if (!set)
            continue;
        QDomElement object = b.add(collection, QStringLiteral("cc:Object"));
        object.setAttribute(QStringLiteral("ObjectType"), QStringLiteral("Target"));
        // Target names start at 1 for the reference rows, whereas the Id continues after the
        // measured objects: after 50 of those, the first row is Target1 with the Id c51.
        object.setAttribute(QStringLiteral("Name"), QStringLiteral("Target%1").arg(i++));
        object.setAttribute(QStringLiteral("Id"), QStringLiteral("c%1").arg(n++));
        b.add(object, QStringLiteral("cc:CreationDate"), b.now());
        QDomElement device = b.add(object, QStringLiteral("cc:DeviceColorValues"));
        const auto addCmyk = [&](QDomElement color) {
            // Refers to the specification with the Id Unknown that addColorSpecifications writes;
            // the two strings have to stay equal.
            color.setAttribute(QStringLiteral("ColorSpecification"), QStringLiteral("Unknown"));
            b.add(color, QStringLiteral("cc:Cyan"), number(set->cyan, 2));
            b.add(color, QStringLiteral("cc:Magenta"), number(set->magenta, 2));
            b.add(color, QStringLiteral("cc:Yellow"), number(set->yellow, 2));
            b.add(color, QStringLiteral("cc:Black"), number(set->black, 2));
        };
        // The first match wins, so a reference with both CMYK and RGB is written as CMYK alone.
        // Extra channels count only beside CMYK, and a reference with neither leaves the device
        // values element empty.
        if (reference.hasCmyk && reference.extraChannelCount > 0) {
            QDomElement color = b.add(device, QStringLiteral("cc:ColorCMYKPlusN"));
            addCmyk(color);
            // The second bound keeps the index within MaxExtraChannels should the file's own count
            // be higher.
            for (int channel = 0; channel < reference.extraChannelCount && channel < ReferenceFile::MaxExtraChannels; ++channel) {
                QDomElement spot = b.add(color, QStringLiteral("cc:SpotColor"));
                b.add(spot, QStringLiteral("cc:Name"), QString::fromStdString(reference.extraChannelNames[channel]));
                b.add(spot, QStringLiteral("cc:Percentage"), number(set->extraChannels[channel], 2));
            }
        } else if (reference.hasCmyk) {
            addCmyk(b.add(device, QStringLiteral("cc:ColorCMYK")));
        } else if (reference.hasRgb) {
            QDomElement color = b.add(device, QStringLiteral("cc:ColorRGB"));
            color.setAttribute(QStringLiteral("ColorSpecification"), QStringLiteral("Unknown"));
            b.add(color, QStringLiteral("cc:R"), number(set->red, 0));
            b.add(color, QStringLiteral("cc:G"), number(set->green, 0));
            b.add(color, QStringLiteral("cc:B"), number(set->blue, 0));
        }
    }
}

// Writes the two specifications the objects point to: one for the measured spectra or L*a*b*
// values, one for the device values of the reference.
void addColorSpecifications(Builder& b, QDomElement collection, const ZudiruvTarget& measuring, const ZudiruvTarget& job,
    const Variant& variant)
{
    QDomElement measured = b.add(collection, QStringLiteral("cc:ColorSpecification"));
    measured.setAttribute(QStringLiteral("Id"), specificationId(measuring, variant));
    QDomElement spec = b.add(measured, QStringLiteral("cc:MeasurementSpec"));
    b.add(spec, QStringLiteral("cc:MeasurementType"), QStringLiteral("Spectrum_Reflectance"));
    QDomElement angle = b.add(b.add(spec, QStringLiteral("cc:GeometryChoice")), QStringLiteral("cc:SingleAngle"));
    b.add(angle, QStringLiteral("cc:SingleAngleConfiguration"), QStringLiteral("Uniplanar"));
    // The units light the sample at 45 degrees and look at it from above (45/0), as the CGATS and
    // CxF3 files of the same measurement say.
    b.add(angle, QStringLiteral("cc:IlluminationAngle"), QStringLiteral("45"));
    b.add(angle, QStringLiteral("cc:MeasurementAngle"), QStringLiteral("0.0"));
    QDomElement range = b.add(spec, QStringLiteral("cc:WavelengthRange"));
    range.setAttribute(QStringLiteral("StartWL"), QStringLiteral("380"));
    range.setAttribute(QStringLiteral("Increment"), QStringLiteral("10"));
    b.add(spec, QStringLiteral("cc:CalibrationStandard"), QStringLiteral("XRGA"));
    QDomElement device = b.add(spec, QStringLiteral("cc:Device"));
    b.add(device, QStringLiteral("cc:DeviceFilter"), QStringLiteral("Filter_None"));
    // Read from the job's condition and not from the Id above, so the variant that renames M3 to
    // M2 has no effect on the illumination.
    b.add(device, QStringLiteral("cc:DeviceIllumination"), deviceIllumination(job.Measurement_Condition));

    QDomElement unknown = b.add(collection, QStringLiteral("cc:ColorSpecification"));
    unknown.setAttribute(QStringLiteral("Id"), QStringLiteral("Unknown"));
    QDomElement unknownSpec = b.add(unknown, QStringLiteral("cc:MeasurementSpec"));
    b.add(unknownSpec, QStringLiteral("cc:MeasurementType"), QStringLiteral("Colorimetric_Reflectance"));
    b.add(b.add(unknownSpec, QStringLiteral("cc:GeometryChoice")), QStringLiteral("cc:UnknownGeometry"), QStringLiteral("Target"));
}

} // namespace

void AddTextNode(QDomDocument document, QDomElement parent, const QString& name, const QString& value)
{
    QDomElement element = document.createElement(name);
    // As a text node the value is escaped when the document is turned into a string, so callers
    // pass it unescaped.
    element.appendChild(document.createTextNode(value));
    parent.appendChild(element);
}

// Splits the text at its commas and gathers the parts into numbered comments, counting from 0.
// Empty parts are dropped, and an empty text gives no comment at all.
QStringList makerInformationComments(const QString& block)
{
    QStringList comments;
    const QStringList parts = block.split(QLatin1Char(','), Qt::SkipEmptyParts);
    QString collector;
    for (qsizetype i = 0; i < parts.size(); ++i) {
        collector += parts[i].toHtmlEscaped() + QStringLiteral(", ");
        // The length is tested after a part was added, so parts are never cut and a comment can
        // exceed the limit: 195 characters plus a part of 20 with its separator close at 217. The
        // last part closes whatever has been gathered.
        if (collector.size() > MakerCommentLimit || i == parts.size() - 1) {
            comments << QStringLiteral("QUENVARI_INFO_%1 %2").arg(comments.size()).arg(collector);
            collector.clear();
        }
    }
    return comments;
}

QString build(const ZudiruvTarget& measuring, const ZudiruvTarget& job, const ReferenceFile& reference, const Clock& clock,
    const Variant& variant)
{
    Builder b(clock);
    QDomDocument& doc = b.doc;
    // These comments are appended before the root element and so stand ahead of it in the output.
    if (variant.comments) {
        doc.appendChild(doc.createComment(commentText(Utils::ReadRecordText(measuring.Originator_Line))));
        doc.appendChild(doc.createComment(QStringLiteral("INSTRUMENTATION ") + commentText(Utils::ReadRecordText(measuring.Instrument_Info))));
        for (const QString& comment : makerInformationComments(Utils::ReadRecordText(measuring.Job_Text)))
            doc.appendChild(doc.createComment(comment));
        const QString qrText = Utils::ReadRecordText(measuring.QR_Code_Text);
        if (variant.qrComment && !qrText.isEmpty())
            doc.appendChild(doc.createComment(QStringLiteral("QR Code: %1").arg(qrText)));
    }

    // Made on the document itself: a node handle taken before its first element would stay null.
    QDomElement root = doc.createElement(QStringLiteral("cc:CxF"));
    doc.appendChild(root);
    root.setAttribute(QStringLiteral("xmlns:cc"), CxfNamespace);
    root.setAttribute(QStringLiteral("xmlns:xsi"), SchemaInstanceNamespace);
    QDomElement information = b.add(root, QStringLiteral("cc:FileInformation"));
    b.add(information, QStringLiteral("cc:Creator"), QStringLiteral("X-Rite - Prism"));
    b.add(information, QStringLiteral("cc:CreationDate"), b.now());
    b.add(information, QStringLiteral("cc:Description"), QStringLiteral("Prism CXF3 file"));
    b.tag(information, QStringLiteral("PrismAppName"), QStringLiteral("i1Profiler"));
    b.tag(information, QStringLiteral("PrismAppVersion"), QStringLiteral("1.1.0"));

    QDomElement resources = b.add(root, QStringLiteral("cc:Resources"));
    QDomElement objects = b.add(resources, QStringLiteral("cc:ObjectCollection"));
    // Shared by reference between the next two calls, which therefore have to run in this order
    // for the measured patches to take the first Ids.
    int n = 1;
    addMeasurementObjects(b, objects, measuring, variant, n);
    addReferenceObjects(b, objects, reference, measuring, n);
    addColorSpecifications(b, b.add(resources, QStringLiteral("cc:ColorSpecificationCollection")), measuring, job, variant);
    return doc.toString(1);
}

bool write(const QString& path, const ZudiruvTarget& measuring, const ZudiruvTarget& job, const ReferenceFile& reference,
    const Clock& clock, const Variant& variant)
{
    // QSaveFile writes to a temporary file and replaces the target only on commit, so an earlier
    // document at this path survives a failed write.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Text))
        return false;
    // The text is built only once the file is open, and its size in bytes is kept to tell a short
    // write from a complete one.
    const QByteArray bytes = build(measuring, job, reference, clock, variant).toUtf8();
    if (file.write(bytes) != bytes.size()) {
        file.cancelWriting();
        return false;
    }
    return file.commit();
}

} // namespace MeasurementCxfDocument
