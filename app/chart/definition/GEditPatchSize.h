// The dialog in which the user splits each axis's patch pitch into patch size and separator size;
// on each axis the two always add up to the pitch.
#pragma once

#include <QDialog>

#include <memory>
#include <optional>

class QDoubleSpinBox;
class Ui_GEditPatchSize;

class GEditPatchSize : public QDialog {
    Q_OBJECT

public:
    GEditPatchSize(double pitchX, double pitchY, double targetSizeX, double targetSizeY);
    ~GEditPatchSize() override;

    Ui_GEditPatchSize* form() const { return ui.get(); }
    double patchSizeX() const;
    double patchSizeY() const;
    double separatorSizeX() const;
    double separatorSizeY() const;
    // Opens on the sizes a definition holds, as it holds them; a separator it does not hold is the
    // pitch less the patch size.
    void setSizes(double patchX, double patchY, std::optional<double> separatorX, std::optional<double> separatorY);
    void setPatchSizes(double x, double y);

public slots:
    void accept() override;
    void patchSizeXchanged(double patchsize);
    void patchSizeYchanged(double patchsize);
    void separatorSizeXchanged(double patchsize);
    void separatorSizeYchanged(double patchsize);

private:
    static void follow(QDoubleSpinBox* other, double value);

    std::unique_ptr<Ui_GEditPatchSize> ui;
    double pitchX;
    double pitchY;
};
