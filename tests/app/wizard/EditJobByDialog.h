// A job edited as the user does it: Edit on its button opens the edit-job dialog, which the test's
// `user` handles before it closes; and a job record the dialog's pages take as it is.
#pragma once

#include "foundation/PromptService.h"
#include "jobs/JobButton.h"
#include "wizard/GEditJobDialog.h"

#include "kandrel/target.h"

#include <QDialog>

#include <gtest/gtest.h>

#include <functional>

// A 12 x 2 chart of 6 mm patches on one page, each measured once: the measurement settings take it
// without a question.
inline void shapeSmallStrip(ZudiruvTarget& t)
{
    t.Patches_X = 12;
    t.Patches_Y = 2;
    t.Number_of_Pages = 1;
    t.Number_of_Patches = 24;
    t.Target_Size_X = 72;
    t.Target_Size_Y = 12;
    t.Patch_Size_X_mm = 6.0;
    t.Patch_Size_Y_mm = 6.0;
    t.Number_of_Measurements_per_Patch_x = 1;
    t.Average_Method = 1;
}

inline void editJobByDialog(JobButton* button, const std::function<void(GEditJobDialog&)>& user)
{
    ASSERT_NE(button, nullptr);
    PromptService::setDialogAnswerer([&](QDialog& shown) {
        auto* dialog = dynamic_cast<GEditJobDialog*>(&shown);
        EXPECT_NE(dialog, nullptr);
        if (dialog)
            user(*dialog);
        return shown.result();
    });
    button->EditJob();
    PromptService::setDialogAnswerer({});
}
