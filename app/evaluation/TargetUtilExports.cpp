// Export layouts for outside profiling packages: DuPont Cromanet CS, Mimaki RasterLink, Mimaki
// Profiling and Bodoni Systems pressSIGN are written here line by line; every other layout goes to
// the device library. Every line ends with CR LF; numbers are written in the C locale.
#include "evaluation/TargetUtil.h"

#include "evaluation/ColourFileFailure.h"
#include "evaluation/EvaluationColourTransforms.h"
#include "evaluation/JobReference.h"
#include "evaluation/MissingFiles.h"
#include "evaluation/ProfilingFiles.h"

#include "foundation/Logs.h"
#include "foundation/RecordText.h"
#include "foundation/Utils.h"
#include "foundation/WholeFile.h"

#include "evaluationcore/PatchPlacement.h"
#include "evaluationcore/ReferenceFile.h"
#include "util/CgatsReferenceFields.h"
#include "util/ReferencePairing.h"

#include "kandrel/exchange.h"
#include "kandrel/library.h"
#include "kandrel/service.h"
#include "kandrel/settings.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string_view>
#include <vector>

namespace {

const char* const EnglishMonths[] = {"January", "February", "March", "April", "May", "June", "July", "August",
    "September", "October", "November", "December"};

// A text field of the record, bounded by its capacity.
template <std::size_t N>
QByteArray field(const char (&text)[N])
{
    return QByteArray(text, static_cast<qsizetype>(strnlen(text, N)));
}

template <std::size_t N>
void setField(char (&text)[N], const QByteArray& value)
{
    const std::size_t n = std::min<std::size_t>(static_cast<std::size_t>(value.size()), N - 1);
    std::memcpy(text, value.constData(), n);
    text[n] = '\0';
}

// Lines of one export file; written complete or not at all.
class ExportFile {
public:
    explicit ExportFile(const QString& path) : file(path) {}
    bool open() { return file.open(QIODevice::WriteOnly); }
    void raw(const QByteArray& bytes) { data += bytes; }
    void line(const QByteArray& bytes = {}) { data += bytes + "\r\n"; }
    void format(const char* pattern, ...) __attribute__((format(printf, 2, 3)))
    {
        char buffer[2048];
        va_list args;
        va_start(args, pattern);
        std::vsnprintf(buffer, sizeof buffer, pattern, args);
        va_end(args);
        data += buffer;
    }
    bool commit() { return file.write(data) == data.size() && file.commit(); }
    // Why the file could not be opened or committed, in the system's words.
    QString error() const { return file.errorString(); }

private:
    QSaveFile file;
    QByteArray data;
};

QByteArray padded(const char* keyword)
{
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%-20s", keyword);
    return buffer;
}

QByteArray quoted(const QByteArray& text)
{
    return '"' + text + '"';
}

QByteArray createdText(const QDateTime& now)
{
    const QDate d = now.date();
    const QTime t = now.time();
    char buffer[80];
    std::snprintf(buffer, sizeof buffer, "%s %d, %d  %02d:%02d", EnglishMonths[(d.month() - 1) % 12], d.day(), d.year(),
        t.hour(), t.minute());
    return buffer;
}

QByteArray illuminantName()
{
    return Zudiruv_Get_s_pIlluminant(Zudiruv_Get_s_nIlluminant());
}

QByteArray observerName()
{
    return Zudiruv_Get_s_pObserver(Zudiruv_Get_s_nObserver());
}

// The reference file of the writers, as every save of the job takes it.
QString referencePath(const ZudiruvTarget& target, int jobKind)
{
    return JobReference::resolved(Utils::ReadRecordText(target.Reference_File_Name), jobKind);
}

// Why a reference cannot serve an outside layout: it does not exist (nothing to write the layout
// of), or its reader refused it (`refusal` names it, and the row and the field of a refused row).
struct ReferenceFault {
    bool missing = false;
    QString refusal;
    bool serves() const { return !missing && refusal.isEmpty(); }
};

// A layout not written (for its reference, or as its file could not be written): a caller that takes
// the shortfall is told of it there and gets true, as nothing else failed; for any other the export
// fails.
bool fallShort(std::optional<LayoutShortfall>* shortfall, const QString& file, const QString& reference,
    const ReferenceFault& fault)
{
    if (!shortfall)
        return false;
    *shortfall = LayoutShortfall{file, reference, fault.refusal};
    return true;
}

// Reads the reference of pressSIGN, RasterLink and Mimaki Profiling; a fault is logged.
ReferenceFault loadReference(const QString& path, ReferenceFile& reference)
{
    const QFileInfo file(path);
    const QString shown = QDir::toNativeSeparators(path);
    if (!file.exists() || (file.isFile() && file.size() == 0)) {
        writeErrorLog(QStringLiteral("Reference file not found or the size is Zero Byte: ") + path);
        return file.exists() ? ReferenceFault{false, colourFileFailure(ReferenceFile::LoadFailure::Empty, shown)}
                             : ReferenceFault{true, {}};
    }
    EvaluationColourTransforms::install();
    if (reference.load(QFile::encodeName(path).toStdString()))
        return {};
    const QString why = colourFileFailure(reference.loadFailure, shown, reference.loadFault);
    writeErrorLog(QStringLiteral("Can't load reference file: ") + path + (why.isEmpty() ? QString() : QStringLiteral(" (%1)").arg(why)));
    return {false, why.isEmpty() ? colourFileFailure(ReferenceFile::LoadFailure::Unreadable, shown) : why};
}

// What an outside layout's writer is told besides the record and its reference.
struct LayoutChoice {
    bool hasReference;
    bool lab; // the L*a*b* columns
};

using LayoutWriter = void (*)(ExportFile&, const ZudiruvTarget*, const ReferenceFile&, const LayoutChoice&);

// A layout's file that could not be written, told as its shortfall with the system's words for why:
// the measurement it is made of is stored already, and stays whatever becomes of this file.
bool unwritten(std::optional<LayoutShortfall>* shortfall, const QString& file, const QString& reference, QString why)
{
    if (why.trimmed().isEmpty())
        why = TargetUtil::tr("it could not be written");
    return fallShort(shortfall, file, reference, {false, why});
}

bool openOutput(ExportFile& out, const QString& path)
{
    if (out.open())
        return true;
    writeErrorLog(QStringLiteral("Error: Cannot open File: ") + path);
    return false;
}

// What every export laid out after the reference file does: the reference read (a record without
// one has none; one it names that is missing or refused is the shortfall), the output opened under
// the given name, the layout written by `write`, the data closed, and the file replaced only when
// all of it was written.
bool exportFromReference(const ZudiruvTarget* target, const QString& path, bool alsoLab, int jobKind, LayoutWriter write,
    std::optional<LayoutShortfall>* shortfall)
{
    if (!target)
        return false;
    ReferenceFile reference;
    const QString referenceName = referencePath(*target, jobKind);
    const bool hasReference = !referenceName.isEmpty();
    if (hasReference)
        if (const ReferenceFault fault = loadReference(referenceName, reference); !fault.serves())
            return fallShort(shortfall, path, referenceName, fault);
    ExportFile out(path);
    if (!openOutput(out, path))
        return unwritten(shortfall, path, referenceName, out.error());
    write(out, target, reference, {hasReference, alsoLab || target->Save_Lab == 1});
    out.line("END_DATA");
    out.line();
    out.line();
    return out.commit() || unwritten(shortfall, path, referenceName, out.error());
}

// Patches page by page, row by row, column by column; nullptr past the record's rows.
const ZudiruvData* rowWisePatch(const ZudiruvTarget& t, long long n)
{
    if (t.Patches_X < 1 || !t.Row_Table)
        return nullptr;
    const long long row = n / t.Patches_X;
    if (row >= static_cast<long long>(std::max(0, t.Patches_Y)) * std::max(0, t.Number_of_Pages) || !t.Row_Table[row])
        return nullptr;
    return &t.Row_Table[row][n % t.Patches_X];
}

long long patchCount(const ZudiruvTarget& t)
{
    return static_cast<long long>(std::max(0, t.Patches_X)) * std::max(0, t.Patches_Y) * std::max(0, t.Number_of_Pages);
}

// A patch without a reading of a record that marks its readings is left out of every export, as
// the device library leaves it out: its zeros are no colour. `unreadRowWise` counts those among
// the first `count` patches row by row.
bool leftOut(bool marks, const ZudiruvData* patch)
{
    return marks && patch && patch->Measured == 0;
}

long long unreadRowWise(const ZudiruvTarget& t, bool marks, long long count)
{
    long long unread = 0;
    for (long long n = 0; marks && n < count; ++n)
        unread += leftOut(marks, rowWisePatch(t, n)) ? 1 : 0;
    return unread;
}

bool isRgb(const ReferenceFile& r)
{
    return r.hasRgb;
}

bool isCmyk(const ReferenceFile& r)
{
    return r.hasCmyk && !r.hasRgb;
}

} // namespace

