#include "formats/ProfileReference.h"

#include "formats/ExportText.h"
#include "util/WholeFileReader.h"

#include <algorithm>

#include <cerrno>
#include <cstring>

namespace kandrel {

bool ProfileReference::Read(std::string text)
{
    if (!table_.Read(std::move(text), kMaxReferenceLine)) {
        fault_ = table_.Fault();
        return false;
    }
    // The fields by the one rule of every reader of a reference: the id and the name by their
    // spellings, the device values (CMYK, RGB, the colorants) in the reference's order. Labels and
    // places are passed over, and so are measured quantities: a profiler reading by field name takes
    // the first LAB_L it meets, and a reference's would pass for the measured colour.
    const CgatsReferenceFields fields = ClassifyCgatsTable(table_);
    id_ = fields.sampleId;
    name_ = fields.sampleName;
    device_ = fields.DeviceColumns();
    // A quoted device value is that number: the merged file takes it without its quotes.
    fault_ = CgatsDeviceFault(table_, fields);
    if (!fault_.empty())
        return false;
    for (const std::string_view row : table_.Rows())
        rows_.push_back({row});
    return true;
}

// The device columns of a row (or of the field names): where they run to the row's end, hold no
// quoted cell and the row no cell beyond its fields, the row from the first of them as it stands, its
// separators kept; else their cells' texts joined by tabs.
std::string ProfileReference::Pick(const Row& row) const
{
    const std::size_t fields = table_.Fields().size();
    if (device_.empty())
        return {};
    const std::vector<std::string_view> cells = Cells(row);
    if (cells.size() < fields)
        return {};
    const bool runToTheEnd = device_.back() + 1 == fields && device_.back() - device_.front() + 1 == device_.size();
    const bool quoted = std::any_of(device_.begin(), device_.end(),
        [&](std::size_t column) { return cells[column].find('"') != std::string_view::npos; });
    // A row of more cells than the fields would give the merged file cells no field names.
    if (runToTheEnd && !quoted && cells.size() == fields)
        return std::string(row.line.substr(static_cast<std::size_t>(cells[device_.front()].data() - row.line.data())));
    std::string picked;
    for (const std::size_t column : device_)
        picked.append(picked.empty() ? "" : "\t").append(CgatsCellText(cells[column]));
    return picked;
}

// The names as the table split them: where they run to the end of the format, as they stand there.
std::string ProfileReference::DeviceNames() const
{
    const std::vector<std::string_view>& fields = table_.Fields();
    if (device_.empty())
        return {};
    const std::string_view names = table_.Names();
    const bool runToTheEnd = device_.back() + 1 == fields.size() && device_.back() - device_.front() + 1 == device_.size();
    if (runToTheEnd)
        return std::string(names.substr(static_cast<std::size_t>(fields[device_.front()].data() - names.data())));
    std::string picked;
    for (const std::size_t column : device_)
        picked.append(picked.empty() ? "" : "\t").append(fields[column]);
    return picked;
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
