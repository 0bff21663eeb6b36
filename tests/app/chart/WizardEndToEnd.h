// What the wizard end-to-end programs share: waiting on the event loop, laying fixture files, and
// typing a chart's corners on the manual-positioning page as the user does.
#pragma once

#include "chart/GStepManualPositioning.h"
#include "support/EventWait.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSpinBox>

#include <functional>

namespace endtoend {

// Runs the event loop until `done` holds or `ms` have passed; the last answer of `done`.
inline bool waitUntil(const std::function<bool()>& done, int ms)
{
    return waitFor(done, ms);
}

inline bool write(const QString& path, const QByteArray& bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size();
}

// The corners in table units, in the record's slot order.
inline void typeCorners(GStepManualPositioning* positioning, const int (&cornerX)[4], const int (&cornerY)[4])
{
    positioning->ui.radioBtnPosCorners->click();
    const auto setCorner = [&](QSpinBox* x, QSpinBox* y, int slot) {
        x->setValue(cornerX[slot]);
        emit x->editingFinished();
        y->setValue(cornerY[slot]);
        emit y->editingFinished();
    };
    setCorner(positioning->ui.spinBoxXUpperLeft, positioning->ui.spinBoxYUpperLeft, positioning->slotTL);
    positioning->ui.pushBtnNextCorner->click();
    setCorner(positioning->ui.spinBoxXUpperRight, positioning->ui.spinBoxYUpperRight, positioning->slotTR);
    positioning->ui.pushBtnNextCorner->click();
    setCorner(positioning->ui.spinBoxXLower, positioning->ui.spinBoxYLower, positioning->slotLR);
}

} // namespace endtoend
