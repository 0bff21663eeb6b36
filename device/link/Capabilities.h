// What the identified instrument is and can do: one row of the model table, resolved once when
// the session learns the model (identification, a parameter file, a reset) and read as fields
// afterwards, by the exchange as by the layers above it, instead of searching the model text.
#pragma once

namespace kandrel {

enum class UnitFamily {
    Unknown,         // no model yet, or a text no row names
    Table,           // XY-table units (" T50", " T40", "T100")
    TransmissionTable, // " Pivra", "PIVRA-VQ", "QMX"
    Handheld,        // "nox"
    NetworkUnit,     // the vq line (" vq", "Pvq ")
    BootManager,
};

struct Capabilities {
    int row = 0;              // 1-based row of the identification table; past the end: none
    UnitFamily family = UnitFamily::Unknown;
    int modelCode = 0;        // 1000 or 50 (also for texts no row names); 0 for the boot manager
    bool tableCommands = true;
    bool transmission = true;
    bool reflection = true;
    bool vqLine = false;      // " vq" in the model text: the unit takes "GC" without a table
    bool vqFamily = false;    // answers "GIV" ("Pvq", "-vq", "PIVRA-VQ")
    bool networkUnit = false; // TCP with an MQTT link ("Pvq ")
    bool spotMode = false;    // the operator starts spot readings at the unit
    bool camera = false;      // camera auto-positioning (" Pvq")
    bool wavelengthDivision = false; // the spectral chain divides resampled counts per wavelength
};

} // namespace kandrel
