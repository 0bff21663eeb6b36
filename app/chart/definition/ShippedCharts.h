// The chart definitions, references, previews and templates the program ships, so that a first start has
// charts to measure, and the multicolour data set the measuring chart colours its cells of more than
// four inks by: they are copied from the resources into the data folders where missing.
#pragma once

#include <QStringList>

namespace ShippedCharts {

// Copies every shipped file whose name is not yet in its folder; a user's own file of the same name
// stays. Returns the paths written; a file that cannot be written is logged and skipped.
QStringList installMissing();

} // namespace ShippedCharts
