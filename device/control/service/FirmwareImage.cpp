#include "control/FirmwareImage.h"

#include "control/ModelTable.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <string_view>

namespace kandrel {

namespace {

constexpr std::size_t kModelTextAt = 768;
constexpr std::size_t kModelTextSize = 50;
// A zip archive ends with its directory's end record: 22 bytes and a comment of up to 65,535.
constexpr std::size_t kZipEndRecord = 22;
constexpr std::size_t kZipEndSearch = kZipEndRecord + 0xFFFF;
// The package's list of its units and their versions; the firmware lies beside it.
constexpr std::string_view kVersionList = "Version.txt";

// A zip archive's little-endian field of `bytes` bytes at `at` of `record`.
std::uint32_t Little(const std::string& record, std::size_t at, int bytes)
{
    std::uint32_t value = 0;
    for (int i = bytes - 1; i >= 0; --i)
        value = value << 8 | static_cast<unsigned char>(record[at + static_cast<std::size_t>(i)]);
    return value;
}

// Why a zip directory lists no firmware: empty when one of its files is neither a folder, nor
// empty, nor the version list that names the units.
std::string HoldsFirmware(const std::string& directory)
{
    constexpr std::size_t kEntryHead = 46;
    bool listsUnits = false;
    std::size_t at = 0;
    while (at < directory.size()) {
        if (directory.size() - at < kEntryHead || directory.compare(at, 4, std::string("PK\1\2", 4)) != 0)
            return "the zip archive's directory is damaged";
        const std::size_t nameSize = Little(directory, at + 28, 2);
        const std::size_t next = at + kEntryHead + nameSize + Little(directory, at + 30, 2) + Little(directory, at + 32, 2);
        if (next > directory.size())
            return "the zip archive's directory is damaged";
        const std::string name = directory.substr(at + kEntryHead, nameSize);
        const bool folder = !name.empty() && (name.back() == '/' || name.back() == '\\');
        const bool versionList = name.size() >= kVersionList.size()
            && name.compare(name.size() - kVersionList.size(), kVersionList.size(), kVersionList) == 0;
        if (!name.empty() && !folder && !versionList && Little(directory, at + 24, 4) > 0)
            return {};
        listsUnits = listsUnits || versionList;
        at = next;
    }
    return listsUnits ? "the archive holds no firmware for the units it names, only its version list"
                      : "the archive holds no firmware";
}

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
    // The flash ends where it ends: an image beyond it would be written in part and never run.
    if (size > caps.imageFlash)
        return "the image holds " + std::to_string(size) + " bytes, more than the " + std::to_string(caps.imageFlash)
            + " bytes of the unit's flash";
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
    // The end record is the last signature whose comment reaches the file's end exactly (a comment
    // may hold the signature's bytes itself).
    std::size_t record = end.rfind(std::string("PK\5\6", 4));
    while (record != std::string::npos
           && (tail - record < kZipEndRecord || record + kZipEndRecord + Little(end, record + 20, 2) != tail))
        record = record == 0 ? std::string::npos : end.rfind(std::string("PK\5\6", 4), record - 1);
    if (record == std::string::npos)
        return "the zip archive is cut short, its directory is missing";
    const std::uint32_t directorySize = Little(end, record + 12, 4);
    const std::uint32_t directoryAt = Little(end, record + 16, 4);
    if (directorySize == 0xFFFFFFFF || directoryAt == 0xFFFFFFFF)
        return "the zip archive is of the 64-bit kind, far larger than a firmware package";
    if (std::uint64_t{directoryAt} + directorySize > size - tail + record)
        return "the zip archive's directory lies outside the file";
    std::string directory(directorySize, '\0');
    in.seekg(directoryAt);
    if (!in.read(directory.data(), static_cast<std::streamsize>(directorySize)))
        return "the file cannot be read";
    return HoldsFirmware(directory);
}

} // namespace kandrel
