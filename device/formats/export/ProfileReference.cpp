#include "formats/ProfileReference.h"

#include "formats/ExportText.h"
#include "util/WholeFileReader.h"

#include <cerrno>
#include <cstring>

namespace kandrel {

namespace {

constexpr std::size_t kMaxLine = 4095;

// Measured quantities a reference may carry beside its device values (a chart maker's target
// values). The merged file takes them from the measurement only: a profiler reading by field name
// takes the first LAB_L it meets, and a reference's would pass for the measured colour.
bool IsMeasuredField(std::string_view name)
{
    for (const std::string_view prefix : {"LAB_", "LCH_", "XYZ_", "XYY_", "SPECTRAL_", "NM_", "D_RED", "D_GREEN", "D_BLUE", "D_VIS"})
        if (cgats_text::StartsWith(name, prefix))
            return true;
    return false;
}

// The sample id by the names writers give it ("SampleID" in some outside layouts).
bool IsSampleId(std::string_view name)
{
    return SameCgatsName(name, "SAMPLE_ID") || SameCgatsName(name, "SampleID");
}

// The columns that name or place a patch, which hold texts, not device values.
bool IsPatchText(std::string_view name)
{
    return IsSampleId(name) || SameCgatsName(name, "SAMPLE_NAME") || SameCgatsName(name, "SAMPLE_LOC");
}

} // namespace

bool ProfileReference::Read(std::string text)
{
    if (!table_.Read(std::move(text), kMaxLine)) {
        fault_ = table_.Fault();
        return false;
    }
    const std::vector<std::string_view>& fields = table_.Fields();
    for (std::size_t column = 0; column < fields.size(); ++column) {
        const std::string_view field = fields[column];
        if (IsSampleId(field) && id_ < 0)
            id_ = static_cast<std::ptrdiff_t>(column);
        else if (SameCgatsName(field, "SAMPLE_NAME") && name_ < 0)
            name_ = static_cast<std::ptrdiff_t>(column);
        else if (!IsPatchText(field) && !IsMeasuredField(field))
            device_.push_back(column);
    }
    // A device value is copied as the reference writes it: a quoted one would reach the merged file
    // in its quotes.
    for (std::size_t row = 0; row < table_.Rows().size(); ++row) {
        fault_ = table_.RowFault(row, device_, false);
        if (!fault_.empty())
            return false;
        rows_.push_back({table_.Rows()[row]});
    }
    return true;
}

// The device columns of a row (or of the field names): where they run to the row's end, the row from
// the first of them as it stands, its separators kept; else their cells joined by tabs.
std::string ProfileReference::Pick(const Row& row) const
{
    const std::size_t fields = table_.Fields().size();
    if (device_.empty())
        return {};
    const std::vector<std::string_view> cells = Cells(row);
    if (cells.size() < fields)
        return {};
    const bool runToTheEnd = device_.back() + 1 == fields && device_.back() - device_.front() + 1 == device_.size();
    if (runToTheEnd)
        return std::string(row.line.substr(static_cast<std::size_t>(cells[device_.front()].data() - row.line.data())));
    std::string picked;
    for (const std::size_t column : device_)
        picked.append(picked.empty() ? "" : "\t").append(cells[column]);
    return picked;
}

std::string ProfileReference::DeviceNames() const
{
    return Pick({table_.Names()});
}

std::string ProfileReference::DeviceCells(const Row& row) const
{
    return Pick(row);
}

std::string_view ProfileReference::SampleId(const Row& row) const
{
    const std::vector<std::string_view> cells = Cells(row);
    return id_ < 0 || cells.size() <= static_cast<std::size_t>(id_) ? std::string_view{}
                                                                     : cgats_text::TrimBlanks(cells[static_cast<std::size_t>(id_)]);
}

std::string_view ProfileReference::SampleName(const Row& row) const
{
    const std::vector<std::string_view> cells = Cells(row);
    return name_ < 0 || cells.size() <= static_cast<std::size_t>(name_) ? std::string_view{}
                                                                         : CgatsCellText(cells[static_cast<std::size_t>(name_)]);
}

int CheckProfileReference(const std::string& path, std::string& fault)
{
    std::string text;
    const int error = path.empty() ? ENOENT : ReadWholeFile(path.c_str(), kMaxMergeInput, text);
    if (error) {
        fault = std::strerror(error);
        return -1;
    }
    ProfileReference reference;
    const bool taken = reference.Read(std::move(text));
    fault = reference.Fault();
    return taken ? 1 : 0;
}

} // namespace kandrel
