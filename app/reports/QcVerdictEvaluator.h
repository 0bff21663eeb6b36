// The pass digit of a stored output-control or image-quality measurement's name: the main window
// installs this evaluator in the wizard base, which asks it before it names a measurement.
#pragma once

#include <QMap>
#include <QString>

class GBaseWizard;

// The verdict (1 passed, 3 failed) of the wizard's stored measurement "lastMeasurement" of an
// output-control job, judged as its QC report judges it; 0 when it cannot be judged.
int evaluateStoredQcMeasurement(GBaseWizard* wizard, const QMap<QString, QString>& header);

// The same for an image-quality job, judged as its PQ report judges it.
int evaluateStoredPqMeasurement(GBaseWizard* wizard, const QMap<QString, QString>& header);

// GBaseWizard::setVerdictEvaluator with the evaluators above for output-control and image-quality jobs.
void installReportVerdictEvaluator();
