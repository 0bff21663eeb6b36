// Name checks of the instrument file system.
#include "link/DeviceNames.h"

#include "link/InstrumentProtocol.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <filesystem>

namespace kandrel {

namespace {

constexpr int kErrorSendingFile = 0x1106;

// Takes an unsigned byte, as a signed char above 127 would be negative and fall under the first
// test.
bool Rejected(unsigned char c, bool rejectSeparators)
{
    if (c < 32 || (c >= 127 && c < 160))
        return true;
    // strchr also matches the terminating NUL, but a zero byte has already been rejected above.
    if (std::strchr("\"*:<>?|", c))
        return true;
    return rejectSeparators && (c == '\\' || c == '/');
}

// The name is cut to 521 bytes for the message. `shown` must outlive the ReportError call, since
// the parameter list holds only its pointer and ends with null.
void ReportName(CInstrumentProtocol& protocol, const std::string& name, const char* detail)
{
    const std::string shown = name.substr(0, 521);
    const char* parameters[] = {shown.c_str(), detail, nullptr};
    protocol.ReportError(kErrorSendingFile, "Error sending file <%s>. Code %s.\n", parameters);
}

} // namespace

int CheckDevicePath(const char* text, bool rejectSeparators)
{
    if (!text)
        return -1;
    for (int i = 0; text[i]; ++i)
        if (Rejected(static_cast<unsigned char>(text[i]), rejectSeparators))
            return i;
    return -1;
}

// Copies ASCII and folds each two-byte sequence into one byte: C3 A9 becomes 0xE9. Lead bytes
// other than C2 and C3 lie outside Latin-1 or are malformed, so they fail and leave `unitName`
// empty.
bool UnitNameOf(std::string_view hostName, std::string& unitName)
{
    unitName.clear();
    for (std::size_t i = 0; i < hostName.size();) {
        const auto c = static_cast<unsigned char>(hostName[i]);
        if (c < 0x80) {
            unitName += static_cast<char>(c);
            ++i;
        } else if ((c == 0xC2 || c == 0xC3) && i + 1 < hostName.size()
                   && (static_cast<unsigned char>(hostName[i + 1]) & 0xC0) == 0x80) {
            // Two-byte UTF-8 of U+0080 to U+00FF: one Latin-1 byte.
            unitName += static_cast<char>(((c & 0x03) << 6) | (static_cast<unsigned char>(hostName[i + 1]) & 0x3F));
            i += 2;
        } else {
            unitName.clear();
            return false;
        }
    }
    return true;
}

// The reverse of UnitNameOf: the top two bits go into the lead byte and the low six into the
// second, so 0xE9 becomes C3 A9. It cannot fail, as every Latin-1 byte has a UTF-8 form.
std::string HostNameOf(std::string_view unitName)
{
    std::string host;
    for (const char ch : unitName) {
        const auto c = static_cast<unsigned char>(ch);
        if (c < 0x80) {
            host += ch;
        } else {
            host += static_cast<char>(0xC0 | (c >> 6));
            host += static_cast<char>(0x80 | (c & 0x3F));
        }
    }
    return host;
}

// `devicePath` is left untouched on failure. Only the conversion is done here; forbidden
// characters and length are for CheckDevicePath and AcceptDevicePath.
bool UnitPathOf(const std::string& deviceFolder, std::string_view hostName, std::string& devicePath)
{
    std::string unitName;
    if (!UnitNameOf(hostName, unitName))
        return false;
    devicePath = deviceFolder + "\\" + unitName;
    return true;
}

// The file name is checked in its unit form, not as UTF-8. C3 89 holds the byte 0x89, which the
// check would reject, while its unit form 0xC9 is allowed. The folder is already unit text and may
// contain separators.
int CheckFileName(CInstrumentProtocol& protocol, const DeviceFileList& entry)
{
    const char* detail = nullptr;
    std::string unitName;
    if (CheckDevicePath(entry.deviceFolder, false) >= 0)
        detail = "Invalid character in device path";
    else if (!UnitNameOf(entry.fileName, unitName) || CheckDevicePath(unitName.c_str(), true) >= 0)
        detail = "Invalid character in file name";
    if (!detail)
        return 0;
    ReportName(protocol, std::string(entry.deviceFolder) + "\\" + entry.fileName, detail);
    return 1;
}

bool AcceptDevicePath(CInstrumentProtocol& protocol, const char* devicePath, const char* detail)
{
    // A null path is refused without a report; CheckDevicePath alone would let it pass, as it
    // returns -1 for null.
    if (!devicePath)
        return false;
    if (CheckDevicePath(devicePath, false) >= 0) {
        ReportName(protocol, devicePath, detail);
        return false;
    }
    // A path of exactly 283 bytes still passes.
    if (std::strlen(devicePath) > kDevicePathMax) {
        ReportName(protocol, devicePath, "Device path too long");
        return false;
    }
    return true;
}

bool IsPlainName(std::string_view name)
{
    if (name.empty() || name == "." || name == "..")
        return false;
    for (const char c : name)
        if (static_cast<unsigned char>(c) < 32 || c == '/' || c == '\\' || c == ':')
            return false;
    return true;
}

// Compares whole path components, so "/data/input2" does not count as inside "/data/in", as a
// plain prefix test would have it.
bool StaysUnder(const std::string& root, const std::string& path)
{
    namespace fs = std::filesystem;
    const fs::path base = fs::absolute(fs::u8path(root)).lexically_normal();
    const fs::path full = fs::absolute(fs::u8path(path)).lexically_normal();
    const fs::path relative = full.lexically_relative(base);
    if (relative.empty())
        return false;
    // For root "/data/in", the path "/data/in/a" gives "a" and the root itself ".", both accepted;
    // "/data/in/../x" gives "../x" and is refused.
    const auto first = relative.begin();
    return *first != ".." && !relative.is_absolute();
}

std::string UpperAscii(std::string text)
{
    // toupper needs a value in the unsigned char range, hence the cast.
    for (char& c : text)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return text;
}

std::string HostPathForm(std::string path)
{
    std::replace(path.begin(), path.end(), '\\', '/');
    return path;
}

bool CopyField(char* field, std::size_t size, std::string_view text)
{
    // Equal sizes fail too, because the NUL needs a byte: a field of 8 takes 7 characters. `size`
    // must be at least 1.
    if (text.size() >= size) {
        field[0] = 0;
        return false;
    }
    std::memcpy(field, text.data(), text.size());
    field[text.size()] = 0;
    return true;
}

} // namespace kandrel
