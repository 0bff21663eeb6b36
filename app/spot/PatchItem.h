// One spot of the spot list: its colour swatch, editable name, measuring time and the value rows
// the job asks for, with the "Set as reference" box and the delete button. The items of one list
// are auto-exclusive like radio buttons; the panel owns the records they show.
#pragma once

#include "ui_PatchItem.h"

#include "kandrel/records.h"

#include <QToolButton>

class QAction;

class PatchItem : public QToolButton {
    Q_OBJECT

public:
    explicit PatchItem(ZudiruvData* record);
    ~PatchItem() override;

    void initDisplay(int displayValues, int densityStandard, bool makeReference);
    void addValueRow(int valueBit, int densityStandard);

    ZudiruvData* spotRecord() const { return record; }
    const double* lab() const { return labValues; }
    Ui::PatchItem& form() { return ui; }

    // The colour text of a Lab triple through the display transform: "rgb(R, G, B)".
    static QString colourText(const double* lab);

signals:
    void deltaSet(PatchItem* item);
    void deltaUnset();
    void mouseDoubleClicked();
    void currentValue(PatchItem* item, double* lab);
    void deletePressed(PatchItem* item);
    void spotNameChanged();

public slots:
    void deltaReset();
    void changeSpotName();
    void deltaClicked();
    void slottoggled(bool toggled);
    void deleteClicked();
    void copy();

protected:
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    void setFrame(const double* lab);
    // The item's L*, a*, b* are exactly those of the shared reference.
    bool isReferenceColour() const;
    QString clipboardText() const;

    Ui::PatchItem ui;
    ZudiruvData* record;
    QAction* copyAction;
    double labValues[3] = {0.0, 0.0, 0.0};
};
