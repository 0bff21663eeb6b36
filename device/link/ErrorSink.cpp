// The link's errors leave through the sink its owner gave: the link numbers and words them, the
// layer above knows whom to tell.
#include "link/InstrumentProtocol.h"

#include <cstdio>

int CInstrumentProtocol::ReportError(int number, const char* text, const char** parameters)
{
    if (ErrorSink)
        return ErrorSink(number, text, parameters);
    std::fprintf(stderr, "Warning: 0x%X %s", static_cast<unsigned>(number), text ? text : "");
    return 1;
}
