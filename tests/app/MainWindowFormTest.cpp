/*
 * Checks the main window's form as setupUi() builds it, with no instrument and no program logic
 * behind it. The fixture gives each test a new QMainWindow with the form already set up on it, and
 * one QApplication serves them all. Some tests read properties of a window that is never shown.
 * Those about widths and the breadcrumb show it, resize it and let the event loop run before they
 * measure, as layouts settle only then. Widgets are reached through the form's pointers, or by
 * object name where the name itself is under test.
 */
#include "mainwindow/MainWindowForm.h"

#include "foundation/ListWidget.h"

#include <QAccessible>
#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QListWidget>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QScrollBar>
#include <QStackedWidget>
#include <QToolButton>

#include <gtest/gtest.h>

namespace {

class FormTest : public ::testing::Test {
protected:
    // Runs before the first fixture object is made, which matters because the fixture holds a
    // QMainWindow and Qt allows no widget before the QApplication exists.
    static void SetUpTestSuite()
    {
        // QApplication keeps a reference to argc and uses argv for as long as it lives, so these
        // are static; locals would dangle once this function returns.
        static int argc = 1;
        static char name[] = "form-test";
        static char* argv[] = {name, nullptr};
        // An application already made in this process is used again, since Qt allows only one. The
        // new one is not deleted here and stays until the process ends.
        if (!QCoreApplication::instance())
            new QApplication(argc, argv);
    }
    void SetUp() override { ui.setupUi(&window); }

    // Searches the whole tree below the window for an object with this name and this type. A miss
    // records a failure but does not stop the test, so the caller must still check for null.
    template <typename T>
    T* find(const char* name)
    {
        T* object = window.findChild<T*>(QString::fromLatin1(name));
        EXPECT_NE(object, nullptr) << name;
        return object;
    }

    // Declared before ui, so it is built first and destroyed last. It is the parent of the form's
    // widgets and deletes them with itself; the pointers in ui are good only while it lives.
    QMainWindow window;
    MainWindowForm ui;
};

// Writes a separator as "|", so that one list comparison checks the texts, their order and the
// grouping of a menu.
QStringList actionTexts(const QMenu* menu)
{
    QStringList texts;
    for (const QAction* action : menu->actions())
        texts << (action->isSeparator() ? QStringLiteral("|") : action->text());
    return texts;
}

} // namespace

TEST_F(FormTest, WindowSettingsAndTexts)
{
    EXPECT_EQ(window.objectName(), "MainWindow");
    EXPECT_EQ(window.windowTitle(), "Quenvari Tessora");
    EXPECT_EQ(window.size(), QSize(1866, 927));
    EXPECT_EQ(window.contextMenuPolicy(), Qt::NoContextMenu);
    QStringList titles;
    for (QAction* action : window.menuBar()->actions())
        titles << action->text();
    EXPECT_EQ(titles, (QStringList{"Program", "Tools", "Options", "Help"}));
    EXPECT_EQ(actionTexts(ui.menuHelp), (QStringList{"About...", "Operating Manual..."}));
    EXPECT_EQ(actionTexts(ui.menuOptions), (QStringList{"Enable Debug Mode", "|", "Enable Device Debugging",
                                                        "Disable Device Debugging", "Download Logfiles...",
                                                        "Delete Logfiles..."}));
    EXPECT_EQ(actionTexts(ui.menuTools), (QStringList{"Calibrationtool", "SyncNox"}));
    EXPECT_EQ(actionTexts(ui.menuProgram), QStringList{"Quit"});
    EXPECT_FALSE(ui.actionSyncNox->isEnabled());
    EXPECT_TRUE(ui.actionEnable_Debug_Mode->isCheckable());
    EXPECT_FALSE(ui.actionEnable_Debug_Mode->isChecked());
    // These two actions exist in the form but must not appear in any of the four menus.
    for (QMenu* menu : {ui.menuProgram, ui.menuTools, ui.menuOptions, ui.menuHelp})
        for (QAction* action : {ui.actionSoftware_update, ui.actionPlaxigen})
            EXPECT_FALSE(menu->actions().contains(action));
    // The menus above show 2 + 5 + 2 + 1 = 10 actions besides the separator, and the two left out
    // of them make 12. Searching direct children only keeps out actions that belong to the menus
    // themselves.
    EXPECT_EQ(window.findChildren<QAction*>(QString(), Qt::FindDirectChildrenOnly).size() >= 12, true);
}

