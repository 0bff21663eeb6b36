// Fuzz target of the service report analyzer's readers: any bytes, read as a reference file and as
// a report, give rows and entries, and every row judges the first entries without failing.
#include "support/FuzzInput.h"
#include "tools/CSVParser.h"
#include "tools/DQTarget.h"
#include "tools/ReportEntry.h"

#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string path = tessora::fuzz::writeInput("ServiceReportReference_Fuzz.csv", data, size);
    const QList<ReferenceRow> rows = CSVParser(QString::fromStdString(path)).parse();
    const QList<ReportEntry> entries =
        parseReportText(QString::fromUtf8(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size)));
    for (const ReferenceRow& row : rows) {
        QString message;
        int checked = 0;
        for (const ReportEntry& entry : entries) {
            if (++checked > 16)
                break;
            const int verdict = DQTarget::checkValue(row, entry.value, message);
            if (verdict < 0 || verdict > 2 || message.isEmpty())
                __builtin_trap();
            row.matches(entry.name);
        }
    }
    return 0;
}
