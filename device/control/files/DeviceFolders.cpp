// Whole folders of an instrument's tree: listing, comparing with local folders by MD5, fetching
// and sending lists of files, removing files and folders. Names the instrument lists are outside
// data: they become local paths only after the plain-name check.
#include "util/FileLists.h"
#include "object/ZudiruvOperations.h"
#include "util/FileOperations.h"
#include "control/JobPlan.h"
#include "control/ScratchTarget.h"
#include "formats/TargetRecord.h"
#include "util/Clock.h"
#include "link/DeviceNames.h"
#include "control/FileDigest.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include <strings.h>

using namespace kandrel;

namespace {

// GetFilesFromDevice hands this number to ReportError when a local target folder cannot be made;
// the fetch then ends with 0 before that file is asked for.
constexpr int kErrorCreateFolder = 0x1114;
constexpr int kListingSeconds = 10;
// 100 marks a reply line that carries data. 3 and 4 both end a listing, the second after an ERROR.
// A code of 0 from WaitFor is handled throughout as a time-out.
constexpr int kReplyData = 100;
constexpr int kReplyOk = 3;
constexpr int kReplyError = 4;
// Levels count from 0 for the folders handed in, so levels 0 to 16 are listed. Deeper ones are
// left out without an error, which also bounds the recursion of FolderTree.
constexpr int kMaxFolderDepth = 16;
constexpr std::size_t kMaxListedName = 2047;
constexpr std::size_t kDigestLength = 32;

// The flag is read and not reset, so a further call while it is set sends STOP again. Code that
// merely needs to know about a cancel after STOP has gone out reads run.s_bCancel itself.
bool Cancelled(CZudiruvOperations& device)
{
    if (!device.run.s_bCancel)
        return false;
    device.Protocol.SendString("STOP\r");
    return true;
}


// Host paths use "/"; folders handed in by the main program may still use "\".

std::string JoinLocal(const std::string& folder, const std::string& name)
{
    // An empty folder yields the bare name, without a leading "/" that would turn it into an
    // absolute path. "data\JOBS" and "A.TXT" give "data/JOBS/A.TXT", with or without a separator
    // at the folder's end.
    std::string joined = HostPathForm(folder);
    if (!joined.empty() && joined.back() != '/')
        joined += '/';
    return joined + name;
}

// One reply line of a listing: its code and its text without the line end.
struct Line {
    int code;
    std::string text;
};

// The text is copied out of the shared ReplyBuffer before the buffer is emptied, so the returned
// Line stays valid across later waits. One trailing CR or LF is taken off.
Line ReadLine(CMeasuringProtocol& p)
{
    const int code = p.WaitFor(kListingSeconds, 0);
    Clock::sleepMs(2);
    std::string text = p.ReplyBuffer.empty() ? std::string() : std::string(p.ReplyBuffer.data());
    if (!text.empty() && (text.back() == '\r' || text.back() == '\n'))
        text.pop_back();
    // A later wait that brings no text must not find this line in the buffer again and take it for
    // a new answer.
    if (!p.ReplyBuffer.empty())
        p.ReplyBuffer[0] = 0;
    return {code, text};
}

// Refusing a name is no failure of the listing: the name is reported and skipped, and the caller
// reads on until the end code.
void Refused(CZudiruvOperations& device, const std::string& name)
{
    if (device.Protocol.DebugMessageHandler)
        device.Protocol.DebugMessageHandler(("Refused name from the instrument: " + name + "\n").c_str());
}

// A null or empty prefix accepts all names. Otherwise letter case is ignored: "job" accepts
// "JOB_12.TXT" and rejects "JO".
bool PrefixMatches(const std::string& name, const char* prefix)
{
    const std::size_t n = prefix ? std::strlen(prefix) : 0;
    return n == 0 || (name.size() >= n && strncasecmp(name.c_str(), prefix, n) == 0);
}

// The folder becomes part of a command line ended by "\r", so it is checked before it is joined
// in. False means that the path was refused or that SendString returned 0; no reply should be
// awaited then.
bool SendListing(CZudiruvOperations& device, const char* command, const std::string& folder)
{
    if (!AcceptDevicePath(device.Protocol, folder.c_str()))
        return false;
    return device.Protocol.SendString((command + folder + "\r").c_str()) != 0;
}

// Subfolders of every folder of `toList`, appended to `result` breadth-first per level; false on
// a time-out or cancel.
bool FolderTree(CZudiruvOperations& device, NameList& result, const NameList& toList, int depth)
{
    // Reaching the limit is not an error, so a very deep tree yields the folders found so far.
    if (depth > kMaxFolderDepth)
        return true;
    for (const std::string& folder : toList) {
        if (Cancelled(device) || !SendListing(device, "zudiruv_lsd_MD5 ", folder))
            return false;
        // The children are gathered first and walked after the end code has arrived. Asking for a
        // subfolder earlier would mix its replies with the remaining lines of this listing, as
        // both come through the same Protocol.
        NameList below;
        for (;;) {
            const Line line = ReadLine(device.Protocol);
            if (const auto dir = line.text.find("<DIR>"); dir != std::string::npos && line.code == kReplyData) {
                // "<DIR>" has five characters and two more stand before the name, hence 7. With
                // "<DIR>" at position 0, the name starts at position 7; a line that ends there
                // gives an empty name, which is skipped.
                const std::string name = line.text.size() > dir + 7 ? line.text.substr(dir + 7) : std::string();
                // Names with a leading dot are passed over. Following "." or ".." would lead back
                // to the same folder or its parent.
                if (!name.empty() && name[0] != '.') {
                    // Names are stored in upper case: "Jobs" below "\NOX" becomes "\NOX\JOBS".
                    // GetAllDeviceData depends on this when it compares with "MEASUREMENTS".
                    const std::string path = folder + "\\" + UpperAscii(name);
                    // CheckDevicePath returns 0 or more for a name it rejects. The length test
                    // keeps the joined path below 260 characters, the limit that Fits applies to
                    // records too.
                    if (!IsPlainName(name) || CheckDevicePath(name.c_str(), true) >= 0 || path.size() >= 260)
                        Refused(device, name);
                    else {
                        result.push_back(path);
                        below.push_back(path);
                    }
                }
            }
            if (line.code == kReplyOk || line.code == kReplyError)
                break; // an unknown folder answers ERROR and lists nothing
            if (line.code == 0)
                return false;
        }
        // The walk goes down from the children of one folder before the next folder of the list is
        // asked for. If "\NOX" holds A and B, the order is A, B, the subfolders of A, then those
        // of B, so a parent stands before its children.
        if (!below.empty())
            FolderTree(device, result, below, depth + 1);
    }
    return true;
}

// The three pointers belong to the caller and may be null, which means not counted. An empty {}
// therefore switches counting off. The values are raised from what they hold and never reset here.
struct Counters {
    int* equal;
    int* changed;
    int* added;
};

void Count(int* counter)
{
    if (counter)
        ++*counter;
}

// Direction 0 marks a file to fetch, taken up by GetFilesFromDevice; 1 marks a file to send, taken
// up by SendFilesToDevice. Both callers test Fits first, because a text shortened by a fixed field
// would name a different file.
DeviceFileList Record(int direction, const std::string& localFolder, const std::string& deviceFolder,
                      const std::string& fileName)
{
    DeviceFileList record{};
    record.direction = direction;
    CopyField(record.localFolder, sizeof record.localFolder, localFolder);
    CopyField(record.deviceFolder, sizeof record.deviceFolder, deviceFolder);
    CopyField(record.fileName, sizeof record.fileName, fileName);
    return record;
}

// Each text may have at most 259 characters, which leaves room for the closing zero in 260 bytes.
bool Fits(const std::string& localFolder, const std::string& deviceFolder, const std::string& name)
{
    return localFolder.size() < 260 && deviceFolder.size() < 260 && name.size() < 260;
}

// The files of one instrument folder that are new or changed against the local folder.
bool SearchNew(CZudiruvOperations& device, const std::string& deviceFolder, const std::string& localFolder,
               const char* prefix, Counters counters, FileRecords& records)
{
    if (Cancelled(device) || !SendListing(device, "zudiruv_lsp_MD5 ", deviceFolder))
        return false;
    // Finds are gathered here and joined to `records` after the listing has ended properly. A
    // time-out, a cancel or a bad digest thus adds no records, though the counters may already
    // have been raised.
    FileRecords found;
    for (;;) {
        const Line line = ReadLine(device.Protocol);
        const auto bytes = line.text.find("Bytes");
        if (bytes != std::string::npos && line.code == kReplyData) {
            // The name starts six characters after the start of "Bytes", five letters and one
            // separator, and runs to the end of the line. In "120 Bytes JOB.TXT" that gives
            // "JOB.TXT". Other items on the line, such as the digest, have to stand before it.
            const std::string unitName = line.text.size() > bytes + 6 ? line.text.substr(bytes + 6, kMaxListedName) : "";
            // The unit lists Latin-1; the record and the local file carry the host's UTF-8 form.
            const std::string name = HostNameOf(unitName);
            const std::string localPath = JoinLocal(localFolder, name);
            // The host form is checked as a local name and the unit's own spelling as a device
            // name, since each goes to a different side. StaysUnder then tests the joined path, so
            // that a listed name cannot lead out of the local folder.
            if (!IsPlainName(name) || CheckDevicePath(unitName.c_str(), true) >= 0 || !Fits(localFolder, deviceFolder, name)
                || !StaysUnder(HostPathForm(localFolder), localPath)) {
                Refused(device, unitName);
            } else if (!device.FileExists(localPath.c_str())) {
                // FileExists also returns 0 when the run is cancelled, after sending STOP itself.
                // Without this test, a file that is present would be recorded as new.
                if (device.run.s_bCancel)
                    return false;
                // ".tmp" is looked for anywhere in the name, so "A.tmp1" is left out as well as
                // "A.tmp".
                if (PrefixMatches(name, prefix) && name.find(".tmp") == std::string::npos) {
                    found.push_back(Record(0, localFolder, deviceFolder, name));
                    Count(counters.added);
                }
            } else {
                const auto md5 = line.text.find("MD5:");
                // A line for an existing local file must carry 32 digits after "MD5:". If that
                // label stands at position 0, at least 36 characters are needed. A shorter line
                // ends the whole folder with false.
                if (md5 == std::string::npos || line.text.size() < md5 + 4 + kDigestLength)
                    return false;
                if (ReportedDigestEquals(std::string_view(line.text).substr(md5 + 4), localPath.c_str())) {
                    // Equal files are counted whatever the prefix, while added and changed ones
                    // are counted when the prefix matches.
                    Count(counters.equal);
                } else if (PrefixMatches(name, prefix) && name.find(".tmp") == std::string::npos) {
                    found.push_back(Record(0, localFolder, deviceFolder, name));
                    Count(counters.changed);
                }
            }
        }
        if (line.code == kReplyOk || line.code == kReplyError)
            break;
        if (line.code == 0)
            return false;
    }
    records.insert(records.end(), found.begin(), found.end());
    return true;
}

// "\NOX\A\B" -> "A\B": the folder's path below the top folder.
std::string BelowTop(const std::string& path)
{
    // The cut is made by position, five characters for "\NOX\", without comparing the text, so
    // paths have to lie below that folder. "\NOX" itself has four characters and gives an empty
    // string.
    return path.size() > 5 ? path.substr(5) : std::string();
}

// Reads reply lines up to "OK"; false on "ERROR", a time-out or cancel.
bool AwaitOk(CZudiruvOperations& device)
{
    // Lines with other codes are read and dropped, and the time limit applies to each line anew. A
    // cancel ends the wait without sending STOP from here.
    for (;;) {
        const Line line = ReadLine(device.Protocol);
        if (device.run.s_bCancel)
            return false;
        if (line.code == kReplyOk)
            return true;
        if (line.code == 0 || line.code == kReplyError || line.text.find("ERROR") != std::string::npos)
            return false;
    }
}

// Sends "zudiruv_cd <parent>" and then `command` + the last component of `devicePath`.
int RemoveOnDevice(CZudiruvOperations& device, const char* devicePath, bool folder)
{
    if (!devicePath || Cancelled(device) || !AcceptDevicePath(device.Protocol, devicePath))
        return 0;
    const std::string path = devicePath;
    const auto cut = path.find_last_of("\\/");
    // The parent keeps its closing separator: "\NOX\A\OLD" splits into "\NOX\A\" and "OLD". A path
    // that ends in a separator leaves the name empty and gives 0 before anything is sent.
    const std::string parent = cut == std::string::npos ? std::string() : path.substr(0, cut + 1);
    std::string name = cut == std::string::npos ? path : path.substr(cut + 1);
    // For a folder, the part from the last dot on is dropped, so "OLD.DIR" is removed as "OLD". A
    // file keeps its full name.
    if (folder) {
        if (const auto dot = name.rfind('.'); dot != std::string::npos)
            name.erase(dot);
    }
    if (name.empty())
        return 0;
    device.Protocol.SendString(("zudiruv_cd " + parent + "\r").c_str());
    // The second command carries just the last component, not the parent path. It must not go out
    // unless the change of folder was confirmed, or it could act on something of the same name
    // elsewhere.
    if (!AwaitOk(device))
        return 0;
    const std::string second = folder ? "zudiruv_rmdir \\" + name + "\r" : "zudiruv_delete " + name + "\r";
    device.Protocol.SendString(second.c_str());
    return AwaitOk(device) ? 1 : 0;
}

// Turns a fetched measurement of the unit into the program's measurement files beside it.
int ConvertMeasurement(CZudiruvOperations& device, const std::string& localFolder, const std::string& localPath)
{
    // 0 is returned when this first ParseFile call fails. A file that ParseNoxFile cannot read
    // still gives 1, so GetFilesFromDevice carries on with the remaining entries.
    kandrel::ScratchTarget target(device);
    if (!device.ParseFile(target.get(), nullptr))
        return 0;
    if (device.ParseNoxFile(target.get(), localPath.c_str())) {
        // The last eight characters are cut off: "data/M1.spd.bin" becomes "data/M1". The caller
        // has found ".spd.bin" in the path, so the length is at least eight and the subtraction
        // cannot wrap.
        CopyField(target->Output_File_Name, sizeof target->Output_File_Name,
                  localPath.substr(0, localPath.size() - std::strlen(".spd.bin")));
        device.SaveTarget(target.get());
        const std::string named = HostPathForm(target->Reference_File_Name);
        // The reference name comes out of the fetched file, so its folder part is discarded. The
        // bare name is placed in the folder above the local one: for "data/M1" that is "data/". A
        // name that is not plain empties the field. SaveTarget has run by then; the changed name
        // is for MergeProfileData.
        const std::string reference = named.substr(named.find_last_of('/') == std::string::npos
                                                       ? 0 : named.find_last_of('/') + 1);
        const auto above = localFolder.find_last_of('/');
        const std::string folder = above == std::string::npos ? localFolder + "/" : localFolder.substr(0, above + 1);
        CopyField(target->Reference_File_Name, sizeof target->Reference_File_Name,
                  IsPlainName(reference) ? folder + reference : std::string());
        device.MergeProfileData(target.get(), localFolder.c_str());
    }
    return 1;
}

// Walks the local tree and asks the instrument about each file that has no leading dot. `counter`
// is raised for files already equal there too, so it can exceed the number of records added.
bool SendFolder(CZudiruvOperations& device, const std::string& local, const std::string& deviceFolder, int* counter,
                FileRecords& records)
{
    namespace fs = std::filesystem;
    std::error_code error;
    fs::directory_iterator listing(fs::u8path(HostPathForm(local)), error);
    if (error)
        return false;
    // directory_iterator promises no order. Collecting and sorting the entries makes the resulting
    // list the same from run to run.
    std::vector<fs::directory_entry> entries(begin(listing), end(listing));
    std::sort(entries.begin(), entries.end());
    for (const auto& entry : entries) {
        const std::string name = entry.path().filename().string();
        if (name.empty() || name[0] == '.')
            continue;
        if (entry.is_directory(error)) {
            // The two paths grow side by side, each with its own separator: "data/A" and "\NOX\A".
            // `counter` and `records` are shared by all levels.
            SendFolder(device, local + "/" + name, deviceFolder + "\\" + name, counter, records);
            continue;
        }
        Count(counter);
        // 1 means an equal copy is on the unit. Any other answer, a missing file or none at all
        // included, puts the file on the list.
        if (device.CheckExistingFilesOnDevice(deviceFolder.c_str(), local.c_str(), name.c_str()) != 1
            && Fits(local, deviceFolder, name))
            records.push_back(Record(1, local, deviceFolder, name));
    }
    return true;
}

// The list's entries, or none when one of them names a file the unit may not hold.
std::optional<FileRecords> CheckedFileList(CMeasuringProtocol& protocol, DeviceFileList* list)
{
    // The whole list is checked before the first transfer, so one bad entry means that none of the
    // files is moved.
    FileRecords records = ReadDeviceFileList(list);
    for (const DeviceFileList& entry : records)
        if (CheckFileName(protocol, entry))
            return std::nullopt;
    return records;
}

} // namespace

