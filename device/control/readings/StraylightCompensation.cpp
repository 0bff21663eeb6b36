#include "object/Library.h"
#include "object/DebugMessage.h"
#include "object/ErrorReport.h"
#include "object/ZudiruvOperations.h"
#include "control/BlockSpectrum.h"

#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>

namespace {

constexpr std::size_t kMaxMatrixFileBytes = 8u << 20;

enum class MatrixSource { Loaded, Missing };

// The default unit's matrix is built in; every other unit reads "<serial>.dat".
MatrixSource LoadMatrix(CMeasuringProtocol& protocol, const std::string& path, int variant,
                        kandrel::StraylightMatrix& matrix)
{
    if (path.find(kandrel::kDefaultStraylightSerial) != std::string::npos) {
        matrix = kandrel::DefaultStraylightMatrix();
        return MatrixSource::Loaded;
    }
    std::ifstream file(path, std::ios::binary);
    std::string text;
    if (file) {
        text.assign(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
        if (text.size() > kMaxMatrixFileBytes)
            text.clear();
    }
    if (!file.is_open() || !kandrel::ParseStraylightMatrix(text, variant, matrix)) {
        // The built-in matrix replaces the file and the reading goes on: information, told once per
        // file to the debug log, not an error offered to the handlers on every reading.
        if (protocol.MissingStraylightFile != path) {
            protocol.MissingStraylightFile = path;
            const kandrel::ErrorMessage& note = kandrel::err::BuiltInStraylightMatrix;
            const char* parameters[] = {path.c_str(), nullptr};
            const std::string text =
                kandrel::SubstituteParameters(kandrel::FormatReport(note.number, note.text), parameters);
            DebugMessage_d(text.c_str(), protocol.Owner);
        }
        return MatrixSource::Missing;
    }
    return MatrixSource::Loaded;
}

} // namespace

namespace kandrel {

StraylightMatrix UnitStraylightMatrix(CMeasuringProtocol& protocol)
{
    CZudiruvOperations& device = *protocol.Owner;
    if (!device.identity.s_pSerialNumber[0])
        std::snprintf(device.identity.s_pSerialNumber, sizeof device.identity.s_pSerialNumber, "%s", kDefaultStraylightSerial);
    const std::string path = std::string(device.paths.s_pZudiruvPath) + "/" + device.identity.s_pSerialNumber + ".dat";
    StraylightMatrix matrix;
    // A unit without its own file falls back to the default matrix; its serial number stays.
    if (LoadMatrix(protocol, path, device.corrections.s_nCorrMode == 1 ? 1 : 0, matrix) == MatrixSource::Missing)
        matrix = DefaultStraylightMatrix();
    return matrix;
}

} // namespace kandrel

void CMeasuringProtocol::CompensateStraylight()
{
    if (!Owner->corrections.s_nStraylightOn)
        return;
    kandrel::SpectrumCalibration calibration = kandrel::CalibrationOf(*this);
    kandrel::StraylightMatrix matrix;
    if (Caps.matrixStraylight) {
        matrix = kandrel::UnitStraylightMatrix(*this);
        calibration.matrix = &matrix;
    }
    if (kandrel::CompensateStraylight(Owner->measuring.s_ZudiruvData, calibration))
        DebugMessage("Streulicht kompensiert\n");
}
