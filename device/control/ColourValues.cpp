// The device's colour values: the colour core's functions on the device's current record, with
// the device's settings.
#include "object/ZudiruvOperations.h"
#include "colour/ColourMath.h"
#include "colour/ColourTables.h"

int CZudiruvOperations::CalculateColorVal(int illuminant, int observer)
{
    // Works on the current record; CalculateColorValOf does the same for a record the caller
    // supplies.
    return CalculateColorValOf(s_ZudiruvData, illuminant, observer);
}

int CZudiruvOperations::CalculateColorValOf(ZudiruvData& record, int illuminant, int observer)
{
    int i = 0, o = 0;
    // A rejected index returns before the record is touched, so its earlier values stay.
    if (!kandrel::TakeIlluminantObserver(illuminant, observer, i, o))
        return 0;
    kandrel::ComputeColourValues(i, o, record);
    // Passes the record on explicitly; the overload without arguments would write to the owner's
    // current record instead.
    Protocol.CalculateDensity(record);
    return 1;
}

int CZudiruvOperations::CalculateColorTemperature(int illuminant, int observer)
{
    int i = 0, o = 0;
    if (!kandrel::TakeIlluminantObserver(illuminant, observer, i, o))
        return 0;
    return kandrel::ComputeColourTemperature(i, o, s_ZudiruvData);
}

void CInstrumentProtocol::CalculateDensity()
{
    CalculateDensity(Owner->s_ZudiruvData);
}

void CInstrumentProtocol::CalculateDensity(ZudiruvData& record)
{
    double d[kandrel::kDensityChannels];
    kandrel::ComputeDensities(record.Bands, d);
    // Only the first three channels, which go to Density_A, are stretched, and only above 2.0.
    // With a factor of 1.1, 2.5 becomes 2.55; at 2.0 the curve has no jump.
    if (Caps.densityCorrectionA) {
        for (int c = 0; c < 3; ++c)
            if (d[c] > 2.0)
                d[c] = 2.0 + (d[c] - 2.0) * Owner->s_fDensityCorrFactorA;
    }
    // The order must match the tables in d, three channels each. The last target fills three
    // consecutive entries of record.d.
    double* targets[kandrel::kDensityTables] = {record.Density_A, record.Density_M, record.Density_T,
                                                record.Density_E, record.Density_I,
                                                &record.d[ZUDIRUV_INDEX_DENSITY_VIS]};
    for (int table = 0; table < kandrel::kDensityTables; ++table)
        for (int c = 0; c < 3; ++c)
            targets[table][c] = d[table * 3 + c];
}