// `folders` is input and output: its entries are read first, the subfolders found are appended,
// and the whole is written back. `toList` names the folders to start from. If the walk returns
// false, `folders` is not written.
int CZudiruvOperations::GetFolderStructure(s_list* folders, s_list* toList)
{
    NameList result;
    NameList toListNames;
    if (!folders || !toList || Cancelled(*this) || !ReadDeviceNameList(folders, result)
        || !ReadDeviceNameList(toList, toListNames))
        return 0;
    if (!FolderTree(*this, result, toListNames, 0))
        return 0;
    return FillDeviceNameList(folders, std::move(result)) ? 1 : 0;
}

// Entries already in `list` are kept and new ones follow them. A failed search leaves the list
// unwritten. The counters go up from the values passed in, so the caller sets their start.
int CZudiruvOperations::SearchNewFiles(const char* deviceFolder, const char* localFolder, const char* prefix,
                                       int* equal, int* changed, int* added, DeviceFileList* list)
{
    if (!deviceFolder || !localFolder || !list || Cancelled(*this))
        return 0;
    FileRecords records = ReadDeviceFileList(list);
    if (!SearchNew(*this, deviceFolder, localFolder, prefix, {equal, changed, added}, records))
        return 0;
    return FillDeviceFileList(list, std::move(records)) ? 1 : 0;
}

