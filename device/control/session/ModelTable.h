// The one place that knows the instrument models: which texts of the identification reply name
// which family, what each family can do, and from which firmware version a feature exists.
// Every test of a model text or a firmware threshold in the device library lives here; the
// session resolves them once into its capabilities record and everything else reads its fields.
#pragma once

#include "link/Capabilities.h"

#include <string_view>

namespace kandrel::models {

// What the "GV" reply line says about the instrument.
struct Identity {
    int row = 0;              // 1-based row of the identification table that matched
    int modelCode = 0;        // 1000 or 50; 0 for the boot manager
    bool bootManager = false; // the instrument runs its boot manager
    bool tableCommands = true;
    bool transmission = true; // s_bT_Mode
    bool reflection = true;   // s_bR_Mode
    bool extrapolate = false;
    UnitFamily family = UnitFamily::Unknown;
    int imageFlash = 0;       // bytes of a binary image its flash holds
};

// Decides the model by the identification table, first matching row first.
Identity Classify(std::string_view line);
// Everything the model text, the firmware version and the session's model code say about the
// unit, read once; "" and "ERROR" give the unknown unit.
Capabilities Resolve(std::string_view model, int firmware, int modelCode);

// Firmware version major*100 + two decimals from the "ver:" field of a reply line; -1 without the
// field or without a readable d.dd. `skipBlank` skips one blank after the colon; `withDecimals`
// false drops the decimals of major versions 0 and 1 (the old 1000-code rule).
int ParseVersionField(std::string_view line, bool skipBlank, bool withDecimals);
// Firmware version of the identification reply for an identity (applies the decimals rule).
int FirmwareOf(std::string_view line, const Identity& identity);
// A reply line of the boot manager (the firmware update asks before it has identified anything).
bool NamesBootManager(std::string_view line);
// Model code of a parameter file's model line, which has no identification reply behind it.
int ModelCodeOfFile(std::string_view model);
// Version of a boot manager's "Version d.dd" line; -1 when it has none.
int ParseBootVersion(std::string_view line);

// Unit numbers of the vq family's "GIV" reply.
enum Unit { Platform = 0, SpectralUnit = 1, TransmissionUnit = 2, SensingUnit = 3 };
// The unit a "GIV" reply line names, -1 for none.
int UnitOfLine(std::string_view line);

// ---- Rules that also need a value the identification does not give ----
// Multi-condition ability; the spectral unit's version (-1 unknown) counts only where the
// capabilities say the ability rests on it.
bool HasMultiConditionAbility(const Capabilities& caps, int spectralUnitVersion);
// Parameters the instrument does not have: their "V<n>=" is never sent.
bool LacksParameter(const Capabilities& caps, int number);
// The handheld unit's line command word for a row of `columns` patches.
const char* HandheldLineCommand(const Capabilities& caps, int columns);
// The handheld unit ends its calibration by itself from this firmware on (else the operator waits).
bool EndsCalibrationItself(int firmware);
// Pot values of the units of modular and network units, by the unit's own version.
bool ModularUnitHasPotValues(int unitVersion);
bool NetworkSpectralUnitHasPotValues(int unitVersion);
bool NetworkTransmissionUnitHasPotValues(int unitVersion);

} // namespace kandrel::models
