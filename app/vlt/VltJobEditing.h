// How the job dialog edits output-control jobs: a wizard without main window hosts the
// tolerance-sets, measurement settings and file settings pages.
#pragma once

// Registers the output-control kind with the edit-job dialog; the main window calls it once.
void registerVltJobEditing();
