// The property bits a client asks for with Zudiruv_GetInstrumentProperty: what the identified
// instrument offers beyond its model text, from its capabilities and the units it reported.
#include "control/ModelTable.h"
#include "object/MeasuringProtocol.h"

#include "kandrel/session.h"

int CMeasuringProtocol::InstrumentPropertyBits() const
{
    int bits = 0;
    if (Caps.camera)
        bits |= ZUDIRUV_PROPERTY_CAMERA;
    const auto sensing = UnitVersions.find(kandrel::models::SensingUnit);
    if (Caps.vqFamily && sensing != UnitVersions.end() && sensing->second >= 0)
        bits |= ZUDIRUV_PROPERTY_SENSING_UNIT;
    return bits;
}
