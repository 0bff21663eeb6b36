// The layout and value sets the load-measurements page writes a measurement with: the record's
// layout name and save flags, and the maker's information text that carries them into the headers
// of the exported files.
#pragma once

#include <QString>

struct ZudiruvTarget;

struct FormatChoice {
    QString layout;
    bool spectral = true;
    bool lab = true;
    bool xyz = true;
    bool density = true;
};

// The maker's information text with its "File_Format=" entry replaced (both halves of a layout name
// that holds a comma go) and its five "Save_" entries set to the given values in place, the missing
// ones appended; every entry ends with ",". flags: Spectral, Lab, XYZ, Density, CxF.
QString rewriteMakerInfo(const QString& text, const QString& layout, const int (&flags)[5]);

// Sets the record's layout, the four flags of the choice and the maker's information text; the CxF
// flag stays. A text that does not fit its field changes nothing: false, with the message in error.
bool applyFormatSettings(ZudiruvTarget& record, const FormatChoice& choice, QString* error);