namespace {

void writePressSign(ExportFile& out, const ZudiruvTarget* target, const ReferenceFile& reference, const LayoutChoice& choice)
{
    const bool hasReference = choice.hasReference;
    const bool rgb = hasReference && isRgb(reference);
    const bool cmyk = hasReference && isCmyk(reference);
    const bool lab = choice.lab, spectral = target->Save_Spectral == 1;

    out.line("CGATS.17");
    out.raw(field(target->Originator_Line));
    out.line(padded("DESCRIPTOR") + quoted(QByteArray::fromStdString(reference.descriptor)));
    out.line(padded("CREATED") + quoted(createdText(QDateTime::currentDateTime())));
    out.line(padded("FORMAT_VERSION") + "1");
    out.line(padded("INSTRUMENTATION") + quoted(field(target->Instrument_Info)));
    const int fields = (rgb ? 4 : cmyk ? 5 : 1) + (lab ? 3 : 0) + (spectral ? 31 : 0);
    out.line(padded("NUMBER_OF_FIELDS") + QByteArray::number(fields));
    out.line(padded("WEIGHTING_FUNCTION") + quoted("ILLUMINANT, " + illuminantName()));
    out.line(padded("WEIGHTING_FUNCTION") + quoted("OBSERVER, " + observerName() + " degree"));
    out.line("BEGIN_DATA_FORMAT");
    QByteArray names = "SAMPLE_ID\t";
    if (rgb)
        names += "RGB_R\tRGB_G\tRGB_B\t";
    else if (cmyk)
        names += "CMYK_C\tCMYK_M\tCMYK_Y\tCMYK_K\t";
    if (lab)
        names += "LAB_L\tLAB_A\tLAB_B\t";
    for (int nm = 400; spectral && nm <= 700; nm += 10)
        names += "SPECTRAL_" + QByteArray::number(nm) + '\t';
    out.line(names);
    out.line("END_DATA_FORMAT");
    const long long sets = hasReference && !reference.sets.empty() ? static_cast<long long>(reference.sets.size())
                                                                   : target->Number_of_Patches;
    const long long count = std::min(sets, patchCount(*target));
    const bool marks = marksReadings(*target);
    out.line(padded("NUMBER_OF_SETS") + QByteArray::number(sets - unreadRowWise(*target, marks, count)));
    out.line("BEGIN_DATA");
    for (long long n = 0; n < count; ++n) {
        const ZudiruvData* p = rowWisePatch(*target, n);
        if (!p)
            break;
        if (leftOut(marks, p))
            continue;
        const ReferenceFileSet* row = n < static_cast<long long>(reference.sets.size()) ? reference.sets[static_cast<std::size_t>(n)].get() : nullptr;
        if (rgb && row)
            out.format("%i\t%0.3f\t%0.3f\t%0.3f\t", row->sampleId, row->red, row->green, row->blue);
        else if (cmyk && row)
            out.format("%i\t%0.0f\t%0.0f\t%0.0f\t%0.0f\t", row->sampleId, row->cyan, row->magenta, row->yellow, row->black);
        else
            out.format("%lld\t", n + 1);
        if (lab)
            out.format("%0.5f\t%0.5f\t%0.5f\t", p->Lab_L, p->Lab_a, p->Lab_b);
        for (int k = 2; spectral && k <= 32; ++k) // 400 nm to 700 nm
            out.format("%0.2f\t", p->Spectrum[k] * 100);
        out.line();
    }
}

void writeRasterLink(ExportFile& out, const ZudiruvTarget* target, const ReferenceFile& reference, const LayoutChoice&)
{
    const QByteArray instrumentation = "INSTRUMENTATION\t" + quoted(field(target->Instrument_Info));
    const long long count = std::min<long long>(target->Number_of_Patches, patchCount(*target));
    const bool marks = marksReadings(*target);
    const long long unread = unreadRowWise(*target, marks, count);
    bool instrumentationWritten = false;
    const auto& lines = reference.headerLines;
    for (std::size_t k = 0; k < lines.size(); ++k) {
        const QByteArray line = QByteArray::fromStdString(lines[k]);
        if (line.contains("ORIGINATOR")) {
            out.raw(field(target->Originator_Line));
        } else if (line.contains("INSTRUMENTATION")) {
            out.line(instrumentation);
            instrumentationWritten = true;
        } else if (line.contains("BEGIN_DATA_FORMAT")) {
            if (!instrumentationWritten)
                out.line(instrumentation);
            instrumentationWritten = true;
            out.line(line);
            QByteArray names = "SampleID\tSAMPLE_NAME\t";
            if (isRgb(reference))
                names += "RGB_R\tRGB_G\tRGB_B\t";
            else if (isCmyk(reference))
                names += "CMYK_C\tCMYK_M\tCMYK_Y\tCMYK_K\t";
            out.line(names + "LAB_L\tLAB_A\tLAB_B");
            // The reference's own field line is replaced; its END_DATA_FORMAT follows it.
            out.line(k + 2 < lines.size() ? QByteArray::fromStdString(lines[k + 2]) : QByteArray("END_DATA_FORMAT"));
            k += 2;
        } else if (line.contains("NUMBER_OF_SETS")) {
            out.line("NUMBER_OF_SETS\t" + QByteArray::number(target->Number_of_Patches - unread));
        }
    }
    out.line("BEGIN_DATA");
    for (long long n = 0; n < count; ++n) {
        const ZudiruvData* p = rowWisePatch(*target, n);
        // Every data line needs its reference row: without one the data end there.
        if (!p || n >= static_cast<long long>(reference.sets.size()))
            break;
        if (leftOut(marks, p))
            continue;
        const ReferenceFileSet& row = *reference.sets[static_cast<std::size_t>(n)];
        out.format("%i\t%s\t", row.sampleId, row.sampleName.c_str());
        out.format("%0.0f\t%0.0f\t%0.0f\t%0.0f\t", row.cyan, row.magenta, row.yellow, row.black);
        out.format("%0.3f\t%0.3f\t%0.3f\t", p->Lab_L, p->Lab_a, p->Lab_b);
        out.line();
    }
}

void writeMimakiProfiling(ExportFile& out, const ZudiruvTarget* target, const ReferenceFile& reference, const LayoutChoice& choice)
{
    const bool rgb = isRgb(reference), cmyk = isCmyk(reference);
    const bool lab = choice.lab, xyz = target->Save_XYZ == 1, density = target->Save_Density == 1,
               spectral = target->Save_Spectral == 1;
    const QDateTime now = QDateTime::currentDateTime();

    out.raw(field(target->Originator_Line));
    out.line(padded("FILE_DESCRIPTOR") + quoted(QByteArray::fromStdString(reference.descriptor)));
    out.format("%s\"%d-%d-%d  %02d:%02d:%02d\"\r\n", padded("CREATED").constData(), now.date().year(), now.date().month(),
        now.date().day(), now.time().hour(), now.time().minute(), now.time().second());
    out.line(padded("INSTRUMENTATION") + quoted(field(target->Instrument_Info)));
    out.line(padded("MEASUREMENT_SOURCE")
        + quoted("Illumination=" + illuminantName() + "\tObserverAngle=" + observerName() + "degree\tWhiteBase=Abs\tFilter=No"));
    out.line(padded("LGOROWLENGTH") + QByteArray::number(target->Patches_X));
    const int fields = 2 + (rgb ? 3 : cmyk ? 4 : 0) + (lab ? 3 : 0) + 3 + (xyz ? 3 : 0) + (density ? 4 : 0) + (spectral ? 41 : 0);
    out.line(padded("NUMBER_OF_FIELDS") + QByteArray::number(fields));
    out.line(padded("NumberOfStrips") + QByteArray::number(target->Number_of_Pages));
    out.line(padded("NumberOfColumns") + QByteArray::number(target->Patches_X));
    out.line(padded("NumberOfRows") + QByteArray::number(target->Patches_Y));
    for (const char* keyword : {"SAMPLE_NAME", "D_CYAN", "D_MAGENTA", "D_YELLOW", "D_BLACK"})
        out.line(padded("KEYWORD") + quoted(keyword));
    out.line("BEGIN_DATA_FORMAT");
    QByteArray names = "SAMPLE_ID\tSAMPLE_NAME\t";
    if (rgb)
        names += "RGB_R\tRGB_G\tRGB_B\t";
    else if (cmyk)
        names += "CMYK_C\tCMYK_M\tCMYK_Y\tCMYK_K\t";
    if (lab)
        names += "LAB_L\tLAB_A\tLAB_B\t";
    names += "LCH_L\tLCH_C\tLCH_H\t";
    if (xyz)
        names += "XYZ_X\tXYZ_Y\tXYZ_Z\t";
    if (density)
        names += "D_CYAN\tD_MAGENTA D_YELLOW D_BLACK\t";
    for (int nm = 380; spectral && nm <= 780; nm += 10)
        names += "SPECTRAL_NM_" + QByteArray::number(nm) + '\t';
    out.line(names);
    out.line("END_DATA_FORMAT");
    const long long sets = static_cast<long long>(reference.sets.size());
    const long long count = std::min(sets, patchCount(*target));
    const bool marks = marksReadings(*target);
    out.line("NUMBER_OF_SETS\t" + QByteArray::number(sets - unreadRowWise(*target, marks, count)));
    out.line("BEGIN_DATA");
    for (long long n = 0; n < count; ++n) {
        const ZudiruvData* p = rowWisePatch(*target, n);
        if (!p)
            break;
        if (leftOut(marks, p))
            continue;
        const ReferenceFileSet& row = *reference.sets[static_cast<std::size_t>(n)];
        out.format("%i\t%s\t", row.sampleId, row.sampleName.c_str());
        if (rgb)
            out.format("%0.3f\t%0.3f\t%0.3f\t", row.red, row.green, row.blue);
        else if (cmyk)
            out.format("%0.0f\t%0.0f\t%0.0f\t%0.0f\t", row.cyan, row.magenta, row.yellow, row.black);
        if (lab)
            out.format("%0.2f\t%0.2f\t%0.2f\t", p->Lab_L, p->Lab_a, p->Lab_b);
        out.format("%0.2f\t%0.2f\t%0.2f\t", p->Lab_L, p->LCh_C, p->LCh_h);
        if (xyz)
            out.format("%0.2f\t%0.2f\t%0.2f\t", p->XYZ[0], p->XYZ[1], p->XYZ[2]);
        if (density)
            out.format("%0.3f\t%0.3f\t%0.3f\t%0.3f\t", p->Density_A[0], p->Density_A[1], p->Density_A[2], p->Density_Vis);
        for (int k = 0; spectral && k < ZUDIRUV_SPECTRUM_COUNT; ++k)
            out.format("%0.6f\t", p->Spectrum[k]);
        out.line();
    }
}

// The layouts this program writes itself after the reference file, by the words of their names.
const struct {
    const char* words;
    LayoutWriter write;
} ReferenceLayouts[] = {
    {"Mimaki RasterLink", writeRasterLink},
    {"Mimaki Profiling", writeMimakiProfiling},
    {"Bodoni Systems pressSIGN", writePressSign},
};

// The layout this program writes itself after the fields its reference gives, by its words.
const char* const CromanetWords = kandrel::reference_pairing::kLayout.data();

// The fields of the reference that a Cromanet line begins with, in its order.
const char* const CromanetReferenceFields[] = {"SAMPLE_ID", "SAMPLE_NAME", "CMYK_C", "CMYK_M", "CMYK_Y", "CMYK_K", "SECTION",
    "ROW", "COL"};

// Reads the Cromanet layout's reference and finds its fields as every reader of a reference does
// (the id and the name by their spellings, the CMYK of a reference of more inks among its channels,
// the places by their names in any case): why it cannot serve (no data, a field missing, a row short
// of cells or with a word for a CMYK value), else empty.
QString cromanetReferenceFault(kandrel::CgatsTable& reference, std::string text, std::vector<std::size_t>& columns)
{
    // No line of a reference comes near this; a longer one is no CGATS.
    constexpr std::size_t longestLine = 64 << 10;
    if (!reference.Read(std::move(text), longestLine))
        return QString::fromStdString(reference.Fault());
    const kandrel::CgatsReferenceFields fields = kandrel::ClassifyCgatsTable(reference);
    const std::ptrdiff_t named[] = {fields.sampleId, fields.sampleName, fields.cmyk[0], fields.cmyk[1], fields.cmyk[2],
        fields.cmyk[3], reference.Column("SECTION"), reference.Column("ROW"), reference.Column("COL")};
    std::vector<std::size_t> cmyk;
    for (std::size_t k = 0; k < std::size(named); ++k) {
        if (named[k] < 0)
            return QStringLiteral("the field %1 is missing").arg(QLatin1String(CromanetReferenceFields[k]));
        columns.push_back(static_cast<std::size_t>(named[k]));
        if (std::string_view(CromanetReferenceFields[k]).starts_with("CMYK_"))
            cmyk.push_back(static_cast<std::size_t>(named[k]));
    }
    // A quoted CMYK value is that number, and reaches the layout without its quotes.
    for (std::size_t row = 0; row < reference.Rows().size(); ++row)
        if (const std::string fault = reference.RowFault(row, cmyk, true); !fault.empty())
            return Utils::Utf8OrLatin1(QByteArrayView(fault.data(), qsizetype(fault.size())));
    return {};
}

// A cell of the reference as the layout takes it: a quoted number as that number, any other cell as
// the reference writes it (a quoted name in its quotes).
QByteArray cromanetCell(std::string_view cell)
{
    const std::string_view number = kandrel::CgatsCellText(cell);
    const std::string_view taken = kandrel::IsCgatsNumber(number) ? number : kandrel::cgats_text::TrimBlanks(cell);
    return QByteArray(taken.data(), qsizetype(taken.size()));
}

// The words of the other readers of a reference for a file the whole-file reader would not read.
ReferenceFile::LoadFailure loadFailureOf(WholeFile::Failure failure)
{
    switch (failure) {
    case WholeFile::Failure::Folder: return ReferenceFile::LoadFailure::Folder;
    case WholeFile::Failure::TooLarge: return ReferenceFile::LoadFailure::TooLarge;
    default: return ReferenceFile::LoadFailure::Unreadable;
    }
}

} // namespace

