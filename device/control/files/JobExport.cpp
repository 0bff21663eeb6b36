// A job and the files it names on the handheld unit: sent at once into the workflow's fixed
// folders (ExportToNox), or planned as a transfer list for the synchronisation
// (SendCompleteJobToDevice). Paths and names from the job are outside data: a named file is taken
// only from inside the job's workflow folder.
#include "object/ZudiruvOperations.h"
#include "control/JobPlan.h"
#include "control/ScratchTarget.h"
#include "formats/TargetRecord.h"
#include "link/DeviceNames.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include <strings.h>

using namespace kandrel;
namespace fs = std::filesystem;

namespace {

// Two ways of getting a job and its files onto the unit share the helpers below, and both take the
// folder two levels above the job file as the workflow folder. ExportToNox parses the job, settles
// its kind, then sends job, references and, for a VLT job, tolerance and VLT reference files,
// stopping at the first failed send. SendCompleteJobToDevice only extends the caller's list:
// PlanJob scans the job's text line by line and adds what the unit does not yet hold. Export and
// Planner sit at the end of these paths and check names before a file is sent or listed.
constexpr std::size_t kMaxJobLine = 4096;



// A path written on either platform: a drive ("X:") at its start is passed over.
std::string WithoutDrive(std::string path)
{
    // The cast keeps isalpha defined for bytes above 127, which may be negative as plain char.
    // Only the two characters go: "C:\a\b.ref" becomes "\a\b.ref", still with its leading
    // separator.
    if (path.size() >= 2 && path[1] == ':' && std::isalpha(static_cast<unsigned char>(path[0])))
        path.erase(0, 2);
    return path;
}

struct SplitPath {
    std::string folder; // with its final separator, "/" form
    std::string name;   // name and extension
};

SplitPath Split(const std::string& path)
{
    const std::string local = HostPathForm(path);
    const auto cut = local.find_last_of('/');
    // Without a separator the whole text is the name and the folder stays empty. Otherwise
    // "a/b/c.ref" gives "a/b/" and "c.ref", so folder + name always rebuilds the path.
    if (cut == std::string::npos)
        return {"", local};
    return {local.substr(0, cut + 1), local.substr(cut + 1)};
}

// Only the last extension goes: "a.b.ref" gives "a.b", and a name without a dot comes back whole.
std::string StemOf(const std::string& name)
{
    const auto dot = name.rfind('.');
    return dot == std::string::npos ? name : name.substr(0, dot);
}

bool Opens(const std::string& path)
{
    std::ifstream in(fs::u8path(path), std::ios::binary);
    return in.good();
}

// Lines of a job file, each cut to kMaxJobLine characters, without line ends.
std::vector<std::string> ReadLines(std::ifstream& in)
{
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) {
        // The cut is made after the whole line is read, so the rest of a long line is dropped and
        // does not turn up as a line of its own. A closing tag beyond the limit is therefore not
        // found by the callers.
        if (line.size() > kMaxJobLine)
            line.resize(kMaxJobLine);
        // getline has already taken the "\n"; this removes the "\r" that a file with CRLF line
        // ends leaves, which would otherwise end up in a file name taken from the line's end.
        while (!line.empty() && (line.back() == '\r' || line.back() == '\n'))
            line.pop_back();
        lines.push_back(line);
    }
    return lines;
}

void Debug(CZudiruvOperations& device, const char* text)
{
    // The handler is optional; without one the text is dropped.
    if (device.Protocol.DebugMessageHandler)
        device.Protocol.DebugMessageHandler(text);
}

enum class Workflow { Chart, Vlt, Spot };

// Fixed roots for ExportToNox only. PlanJob builds its root from the local folder names instead,
// so a change here does not reach the transfer list.
const char* RootOf(Workflow w)
{
    switch (w) {
    case Workflow::Vlt:
        return "\\NOX\\VLT";
    case Workflow::Spot:
        return "\\NOX\\SPOT";
    default:
        return "\\NOX\\CHART";
    }
}

