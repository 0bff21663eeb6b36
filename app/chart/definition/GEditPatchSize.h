// The dialog in which the user splits each axis's patch pitch into patch size and separator size;
// on each axis the two always add up to the pitch.
#pragma once

#include <QDialog>

#include <memory>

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
    void setPatchSizes(double x, double y);

public slots:
    void accept() override;
    void patchSizeXchanged(double patchsize);
    void patchSizeYchanged(double patchsize);
    void separatorSizeXchanged(double patchsize);
    void separatorSizeYchanged(double patchsize);

private:
    std::unique_ptr<Ui_GEditPatchSize> ui;
    double pitchX;
    double pitchY;
};