int CZudiruvOperations::GetAllDeviceData(const char* localRoot, const char* prefix, DeviceFileList* list)
{
    if (!localRoot || !list || Cancelled(*this))
        return 0;
    // The list is emptied before the walk, so a cancel during the walk leaves it empty rather than
    // holding earlier entries.
    list_clear(list);
    NameList tree{"\\NOX"};
    FolderTree(*this, tree, NameList{"\\NOX"}, 0);
    FileRecords records;
    for (const std::string& folder : tree) {
        if (Cancelled(*this))
            return 0;
        const std::string relative = BelowTop(folder);
        // The unit's own measurements folder at the top is not compared.
        if (folder.size() <= 4 || relative == "MEASUREMENTS")
            continue;
        // The local folders mirror the instrument's: "\NOX\A\B" is compared with A/B below
        // localRoot. A folder whose listing fails adds nothing, and the walk goes on to the next.
        SearchNew(*this, "\\NOX\\" + relative, JoinLocal(localRoot, HostPathForm(relative)), prefix, {}, records);
    }
    return FillDeviceFileList(list, std::move(records)) ? 1 : 0;
}

// Unlike GetAllDeviceData, this keeps the entries already in the list and compares all folders of
// the tree with the one folder `mainfolderpc`; subfolders are not mirrored locally.
int CZudiruvOperations::GetFolderFromDevice(const char* mainfolderdevice, const char* mainfolderpc, const char* prefix,
                                            DeviceFileList* list)
{
    if (!mainfolderdevice || !mainfolderpc || !list || Cancelled(*this))
        return 0;
    FileRecords records = ReadDeviceFileList(list);
    NameList tree{mainfolderdevice};
    FolderTree(*this, tree, NameList{mainfolderdevice}, 0);
    for (const std::string& folder : tree) {
        if (Cancelled(*this))
            return 0;
        if (folder.size() > 4)
            SearchNew(*this, "\\NOX\\" + BelowTop(folder), mainfolderpc, prefix, {}, records);
    }
    return FillDeviceFileList(list, std::move(records)) ? 1 : 0;
}

