// Stand-ins for the target record and target text code (presets, a few keys, plain row
// allocation), enough for the CGATS readers and their tests. Delete at merge.
#include "api/ZudiruvOperations.h"
#include "formats/TargetSeam.h"

#include <cstdlib>
#include <cstring>
#include <strings.h>

namespace {

// Checks that the record's allocation counts describe a row table: Heap must be set and
// Alloc_Patches must equal columns times rows times pages. InitTarget stores all of these
// together, so 10 columns, 5 rows and 2 pages go with Alloc_Patches 100.
bool Trusted(const ZudiruvTarget* t)
{
    return t->Heap && t->Alloc_Patches != 0
        && t->Alloc_Patches == t->Alloc_Columns * t->Alloc_Rows * t->Alloc_Pages;
}

} // namespace

int FreeTarget(ZudiruvTarget* t)
{
    // The rows are walked only when the counts agree, because the loop bound comes from them;
    // otherwise the pointers are just cleared below.
    if (Trusted(t) && t->Row_Table) {
        // There is one row pointer for each line of each page, so 5 rows on 2 pages free entries 0
        // to 9. A null entry is fine, since free ignores it.
        for (int i = 0; i < t->Alloc_Rows * t->Alloc_Pages; ++i)
            std::free(t->Row_Table[i]);
        std::free(t->Row_Table);
    }
    std::free(t->Patch_Positions);
    // With the pointers cleared, a second call does nothing: Trusted fails on the null Heap and
    // free takes the null positions.
    t->Row_Table = nullptr;
    t->Heap = nullptr;
    t->Patch_Positions = nullptr;
    t->Patch_Position_Count = 0;
    return 1;
}

int CZudiruvOperations::InitTarget(ZudiruvTarget* t)
{
    // The old rows go first, while the Alloc_ counts still describe them; a changed Patches_X or
    // Patches_Y does not affect this.
    FreeTarget(t);
    t->Patches_X = t->Patches_X < 1 ? 1 : t->Patches_X;
    t->Patches_Y = t->Patches_Y < 1 ? 1 : t->Patches_Y;
    t->Number_of_Pages = t->Number_of_Pages < 1 ? 1 : t->Number_of_Pages;
    const int count = t->Patches_Y * t->Number_of_Pages;
    // calloc leaves the entries null, so when a later row fails FreeTarget can still walk the
    // whole table.
    t->Row_Table = static_cast<ZudiruvData**>(std::calloc(count, sizeof(ZudiruvData*)));
    bool ok = t->Row_Table != nullptr;
    for (int i = 0; ok && i < count; ++i)
        ok = (t->Row_Table[i] = static_cast<ZudiruvData*>(std::calloc(t->Patches_X, sizeof(ZudiruvData)))) != nullptr;
    // Heap is the same block as Row_Table, not a second allocation, and must not be freed on its
    // own.
    t->Heap = t->Row_Table;
    t->Alloc_Columns = t->Patches_X;
    t->Alloc_Rows = t->Patches_Y;
    t->Alloc_Pages = t->Number_of_Pages;
    t->Alloc_Patches = t->Patches_X * t->Patches_Y * t->Number_of_Pages;
    t->Reference_Patch = -1;
    t->Named_Samples = 0;
    if (!ok)
        Protocol.ReportError(0x1301, "Error: Insufficient memory available.\n", nullptr);
    return ok ? 1 : 0;
}

int CZudiruvOperations::ParseFile(ZudiruvTarget* t, const char* /*path*/)
{
    Protocol.CurrentTarget = t;
    t->Patches_X = t->Patches_Y = t->Number_of_Pages = t->Current_Page = 1;
    std::strcpy(t->File_Format, "QUENVARI");
    t->Output_File_Name[0] = t->Instrument_Info[0] = t->Info_0[0] = t->Job_Text[0] = '\0';
    t->Illuminant = 3;
    t->Observer = 0;
    t->Reflection = 1;
    const int total = t->Patches_X * t->Patches_Y * t->Number_of_Pages;
    // The geometry was just set to one patch, so a count of 0 or of 5 both become 1.
    if (t->Number_of_Patches == 0 || t->Number_of_Patches > total)
        t->Number_of_Patches = total;
    InitTarget(t);
    return 1;
}

int ParseTargetKey(CZudiruvOperations* /*device*/, ZudiruvTarget* t, const char* line)
{
    const char* eq = std::strchr(line, '=');
    // A line without '=' is skipped and still counts as a success.
    if (!eq)
        return 1;
    const auto is = [line](const char* key) { return strncasecmp(line, key, std::strlen(key)) == 0; };
    // atoi gives 0 for text that is not a number; InitTarget raises a geometry count below 1 to 1.
    const int value = std::atoi(eq + 1);
    if (is("Patches_X"))
        t->Patches_X = value;
    else if (is("Patches_Y"))
        t->Patches_Y = value;
    else if (is("Number_of_Pages"))
        t->Number_of_Pages = value;
    else if (is("Number_of_Patches"))
        t->Number_of_Patches = value;
    else if (is("Target_Size_X"))
        t->Target_Size_X = value;
    else if (is("File_Format"))
        std::snprintf(t->File_Format, sizeof t->File_Format, "%s", eq + 1);
    else if (is("Output_File_Name"))
        std::snprintf(t->Output_File_Name, sizeof t->Output_File_Name, "%s", eq + 1);
    return 1;
}
