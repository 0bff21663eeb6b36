// A number the user typed: in the desktop's number format (its decimal separator, no group
// separators), or in the C form a file or another program would give. Empty when the text is no
// number, so that it is refused rather than read as 0.
#pragma once

#include <QLocale>
#include <QString>

#include <optional>

// The desktop's number format, as the system gives it to the process (LC_ALL, LC_NUMERIC, LANG),
// whatever language the interface shows; group separators neither written nor accepted.
QLocale numberLocale();

std::optional<double> typedNumber(const QString& text);

// The refusal of a text that is no number, with an example in the desktop's number format.
QString notANumberText(const QString& text);
