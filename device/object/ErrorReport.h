// Reporting a numbered message through a device object's handler chain.
#pragma once

#include "object/ErrorCatalogue.h"

#include <cstddef>
#include <initializer_list>
#include <string>

class CInstrumentProtocol;
class CZudiruvOperations;

namespace kandrel {

inline constexpr std::size_t kReportWorkSize = 1024; // formatted report, terminator included
inline constexpr std::size_t kReportLimit = 800;     // longer reports are cut to this length
inline constexpr std::size_t kReportFinalSize = 1250; // report with its parameters, terminator included

// Reports `message` with its "%s" parameters, in order, on the device's protocol member.
int Report(CInstrumentProtocol& protocol, const ErrorMessage& message, std::initializer_list<const char*> parameters = {});

// The device's error sink that its link reports through: stores the number in the device, formats
// the text and offers it along the client's handler chain.
int ReportDeviceError(CZudiruvOperations& device, int number, const char* text, const char** parameters);
// "0x%X %s (Kandrel)\n", cut to kReportLimit characters (never inside a UTF-8 sequence).
std::string FormatReport(int number, const char* text);

// Replaces the "%s" placeholders of `text` by the null-terminated `parameters` in order; extra
// parameters are ignored, missing ones leave their placeholders. The result is cut to fit
// kReportFinalSize.
std::string SubstituteParameters(const std::string& text, const char* const* parameters);

} // namespace kandrel
