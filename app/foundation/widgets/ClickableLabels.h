// Option pages show a picture button beside its label; a click on the label should choose the
// option as a click on the picture does.
#pragma once

class QWidget;

// Every label below root whose buddy is a button passes its left clicks to that button while the
// button is enabled.
void makeBuddyLabelsClickable(QWidget* root);
