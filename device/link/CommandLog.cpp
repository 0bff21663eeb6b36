// The daily command log: "T:" and each sent command, "R:" and what came back, lines ended by CR.
#include "link/InstrumentProtocol.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <string>

namespace {

constexpr int kErrorOpenFile = 0x1102;
// WriteReceiveLog tests this before each character, and the longest piece is 6 characters. A
// length of 24000 is not yet flushed and can grow to 24006, so the buffer needs at least 24007
// bytes with the NUL.
constexpr std::size_t kLogFlushAbove = 24000;

// The name follows the local date at the moment of the call, so writing moves to a new file after
// midnight. tm_mon counts from 0: a value of 2 gives "03".
std::string LogPath(const char* folder)
{
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char path[400];
    std::snprintf(path, sizeof path, "%s/debug__%04i%02i%02i%s", folder, local.tm_year + 1900,
                  local.tm_mon + 1, local.tm_mday, ".txt");
    return path;
}

std::FILE* OpenLog(CInstrumentProtocol& p, const std::string& path, const char* failureText)
{
    std::FILE* file = std::fopen(path.c_str(), "ab");
    if (!file) {
        const char* parameters[] = {path.c_str(), std::strerror(errno), nullptr};
        p.ReportError(kErrorOpenFile, failureText, parameters);
    }
    return file;
}

bool Logging(const CInstrumentProtocol& p)
{
    return p.Shared.LogCommands && *p.Shared.LogCommands != 0 && p.Shared.LogFolder;
}

} // namespace

void CInstrumentProtocol::WriteDebugLog(const char* sent)
{
    if (!Logging(*this))
        return;
    std::FILE* file = OpenLog(*this, LogPath(Shared.LogFolder), "Error: Unable to open file: <%s>. Code %s.\n");
    if (!file)
        return;
    // Replies to the previous command are still in memory; they go out first so that they stand
    // under their own "R:".
    if (!ReceiveLogBuffer.empty()) {
        std::fputs(ReceiveLogBuffer.data(), file);
        // Only the text is cleared. The vector keeps its size, because an empty vector makes
        // WriteReceiveLog store nothing.
        ReceiveLogBuffer[0] = 0;
    }
    std::fputs("\rT:", file);
    // A raw CR would end the log line, so control characters inside the command are spelled out.
    for (const char* c = sent; *c; ++c) {
        if (*c == '\n')
            std::fputs("<LF>", file);
        else if (*c == '\r')
            std::fputs("<CR>", file);
        else
            std::fputc(*c, file);
    }
    std::fputs("\rR:", file);
    std::fclose(file);
}

// Gathers reply text in memory, which saves opening the file for each piece; WriteDebugLog or a
// full buffer writes it out.
void CInstrumentProtocol::WriteReceiveLog(const char* received)
{
    if (!Logging(*this) || ReceiveLogBuffer.empty())
        return;
    char* buffer = ReceiveLogBuffer.data();
    std::size_t length = std::strlen(buffer);
    for (const char* c = received; *c; ++c) {
        if (length > kLogFlushAbove) {
            std::FILE* file = OpenLog(*this, LogPath(Shared.LogFolder), "Error: Unable to open file <%s>. Code %s.\n");
            if (!file)
                return;
            std::fputs(buffer, file);
            std::fclose(file);
            buffer[0] = 0;
            length = 0;
        }
        // The CR after the mark starts a new log line: "OK" and CR are stored as "OK <CR>" and CR.
        const char* piece = *c == '\r' ? " <CR>\r" : *c == '\n' ? " <LF>\r" : nullptr;
        if (piece) {
            std::memcpy(buffer + length, piece, std::strlen(piece) + 1);
            length += std::strlen(piece);
        } else {
            buffer[length++] = *c;
            buffer[length] = 0;
        }
    }
}