// The local file of a named path: the path itself when it lies inside the workflow folder and
// opens, else the same name in the workflow folder's `fallback` folder.
std::string LocalFileOf(const std::string& named, const std::string& base, const char* fallback)
{
    const std::string local = HostPathForm(named);
    // `base` must end in "/", as it is joined by plain concatenation. With base "/d/Chart/",
    // "References\a.ref" becomes "/d/Chart/References/a.ref", while a path that starts with "/" is
    // tried as it stands.
    const std::string candidate = !local.empty() && local[0] == '/' ? local : base + local;
    if (StaysUnder(base, candidate) && Opens(candidate))
        return candidate;
    // Only the file name survives here: "/tmp/a.ref" with base "/d/Chart/" and fallback
    // "References/" becomes "/d/Chart/References/a.ref". This path is not tested for existence, so
    // a caller that needs to know must call Opens itself.
    return base + fallback + Split(named).name;
}

class Export {
public:
    Export(CZudiruvOperations& device, ZudiruvFileProgress progress) : device_(device), progress_(progress) {}

    // Checks the device path and sends one named file; false after a report.
    bool SendNamed(const std::string& localPath, const std::string& deviceFolder, const std::string& name,
                   const char* detail)
    {
        std::string unitName;
        std::string devicePath = deviceFolder + name;
        if (!IsPlainName(name) || !UnitNameOf(name, unitName)) {
            // The report shows the name as the job gave it, before any conversion for the unit.
            // The array ends with a null pointer and borrows the text of devicePath, so it must be
            // used before that string is assigned again.
            const char* parameters[] = {devicePath.c_str(), detail, nullptr};
            device_.Protocol.ReportError(0x1106, "Error sending file <%s>. Code %s.\n", parameters);
            return false;
        }
        devicePath = deviceFolder + unitName;
        if (!AcceptDevicePath(device_.Protocol, devicePath.c_str(), detail))
            return false;
        // Starting at 2 makes the first attempt run. A result of 2 is tried again, up to four
        // sends in all; any other result ends the loop, and only 1 counts as success.
        int r = 2;
        for (int attempt = 0; attempt < 4 && r == 2; ++attempt)
            r = device_.Protocol.SendFile(&device_, localPath.c_str(), devicePath.data(), progress_);
        return r == 1;
    }

    bool SendJob(const std::string& jobPath, const std::string& devicePath)
    {
        if (!AcceptDevicePath(device_.Protocol, devicePath.c_str(), "Invalid character in job file device path"))
            return false;
        // PutFile is handed a writable buffer, so the constant path is copied first.
        std::string path = devicePath;
        return device_.PutFile(jobPath.c_str(), path.data(), progress_) == 1;
    }

private:
    CZudiruvOperations& device_;
    ZudiruvFileProgress progress_;
};

struct JobKind {
    Workflow workflow = Workflow::Chart;
    bool known = false;
    std::string vltReference;
};

// Finds the workflow from the first line with "<Type>" and collects the VLT reference on the way.
// A file that does not open, or a type not listed here, leaves `known` false, and ExportToNox then
// goes by the folder name.
JobKind ReadJobKind(const std::string& jobPath)
{
    JobKind kind;
    std::ifstream in(fs::u8path(jobPath), std::ios::binary);
    if (!in)
        return kind;
    static const std::string open = "<VLTReferenceFile>";
    static const std::string close = "</VLTReferenceFile>";
    for (const std::string& line : ReadLines(in)) {
        if (const auto tag = line.find(open); tag != std::string::npos) {
            // The value between the tags, whatever the indentation before them.
            const auto end = line.find(close, tag);
            // Example: with two spaces before the tag and the value "a.vlt", tag is 2, the opening
            // tag is 18 long and end is 25, so 5 characters are taken from position 20. Both tags
            // must be on the same line.
            if (end != std::string::npos)
                kind.vltReference = line.substr(tag + open.size(), end - tag - open.size());
        }
        if (line.find("<Type>") != std::string::npos) {
            // Each assignment carries vltReference over, because the reference may stand before
            // the type in the file.
            if (line.find("eChartJob") != std::string::npos)
                kind = {Workflow::Chart, true, kind.vltReference};
            else if (line.find("eVLTJob") != std::string::npos)
                kind = {Workflow::Vlt, true, kind.vltReference};
            else if (line.find("eSpotJob") != std::string::npos)
                kind = {Workflow::Spot, true, kind.vltReference};
            // Only a VLT job needs the rest of the file, since its reference may follow the type;
            // for other types reading on would gain nothing.
            if (!(kind.known && kind.workflow == Workflow::Vlt))
                break;
        }
    }
    return kind;
}

