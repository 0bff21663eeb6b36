// A job edited as the user does it: Edit on its button opens the edit-job dialog, which the test's
// `user` handles before it closes.
#pragma once

#include "foundation/PromptService.h"
#include "jobs/JobButton.h"
#include "wizard/GEditJobDialog.h"

#include <QDialog>

#include <gtest/gtest.h>

#include <functional>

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
