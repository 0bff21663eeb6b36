// Exports of the spot-measurement family. Plain forms work on the global device instance.
#include "api/ExportForms.h"
#include "kandrel/measure.h"

namespace {

// Turns the C measurement calls into calls on a device object. Small lambdas adapt the calls that
// need fixed arguments or go through the protocol, while the spot mode and character exports pass
// a member function pointer directly. The plain and _d form of an export share one callable, so a
// change to it reaches both.
constexpr auto MeasureSpot = [](CZudiruvOperations& d) { return d.Measure(1, 1); };
constexpr auto Wait = [](CZudiruvOperations& d) { return d.Protocol.WaitMeasurement(); };
constexpr auto Query = [](CZudiruvOperations& d, int* value) {
    const int result = d.Protocol.QueryMeasure();
    // The output is optional. When given, it is written on both outcomes: a zero result stores 0,
    // and a non-zero result stores HeaderValue, which is read only after the query has run.
    if (value)
        *value = result != 0 ? d.Protocol.HeaderValue : 0;
    return result;
};
// Zudiruv_Measure(1) ends in Measure(1, 0) while the spot form ends in Measure(1, 1), so the two
// differ even for mode 1.
constexpr auto MeasureWithStart = [](CZudiruvOperations& d, int mode) { return d.Measure(mode, 0); };

} // namespace

int Zudiruv_Measure(int mode) { return kandrel::OnGlobal(MeasureWithStart, mode); }
int Zudiruv_Measure_d(int mode, ZudiruvDevice d) { return kandrel::OnDevice(d, MeasureWithStart, mode); }
int Zudiruv_MeasureSpotMode(void) { return kandrel::OnGlobal(MeasureSpot); }
int Zudiruv_MeasureSpotMode_d(ZudiruvDevice d) { return kandrel::OnDevice(d, MeasureSpot); }
int Zudiruv_WaitMeasurement(void) { return kandrel::OnGlobal(Wait); }
int Zudiruv_WaitMeasurement_d(ZudiruvDevice d) { return kandrel::OnDevice(d, Wait); }
int Zudiruv_QueryMeasure(int* value) { return kandrel::OnGlobal(Query, value); }
int Zudiruv_QueryMeasure_d(int* value, ZudiruvDevice d) { return kandrel::OnDevice(d, Query, value); }
int Zudiruv_EnableSpotMode(int condition) { return kandrel::OnGlobal(&CZudiruvOperations::EnableSpotMode, condition); }
int Zudiruv_EnableSpotMode_d(int condition, ZudiruvDevice d)
{
    return kandrel::OnDevice(d, &CZudiruvOperations::EnableSpotMode, condition);
}
int Zudiruv_DisableSpotMode(void) { return kandrel::OnGlobal(&CZudiruvOperations::DisableSpotMode); }
int Zudiruv_DisableSpotMode_d(ZudiruvDevice d) { return kandrel::OnDevice(d, &CZudiruvOperations::DisableSpotMode); }
int Zudiruv_GetChar(char* c, int* count) { return kandrel::OnGlobal(&CZudiruvOperations::GetChar, c, count); }
int Zudiruv_GetChar_d(char* c, int* count, ZudiruvDevice d)
{
    return kandrel::OnDevice(d, &CZudiruvOperations::GetChar, c, count);
}