bool TargetUtil::SaveDuPontCromanetCS(ZudiruvTarget* target, const QString& path, int referenceJobKind,
    std::optional<LayoutShortfall>* shortfall)
{
    if (!target)
        return false;
    // The reference's cells of the layout's first nine fields, taken by their names: a reference of
    // another column order, or without SAMPLE_NAME, would give other values under those names. It is
    // read as every reader of a reference reads one: a FIFO or a device where it belongs is refused
    // at once, never waited on, and a file past the size of colour data is not read.
    const QString referenceName = referencePath(*target, referenceJobKind);
    const QString shown = QDir::toNativeSeparators(referenceName);
    std::string text;
    if (const WholeFile::Failure failure = WholeFile::read(referenceName, text); failure != WholeFile::Failure::None) {
        writeErrorLog(QStringLiteral("File error: Cannot open File: ") + referenceName);
        if (failure == WholeFile::Failure::Missing)
            return fallShort(shortfall, path, referenceName, {true, {}});
        return fallShort(shortfall, path, referenceName, {false, colourFileFailure(loadFailureOf(failure), shown)});
    }
    kandrel::CgatsTable reference;
    std::vector<std::size_t> fields;
    if (const QString refused = cromanetReferenceFault(reference, std::move(text), fields); !refused.isEmpty()) {
        writeErrorLog(QStringLiteral("SaveDuPontCromanetCS: Error in Input File %1: %2").arg(referenceName, refused));
        return fallShort(shortfall, path, referenceName, {false, QStringLiteral("%1, %2").arg(shown, refused)});
    }
    ExportFile out(path);
    if (!out.open()) {
        writeErrorLog(QStringLiteral("File error: Cannot open File: ") + path);
        return unwritten(shortfall, path, referenceName, out.error());
    }
    const bool marks = marksReadings(*target);
    // Each reference row in its order, with the reading of its patch: the patch of its number, or
    // the one its ROW and COL name, by the rule the measuring chart and every other file of the
    // measurement (the profiling files, the CxF3 document) follow, so that each sample gets the same
    // patch's reading in all of them.
    const QByteArray layout = field(target->File_Format);
    const kandrel::ReferencePairing pairing = kandrel::PairCgatsReference(reference,
        std::string_view(layout.constData(), std::size_t(layout.size())), kandrel::ChartGridOf(*target));
    // Places that name no patch each are no fault of the reference, but its rows then pair in their
    // order, which the user may not have meant: the log says why.
    if (!pairing.Unplaced().empty())
        writeLog(QStringLiteral("SaveDuPontCromanetCS: %1, %2: its rows go with the patches in their order")
                     .arg(shown, QString::fromStdString(pairing.Unplaced())),
            MessageLogKind);
    // A row of no patch, or of an unread one, is not listed; the header counts the rows listed.
    std::vector<std::pair<std::size_t, const ZudiruvData*>> listed;
    for (std::size_t n = 0; n < reference.Rows().size(); ++n) {
        const long long patch = pairing.PatchOfRow(n);
        const ZudiruvData* p = patch < 0 ? nullptr : rowWisePatch(*target, patch);
        if (p && !leftOut(marks, p))
            listed.emplace_back(n, p);
    }

    const QDateTime now = QDateTime::currentDateTime();
    out.line("DUP_TAB");
    out.format("%-17s\t\"%d,%d,%d  %02d:%02d\"\r\n", "CREATED", now.date().month(), now.date().day(), now.date().year(),
        now.time().hour(), now.time().minute());
    out.line("NUMBER_OF_SETS\t" + QByteArray::number(qsizetype(listed.size())));
    out.line("NUMBER_OF_POINTS\t" + QByteArray::number(qsizetype(listed.size())));
    out.line("NUMBER_OF_FIELDS\t48");
    out.line("BEGIN_DATA_FORMAT");
    QByteArray names = "SAMPLE_ID\tSAMPLE_NAME\tCMYK_C\tCMYK_M\tCMYK_Y\tCMYK_K\tSECTION\tROW\tCOL\tLAB_L\tLAB_A\tLAB_B";
    for (int nm = 380; nm <= 730; nm += 10)
        names += "\tR_" + QByteArray::number(nm);
    out.line(names);
    out.line("END_DATA_FORMAT");

    out.line("BEGIN_DATA");
    for (const auto& [n, p] : listed) {
        const std::vector<std::string_view> cells = reference.Cells(reference.Rows()[n]);
        for (const std::size_t field : fields)
            out.raw(cromanetCell(cells[field]) + '\t');
        out.format("%0.5f\t%0.5f\t%0.5f\t", p->Lab_L, p->Lab_a, p->Lab_b);
        for (int k = 0; k < 36; ++k) // 380 nm to 730 nm
            out.format(k ? "\t%0.5f" : "%0.5f", p->Spectrum[k]);
        out.line();
    }
    out.line("END_DATA");
    out.line();
    out.line();
    return out.commit() || unwritten(shortfall, path, referenceName, out.error());
}

