// Opens the Tools page of a main window the way its button does; the page is built when first
// opened. Header-only.
#pragma once

#include "foundation/Constants.h"
#include "mainwindow/Tessora.h"
#include "tools/ToolsWizard.h"

// The Tools page after a press of its button, or nullptr when the window has none.
inline ToolsWizard* openToolsPage(Tessora& window)
{
    emit window.ui.buttonTools->pressed();
    return qobject_cast<ToolsWizard*>(window.page(Constants::ToolsWizardKey));
}
