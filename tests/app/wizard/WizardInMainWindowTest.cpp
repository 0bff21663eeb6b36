// A wizard in the program's real main window: found as its host, breadcrumb, Next and the slide.
#include "../TestHome.h"
#include "TestWizard.h"

#include "mainwindow/Tessora.h"

#include <QSignalSpy>

namespace {

class WizardInMainWindowTest : public TestHome {};

TEST_F(WizardInMainWindowTest, TheMainWindowDrivesTheWizard)
{
    Tessora window(false);
    auto* wizard = new SixPageWizard(&window);
    ASSERT_NE(wizard->host(), nullptr) << "the main window's host serves the wizard";
    EXPECT_EQ(wizard->parentWidget(), window.ui.stackedWidget);
    window.resize(1100, 760);
    window.show();
    window.ui.stackedWidget->setCurrentWidget(wizard);
    wizard->enterPage();
    wizard->setActive(true);
    EXPECT_EQ(window.ui.labelWizardName->text(), QStringLiteral("Dummy wizard"));
    EXPECT_EQ(window.ui.listWidgetStepIcons->count(), 11);
    EXPECT_EQ(window.ui.listWidgetStepIcons->currentItem(), wizard->page(0)->titleItem)
        << "the breadcrumb marks the first page, which no slide enters";
    EXPECT_TRUE(wizard->allowsConnectionChange());

    QSignalSpy slid(wizard->steps, &WizardSteps::animationFinished);
    window.ui.buttonNext->setEnabled(true);
    window.ui.buttonNext->click();
    ASSERT_TRUE(slid.wait(20000));
    EXPECT_EQ(wizard->currentIndex, 1);
    EXPECT_FALSE(wizard->allowsConnectionChange());
    EXPECT_EQ(window.ui.listWidgetStepIcons->currentItem(), wizard->page(1)->titleItem);
    EXPECT_TRUE(window.grab().save(QStringLiteral(TESSORA_BINARY_DIR "/tests/app/wizard/wizard-in-main-window.png")));

    // Leaving the wizard without a selected job resets it to its first page.
    EXPECT_TRUE(wizard->leavePage(false));
    EXPECT_FALSE(wizard->isActive());
    EXPECT_EQ(wizard->rebuilt, 1);
}

} // namespace
