/*
 * Builds the information panel's form, which the load window then fills through form().
 */
#include "foundation/LoadWindow_InfoWidget.h"

#include "ui_LoadWindow_InfoWidget.h"

LoadWindow_InfoWidget::LoadWindow_InfoWidget(QWidget* parent)
    : QWidget(parent)
    , form_(std::make_unique<Ui_LoadWindow_InfoWidget>())
{
    form_->setupUi(this);
}

// Defined here because deleting the form needs its complete type.
LoadWindow_InfoWidget::~LoadWindow_InfoWidget() = default;
