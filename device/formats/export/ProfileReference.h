// The reference chart as the profile merge reads it: its field names and, row by row, its cells,
// each taken by the name of its field, by the rule every reader of a reference follows
// (util/CgatsReferenceFields.h). A device value keeps its bytes (a number as the file writes it, a
// quoted number without its quotes), so that the merged file holds the device values as the
// reference writes them.
#pragma once

#include "util/CgatsReferenceFields.h"
#include "util/ReferencePairing.h"
#include "util/WholeFileReader.h"

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace kandrel {

// The largest file the merge reads, reference or export.
inline constexpr std::size_t kMaxMergeInput = kMaxColourDataFile;

class ProfileReference {
public:
    struct Row {
        std::string_view line;
    };

    ProfileReference() = default;
    ProfileReference(const ProfileReference&) = delete;
    ProfileReference& operator=(const ProfileReference&) = delete;

    // Reads a reference's whole text, once: its first line, its data format and every data row. False
    // when the reference cannot serve the merge; Fault() then says why, for a row by its number (from
    // 1) and the field ("row 1: CMYK_C \"x\" is no number").
    bool Read(std::string text);
    const std::string& Fault() const { return fault_; }

    // The first line (the file's type), and the line that ends the data format, as they stand.
    std::string_view Identifier() const { return table_.Identifier(); }
    std::string_view FormatEnd() const { return table_.FormatEnd(); }
    const std::vector<Row>& Rows() const { return rows_; }

    // The names of the device columns, and the cells of a row's device columns, as the merged file
    // takes them: RGB, CMYK, GRAY and the colorants, in the reference's order; labels, places and
    // measured quantities are left out. A run of columns that ends the line is taken as it stands.
    std::size_t DeviceCount() const { return device_.size(); }
    std::string DeviceNames() const;
    std::string DeviceCells(const Row& row) const;
    // A row's SAMPLE_ID (or SampleID, in any case); empty without that column.
    std::string_view SampleId(const Row& row) const;
    // A row's SAMPLE_NAME (or Sample_Name, SampleName, in any case) without its quotes; empty without
    // that column.
    std::string_view SampleName(const Row& row) const;
    // Which patch of a chart of the layout `layout` and the grid `chart` each row belongs to.
    ReferencePairing PairWith(std::string_view layout, const ChartGrid& chart) const
    {
        return PairCgatsReference(table_, layout, chart);
    }

private:
    std::vector<std::string_view> Cells(const Row& row) const { return table_.Cells(row.line); }
    std::string Pick(const Row& row) const;

    CgatsTable table_;
    std::string fault_;
    std::vector<Row> rows_;
    std::ptrdiff_t id_ = -1;
    std::ptrdiff_t name_ = -1;
    std::vector<std::size_t> device_;
};

// Whether the merge takes the file at `path` as a reference: 1 when it does; 0 when it refuses its
// text, `fault` saying why (see ProfileReference::Read); -1 when the file cannot be read, `fault`
// holding the system's text.
int CheckProfileReference(const std::string& path, std::string& fault);

} // namespace kandrel
