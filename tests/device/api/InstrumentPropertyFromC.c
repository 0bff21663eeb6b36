/* A plain C client that opens a session over TCP and asks the instrument's properties, seen
   through the exported interface only. */
#include "kandrel/kandrel.h"

/* Answers of Zudiruv_GetInstrumentProperty for the masks 0 to 3, then of its twin for a null
   device and mask 3; -1 when the session did not open. */
int InstrumentPropertiesFromC(int tcpPort, int answers[5])
{
    int mask;
    Zudiruv_Set_s_nEnableSocket(1);
    if (Zudiruv_OpenTcpConnection("127.0.0.1", tcpPort) != 1 || Zudiruv_Init(0, 0) != 1) {
        Zudiruv_CloseTcpConnection();
        Zudiruv_Set_s_nEnableSocket(0);
        return -1;
    }
    for (mask = 0; mask < 4; ++mask)
        answers[mask] = Zudiruv_GetInstrumentProperty(mask);
    answers[4] = Zudiruv_GetInstrumentProperty_d(ZUDIRUV_PROPERTY_CAMERA | ZUDIRUV_PROPERTY_SENSING_UNIT, 0);
    Zudiruv_Close();
    Zudiruv_CloseTcpConnection();
    Zudiruv_Set_s_nEnableSocket(0);
    return 0;
}
