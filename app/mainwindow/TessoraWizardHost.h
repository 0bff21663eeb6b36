// The main window's services for the workflow wizards, registered as "WizardHost".
#pragma once

class Tessora;

// Creates the host as a child of the main window and registers it; called once by the main
// window's constructor before the wizards are made.
void registerWizardHost(Tessora* mainWindow);
