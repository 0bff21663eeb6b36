#include "api/ZudiruvOperations.h"

#include <cstdio>

// Minimal report: records the number and writes the text to stderr. The full handler chain
// (client handler, debug handler, warning-box handler) replaces this.
int CInstrumentProtocol::ReportError(int number, const char* text, const char** /*parameters*/)
{
    if (Owner)
        Owner->nLastError = number;
    std::fprintf(stderr, "0x%X %s (Kandrel)\n", static_cast<unsigned>(number), text ? text : "");
    return 0;
}
