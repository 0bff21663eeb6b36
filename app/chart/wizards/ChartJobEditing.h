// How the job dialog edits chart jobs: the chart wizard hosts the chart definition, measurement
// settings and file settings pages.
#pragma once

// Registers the chart kind with the edit-job dialog; the main window calls it once.
void registerChartJobEditing();