// The result 1 means the list was worked through, not that each file arrived: an entry whose
// GetFile fails is passed over. A refused list, a cancel seen between files, a folder that cannot
// be made or a failed conversion gives 0.
int CZudiruvOperations::GetFilesFromDevice(DeviceFileList* list, ZudiruvFileProgress progress)
{
    if (!list || Cancelled(*this))
        return 0;
    const std::optional<FileRecords> records = CheckedFileList(Protocol, list);
    if (!records)
        return 0;
    for (const DeviceFileList& entry : *records) {
        if (entry.direction != 0)
            continue;
        if (Cancelled(*this))
            return 0;
        const std::string localFolder = HostPathForm(entry.localFolder);
        std::string error;
        if (!CreateDirectoryRecursive(localFolder, error)) {
            const char* parameters[] = {nullptr};
            Protocol.ReportError(kErrorCreateFolder, error.c_str(), parameters);
            return 0;
        }
        std::string devicePath;
        if (!UnitPathOf(entry.deviceFolder, entry.fileName, devicePath))
            continue; // CheckedFileList has reported it
        const std::string localPath = JoinLocal(localFolder, entry.fileName);
        // The order of the tests matters: conversion reads the local file, so it may run only
        // after GetFile has returned 1.
        if (GetFile(devicePath.data(), localPath.c_str(), progress) == 1
            && localPath.find(".spd.bin") != std::string::npos && !ConvertMeasurement(*this, localFolder, localPath))
            return 0;
    }
    return 1;
}

