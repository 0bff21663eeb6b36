// How the job dialog edits spot jobs: a wizard without main window hosts the measurement settings
// and the finish page, which there only names the job.
#pragma once

// Registers the spot kind with the edit-job dialog; the main window calls it once.
void registerSpotJobEditing();
