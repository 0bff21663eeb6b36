// Reading HEX firmware files into sections of address ranges.
#include "control/FirmwareHex.h"

#include "link/DeviceNames.h"

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>

namespace kandrel {

namespace {

// Parses a HEX firmware file into sections, each with a device number and buffers for its address
// ranges. ReadHexFirmware splits the file into lines and feeds them to a Reader, which gathers
// header lines and data records into one open section. An end record closes that section and
// starts an empty one. Header lines must therefore come before the data they describe. The first
// error stops the reading and stays in the result.
constexpr std::size_t kMaxRanges = 10;

int HexValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    return -1;
}

// Byte at `at` of a record line; -1 past the end or for non-hexadecimal text.
int RecordByte(const std::string& line, std::size_t at)
{
    // Two characters are needed, so a line that ends after the first digit also yields -1.
    if (at + 1 >= line.size())
        return -1;
    const int high = HexValue(line[at]);
    const int low = HexValue(line[at + 1]);
    return high < 0 || low < 0 ? -1 : high * 16 + low;
}

// Holds the state between lines: the open section, the upper address part and the result so far.
// Feed Line until it returns false or the text ends, then call Take once, because it moves the
// result out.
class Reader {
public:
    Reader(const std::string& path, const HexLimits& limits) : limits_(limits)
    {
        namespace fs = std::filesystem;
        const fs::path file = fs::u8path(path);
        // The default when no RESOURCES line follows: "/fw/abc.hex" gives "/fw/abc/".
        result_.resourceFolder = (file.parent_path() / file.stem()).string() + "/";
        folder_ = file.parent_path().string();
    }

    // False when reading must stop.
    bool Line(const std::string& line)
    {
        // Keywords are searched anywhere in the line, and one line may match several of them.
        if (line.find("FILETYPE EXT HEX") != std::string::npos)
            result_.marker = true;
        if (line.find("RESOURCES") != std::string::npos) {
            const auto open = line.find('"');
            const auto close = open == std::string::npos ? open : line.find('"', open + 1);
            if (close != std::string::npos) {
                const std::string folder = folder_ + "/" + line.substr(open + 1, close - open - 1);
                // The folder's files are sent to the unit: a name from the file must not reach
                // beyond the firmware's own folder.
                if (!StaysUnder(folder_, HostPathForm(folder)))
                    return Fail("The resource folder lies outside the firmware file's folder.");
                result_.resourceFolder = folder;
            }
        }
        // The number is two hexadecimal digits at positions 10 and 11, which the length check
        // guarantees to exist: "DEVICE NO:1F" gives 31. Text that is not hexadecimal gives 0, and
        // 0 counts as a device number, since unset is -1.
        if (line.find("DEVICE") != std::string::npos && line.size() > 11)
            section_.device = ParseHexByte(line.c_str() + 10);
        if (line.find("ADDRESSRANGE") != std::string::npos)
            return Ranges(line);
        if (!line.empty() && line[0] == ':')
            return Record(line);
        return true;
    }

    // At the end of the file: what came after the last end record is never written.
    HexFirmware Take()
    {
        result_.unfinishedSection = section_.device >= 0 || !section_.ranges.empty() || data_;
        return std::move(result_);
    }

private:
    // Returns false in every case, so a caller can record the error and stop the reading in one
    // statement.
    bool Fail(const char* text, int number = 0)
    {
        result_.failure = text;
        result_.errorNumber = number;
        return false;
    }

    // Reads "start - end ; target" in hexadecimal, several joined by AND. "1000 - 1FFF ; 8000"
    // gives size 0xFFF, a buffer of 0x1000 bytes and spanEnd 0x8FFF. A later ADDRESSRANGE line in
    // the same section replaces the ranges and their data.
    bool Ranges(const std::string& line)
    {
        const auto colon = line.find(':');
        std::string rest = colon == std::string::npos ? std::string() : line.substr(colon + 1);
        section_.ranges.clear();
        while (!rest.empty()) {
            const auto join = rest.find("AND");
            const std::string one = rest.substr(0, join);
            rest = join == std::string::npos ? std::string() : rest.substr(join + 3);
            unsigned start = 0, end = 0, target = 0;
            // A piece that does not hold all three numbers is passed over without an error.
            if (std::sscanf(one.c_str(), " %x - %x ; %x", &start, &end, &target) != 3)
                continue;
            FirmwareRange range;
            range.start = static_cast<std::int32_t>(start);
            range.end = static_cast<std::int32_t>(end);
            range.target = target;
            // Wide enough for any two addresses, so a range across the sign never wraps into a small one.
            const std::int64_t size = std::int64_t{range.end} - range.start;
            // Checked before the buffer is allocated, so the file cannot ask for more than
            // maxRange + 1 bytes per range.
            if (range.start > range.end || size > limits_.maxRange || section_.ranges.size() >= kMaxRanges)
                return Fail("Error in address ranges.", 0x1305);
            range.size = static_cast<std::int32_t>(size);
            range.spanEnd = target + static_cast<std::uint32_t>(range.size);
            try {
                // One byte more than size, because the end address belongs to the range.
                range.buffer.assign(static_cast<std::size_t>(range.size) + 1, 0xFF);
            } catch (const std::bad_alloc&) {
                result_.errorDevice = std::to_string(section_.device);
                result_.errorAddress = std::to_string(range.start);
                return Fail("Insufficient memory", 0x1112);
            }
            section_.ranges.push_back(std::move(range));
        }
        return true;
    }