namespace {

// Where one export goes: the folder and base name of the layouts that name their file themselves,
// and the output path without extension and its extension for the others.
struct ExportPlace {
    QString folder;
    QString baseName;
    QString stem;
    QString extension;
    QString pairingLayout;
};

QByteArray pathBytes(const QString& path)
{
    return path.toUtf8();
}

// The reference the device library's layouts are given: "References..." as every save of the job
// takes it; any other relative name these layouts have always read in the kind's References folder.
QString resolvedReference(const ZudiruvTarget& target, int jobKind)
{
    const QString name = Utils::ReadRecordText(target.Reference_File_Name);
    if (name.isEmpty() || name.startsWith(QLatin1String("References")))
        return JobReference::resolved(name, jobKind);
    return Utils::ResolveJobPath(jobKind, QStringLiteral("References"), name);
}

bool saveExportsAt(const ExportPlace& place, bool alsoLab, ZudiruvTarget* target, int referenceJobKind,
    std::optional<LayoutShortfall>* shortfall = nullptr)
{
    if (!target)
        return false;
    const QByteArray layout = field(target->File_Format);
    if (layout.contains(CromanetWords)) {
        const QString clb = TargetUtil::layoutFilePath(*target, place.folder, place.baseName, place.extension);
        const QString folder = QFileInfo(clb).path();
        if (QString why; !Utils::MakeFolder(folder, &why)) {
            writeErrorLog(QStringLiteral("Couldn't create new directory: ") + folder);
            return unwritten(shortfall, clb, referencePath(*target, referenceJobKind), why);
        }
        return TargetUtil::SaveDuPontCromanetCS(target, clb, referenceJobKind, shortfall);
    }
    if (!alsoLab && !target->Save_Lab && !target->Save_XYZ && !target->Save_Spectral && !target->Save_Density
        && !target->Save_CxF)
        target->Save_Lab = 1;
    for (const auto& written : ReferenceLayouts)
        if (layout.contains(written.words))
            return exportFromReference(target, place.stem + QLatin1Char('.') + place.extension, alsoLab,
                referenceJobKind, written.write, shortfall);

    // Any other layout: the device library writes the files the save flags select. Names stay
    // within what the record's fields hold, as every reader of a stored record expects; a longer
    // one is refused whole.
    const QByteArray reference = pathBytes(resolvedReference(*target, referenceJobKind));
    if (reference.size() >= static_cast<qsizetype>(sizeof target->Reference_File_Name))
        return false;
    const QByteArray extension = place.extension.toUtf8();
    const QByteArray pairing = place.pairingLayout.toUtf8();
    const auto save = [&](const QString& stem) {
        return Zudiruv_SaveTargetPaired(target, pathBytes(stem).constData(), extension.constData(), reference.constData(),
            alsoLab ? 1 : 0, pairing.constData());
    };
    int saved = save(place.stem);
    if (Zudiruv_CalculateLightbox(target) == 1) {
        const QString custom = place.stem + QStringLiteral("_custom");
        const bool fits = pathBytes(custom).size() < static_cast<qsizetype>(sizeof target->Output_File_Name);
        if (fits)
            saved = save(custom);
        const QByteArray folder = QFile::encodeName(QFileInfo(custom).canonicalPath());
        const QByteArray profile(target->Profile_File_Name, static_cast<qsizetype>(strnlen(target->Profile_File_Name,
                                                                sizeof target->Profile_File_Name)));
        // The record names the profiling file made of it, as the stored measurement keeps it.
        char cie[sizeof target->Profile_File_Name] = {};
        if (!fits || !Zudiruv_MergeProfileDataNamed(folder.constData(), reference.constData(), pathBytes(custom).constData(),
                profile.constData(), cie, sizeof cie)) {
            writeErrorLog(QStringLiteral("Error: ChartWizard::saveCIEFile() failed to save CIE file"));
            const QString cause = fits ? ProfilingFiles::mergeFailureCause(QString::fromUtf8(reference), target->Number_of_Patches)
                                       : TargetUtil::tr("the path %1 is too long for the measurement's record").arg(custom);
            MissingFiles::report(place.stem,
                {custom + QStringLiteral(".cie"), custom + QStringLiteral(".CIE.txt")}, cause);
        } else {
            std::memcpy(target->Profile_File_Name, cie, sizeof cie);
            ProfilingFiles::settleMerged(custom + QStringLiteral(".CIE"), custom + QStringLiteral(".cie"),
                custom + QStringLiteral(".CIE.txt"));
        }
    }
    return saved != 0;
}

} // namespace

