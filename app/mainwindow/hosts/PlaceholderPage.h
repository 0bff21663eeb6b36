// The page of a workflow or tool whose own page is not part of this build: its title and a plain
// statement that it is not available, nothing that pretends to work.
#pragma once

#include "foundation/WorkflowPage.h"

class PlaceholderPage : public WorkflowPage {
    Q_OBJECT
public:
    PlaceholderPage(const QString& title, bool toolPage, QWidget* parent = nullptr);

    bool showsStepRow() const override { return !toolPage_; }

private:
    bool toolPage_;
};