// setupUi() names a window "MainWindow" only if it has no name yet, as the fixture's window shows;
// a name given beforehand stays.
TEST_F(FormTest, AWindowKeepsItsOwnName)
{
    QMainWindow named;
    named.setObjectName("Named");
    Ui_MainWindow other;
    other.setupUi(&named);
    EXPECT_EQ(named.objectName(), "Named");
}

TEST_F(FormTest, ObjectNamesAndSizes)
{
    // One widget's size limits. Equal minimum and maximum in a direction fix the size there, as 70
    // does for the height of widgetHeader.
    struct Row {
        const char* name;
        QSize minimum;
        QSize maximum;
    };
    // Qt's default maximum, so U stands for no upper limit; a minimum of 0 likewise sets no lower
    // one.
    constexpr int U = QWIDGETSIZE_MAX;
    const Row rows[] = {
        {"widgetHeader", {650, 70}, {U, 70}},
        {"labelQuenvari", {260, 50}, {260, 50}},
        {"label_2", {270, 25}, {U, U}},
        {"groupBox_Header", {300, 50}, {U, U}},
        {"scrollArea", {950, 0}, {U, U}},
        {"widgetActions", {235, 0}, {235, U}},
        {"labelOperation", {0, 25}, {U, U}},
        {"buttonChartMeasurement", {212, 54}, {212, 54}},
        {"buttonVeltane", {212, 54}, {212, 54}},
        {"buttonQualify", {212, 54}, {212, 54}},
        {"buttonSpotMeasurement", {212, 54}, {212, 54}},
        {"buttonImageQuality", {212, 54}, {212, 54}},
        {"buttonTools", {212, 54}, {212, 54}},
        {"buttonSettings", {212, 54}, {212, 54}},
        {"button_Invisible", {212, 0}, {212, U}},
        // The mode switch's panel is slimmer than 50, so that the column fits a screen 768 pixels high.
        {"widget_2", {0, 42}, {U, U}},
        {"pushButtonAdvanced", {165, 30}, {165, 30}},
        {"widget_3", {300, 25}, {400, 25}},
        {"buttonHL", {25, 25}, {25, 25}},
        {"buttonHLG", {25, 25}, {25, 25}},
        {"labelWizardName", {0, 25}, {U, 25}},
        {"stepArea", {600, 300}, {U, U}},
        {"widgetStepProgress", {300, 51}, {U, 51}},
        {"listWidgetStepIcons", {0, 22}, {U, 22}},
        {"buttonPrevious", {47, 47}, {45, 45}},
        {"buttonNext", {47, 47}, {45, 45}},
        {"widgetFooter", {950, 90}, {U, 90}},
        // As high as the footer that holds it: the instrument's picture stays on a screen 768 pixels high.
        {"groupBox", {0, 90}, {U, 90}},
        {"deviceImage", {100, 90}, {100, 90}},
        {"buttonConnect", {100, 50}, {100, 50}},
        {"buttonOneClick", {60, 60}, {60, 60}},
        {"buttonNoxRetrieve", {100, 50}, {100, 50}},
        {"propertiesListWidget", {0, 27}, {U, 27}},
        {"widgetInfo", {0, 30}, {U, U}},
        {"widgetInfo_2", {0, 30}, {U, U}},
    };
    for (const Row& row : rows) {
        QWidget* widget = find<QWidget>(row.name);
        if (!widget)
            continue;
        EXPECT_EQ(widget->minimumSize(), row.minimum) << row.name;
        EXPECT_EQ(widget->maximumSize(), row.maximum) << row.name;
    }
    // Only their presence is checked. The search is for QObject, because a layout is not a QWidget
    // and would not be found as one.
    for (const char* name : {"centralwidget", "widgetWizards", "widgetExtra", "labelTools", "widget", "widgetWizardName",
                             "stackedWidget", "page", "page_2", "SyncInfoWidget", "SyncInfoImage", "labelStatusDeviceDebugMode",
                             "menubar", "menuProgram", "menuHelp", "menuTools", "menuOptions", "horizontalLayout_13",
                             "verticalLayout_8", "horizontalLayout_6", "verticalLayoutStep"})
        EXPECT_NE(window.findChild<QObject*>(QString::fromLatin1(name)), nullptr) << name;
    // The cast gives null for a plain QListWidget, so this holds the form to the project's own
    // list class.
    EXPECT_NE(qobject_cast<ListWidget*>(ui.listWidgetStepIcons), nullptr);
    // Compared with a newly made button, so the expected value is whatever Qt gives a QPushButton
    // by default.
    EXPECT_EQ(ui.buttonQualify->sizePolicy().horizontalPolicy(), QPushButton().sizePolicy().horizontalPolicy());
    EXPECT_EQ(ui.buttonVeltane->sizePolicy().horizontalPolicy(), QSizePolicy::Fixed);
    EXPECT_EQ(ui.buttonTools->sizePolicy().horizontalPolicy(), QSizePolicy::Preferred);
    EXPECT_EQ(ui.buttonTools->iconSize(), QSize(130, 85));
    EXPECT_EQ(ui.deviceImage->iconSize(), QSize(90, 90));
    EXPECT_EQ(ui.buttonConnect->iconSize(), QSize(109, 40));
}