bool TargetUtil::saveExports(const MeasurementExport& names, ZudiruvTarget* target, int referenceJobKind,
    std::optional<LayoutShortfall>* shortfall)
{
    return saveExportsAt({names.folder, names.baseName, names.folder + QLatin1Char('/') + names.baseName, names.extension,
                             names.pairingLayout},
        names.alsoLab, target, referenceJobKind, shortfall);
}

bool TargetUtil::saveDefaultLayoutFiles(MeasurementExport names, ZudiruvTarget* target, int referenceJobKind, bool lab,
    bool cxf)
{
    if (!target)
        return false;
    ZudiruvTarget& t = *target;
    const ZudiruvTarget asked = t;
    names.alsoLab = lab;
    names.pairingLayout = Utils::ReadRecordText(asked.File_Format);
    Utils::WriteRecordText(t.File_Format, QStringLiteral("QUENVARI - Horizontal (default)"));
    t.Save_Spectral = t.Save_XYZ = t.Save_Density = 0;
    t.Save_Lab = lab ? 1 : 0;
    t.Save_CxF = cxf ? 1 : 0;
    const bool saved = saveExports(names, &t, referenceJobKind);
    std::memcpy(t.File_Format, asked.File_Format, sizeof t.File_Format);
    t.Save_Spectral = asked.Save_Spectral;
    t.Save_XYZ = asked.Save_XYZ;
    t.Save_Density = asked.Save_Density;
    t.Save_Lab = asked.Save_Lab;
    t.Save_CxF = asked.Save_CxF;
    return saved;
}

