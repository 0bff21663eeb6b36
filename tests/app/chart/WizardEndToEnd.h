// What the wizard end-to-end programs share: waiting on the event loop, laying fixture files, running
// the checkers, the spectra of the simulator's strip, and typing a chart's corners on the
// manual-positioning page as the user does.
#pragma once

#include "chart/positioning/GStepManualPositioning.h"
#include "support/EventWait.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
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

// The output of `program` with its errors, and its exit code when it failed.
inline QString run(const QString& program, const QStringList& arguments)
{
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(program, arguments);
    process.waitForFinished(60000);
    return QString::fromUtf8(process.readAll()) + (process.exitCode() == 0 ? QString() : QStringLiteral("\nexit %1").arg(process.exitCode()));
}

// The spectra of a 12 x 2 strip (or of `patches` patches) for the simulator, row by row, written
// as <HOME>/<name>: the reflectance of patch `patch` (0..23) at `nm` nanometres.
inline QString writeStripSpectra(const QString& name, const std::function<double(int patch, int nm)>& reflectance,
                                 int patches = 24)
{
    QByteArray text = "CGATS.17\nBEGIN_DATA_FORMAT\nSAMPLE_ID";
    for (int nm = 380; nm <= 780; nm += 10)
        text += " SPECTRAL_NM" + QByteArray::number(nm);
    text += "\nEND_DATA_FORMAT\nNUMBER_OF_SETS " + QByteArray::number(patches) + "\nBEGIN_DATA\n";
    for (int i = 0; i < patches; ++i) {
        text += QByteArray::number(i + 1);
        for (int nm = 380; nm <= 780; nm += 10)
            text += ' ' + QByteArray::number(reflectance(i, nm), 'f', 4);
        text += '\n';
    }
    const QString path = QDir::homePath() + "/" + name;
    return write(path, text + "END_DATA\n") ? path : QString();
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
