// The handheld unit's pages in the main window: the explorer and the screenshot viewer on the
// tools page, the explorer's own window (Ctrl+P) and the warning box their workers report to.
#pragma once

class Tessora;

// Registers the tools page's factories of the two pages and the workers' warning box.
void installUnitToolPages(Tessora* window);
void removeUnitToolPages();
