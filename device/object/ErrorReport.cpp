// The one report routine: records the number, formats the text and offers it to the handlers.
#include "object/ErrorReport.h"

#include "object/Library.h"
#include "object/ZudiruvOperations.h"

#include <cstdio>
#include <vector>

namespace kandrel {

namespace {

// Cuts `text` to at most `limit` bytes without splitting a UTF-8 sequence.
void CutUtf8(std::string& text, std::size_t limit)
{
    if (text.size() <= limit)
        return;
    std::size_t end = limit;
    while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80)
        --end;
    text.resize(end);
}

} // namespace

std::string FormatReport(int number, const char* text)
{
    char work[kReportWorkSize];
    std::snprintf(work, sizeof work, "0x%X %s (Kandrel)\n", static_cast<unsigned>(number), text ? text : "");
    std::string formatted = work;
    CutUtf8(formatted, kReportLimit);
    return formatted;
}

std::string SubstituteParameters(const std::string& text, const char* const* parameters)
{
    std::string result = text;
    // The search goes on after each inserted parameter: a "%s" inside outside data is text, not
    // a placeholder, so it cannot move later parameters.
    std::size_t from = 0;
    for (const char* const* p = parameters; p && *p; ++p) {
        const std::size_t at = result.find("%s", from);
        if (at == std::string::npos)
            break;
        const std::string value = *p;
        result.replace(at, 2, value);
        from = at + value.size();
    }
    CutUtf8(result, kReportFinalSize - 1);
    return result;
}

int Report(CInstrumentProtocol& protocol, const ErrorMessage& message, std::initializer_list<const char*> parameters)
{
    std::vector<const char*> list(parameters);
    list.push_back(nullptr);
    return protocol.ReportError(message.number, message.text, list.data());
}

} // namespace kandrel

// A report longer than the limit is cut, not dropped. The library shows no window of its own: where a
// desktop library would show its blocking notice titled "Warning", the text goes to the device's own
// debug handler, and to stderr only for a client that installed no handler at all. A client that
// installed any handler hears of the report through its handlers alone, so that what it writes on its
// own stderr stays its own.
int kandrel::ReportDeviceError(CZudiruvOperations& device, int number, const char* text, const char** parameters)
{
    CInstrumentProtocol& p = device.Protocol;
    static const char* noParameters[] = {nullptr};
    const char** list = parameters ? parameters : noParameters;

    device.run.nLastError = number;
    const std::string formatted = kandrel::FormatReport(number, text);
    const std::string final = kandrel::SubstituteParameters(formatted, list);

    bool heard = false;
    if (p.ErrorHandler) {
        heard = true;
        if (const int handled = p.ErrorHandler(final.c_str()))
            return handled;
    }
    CZudiruvOperations* global = GlobalDeviceInstance;
    if (global && global->Protocol.DebugMessageHandler) {
        heard = true;
        global->Protocol.DebugMessageHandler(final.c_str());
    }
    if (p.WarningBoxHandler && p.WarningBoxUserValue)
        return p.WarningBoxHandler(formatted.c_str(), list, p.WarningBoxUserValue);

    if (&device != global && p.DebugMessageHandler) {
        heard = true;
        p.DebugMessageHandler(final.c_str());
    }
    if (!heard) {
        std::fprintf(stderr, "Warning: %s", final.c_str());
        std::fflush(stderr);
    }
    return 1;
}
