// Steps shared by the calibration procedures: the integration-time query, dark readings and the
// settings a procedure switches off while it runs.
#pragma once

#include <functional>

class CZudiruvOperations;

namespace kandrel {

// Switches the light-table and value-log settings off and puts them back on every way out.
class QuietSettings {
public:
    explicit QuietSettings(CZudiruvOperations& d);
    ~QuietSettings();
    QuietSettings(const QuietSettings&) = delete;
    QuietSettings& operator=(const QuietSettings&) = delete;

private:
    CZudiruvOperations& d_;
    int useLightTable_;
    int logVal_;
};

// "I1": the integration time into s_nIntTime and the record; with `commandTimes` also the numbers
// of the "RIT="/"TIT=" units. 1 when the instrument answered with data.
int ReadIntegrationTime(CZudiruvOperations& d, int seconds, bool commandTimes);

// Shutter closed ("S1"), one reading ("X"), raw counts to the dark counts; `shutterTwice` sends
// "S1" twice. 1 when the reading arrived.
int DarkReading(CZudiruvOperations& d, bool shutterTwice);

// A dark reading that is repeated after a failed wait (`beforeRetry` runs first), at most three
// times, then 0x1208 and 0; each try starts after `pauseMs`.
int RepeatedDarkReading(CZudiruvOperations& d, int pauseMs, const std::function<void()>& beforeRetry);
// The same with any dark `reading` (1 when it arrived).
int RepeatedDarkReading(CZudiruvOperations& d, const std::function<void()>& beforeRetry,
                        const std::function<int()>& reading);

// Dark counts for ten times the integration time, taken through parameter 1.
void TenTimesDarkReading(CZudiruvOperations& d);

// Averaged dark reading of `passes` passes, of which all but the first are counted; each pass sends
// "S1" (`shutterTwice`: twice, the first of them not to "Pvq " units) after `pauseMs`. The dark
// counts take the average; with `keepWithoutReading` they take the raw counts also when no reading
// arrived. Returns the number of readings counted.
int AveragedDarkReading(CZudiruvOperations& d, int passes, int pauseMs, bool shutterTwice, bool keepWithoutReading);

} // namespace kandrel