    bool Record(const std::string& line)
    {
        // Positions count from the colon at 0. In ":020010000102EB" the count is 2, the address
        // 0x0010, the type 0 and the data 01 02; EB brings the sum to 0x100.
        const int count = RecordByte(line, 1);
        const int addressHigh = RecordByte(line, 3);
        const int addressLow = RecordByte(line, 5);
        const int type = RecordByte(line, 7);
        if (count < 0 || addressHigh < 0 || addressLow < 0 || type < 0)
            return Fail("Checksum error");
        // Every byte from the count up to and with the checksum sums to 0 modulo 256.
        unsigned sum = 0;
        std::vector<std::uint8_t> data;
        // Four leading bytes, the data and the checksum; with a count of 2, i runs from 0 to 6 and
        // the data are at 4 and 5. Text after the checksum is not looked at.
        for (int i = 0; i <= 4 + count; ++i) {
            const int b = RecordByte(line, 1 + 2 * static_cast<std::size_t>(i));
            if (b < 0)
                return Fail("Checksum error");
            sum += static_cast<unsigned>(b);
            if (i >= 4 && i < 4 + count)
                data.push_back(static_cast<std::uint8_t>(b));
        }
        if (sum % 256 != 0)
            return Fail("Checksum error");
        const std::uint32_t offset = static_cast<std::uint32_t>(addressHigh << 8 | addressLow);
        switch (type) {
        case 0x04:
            // Holds for all data records up to the next record of this type or the end record.
            if (data.size() >= 2)
                upper_ = static_cast<std::uint32_t>(data[0] << 8 | data[1]);
            return true;
        case 0x00: {
            data_ = true;
            const auto address = static_cast<std::int64_t>((upper_ << 16) + offset);
            // No break after a match: where ranges overlap, each one containing the record's first
            // address gets the data.
            for (FirmwareRange& range : section_.ranges) {
                if (address < range.start || address > range.end)
                    continue;
                for (std::size_t i = 0; i < data.size(); ++i) {
                    const std::int64_t position = address - range.start + static_cast<std::int64_t>(i);
                    // A position equal to size is the last byte of the range. A record that starts
                    // inside and runs beyond it fails the whole file.
                    if (position > range.size)
                        return Fail("Error in datasize: Pos 1");
                    range.buffer[static_cast<std::size_t>(position)] = data[i];
                }
                // This is the address after the record's last byte: 2 bytes at 0x10 give 0x12.
                // Records may come in any order, so the highest one is kept.
                if (address + static_cast<std::int64_t>(data.size()) > range.last)
                    range.last = static_cast<std::int32_t>(address + static_cast<std::int64_t>(data.size()));
            }
            return true;
        }
        case 0x01:
            if (section_.device < 0 || section_.ranges.empty())
                return Fail("No device number or ranges available!");
            // The moved-from section is assigned afresh to get device -1 and no ranges back;
            // without that the next section could pass the check above with leftovers.
            result_.sections.push_back(std::move(section_));
            section_ = {};
            upper_ = 0;
            data_ = false;
            return true;
        // Other record types have passed the checksum and are skipped.
        default:
            return true;
        }
    }

    HexLimits limits_;
    HexFirmware result_;
    FirmwareSection section_;
    std::uint32_t upper_ = 0;
    bool data_ = false; // a data record since the last end record
    std::string folder_;
};

} // namespace

std::uint8_t ParseHexByte(const char* text)
{
    unsigned value = 0;
    // Copies at most two characters, so sscanf cannot read further into the text, and does not
    // touch text[1] when the text is empty.
    const char both[3] = {text[0], text[0] ? text[1] : '\0', '\0'};
    if (std::sscanf(both, "%2x", &value) != 1)
        return 0;
    return static_cast<std::uint8_t>(value & 0xFF);
}

HexFirmware ReadHexFirmware(const std::string& path, const HexLimits& limits)
{
    Reader reader(path, limits);
    std::ifstream in(std::filesystem::u8path(path), std::ios::binary);
    std::string line;
    char c = 0;
    const auto flush = [&] {
        // A CR LF pair ends a line twice; the second, empty one is dropped here.
        const bool go = line.empty() || reader.Line(line);
        line.clear();
        return go;
    };
    bool going = true;
    // A file that cannot be opened ends this loop at once and gives a result without marker,
    // sections or failure text.
    while (going && in.get(c)) {
        if (c == '\r' || c == '\n')
            going = flush();
        else
            line += c;
    }
    // The last line may lack a line end. After an error the rest stays unread, which keeps the
    // first failure.
    if (going)
        flush();
    return reader.Take();
}

} // namespace kandrel
