/*
 * Builds a binary image of a target record and its patch rows, and reads such an image back,
 * either replacing the target or filling only the patches of the grid both share. Saving assembles
 * everything in memory before it goes to disk. Loading depends on its order: header, the caller's
 * check (which also sets the file version), record, count checks, allocation, patches. The version
 * decides whether patches are converted as old ones. Both directions take the rows of all pages as
 * one run in Row_Table, page after page.
 */
#include "evaluationcore/NativeMeasurementFile.h"

#include "evaluationcore/TextUtil.h"

#include "kandrel/target.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <memory>
#include <vector>

namespace NativeMeasurementFile {

namespace {

// The array size is deduced from the field itself, so a plain pointer does not compile here. A
// text that fills its whole field loses its last character to the zero.
template <std::size_t N>
void terminate(char (&field)[N])
{
    field[N - 1] = '\0';
}

std::string without(std::string text, const std::string& part)
{
    // Each search starts again at the front, so an occurrence formed by joining the remains is
    // removed too. `part` must not be empty: it would be found at 0 every time and the loop would
    // not end.
    for (std::size_t at; (at = text.find(part)) != std::string::npos;)
        text.erase(at, part.size());
    return text;
}

// Patches are read one record at a time into their row; a short read means the file ended early.
struct Reader {
    std::FILE* file;
    bool read(void* into, std::size_t size) { return std::fread(into, 1, size, file) == size; }
    bool skip(long long size) { return size == 0 || std::fseek(file, static_cast<long>(size), SEEK_CUR) == 0; }
};

// Leaves the position at the start of the file, so it has to run before the header is read. A size
// of -1 makes load count no room for patches.
long long fileSize(std::FILE* file)
{
    if (std::fseek(file, 0, SEEK_END) != 0)
        return -1;
    const long size = std::ftell(file);
    std::fseek(file, 0, SEEK_SET);
    return size;
}

// For patches of file versions below 2: the name is emptied and the time of loading stands in for
// the measuring time. The caller takes `now` once, so all patches of one load get the same time.
void convertOldPatch(ZudiruvData& patch, std::time_t now)
{
    std::memset(patch.Sample_Name, 0, sizeof patch.Sample_Name);
    patch.Measure_Time = static_cast<int32_t>(now);
}

// `row` counts through all pages. Null stands for a missing table as well as for a missing row.
ZudiruvData* rowOf(const ZudiruvTarget& target, long long row)
{
    return target.Row_Table ? target.Row_Table[row] : nullptr;
}

} // namespace

std::string headerText(const std::string& programLine, const std::string& deviceLibraryVersion,
    const std::string& notice, int fileVersion)
{
    return programLine + "\r\n" + deviceLibraryVersion + "\r\n" + VersionMarker + std::to_string(fileVersion) + "\r\n"
        + notice + "\r\n";
}

HeaderInfo parseHeader(const std::string& text)
{
    // Splitting at CR alone leaves the LF of each CR LF pair at the front of the next part, so the
    // second and third lines begin with it.
    const std::vector<std::string> parts = textutil::split(text, '\r');
    auto part = [&](std::size_t k) { return k < parts.size() ? parts[k] : std::string(); };
    HeaderInfo info;

    const std::string line1 = without(part(0), " (b)");
    const std::size_t tab = line1.find('\t');
    const std::string afterTab = tab == std::string::npos ? line1 : line1.substr(tab + 1);
    const std::size_t blank = afterTab.find(' ');
    // "Name\t5.1 Win" gives version "5.1" and the word "Win". With no blank after the tab the
    // whole rest is taken as the word and the version stays empty.
    if (blank == std::string::npos) {
        info.osWord = afterTab;
    } else {
        info.programVersion = afterTab.substr(0, blank);
        info.osWord = afterTab.substr(blank + 1);
    }

    const std::string line2 = part(1);
    const std::size_t colon = line2.find(':');
    // For "\nLib: 4.1" the colon is at 4 and the text from 6 on is "4.1". Without a colon only the
    // leading LF is dropped. The length test keeps substr from throwing when the colon is the last
    // character.
    info.deviceLibraryVersion = colon == std::string::npos ? (line2.empty() ? line2 : line2.substr(1))
                                                           : (colon + 2 <= line2.size() ? line2.substr(colon + 2) : "");

    const std::string line3 = part(2);
    if (line3.find(VersionMarker) != std::string::npos)
        info.fileVersion = textutil::toInt(textutil::toNumber(without(line3, VersionMarker)));
    return info;
}

void stampCreationTime(ZudiruvTarget& target)
{
    // A record that already has its date keeps it, so saving a loaded measurement again does not
    // change when it was created.
    if (target.Created_Text[0] != '\0')
        return;
    static const char* const months[] = {"January", "February", "March", "April", "May", "June", "July", "August",
        "September", "October", "November", "December"};
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    std::snprintf(target.Created_Text, sizeof target.Created_Text, "%s %d, %d  %02d:%02d", months[local.tm_mon % 12],
        local.tm_mday, local.tm_year + 1900, local.tm_hour, local.tm_min);
    std::strftime(target.Created_Iso, sizeof target.Created_Iso, "%Y-%m-%dT%H:%M:%S", &local);
}

long long storedPatchCount(const ZudiruvTarget& t)
{
    if (t.Patches_X < 1 || t.Patches_Y < 1 || t.Number_of_Pages < 1)
        return 0;
    // The first factor is widened so that the product is not formed in int: 24 columns x 30 rows x
    // 2 pages gives 1440.
    return static_cast<long long>(t.Patches_X) * t.Patches_Y * t.Number_of_Pages;
}

bool rowsCover(const ZudiruvTarget& t)
{
    // The allocation's own fields must agree with each other first. Columns are compared singly
    // because each row is a separate array, but rows only as a total over the pages: 2 pages of 30
    // rows fit an allocation of 1 page with 60 rows.
    const long long allocated = static_cast<long long>(t.Alloc_Columns) * t.Alloc_Rows * t.Alloc_Pages;
    return t.Row_Table && t.Alloc_Patches != 0 && allocated == t.Alloc_Patches && t.Patches_X <= t.Alloc_Columns
        && static_cast<long long>(t.Patches_Y) * t.Number_of_Pages <= static_cast<long long>(t.Alloc_Rows) * t.Alloc_Pages;
}

bool save(const std::string& path, ZudiruvTarget& target, const std::string& header, int* error)
{
    if (error)
        *error = 0;
    stampCreationTime(target);
    const long long patches = storedPatchCount(target);
    // Has to come before the copying, which would otherwise read past the allocated rows. A layout
    // without patches needs no rows and is saved as header and record alone.
    if (patches > 0 && !rowsCover(target))
        return false;

    std::string bytes(PatchOffset + static_cast<std::size_t>(patches) * ZUDIRUV_DATA_SIZE, '\0');
    // At most 1999 bytes of text are copied into the zero-filled block, so at least one zero
    // remains, by which load finds the end of the text.
    std::memcpy(bytes.data(), header.data(), std::min(header.size(), HeaderSize - 1));
    std::memcpy(bytes.data() + RecordOffset, &target, ZUDIRUV_TARGET_SIZE);
    std::size_t at = PatchOffset;
    const long long rows = patches > 0 ? static_cast<long long>(target.Patches_Y) * target.Number_of_Pages : 0;
    for (long long row = 0; row < rows; ++row) {
        const ZudiruvData* records = rowOf(target, row);
        if (!records)
            return false;
        // A row may be allocated wider than the layout; only its first Patches_X records belong in
        // the file.
        std::memcpy(bytes.data() + at, records, static_cast<std::size_t>(target.Patches_X) * ZUDIRUV_DATA_SIZE);
        at += static_cast<std::size_t>(target.Patches_X) * ZUDIRUV_DATA_SIZE;
    }
    return textutil::writeFileAtomically(path, bytes, error);
}

void sanitizeRecord(ZudiruvTarget& t)
{
    // These addresses belonged to the process that saved the record and mean nothing in this one.
    // With the allocation counts at 0 as well, rowsCover stays false until rows have been set up
    // for the record.
    t.Row_Table = nullptr;
    t.Heap = nullptr;
    t.Patch_Positions = nullptr;
    t.Positions_Valid = 0;
    t.Patch_Position_Count = 0;
    t.Alloc_Columns = t.Alloc_Rows = t.Alloc_Pages = t.Alloc_Patches = 0;
    // Texts from a file need not hold a zero, and later code reads them as C strings. A fixed text
    // added to the record needs its own line here.
    terminate(t.File_Format);
    terminate(t.Output_File_Name);
    terminate(t.Originator_Line);
    terminate(t.Output_File_Name_Ext);
    terminate(t.Last_Storage_Path);
    terminate(t.Log_File_Name);
    terminate(t.Reference_File_Name);
    terminate(t.Profile_File_Name);
    terminate(t.Target_Image_Preview);
    terminate(t.Instrument_Info);
    terminate(t.Info_0);
    terminate(t.Job_Text);
    terminate(t.Control_Reference_File);
    terminate(t.Control_Settings_File);
    terminate(t.Created_Text);
    terminate(t.Temperature_Text);
    terminate(t.Humidity_Text);
    terminate(t.Autopos_Result_Text);
    terminate(t.Job_Name);
    terminate(t.Created_Iso);
    terminate(t.Image_QR_Text);
    terminate(t.Ignore_TargetLines);
    terminate(t.QR_Code_Text);
    terminate(t.CustomTextInOutputFile);
    terminate(t.Light_Box_Illumination);
    terminate(t.Substrate_Zudiruv);
}

LoadResult load(const std::string& path, ZudiruvTarget& target, bool updateOnly, const HeaderCheck& check)
{
    std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(std::fopen(path.c_str(), "rb"), std::fclose);
    if (!file)
        return LoadResult::CannotOpen;
    const long long size = fileSize(file.get());
    Reader in{file.get()};

    std::vector<char> header(HeaderSize, '\0');
    const std::size_t headerRead = std::fread(header.data(), 1, HeaderSize, file.get());
    const std::string headerString(header.data(), strnlen(header.data(), headerRead));
    int version = 0;
    // The check is asked even when the header is short, so it can decline before the load reports
    // Truncated. Without a check the version stays 0 and the patches are treated as old ones.
    if (check && !check(headerRead == HeaderSize, headerString, version))
        return LoadResult::Declined;
    if (headerRead != HeaderSize)
        return LoadResult::Truncated;

    // The record is read into a separate buffer, so the target stays as it is until the counts
    // have been checked.
    auto stored = std::make_unique<ZudiruvTarget>();
    if (!in.read(stored.get(), ZUDIRUV_TARGET_SIZE))
        return LoadResult::Truncated;
    sanitizeRecord(*stored);

    // Every count is checked against the bytes the file really holds before anything is allocated
    // (one by one, so that hostile counts cannot overflow the product).
    const long long available = size < 0 ? 0 : (size - static_cast<long long>(PatchOffset)) / ZUDIRUV_DATA_SIZE;
    if (stored->Patches_X > available || stored->Patches_Y > available || stored->Number_of_Pages > available)
        return LoadResult::Truncated;
    const long long patches = storedPatchCount(*stored);
    // More bytes than the layout needs are accepted and left unread; only too few count as
    // truncated.
    if (patches > available)
        return LoadResult::Truncated;
    const std::time_t now = std::time(nullptr);

    if (!updateOnly) {
        if (version < 2)
            stored->Save_CxF = 1;
        // The old rows must be released first, because the copy below overwrites the pointers to
        // them.
        if (target.Row_Table || target.Heap)
            Zudiruv_FreeTarget(&target);
        std::memcpy(&target, stored.get(), ZUDIRUV_TARGET_SIZE);
        // The copied record has null pointers and zero allocation counts, so its rows are set up
        // here; rowsCover then confirms that they hold the layout before patches are read into
        // them.
        if (!Zudiruv_InitTarget(&target) || !rowsCover(target))
            return LoadResult::OutOfMemory;
        const long long rows = patches > 0 ? static_cast<long long>(target.Patches_Y) * target.Number_of_Pages : 0;
        for (long long row = 0; row < rows; ++row) {
            ZudiruvData* records = rowOf(target, row);
            for (int column = 0; column < target.Patches_X; ++column) {
                if (!in.read(&records[column], ZUDIRUV_DATA_SIZE))
                    return LoadResult::Truncated;
                terminate(records[column].Sample_Name);
                if (version < 2)
                    convertOldPatch(records[column], now);
            }
        }
        return LoadResult::Loaded;
    }

    // Update-only: the grid both share, each record at its own page, row and column. The patches
    // come with the texts that name the instrument which measured them.
    if (stored->Instrument_Info[0] != '\0') {
        // A file that names no instrument leaves the target's texts alone.
        std::memcpy(target.Instrument_Info, stored->Instrument_Info, sizeof target.Instrument_Info);
        std::memcpy(target.Info_0, stored->Info_0, sizeof target.Info_0);
    }
    if (patches == 0 || !rowsCover(target))
        return LoadResult::Loaded;
    const int pages = std::min(stored->Number_of_Pages, target.Number_of_Pages);
    const int rows = std::min(stored->Patches_Y, target.Patches_Y);
    const int columns = std::min(stored->Patches_X, target.Patches_X);
    // Takes the patches outside the shared grid. They must still be read, since the records follow
    // each other without gaps and skipping one would shift all later ones.
    ZudiruvData scratch;
    for (int page = 0; page < pages; ++page)
        for (int row = 0; row < stored->Patches_Y; ++row) {
            // The file is walked by its own rows, the target addressed by its own. With 4 rows a
            // page in the file and 5 in the target, row 0 of the second page goes to target row 0
            // + 1 * 5 = 5, not 4.
            ZudiruvData* records = row < rows ? rowOf(target, row + static_cast<long long>(page) * target.Patches_Y) : nullptr;
            for (int column = 0; column < stored->Patches_X; ++column) {
                ZudiruvData* into = records && column < columns ? &records[column] : &scratch;
                if (!in.read(into, ZUDIRUV_DATA_SIZE))
                    return LoadResult::Truncated;
                terminate(into->Sample_Name);
                if (version < 2)
                    convertOldPatch(*into, now);
            }
        }
    return LoadResult::Loaded;
}

} // namespace NativeMeasurementFile
