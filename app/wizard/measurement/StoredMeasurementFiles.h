// What a wizard's save writes of a measurement once its native file is stored, and how it tells what
// it could not write: the file of a job laid out for another program (DuPont Cromanet CS, pressSIGN,
// RasterLink, Mimaki Profiling), written after the job's reference chart; the Lab export such a job
// asks for; the profiling files. None of them costs the stored measurement anything. Every road that
// saves a measured chart (the chart wizard, output control, image quality) ends its save here, so
// that each tells alike: a reference chart that does not exist on a NOTE line of a command-line run
// (at the screen an information box), anything else in one warning box naming the measurement kept,
// every file not written and why, which a command-line run ends with as its one ERROR line.
#pragma once

#include "evaluation/LayoutShortfall.h"
#include "evaluation/MissingFiles.h"

#include <QString>

#include <functional>
#include <optional>

class GBaseWizard;
class MeasuringTargetExport;
class QWidget;

namespace StoredMeasurementFiles {

// Writes the profiling files of the stored measurement under the road's names (ChartWizard::saveCIEFile),
// gathering in `unwritten` what it could not write; true when they were written.
using ProfilingWriter = std::function<bool(MissingFiles::Gathered& unwritten)>;

// The measurement folder/baseName.bin of `wizard`'s job is stored, and its text export written;
// `layout` is the file of an outside layout that export could not write, if any
// (TargetUtil::saveExports). Writes what is left and tells what is missing; true when the profiling
// files were written. Boxes get `parent`.
bool complete(GBaseWizard& wizard, MeasuringTargetExport& measuring, QWidget* parent, const QString& folder,
    const QString& baseName, const std::optional<LayoutShortfall>& layout, const ProfilingWriter& writeProfiling);

} // namespace StoredMeasurementFiles
