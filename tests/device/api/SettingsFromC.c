/* The settings header seen by a C client: it must compile as C and its twins must link. */
#include "kandrel/kandrel.h"

int SettingsRoundTripFromC(ZudiruvDevice device)
{
    Zudiruv_Set_s_nIntTime_d(4321, device);
    Zudiruv_Set_s_fK2_d(0.25, device);
    Zudiruv_Set_s_fCoef_d(5, -1.5, device);
    return Zudiruv_Get_s_nIntTime_d(device) == 4321 && Zudiruv_Get_s_fK2_d(device) == 0.25
        && *Zudiruv_Get_s_fCoef_d(5, device) == -1.5;
}
