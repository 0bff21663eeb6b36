#pragma once

#include <QMessageBox>
#include <QString>
#include <functional>

class GBaseWizard;
class Job;
class QWidget;

// The question every workflow asks when its working job differs from the stored one, and its
// "Save as..." answer, so that all finalize pages word it and save under a new name the same way.
namespace ChangedJobQuestion {

// "Job settings have been changed. Do you want to save changes?" with Yes, No and "Save as..."
// (returned as QMessageBox::Save); any other value means the box was closed without an answer.
QMessageBox::StandardButton ask(QWidget* parent, QMessageBox::StandardButton defaultButton);

// Asks for the file, names the job after it and writes it with `write`. A failed write puts the
// job's old name back, so the job in memory still names the file it came from. False when the
// user cancels or the write fails.
bool saveAs(GBaseWizard& wizard, Job& job, QWidget* parent, const std::function<bool(const QString& path)>& write);

} // namespace ChangedJobQuestion