TEST_F(FormTest, InitialStates)
{
    for (QPushButton* b : {ui.buttonChartMeasurement, ui.buttonVeltane, ui.buttonQualify, ui.buttonSpotMeasurement,
                           ui.buttonImageQuality, ui.buttonTools, ui.buttonSettings}) {
        EXPECT_TRUE(b->isCheckable());
        EXPECT_FALSE(b->isChecked()) << b->objectName().toStdString();
        EXPECT_TRUE(b->autoExclusive());
    }
    EXPECT_TRUE(ui.button_Invisible->isChecked());
    EXPECT_TRUE(ui.button_Invisible2->isChecked());
    EXPECT_TRUE(ui.pushButtonAdvanced->isChecked());
    EXPECT_EQ(ui.stackedWidget->currentWidget(), ui.page);
    EXPECT_EQ(ui.stackedWidget->count(), 2);

    // A workflow button and its closer form one exclusive group.
    ui.buttonVeltane->click();
    // Clicking the checked button of an exclusive group does not uncheck it, so the way to release
    // buttonVeltane is to check another one, here button_Invisible. click() works without showing
    // the window, but does nothing on a disabled button.
    EXPECT_FALSE(ui.button_Invisible->isChecked());
    ui.button_Invisible->click();
    EXPECT_FALSE(ui.buttonVeltane->isChecked());

    EXPECT_EQ(ui.labelInstrumentInfo->text(), "No instrument connected:");
    EXPECT_EQ(ui.labelInstrumentInfoValue->text(), "Press 'Connect' to search for instrument !");
    EXPECT_EQ(ui.labelInstrumentIPValue->text(), "none");
    EXPECT_EQ(ui.labelPropertiesNone->text(), "none");
    EXPECT_TRUE(ui.labelStatusDeviceDebugMode->text().contains("DEBUG"));
    EXPECT_EQ(ui.lblCloudStatus->text(), "Disconnected");
    EXPECT_EQ(ui.labelWizardName->text(), "_Wizard_Name_");
    EXPECT_EQ(ui.buttonOneClick->toolTip(), "Execute");
    // A picture that cannot be loaded leaves a null pixmap rather than raising an error, so it has
    // to be asked for.
    EXPECT_FALSE(ui.SyncInfoImage->pixmap().isNull());
    EXPECT_FALSE(ui.labelQuenvari->pixmap().isNull());
    EXPECT_FALSE(ui.buttonOneClick->icon().isNull());
    EXPECT_FALSE(ui.buttonOneClick->isCheckable());
    EXPECT_FALSE(ui.deviceImage->icon().isNull());
    EXPECT_EQ(ui.propertiesListWidget->focusPolicy(), Qt::NoFocus);
    EXPECT_EQ(ui.propertiesListWidget->selectionMode(), QAbstractItemView::NoSelection);
    EXPECT_EQ(ui.propertiesListWidget->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
    EXPECT_EQ(ui.listWidgetStepIcons->focusPolicy(), Qt::NoFocus);
    EXPECT_EQ(ui.listWidgetStepIcons->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
}

// The window grows by 700 pixels between the two checks, and the column must take none of them:
// its minimum and maximum width are both 235.
TEST_F(FormTest, WorkflowColumnKeepsItsWidth)
{
    window.show();
    window.resize(1200, 800);
    QApplication::processEvents();
    EXPECT_EQ(ui.widgetActions->width(), 235);
    window.resize(1900, 1000);
    QApplication::processEvents();
    EXPECT_EQ(ui.widgetActions->width(), 235);
    EXPECT_EQ(ui.listWidgetStepIcons->height(), 22);
}

// The breadcrumb of a long road, on a laptop screen: every step in sight, its text smaller; on a
// wide screen the text is back at its own size.
TEST_F(FormTest, TheBreadcrumbOfALongRoadFitsItsWidth)
{
    // Read before any step is added, while the list has had no reason to shrink its text. The font
    // must be set in points, as a font sized in pixels reports -1 here.
    const int designed = ui.listWidgetStepIcons->font().pointSize();
    window.show();
    window.resize(1366, 768);
    QApplication::processEvents();
    const char* const steps[] = {"Jobs List", "VLT Templates", "Chart Definition", "VLT Reference", "Measurement Settings",
                                 "Insert Target", "Manual Positioning", "Recognize Target", "Measure Target",
                                 "File Settings", "QC Report"};
    // Eleven steps with a separator between neighbours make 21 items: steps on even rows,
    // separators on odd ones.
    for (const char* step : steps) {
        if (ui.listWidgetStepIcons->count() > 0)
            ui.listWidgetStepIcons->addItem(QStringLiteral("|"));
        ui.listWidgetStepIcons->addItem(QString::fromLatin1(step));
    }
    QListWidget* crumbs = ui.listWidgetStepIcons;
    // Lets pending events run first, so that positions are current. An item cut off at the edge
    // counts as out of sight, because its whole rectangle must lie in the viewport; hidden items
    // are passed over.
    const auto allInSight = [crumbs] {
        QApplication::processEvents();
        for (int i = 0; i < crumbs->count(); ++i)
            if (!crumbs->item(i)->isHidden() && !crumbs->viewport()->rect().contains(crumbs->visualItemRect(crumbs->item(i))))
                return false;
        return true;
    };
    EXPECT_TRUE(allInSight()) << crumbs->font().pointSize() << " pt in " << crumbs->viewport()->width() << " px";
    EXPECT_LT(crumbs->font().pointSize(), designed);
    // 7 points is the smallest size accepted. Together with the check above, the designed size
    // must therefore be at least 8.
    EXPECT_GE(crumbs->font().pointSize(), 7);
    // A short road on the same screen keeps the designed size.
    for (int i = crumbs->count() - 1; i >= 5; --i)
        crumbs->item(i)->setHidden(true);
    // Rows 0 to 4 are left, three steps and two separators, and they must fit without smaller
    // text.
    EXPECT_TRUE(allInSight());
    QApplication::processEvents();
    EXPECT_EQ(crumbs->font().pointSize(), designed);
}

TEST_F(FormTest, EveryButtonHasANameAScreenReaderCanSay)
{
    // Names are gathered first, so that a single failure lists all the buttons concerned.
    QStringList unnamed;
    for (QAbstractButton* button : window.findChildren<QAbstractButton*>()) {
        if (button->objectName().startsWith(QLatin1String("qt_")))
            continue; // Qt's own parts, as a scroll area's corner
        // The interface belongs to Qt and must not be deleted here. A button without one, or with
        // a name of blanks only, counts as unnamed.
        QAccessibleInterface* read = QAccessible::queryAccessibleInterface(button);
        if (!read || read->text(QAccessible::Name).trimmed().isEmpty())
            unnamed << button->objectName();
    }
    EXPECT_TRUE(unnamed.isEmpty()) << unnamed.join(QLatin1Char(' ')).toStdString();
}