// The existing local folder of `parent` named `name` without regard to case, else parent/name.
std::string MatchFolder(const std::string& parent, const std::string& name)
{
    std::error_code error;
    // With the error code, a folder that cannot be opened gives an empty loop instead of an
    // exception, and the plain parent/name is returned.
    for (const auto& entry : fs::directory_iterator(fs::u8path(parent), error)) {
        const std::string found = entry.path().filename().string();
        if (strcasecmp(found.c_str(), name.c_str()) == 0 && entry.is_directory(error))
            return parent + "/" + found;
    }
    return parent + "/" + name;
}

} // namespace

int CZudiruvOperations::ExportToNox(const char* jobPath, ZudiruvFileProgress progress)
{
    if (!jobPath)
        return 0;
    std::string reference, tolerances;
    {
        // The block ends the scratch target's life before anything is sent. Both names are
        // therefore copied into strings declared outside it; pointers into the record would not
        // outlive the block.
        kandrel::ScratchTarget target(*this);
        if (!ParseFile(target.get(), jobPath)) {
            Debug(*this, "Error: Failed parsing job file.\n");
            return 0;
        }
        reference = target->Reference_File_Name;
        tolerances = target->Control_Settings_File;
    }

    // Made absolute first, because a bare "job.xml" has no parent folders to climb.
    // "/d/Chart/Templates/job.xml" then gives the base "/d/Chart/".
    const fs::path job = fs::absolute(fs::u8path(HostPathForm(jobPath)));
    const std::string jobName = job.filename().string();
    std::string base = job.parent_path().parent_path().string();
    if (base.empty() || base.back() != '/')
        base += '/';

    JobKind kind = ReadJobKind(job.string());
    // The job's own type wins; the folder is asked only when that is missing or unknown. The
    // search is case-sensitive, covers the whole base path and takes the first match in this
    // order; with no match the kind stays Chart.
    if (!kind.known) {
        if (base.find("Chart") != std::string::npos)
            kind.workflow = Workflow::Chart;
        else if (base.find("VLT") != std::string::npos)
            kind.workflow = Workflow::Vlt;
        else if (base.find("Spot") != std::string::npos)
            kind.workflow = Workflow::Spot;
    }
    const std::string root = RootOf(kind.workflow);
    // The job's name is host text (UTF-8); the unit keeps its names in Latin-1.
    std::string unitJobName;
    if (!UnitNameOf(jobName, unitJobName)) {
        const char* parameters[] = {jobName.c_str(), "Job name not Latin-1", nullptr};
        Protocol.ReportError(0x1106, "Error sending file <%s>. Code %s.\n", parameters);
        return 0;
    }
    Protocol.SendCommand("zudiruv_cd \\\r");

    Export exporter(*this, progress);
    if (!exporter.SendJob(job.string(), root + "\\TEMPLATES\\" + unitJobName)) {
        Debug(*this, "\nError: Failed sending job file.\n");
        return 0;
    }
    const char* referenceDetail = "Invalid character in reference file device path";
    if (!reference.empty()) {
        const SplitPath named = Split(reference);
        // "a.ref" gives "a.lab.ref". It is looked for beside the named reference first, then in
        // "References/".
        const std::string labName = StemOf(named.name) + ".lab.ref";
        std::string labPath;
        const std::string ownFolder = LocalFileOf(named.folder + labName, base, "References/");
        // The Lab reference is optional: when none opens it is passed over without a report. One
        // that exists but cannot be sent does end the export.
        if (Opens(ownFolder))
            labPath = ownFolder;
        if (!labPath.empty() && !exporter.SendNamed(labPath, root + "\\REFERENCES\\", labName, referenceDetail)) {
            Debug(*this, "\nError: Failed sending Lab reference file.\n");
            return 0;
        }
        if (!exporter.SendNamed(LocalFileOf(reference, base, "References/"), root + "\\REFERENCES\\", named.name,
                                referenceDetail)) {
            Debug(*this, "\nError: Failed sending reference file.\n");
            return 0;
        }
    }
    // Tolerances and a VLT reference are sent for VLT jobs only; for the others the export is
    // complete here, even if the job names a tolerance file.
    if (kind.workflow != Workflow::Vlt)
        return 1;
    if (!tolerances.empty()
        && !exporter.SendNamed(LocalFileOf(tolerances, base, "Tolerances/"), root + "\\TOLERANCES\\",
                               Split(tolerances).name, "Invalid character in tolerance file device path")) {
        Debug(*this, "\nError: Failed sending tolerance file.\n");
        return 0;
    }
    if (!kind.vltReference.empty()
        && !exporter.SendNamed(LocalFileOf(kind.vltReference, base, "VLTReferences/"), root + "\\VLTREFERENCES\\",
                               Split(kind.vltReference).name, "Invalid character in VLT reference file device path")) {
        Debug(*this, "\nError: Failed sending vlt reference file.\n");
        return 0;
    }
    return 1;
}

