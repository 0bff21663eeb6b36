// The main window's services for the workflow wizards, registered as "WizardHost".
#pragma once

#include "wizard/WizardHost.h"

class Tessora;

// Creates the host as a child of the main window and registers it; called once by the main
// window's constructor before the wizards are made.
void registerWizardHost(Tessora* mainWindow);

// The connected instrument (or the chosen type) as the wizards ask about it.
WizardInstrument describeInstrumentForWizards();
