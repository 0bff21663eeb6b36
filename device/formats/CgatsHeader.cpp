/*
 * Builds the header part of CGATS measurement files by appending keyword lines to the caller's
 * string, which is not cleared first. One function writes the full header from a target record and
 * the device's measuring conditions, another a shorter one for dumps; both share the helpers that
 * turn condition indices into illuminant and observer names. Record fields are read as bounded
 * views, since a full field has no terminator, and quoted values pass through AppendQuoted, which
 * keeps inner double quotes from ending the string early. The full header may also store a
 * creation time in the record, while the dump leaves the record unchanged.
 */
#include "formats/CgatsHeader.h"

#include "object/NameTables.h"
#include "object/ZudiruvOperations.h"
#include "formats/CgatsText.h"

#include <string_view>

namespace kandrel {

namespace {

constexpr std::size_t kPieceLength = 200;
constexpr int kMaxInfoLines = 30;
constexpr std::size_t kQrLineLimit = 4296;
constexpr const char* kPrintConditions =
    "No printer defined, No resolution defined, No ink defined, No paper defined, No screening defined";

// Conditions other than 2 and 3 give "No".
const char* FilterText(const ZudiruvTarget& t)
{
    return t.Measurement_Condition == 2 ? "UV-Cut" : t.Measurement_Condition == 3 ? "Pol" : "No";
}

// Packs several settings into one quoted value, with tabs between the name=value pairs. A null
// `density` leaves its pair out; with "ANSI T" and "Pol" the value ends in "DensityStd=ANSI T",
// "WhiteBase=Abs", "Filter=Pol".
void AppendSource(std::string& out, const CZudiruvOperations& device, const char* density, const char* filter)
{
    std::string source = "Illumination=";
    source += TableName(s_pIlluminant, device.conditions.s_nIlluminant);
    source += "\tObserverAngle=";
    source += TableName(s_pObserver, device.conditions.s_nObserver);
    source += "degree\t";
    if (density) {
        source += "DensityStd=";
        source += density;
        source += '\t';
    }
    source += "WhiteBase=Abs\tFilter=";
    source += filter;
    AppendQuoted(out, "MEASUREMENT_SOURCE", source);
}

void AppendIlluminantObserver(std::string& out, const CZudiruvOperations& device)
{
    AppendQuoted(out, "ILLUMINANT", TableName(s_pIlluminant, device.conditions.s_nIlluminant));
    AppendQuoted(out, "OBSERVER", TableName(s_pObserver, device.conditions.s_nObserver));
}

// The client's text leads the file as its type word. A text that is no single word would make the
// file unreadable there, so the first line carries the word made of it, and the text itself follows
// whole as a keyword line.
void AppendCustomTextLines(std::string& out, std::string_view custom)
{
    if (custom.empty())
        return;
    const std::string word = CgatsFileTypeWord(custom);
    out += word;
    out += kCrLf;
    if (word == custom)
        return;
    std::string text(custom);
    // A line break inside the value would split the keyword line, so control characters become
    // blanks. The unsigned cast keeps bytes above 127 from comparing as negative and being blanked
    // too.
    for (char& c : text)
        if (static_cast<unsigned char>(c) < ' ')
            c = ' ';
    AppendQuoted(out, "CUSTOM_TEXT", text);
}

} // namespace

// An index outside 0 to 4 gives a single blank, never null, so callers can append the result
// directly.
const char* DensityStandardText(int density)
{
    static const char* const names[] = {"ANSI A", "ANSI M", "ANSI T", "ANSI E", "ANSI I"};
    return density >= 0 && density < 5 ? names[density] : " ";
}

void AppendJobTextPieces(std::string& out, const ZudiruvTarget& target)
{
    std::string_view rest = FieldText(target.Job_Text);
    int number = 1;
    do {
        std::string_view piece = rest.substr(0, kPieceLength);
        const std::size_t comma = piece.rfind(',');
        if (comma != std::string_view::npos)
            piece = piece.substr(0, comma + 1);
        AppendQuoted(out, "QUENVARI_INFO_" + std::to_string(number), piece);
        rest.remove_prefix(piece.size());
        ++number;
    } while (!rest.empty() && number <= kMaxInfoLines);
}

int WriteCgatsHeader(CZudiruvOperations& device, ZudiruvTarget& t, std::string& out, int densityFlag)
{
    AppendCustomTextLines(out, FieldText(t.CustomTextInOutputFile));
    // Goes out raw, without quotes or an added line end, so the field has to bring its own line
    // break to keep DESCRIPTOR on a new line.
    out += FieldText(t.Originator_Line);
    AppendQuoted(out, "DESCRIPTOR", "Output Characterisation");
    // The time is stored in the record, not just written, so a later header for the same target
    // repeats it.
    if (FieldText(t.Created_Text).empty())
        SetFieldText(t.Created_Text, FormatCreated(std::time(nullptr)));
    AppendQuoted(out, "CREATED", FieldText(t.Created_Text));
    out += kCrLf;
    AppendQuoted(out, "INSTRUMENTATION", FieldText(t.Instrument_Info));
    // This keyword is exactly 20 characters long, so the default width would put the quote right
    // against it; 21 leaves one blank.
    AppendQuoted(out, "MEASUREMENT_GEOMETRY", t.Reflection == 1 ? "45/0" : "diffuse/0", 21);
    out += kCrLf;

    AppendQuoted(out, "QUENVARI_INFO_0", FieldText(t.Info_0));
    AppendJobTextPieces(out, t);

    if (!FieldText(t.Temperature_Text).empty()) {
        out += kCrLf;
        AppendQuoted(out, "TEMPERATURE", FieldText(t.Temperature_Text));
    }
    if (!FieldText(t.Humidity_Text).empty())
        AppendQuoted(out, "REL. HUMIDITY", FieldText(t.Humidity_Text));
    out += kCrLf;

    if (densityFlag) {
        AppendSource(out, device, DensityStandardText(t.Density), FilterText(t));
        AppendQuoted(out, "FILTER_STATUS", DensityStandardText(t.Density));
        // Named as keywords too, as in the other files, for readers that do not parse the source text.
        AppendIlluminantObserver(out, device);
    } else {
        AppendSource(out, device, nullptr, FilterText(t));
        AppendIlluminantObserver(out, device);
    }
    out += kCrLf;
    AppendQuoted(out, "PRINT_CONDITIONS", kPrintConditions);
    out += kCrLf;

    if (t.Use_AutoRecognition != 0) {
        AppendQuoted(out, "AUTOPOS_COORD", "patch_centers.txt");
    } else {
        std::string corners;
        for (int k = 0; k < 4; ++k) {
            if (k)
                corners += ", ";
            // The four corners become one list of eight numbers, x before y: "x0, y0, x1, y1" and
            // so on.
            corners += std::to_string(t.Corner_X[k]) + ", " + std::to_string(t.Corner_Y[k]);
        }
        AppendQuoted(out, "AUTOPOS_COORD", corners);
    }
    const std::string_view qr = FieldText(t.QR_Code_Text);
    if (!qr.empty()) {
        out += kCrLf;
        // The whole line, quotes and line end included, stays within the limit.
        const std::size_t room = kQrLineLimit - 20 - 2 - 2;
        // The padded keyword takes 20 characters, the quotes 2 and CR LF 2, which leaves 4296 - 24
        // = 4272 for the text; anything longer is cut.
        AppendQuoted(out, "QR_CODE", qr.substr(0, room));
    }
    out += kCrLf;
    return 1;
}

// Differs from the full header in taking the current time at each call, writing the job text whole
// on one line and naming the filter "No" whatever the target's condition is.
void WriteDumpHeader(CZudiruvOperations& device, const ZudiruvTarget& t, std::string& out)
{
    out += FieldText(t.Originator_Line);
    AppendQuoted(out, "DESCRIPTOR", "Output Characterisation");
    AppendQuoted(out, "CREATED", FormatCreated(std::time(nullptr)));
    out += kCrLf;
    AppendQuoted(out, "INSTRUMENTATION", FieldText(t.Instrument_Info));
    AppendQuoted(out, "QUENVARI_INFO", FieldText(t.Job_Text));
    out += kCrLf;
    AppendSource(out, device, nullptr, "No");
    AppendIlluminantObserver(out, device);
    out += kCrLf;
    AppendQuoted(out, "PRINT_CONDITIONS", kPrintConditions);
    out += kCrLf;
}

} // namespace kandrel
