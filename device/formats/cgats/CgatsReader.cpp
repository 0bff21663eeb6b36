/*
 * Reads a CGATS file into memory, has Little CMS parse it and copies the spectral columns of the
 * first data row into a ZudiruvData. ReadSpectralCgats drives this and gives the parser context an
 * It8ErrorRecord as its user data. Both the parser's error handler and LoadIt8File leave their
 * failures in that record, and the reader then reports its message through the device.
 */
#include "formats/CgatsReader.h"

#include "object/ZudiruvOperations.h"
#include "util/CLocaleScope.h"

#include <cerrno>
#include <cstring>
#include <memory>
#include <vector>

namespace kandrel {

namespace {

constexpr int kErrorFile = 0x1102;
// A spectral file holds a handful of samples; anything far larger is not one.
constexpr long kMaxFileSize = 64L * 1024 * 1024;

It8ErrorRecord* RecordOf(cmsContext context)
{
    return static_cast<It8ErrorRecord*>(cmsGetContextUserData(context));
}

} // namespace

void OnIt8Error(cmsContext context, cmsUInt32Number code, const char* message)
{
    // A context without a record simply loses the message.
    if (It8ErrorRecord* record = RecordOf(context)) {
        record->Code = static_cast<int>(code);
        record->Message = message ? message : "";
    }
}

cmsHANDLE LoadIt8File(std::FILE* file, cmsContext context)
{
    It8ErrorRecord* record = RecordOf(context);
    // Failures found before parsing are stored in the same record as the parser's own, so the
    // caller has one place to look.
    const auto fail = [record](int code, const char* message) -> cmsHANDLE {
        if (record) {
            record->Code = code;
            record->Message = message;
        }
        return nullptr;
    };
    if (std::fseek(file, 0, SEEK_END) != 0)
        return fail(5, "Premature end of file");
    const long size = std::ftell(file);
    // The parser refuses an empty buffer with an assertion.
    if (size <= 0 || std::fseek(file, 0, SEEK_SET) != 0)
        return fail(5, "Premature end of file");
    // The limit of 67108864 bytes also keeps the size well within the 32-bit length passed to the
    // parser.
    if (size > kMaxFileSize)
        return fail(5, "File too large");
    // The extra byte stays zero and ends the text; it is not counted in the size handed over.
    std::vector<char> bytes(static_cast<std::size_t>(size) + 1);
    if (std::fread(bytes.data(), 1, static_cast<std::size_t>(size), file) != static_cast<std::size_t>(size))
        return fail(5, "Premature end of file");
    return cmsIT8LoadFromMem(context, bytes.data(), static_cast<cmsUInt32Number>(size));
}

void ReportReadError(CZudiruvOperations& device, const char* path, const std::string& message)
{
    const char* parameters[] = {path ? path : "", message.c_str(), nullptr};
    device.Protocol.ReportError(kErrorFile, "Error: Unable to open file <%s>. Code %s.", parameters);
}

} // namespace kandrel

using namespace kandrel;

int CZudiruvOperations::ReadSpectralCgats(const char* path, ZudiruvData* output)
{
    // Little CMS formats and reads the file's numbers with the C library, in the thread's locale.
    const CLocaleScope cLocale;
    if (!path || !output) {
        ReportReadError(*this, path, "No file given.");
        return 0;
    }
    std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(std::fopen(path, "rb"), std::fclose);
    if (!file) {
        ReportReadError(*this, path, std::strerror(errno));
        return 0;
    }
    It8ErrorRecord record;
    // The record is declared before the context and so outlives it, which matters because the
    // context keeps a pointer to it.
    const std::unique_ptr<_cmsContext_struct, void (*)(cmsContext)> context(cmsCreateContext(nullptr, &record), cmsDeleteContext);
    if (!context) {
        ReportReadError(*this, path, "Unable to initialize parser.");
        return 0;
    }
    cmsSetLogErrorHandlerTHR(context.get(), OnIt8Error);
    // Declared after the context, so the parser handle is freed before the context it was made
    // with.
    const std::unique_ptr<void, void (*)(cmsHANDLE)> it8(LoadIt8File(file.get(), context.get()), cmsIT8Free);
    // The contents are already in memory, so the file need not stay open while the values are
    // read.
    file.reset();
    if (!it8) {
        ReportReadError(*this, path, record.Message.empty() ? "Unable to parse the file." : record.Message);
        return 0;
    }
    // Cleared only after a successful parse: a file that cannot be opened or parsed leaves the
    // caller's data as it was.
    std::memset(output, 0, sizeof *output);
    if (cmsIT8GetDataRowCol(it8.get(), 0, 0) == nullptr) {
        ReportReadError(*this, path, "No data set.");
        return 0;
    }
    for (int nm = ZUDIRUV_SPECTRUM_FIRST_NM; nm <= ZUDIRUV_SPECTRUM_LAST_NM; nm += ZUDIRUV_SPECTRUM_STEP_NM) {
        const std::string column = "SPECTRAL_" + std::to_string(nm);
        const int index = cmsIT8FindDataFormat(it8.get(), column.c_str());
        if (index < 0) {
            ReportReadError(*this, path, "Column '" + column + "' not found.");
            break;
        }
        // The array index is the wavelength in tens of nanometres less the first band, so 380 nm
        // lands at 38 - ZUDIRUV_SPECTRUM_FIRST_BAND.
        output->Spectrum[nm / 10 - ZUDIRUV_SPECTRUM_FIRST_BAND] = cmsIT8GetDataRowColDbl(it8.get(), 0, index);
    }
    return 1;
}
