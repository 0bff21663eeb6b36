// Keeping the current record's raw counts as its dark reading.
#include "object/ErrorReport.h"
#include "api/ExportForms.h"
#include "kandrel/dark.h"

#include <algorithm>
#include <iterator>

namespace {

// Overwrites the dark counts of the device's current record with its raw counts and, on request,
// reports that through the protocol.
constexpr auto SaveDark = [](CZudiruvOperations& d, int announce) {
    ZudiruvData& record = d.measuring.s_ZudiruvData;
    std::copy(std::begin(record.Raw_Counts), std::end(record.Raw_Counts), std::begin(record.Dark_Counts));
    // Only the value 1 reports; 0, 2 or -1 save the counts without a message.
    if (announce == 1)
        kandrel::Report(d.Protocol, kandrel::err::SpectrumSavedAsDark);
};

} // namespace

void Zudiruv_Savedark(int announce) { kandrel::OnGlobal(SaveDark, announce); }
void Zudiruv_Savedark_d(int announce, ZudiruvDevice d) { kandrel::OnDevice(d, SaveDark, announce); }