namespace kandrel {

namespace {

class Planner {
public:
    Planner(CZudiruvOperations& device, FileRecords& records) : device_(device), records_(records) {}

    // Leaves out, without a report, a name that is not plain, a folder or name of 260 characters
    // or more, a file the unit check answers with 1, and one already listed. The job's plan goes
    // on without it.
    void Add(const std::string& unitFolder, const std::string& localFolder, const std::string& name)
    {
        if (!IsPlainName(name) || unitFolder.size() >= 260 || localFolder.size() >= 260 || name.size() >= 260)
            return;
        if (device_.CheckExistingFilesOnDevice(unitFolder.c_str(), localFolder.c_str(), name.c_str()) == 1)
            return;
        // The search includes records that were in the caller's list beforehand. Direction, both
        // folders and name must all match exactly, upper and lower case included.
        const bool known = std::any_of(records_.begin(), records_.end(), [&](const DeviceFileList& r) {
            return r.direction == 1 && localFolder == r.localFolder && unitFolder == r.deviceFolder && name == r.fileName;
        });
        if (known)
            return;
        DeviceFileList record{};
        record.direction = 1;
        CopyField(record.localFolder, sizeof record.localFolder, localFolder);
        CopyField(record.deviceFolder, sizeof record.deviceFolder, unitFolder);
        CopyField(record.fileName, sizeof record.fileName, name);
        records_.push_back(record);
    }

private:
    CZudiruvOperations& device_;
    FileRecords& records_;
};

} // namespace

int PlanJob(CZudiruvOperations& device, const std::string& jobPath, FileRecords& records)
{
    if (device.run.s_bCancel) {
        device.Protocol.SendString("STOP\r");
        return 0;
    }
    const std::string job = HostPathForm(jobPath);
    const fs::path path = fs::u8path(job);
    const fs::path jobFolder = path.parent_path();
    const fs::path workflowFolder = jobFolder.parent_path();
    const fs::path above = workflowFolder.parent_path();
    // Three folder levels are needed: job folder, workflow folder and the one above.
    if (!path.has_filename() || jobFolder.filename().empty() || workflowFolder.filename().empty()
        || above.filename().empty())
        return 0;
    const std::string jobFolderName = UpperAscii(jobFolder.filename().string());
    const std::string workflowName = workflowFolder.filename().string();
    std::string unitWorkflow = UpperAscii(workflowName);
    // An empty serial number is ruled out first; otherwise the bare prefix would match the folder
    // of any unit.
    const bool mirror = device.identity.s_pSerialNumber2[0]
        && unitWorkflow.find("ZUDIRUVNOX-" + UpperAscii(device.identity.s_pSerialNumber2)) != std::string::npos;
    // With serial 123, a job in "/d/Chart/ZudiruvNox-123/Templates" belongs to the workflow one
    // level up, so the unit root becomes "\NOX\CHART\" rather than one named after the unit.
    if (mirror)
        unitWorkflow = UpperAscii(above.filename().string());
    const std::string unitRoot = "\\NOX\\" + unitWorkflow + "\\";

    std::ifstream in(path, std::ios::binary);
    if (!in)
        return 0;
    const std::vector<std::string> lines = ReadLines(in);
    // Work is done on a copy, so a cancel halfway leaves the caller's records untouched. They are
    // replaced only once every line has been read.
    FileRecords planned = records;
    Planner planner(device, planned);
    planner.Add(unitRoot + jobFolderName, jobFolder.string(), path.filename().string());

    // A named file goes to the unit folder named after the folder that holds it, and is taken
    // from the folder of that name inside the workflow folder, wherever the job says it lies.
    const auto addNamed = [&](const std::string& value, const std::string& localParent) {
        // Example: "C:\Jobs\References\a.ref" loses its drive, splits into "/Jobs/References/" and
        // "a.ref", and keeps only "References". The unit folder is then "\NOX\CHART\REFERENCES"
        // for a Chart job, and the local one is the matching folder under localParent.
        const SplitPath named = Split(WithoutDrive(value));
        std::string folder = named.folder;
        if (!folder.empty() && folder.back() == '/')
            folder.pop_back();
        folder = folder.substr(folder.find_last_of('/') == std::string::npos ? 0 : folder.find_last_of('/') + 1);
        if (!IsPlainName(folder) || named.name.empty())
            return;
        planner.Add(unitRoot + UpperAscii(folder), MatchFolder(localParent, folder), named.name);
    };
    const std::string workflowLocal = workflowFolder.string();
    for (const std::string& line : lines) {
        if (device.run.s_bCancel) {
            device.Protocol.SendString("STOP\r");
            return 0;
        }
        if (const auto key = line.find("Reference_File_Name="); key != std::string::npos) {
            const auto eq = line.find('=');
            // In a unit's own folder this reference is looked for under the level above, beside
            // the unit folder; files named in tags below are still taken from the workflow folder
            // itself.
            addNamed(line.substr(eq + 1), mirror ? above.string() : workflowLocal);
            continue;
        }
        const auto open = line.find('<');
        const auto close = line.find('>');
        if (open == std::string::npos || close == std::string::npos || close < open)
            continue;
        const std::string tag = UpperAscii(line.substr(open + 1, std::min<std::size_t>(close - open - 1, 255)));
        // The value lies between the first ">" and the last "<", so
        // "<ToleranceFile>T\t.tol</ToleranceFile>" yields "T\t.tol". When the last "<" is not
        // beyond that ">", the line holds a lone tag and no value, and is skipped.
        const auto last = line.rfind('<');
        if (tag.find("FILE") == std::string::npos || last <= close)
            continue;
        addNamed(line.substr(close + 1, last - close - 1), workflowLocal);
    }
    records = std::move(planned);
    return 1;
}

} // namespace kandrel

int CZudiruvOperations::SendCompleteJobToDevice(const char* jobpath, DeviceFileList* list)
{
    if (run.s_bCancel) {
        Protocol.SendString("STOP\r");
        return 0;
    }
    if (!list || !jobpath)
        return 0;
    // Entries already in the list are kept and the job's files are appended to them. If planning
    // fails, the list is not filled again.
    FileRecords records = ReadDeviceFileList(list);
    if (!PlanJob(*this, jobpath, records))
        return 0;
    return FillDeviceFileList(list, std::move(records)) ? 1 : 0;
}
