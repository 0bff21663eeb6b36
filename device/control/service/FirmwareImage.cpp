#include "control/FirmwareImage.h"

#include "control/ModelTable.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>

namespace kandrel {

namespace {

constexpr std::size_t kModelTextAt = 768;
constexpr std::size_t kModelTextSize = 50;
// A zip archive ends with its directory's end record: 22 bytes and a comment of up to 65,535.
constexpr std::size_t kZipEndRecord = 22;
constexpr std::size_t kZipEndSearch = kZipEndRecord + 0xFFFF;

// "ver:", blanks, a digit: the version the main program shows from the file.
bool HoldsVersion(const std::string& text)
{
    const auto at = text.find("ver:");
    if (at == std::string::npos)
        return false;
    auto digit = at + 4;
    while (digit < text.size() && text[digit] == ' ')
        ++digit;
    return digit < text.size() && std::isdigit(static_cast<unsigned char>(text[digit]));
}

// The model text up to its version, for a message.
std::string ModelName(const std::string& text)
{
    std::string name = text.substr(0, text.find("ver:"));
    while (!name.empty() && name.back() == ' ')
        name.pop_back();
    return name;
}

} // namespace

std::string ImageModelText(const std::vector<std::uint8_t>& head)
{
    if (head.size() <= kModelTextAt)
        return {};
    const auto begin = head.begin() + static_cast<long>(kModelTextAt);
    const auto end = begin + static_cast<long>(std::min(kModelTextSize, head.size() - kModelTextAt));
    return std::string(begin, std::find(begin, end, std::uint8_t{0}));
}

std::string BinaryImageFault(const std::vector<std::uint8_t>& head, long size, const Capabilities& caps,
                             const std::string& unitModel)
{
    if (size <= 0)
        return "the file is empty";
    if (size < static_cast<long>(kModelTextAt + kModelTextSize) || head.size() < kModelTextAt + kModelTextSize)
        return "the file holds " + std::to_string(size) + " bytes, too few for a firmware image";
    const std::string model = ImageModelText(head);
    if (!HoldsVersion(model))
        return "the file holds no model and version text, it is no firmware image";
    // A unit in its boot manager no longer says which model it is.
    if (!caps.bootManager && models::Classify(model).row != caps.row)
        return "the firmware is for \"" + ModelName(model) + "\", not for the connected \"" + ModelName(unitModel)
            + "\"";
    return {};
}

std::string HexFirmwareFault(const HexFirmware& hex)
{
    if (hex.unfinishedSection)
        return "the file ends inside a section, without its end record";
    const bool data = std::any_of(hex.sections.begin(), hex.sections.end(), [](const FirmwareSection& section) {
        return std::any_of(section.ranges.begin(), section.ranges.end(),
                           [](const FirmwareRange& range) { return range.last - range.start > 0; });
    });
    return data ? std::string() : "the file holds no firmware data";
}

std::string ArchiveFault(const std::string& path)
{
    std::ifstream in(std::filesystem::u8path(path), std::ios::binary | std::ios::ate);
    if (!in)
        return "the file cannot be read";
    const auto size = static_cast<std::size_t>(std::max<std::streamoff>(0, in.tellg()));
    if (size == 0)
        return "the file is empty";
    char start[4] = {};
    in.seekg(0);
    if (size < kZipEndRecord || !in.read(start, sizeof start) || std::string(start, 4) != std::string("PK\3\4", 4))
        return "the file is no zip archive";
    const std::size_t tail = std::min(size, kZipEndSearch);
    std::string end(tail, '\0');
    in.seekg(static_cast<std::streamoff>(size - tail));
    if (!in.read(end.data(), static_cast<std::streamsize>(tail)))
        return "the file cannot be read";
    const auto record = end.rfind(std::string("PK\5\6", 4));
    if (record == std::string::npos || tail - record < kZipEndRecord)
        return "the zip archive is cut short, its directory is missing";
    return {};
}

} // namespace kandrel
