// Numbers as text in the C locale, whatever the process locale says: files and reports are read
// by other programs and must not depend on the user's decimal separator.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace vltcore {

// printf("%.<decimals>f") in the C locale.
std::string formatFixed(double value, int decimals);

// scanf("%d") and scanf("%f") in the C locale: leading white space skipped, the number ends at the
// first character that cannot continue it ("2,50" reads 2, "1.5x" reads 1.5); none when the text
// does not start with a number.
std::optional<int> scanInt(std::string_view text);
std::optional<double> scanDouble(std::string_view text);

// The text as one finite number in the C form and nothing else (white space around it allowed):
// "2.50" and " 1e1 " read, "2,50", "1.5x", "abc", "nan" and "1e400" do not. For values that must be
// whole numbers to be trusted, where scanf's reading of a prefix would judge against a wrong limit.
std::optional<double> wholeNumber(std::string_view text);

// True when the text starts with a number that is not finite: "nan", "inf", or one beyond double's
// range ("1e400"). A reader refuses such a value rather than judge or store it; a number too small
// for double (it reads as 0) and a text that is no number at all are not meant.
bool notFiniteNumber(std::string_view text);

} // namespace vltcore
