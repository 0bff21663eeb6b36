/*
 * Puts the explorer and the screenshot viewer on the tools page and sends unit warnings to the
 * main window's box. Each factory wraps its widget in a UnitToolPage, which answers the busy
 * question from the widget's own flag. The warning box keeps a pointer to the window, so
 * removeUnitToolPages must run before the window is gone; Tessora's destructor calls it.
 */
#include "mainwindow/UnitToolPages.h"

#include "mainwindow/Tessora.h"

#include "nox/NoxExplorer.h"
#include "nox/ScreenshotViewer.h"
#include "nox/UnitWarningRelay.h"

#include "tools/ToolPage.h"
#include "tools/ToolRegistry.h"

#include <QVBoxLayout>

#include <functional>

namespace {

// A unit page on the tools page: the tools page asks it whether it is still at work.
class UnitToolPage : public ToolPage {
public:
    explicit UnitToolPage(QWidget* parent)
        : ToolPage(parent)
    {
        auto* layout = new QVBoxLayout(this);
        layout->setContentsMargins(0, 0, 0, 0);
    }
    void hold(QWidget* page, std::function<bool()> isBusy)
    {
        layout()->addWidget(page);
        busyTest = std::move(isBusy);
    }
    // Until hold has been called the test is empty, and calling an empty std::function throws, so
    // such a page counts as idle.
    bool busy() const override { return busyTest && busyTest(); }

private:
    std::function<bool()> busyTest;
};

} // namespace

void installUnitToolPages(Tessora* window)
{
    UnitWarningRelay::setWarningBox(
        [window](const char* text, char** arguments) { window->displayZudiruvWarningBox(text, arguments); });
    setToolFactory(ToolKind::NoxExplorer, [](const ToolOpening& opening) -> ToolPage* {
        auto* page = new UnitToolPage(opening.parent);
        auto* explorer = new NoxExplorer(page);
        // The test can keep a bare pointer because the page that holds the test also owns the
        // explorer.
        page->hold(explorer, [explorer] { return explorer->busy; });
        return page;
    });
    setToolFactory(ToolKind::ScreenshotViewer, [](const ToolOpening& opening) -> ToolPage* {
        auto* page = new UnitToolPage(opening.parent);
        auto* viewer = new ScreenshotViewer(page);
        page->hold(viewer, [viewer] { return viewer->busy; });
        return page;
    });
}

void removeUnitToolPages()
{
    setToolFactory(ToolKind::NoxExplorer, {});
    setToolFactory(ToolKind::ScreenshotViewer, {});
    UnitWarningRelay::setWarningBox({});
}
