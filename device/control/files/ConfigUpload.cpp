// Sending an instrument configuration file: one command a line, each answered before the next;
// refused lines are reported one by one and do not stop the upload.
#include "object/ErrorCatalogue.h"
#include "object/ErrorReport.h"
#include "object/ZudiruvOperations.h"
#include "util/Clock.h"
#include "util/MakePath.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>

#include <strings.h>

using namespace kandrel;

namespace {

constexpr int kLineLimit = 200; // 199 characters and the terminator
constexpr int kReplyOk = 3;

} // namespace

int CZudiruvOperations::SetConfig(const char* path, ZudiruvFileProgress progress)
{
    // No file dialog in the library: an empty path is a cancelled choice.
    if (!path || !*path)
        return 0;
    if (!HasExtension(path, ".txt")) {
        Report(Protocol, err::ConfigFileExtension);
        return 0;
    }
    std::FILE* probe = std::fopen(path, "r");
    if (!probe) {
        Report(Protocol, err::FileNotFoundCode, {path, std::strerror(errno)});
        return 0;
    }
    std::fclose(probe);
    std::error_code sizeError;
    const auto size = std::filesystem::file_size(std::filesystem::u8path(path), sizeError);
    std::FILE* file = sizeError ? nullptr : std::fopen(path, "r");
    if (!file) {
        Report(Protocol, err::UnableToOpenFile, {path, sizeError ? sizeError.message().c_str() : std::strerror(errno)});
        return 0;
    }
    if (Protocol.DebugMessageHandler) {
        const std::string text = " Write Config: " + std::string(path) + "\n";
        Protocol.DebugMessageHandler(text.c_str());
    }
    char buffer[kLineLimit];
    bool cancelled = false;
    while (std::fgets(buffer, sizeof buffer, file)) {
        // A cancel stops the upload between two lines: each line is one whole command.
        if (run.s_bCancel) {
            cancelled = true;
            break;
        }
        if (buffer[0] == ';' || buffer[0] == '\n' || buffer[0] == '\r')
            continue;
        // The line end of the file, whatever its form, becomes the command's carriage return.
        std::string line = buffer;
        while (!line.empty() && (line.back() == '\n' || line.back() == '\r'))
            line.pop_back();
        const long position = std::ftell(file);
        run.s_nProgress = position > 0 && size > 0 ? static_cast<int>(position * 100LL / static_cast<long long>(size)) : 0;
        if (progress)
            progress(run.s_nProgress, line.c_str());
        const bool sent = Protocol.SendString((line + "\r").c_str()) != 0;
        int code = 0;
        if (sent) {
            if (line.find("F3") != std::string::npos) {
                Clock::sleepMs(1000);
                code = Protocol.WaitFor(8, 1);
            } else {
                code = Protocol.WaitFor(6, 1);
            }
            Clock::sleepMs(2);
        }
        if (!sent || code != kReplyOk)
            Report(Protocol, err::ErrorWritingData, {line.c_str()});
        Clock::sleepMs(line.find("50=") != std::string::npos ? 1000 : 200);
    }
    std::fclose(file);
    if (cancelled)
        return 0;
    if (Protocol.DebugMessageHandler)
        Protocol.DebugMessageHandler("Download Instrument Configuration File successful");
    return 1;
}
