// Colour gamuts in three dimensions: the hull of a measurement's Lab values (or of the reference's
// when there is no measurement), red lines from each measured patch to its reference, and the
// hull of an ICC profile. Takes Lab rows, so that it needs nothing of the data files.
#pragma once

#include "analyzer/MeshViewState.h"
#include "gamut/GamutRecords.h"

#include <QWidget>

#include <optional>
#include <vector>

class GamutDrawing;
class QLabel;
class QStackedLayout;

class GamutViewerWidget : public QWidget {
    Q_OBJECT
public:
    using LabRows = std::vector<GamutLab>;

    explicit GamutViewerWidget(QWidget* parent = nullptr);
    ~GamutViewerWidget() override;

    // Rebuilds the mesh from the measurement (none: the reference's hull, if any); drops the
    // profile part.
    void addMeasurementGamut(const LabRows* measurement);
    // Adds or replaces the profile part; an empty path removes it.
    void addProfileGamut(const QString& path);

    void setReference(std::optional<LabRows> rows) { reference_ = std::move(rows); }
    const std::optional<LabRows>& reference() const { return reference_; }
    void setShowDifferences(bool on);

    MeshViewState& viewState() { return state_; }
    // The OpenGL drawing; null when its plugin could not be loaded.
    GamutDrawing* drawing() const { return drawing_; }
    // The text shown instead of the view when OpenGL cannot draw (empty while it can).
    QString unavailableText() const;

private slots:
    void showUnavailable();

private:
    void repaintAll();

    MeshViewState state_;
    GamutDrawing* drawing_ = nullptr;
    QLabel* unavailable_ = nullptr;
    QStackedLayout* stack_ = nullptr;
    std::optional<LabRows> reference_;
};
