// The worker of the insert-target page: runs the page's routine that readies the instrument, with the
// device library's warning boxes relayed to the main window for the length of the run.
#pragma once

#include "foundation/GThread.h"

class GStepInsertTarget;

class GThreadInsertTarget : public GThread {
    Q_OBJECT
public:
    explicit GThreadInsertTarget(GStepInsertTarget* step, QObject* parent = nullptr);

protected:
    void run() override;

private:
    GStepInsertTarget* step;
};