int CZudiruvOperations::SendFilesToDevice(DeviceFileList* list, ZudiruvFileProgress progress)
{
    if (!list || Cancelled(*this))
        return 0;
    const std::optional<FileRecords> records = CheckedFileList(Protocol, list);
    if (!records)
        return 0;
    for (const DeviceFileList& entry : *records) {
        if (entry.direction != 1)
            continue;
        if (Cancelled(*this))
            return 0;
        std::string devicePath;
        // SendFile is called on Protocol directly, past the path check in PutFile, so the device
        // path is checked here. A refused entry is skipped and the others are still sent.
        if (!UnitPathOf(entry.deviceFolder, entry.fileName, devicePath) || !AcceptDevicePath(Protocol, devicePath.c_str()))
            continue;
        const std::string localPath = JoinLocal(entry.localFolder, entry.fileName);
        // Starting at 2 lets the loop run at least once. 2 stands for differing digests and is
        // tried up to four times in all; 0 and 1 end the attempts for this file.
        int r = 2;
        for (int attempt = 0; attempt < 4 && r == 2; ++attempt)
            r = Protocol.SendFile(this, localPath.c_str(), devicePath.data(), progress);
    }
    return 1;
}

int CZudiruvOperations::SendFolderToDevice(const char* localFolder, const char* deviceFolder, int* counter,
                                           DeviceFileList* list)
{
    if (!list || !localFolder || !deviceFolder || Cancelled(*this))
        return 0;
    FileRecords records = ReadDeviceFileList(list);
    if (!SendFolder(*this, localFolder, deviceFolder, counter, records))
        return 0;
    // SendFolder does not stop by itself on a cancel, and unanswered files would look as if they
    // needed sending. The list is therefore dropped here instead of being written.
    if (run.s_bCancel)
        return 0;
    return FillDeviceFileList(list, std::move(records)) ? 1 : 0;
}

