// The job dialog's pages of an image-quality job, registered with the dialog at start-up.
#pragma once

void registerPictalJobEditing();
