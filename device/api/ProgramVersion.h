// The client program's version text, as set with Zudiruv_Set_s_pProgrammVersion.
#pragma once

namespace kandrel {

// Empty until a client sets it; valid for the life of the library.
const char* ProgramVersionText();

} // namespace kandrel