// Returns 1 solely for a copy with the same digest. A missing or different copy, a refused path, a
// cancel and a time-out all give 0.
int CZudiruvOperations::CheckExistingFilesOnDevice(const char* deviceFolder, const char* localFolder,
                                                   const char* fileName)
{
    if (!deviceFolder || !localFolder || !fileName)
        return 0;
    std::string devicePath;
    if (!UnitPathOf(deviceFolder, fileName, devicePath) || CheckDevicePath(devicePath.c_str(), false) >= 0
        || devicePath.size() > kDevicePathMax)
        return 0;
    Protocol.SendString(("zudiruv_exists " + devicePath + "\r").c_str());
    // The answer is read before the cancel is tested, so it is not left over for the next
    // question.
    const Line line = ReadLine(Protocol);
    if (Cancelled(*this))
        return 0;
    // The digest starts four characters after the start of "YES", past one separator. The length
    // test also keeps substr within the text, as it would throw beyond the end.
    const auto yes = line.text.find("YES");
    if (line.code != kReplyData || yes == std::string::npos || line.text.size() < yes + 4)
        return 0;
    return ReportedDigestEquals(std::string_view(line.text).substr(yes + 4), JoinLocal(localFolder, fileName).c_str()) ? 1 : 0;
}

// Looks at the one folder without going into subfolders. A file for which PlanJob returns false is
// passed over unless the run was cancelled; in that case the list is not written.
int CZudiruvOperations::SearchFilesInPcFolder(const char* localFolder, const char* prefix, DeviceFileList* list)
{
    namespace fs = std::filesystem;
    if (!list || !localFolder || Cancelled(*this))
        return 0;
    std::error_code error;
    fs::directory_iterator listing(fs::u8path(HostPathForm(localFolder)), error);
    if (error)
        return 0;
    std::vector<fs::directory_entry> entries(begin(listing), end(listing));
    std::sort(entries.begin(), entries.end());
    FileRecords records = ReadDeviceFileList(list);
    for (const auto& entry : entries) {
        const std::string name = entry.path().filename().string();
        if (name.empty() || name[0] == '.' || entry.is_directory(error) || !PrefixMatches(name, prefix))
            continue;
        if (!PlanJob(*this, JoinLocal(localFolder, name), records) && run.s_bCancel)
            return 0;
    }
    return FillDeviceFileList(list, std::move(records)) ? 1 : 0;
}

