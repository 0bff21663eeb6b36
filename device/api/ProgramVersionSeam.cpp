// Seam: the library frame fills this with the text stored by Zudiruv_Set_s_pProgrammVersion.
#include "api/ProgramVersion.h"

const char* kandrel::ProgramVersionText()
{
    return "";
}
