// Exports that read and set a device object's error state.
#include "api/ExportForms.h"
#include "kandrel/errors.h"

using kandrel::OnDevice;
using kandrel::OnGlobal;

namespace {

// Reading clears the code: a second call gives 0 until another error is recorded.
constexpr auto TakeLastError = [](CZudiruvOperations& d) {
    const int last = d.run.nLastError;
    d.run.nLastError = 0;
    return last;
};
constexpr auto SetLastError = [](CZudiruvOperations& d, int code) { d.run.nLastError = code; };
// Unlike the last error, this code survives being read.
constexpr auto ReturnCode = [](CZudiruvOperations& d) { return d.linkSettings.nReturnCode; };

} // namespace

int Zudiruv_ErrorGetLast(void) { return OnGlobal(TakeLastError); }
int Zudiruv_ErrorGetLast_d(ZudiruvDevice d) { return OnDevice(d, TakeLastError); }
void Zudiruv_ErrorSetCode(int code) { OnGlobal(SetLastError, code); }
void Zudiruv_ErrorSetCode_d(ZudiruvDevice d, int code) { OnDevice(d, SetLastError, code); }
// Initialises the library on demand before it reads, so the first call of a client can create the
// global instance. The error calls above don't, and without an instance they give 0 or do nothing.
int Zudiruv_Get_nReturnCode(void) { return kandrel::OnGlobalInitialised(ReturnCode); }
int Zudiruv_Get_nReturnCode_d(ZudiruvDevice d) { return OnDevice(d, ReturnCode); }
