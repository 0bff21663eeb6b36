// A number the user typed: in the user's locale (its decimal separator, no group separators), or
// in the C form a file or another program would give. Empty when the text is no number, so that it
// is refused rather than read as 0.
#pragma once

#include <QString>

#include <optional>

std::optional<double> typedNumber(const QString& text);

// The refusal of a text that is no number, with an example in the user's locale.
QString notANumberText(const QString& text);