// The parent folder is listed and names are compared exactly, so letter case counts even where the
// file system ignores it. The name is cut at its first dot: "data/A.B.C" looks for a folder "A" in
// "data".
int CZudiruvOperations::CheckFolderExistsPc(const char* localPath)
{
    namespace fs = std::filesystem;
    if (!localPath)
        return 0;
    const std::string path = HostPathForm(localPath);
    const auto cut = path.find_last_of('/');
    // A path without "/" is looked up in the current folder. For "/A" the cut is at 0, and one
    // character is kept so that the parent is "/" and not empty.
    const std::string parent = cut == std::string::npos ? "." : path.substr(0, cut == 0 ? 1 : cut);
    std::string name = cut == std::string::npos ? path : path.substr(cut + 1);
    if (const auto dot = name.find('.'); dot != std::string::npos)
        name.erase(dot);
    std::error_code error;
    for (const auto& entry : fs::directory_iterator(fs::u8path(parent), error)) {
        const std::string entryName = entry.path().filename().string();
        if (!entryName.empty() && entryName[0] != '.' && entry.is_directory(error) && entryName == name)
            return 1;
    }
    return 0;
}

// The flag selects the rmdir command and the removal of an extension in RemoveOnDevice; the result
// is 1 once the unit has confirmed both commands.
int CZudiruvOperations::RemoveFolderDevice(const char* devicePath)
{
    return RemoveOnDevice(*this, devicePath, true);
}

int CZudiruvOperations::RemoveFileDevice(const char* devicePath)
{
    return RemoveOnDevice(*this, devicePath, false);
}
