// A handheld unit's spectral measurement file, as the tests of its synchronisation put it on the
// simulated unit.
#pragma once

#include <QByteArray>

// A unit's spectral measurement of two patches in one row, its QUENVARI_INFO_1 items beginning with
// `items` (each followed by a comma).
inline QByteArray unitSpectralFile(const QByteArray& items)
{
    QByteArray rows;
    for (int patch = 1; patch <= 2; ++patch) {
        rows += QByteArray::number(patch);
        for (int nm = 380; nm <= 780; nm += 10)
            rows += '\t' + QByteArray::number(0.1 * patch + (nm - 380) / 1000.0, 'f', 4);
        rows += "\r\n";
    }
    QByteArray fields = "SAMPLE_ID";
    for (int nm = 380; nm <= 780; nm += 10)
        fields += "\tSPECTRAL_" + QByteArray::number(nm);
    return "QUENVARI_INFO_1 \"" + items + "Patches_X=2,Patches_Y=1,Number_of_Patches=2,\"\r\nBEGIN_DATA_FORMAT\r\n" + fields
        + "\r\nEND_DATA_FORMAT\r\nBEGIN_DATA\r\n" + rows + "END_DATA\r\n";
}