QString TargetUtil::layoutFilePath(const ZudiruvTarget& target, const QString& folder, const QString& baseName,
    const QString& extension)
{
    if (!field(target.File_Format).contains(CromanetWords))
        return folder + QLatin1Char('/') + baseName + QLatin1Char('.') + extension;
    QString clbFolder = folder;
    if (clbFolder.isEmpty())
        clbFolder = QDir::homePath() + QStringLiteral("/dupont/dcc/color/measure/clb");
    while (clbFolder.size() > 1 && (clbFolder.endsWith(QLatin1Char('\\')) || clbFolder.endsWith(QLatin1Char('/'))))
        clbFolder.chop(1);
    return clbFolder + QLatin1Char('/') + baseName + QStringLiteral(".clb");
}

bool TargetUtil::writesLayoutOfReference(const ZudiruvTarget& target)
{
    const QByteArray layout = field(target.File_Format);
    return layout.contains(CromanetWords)
        || std::any_of(std::begin(ReferenceLayouts), std::end(ReferenceLayouts),
            [&layout](const auto& written) { return layout.contains(written.words); });
}

bool TargetUtil::saveCIEFile(const QString& folder, const QString& baseName, const QString&, ZudiruvTarget* target,
    int referenceJobKind, std::optional<LayoutShortfall>* shortfall)
{
    if (!target)
        return false;
    return saveExportsAt({folder, baseName, Utils::ReadRecordText(target->Output_File_Name),
                             Utils::ReadRecordText(target->Output_File_Name_Ext)},
        false, target, referenceJobKind, shortfall);
}
