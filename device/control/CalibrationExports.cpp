// Exports of the calibration family. Plain forms work on the global device instance; the SPD pair
// takes the device handle first.
#include "api/ExportForms.h"
#include "kandrel/calibration.h"

int Zudiruv_SaveZudiruvdata(int slot)
{
    return kandrel::OnGlobalInitialised(&CZudiruvOperations::SaveZudiruvdata, slot);
}

int Zudiruv_SaveZudiruvdata_d(ZudiruvDevice d, int slot)
{
    return kandrel::OnDevice(d, &CZudiruvOperations::SaveZudiruvdata, slot);
}

int Zudiruv_LoadZudiruvdata(int slot)
{
    return kandrel::OnGlobalInitialised(&CZudiruvOperations::LoadZudiruvdata, slot);
}

int Zudiruv_LoadZudiruvdata_d(ZudiruvDevice d, int slot)
{
    return kandrel::OnDevice(d, &CZudiruvOperations::LoadZudiruvdata, slot);
}
