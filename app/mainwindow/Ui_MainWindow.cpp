/*
 * Builds the main window's form in code: the actions, the central widget with its header, scroll
 * area and footer, the menu bar, the texts and the signal connections. setupUi() is the entry
 * point and runs the other methods in a fixed order, since they use members that earlier steps
 * filled. The helpers at the top turn repeated size, style and icon settings into single calls.
 * Widgets belong to their Qt parents and layout items to their layouts, so the members are plain
 * pointers that are valid only while the window lives. The visible texts are set apart from the
 * widgets, in retranslateUi().
 */
#include "mainwindow/Ui_MainWindow.h"

#include "foundation/ListWidget.h"

#include <QAction>
#include <QCoreApplication>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QListWidget>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QMetaObject>
#include <QPushButton>
#include <QScrollArea>
#include <QSpacerItem>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// Qt's own default for a maximum size, so using it in one direction leaves that direction without
// a limit while the other one can still be pinned.
constexpr int Unbounded = QWIDGETSIZE_MAX;

// Style fragments shared by the whole form.
const QString GreyToWhite = QStringLiteral(
    "background-color: qlineargradient(spread:%1, x1:0.5, y1:0, x2:0.5, y2:1, stop:0 rgba(210, 210, 210, 255), "
    "stop:1 rgba(255, 255, 255, 255));");
// Holds declarations without a selector, so it can be wrapped in a "QLabel {...}" block or set on
// a widget as it is. Set bare, it also reaches the widget's children. Only the top corners are
// rounded, because a panel is meant to join on below.
const QString CaptionBlue = QStringLiteral(
    "color: white;\nbackground-color: rgb(58,152,242);\nborder: none;\nborder-top-left-radius: 10px;\n"
    "border-top-right-radius: 10px;\nborder-bottom-left-radius: 0px;\nborder-bottom-right-radius: 0px;\n"
    "padding-left: 10px;\n");
// Leaves the corners open: the caller appends radii() before closing the block.
const QString WhitePanel = QStringLiteral("margin: 0px;\nborder: 1px solid #CCC;\nbackground-color: white;\n");
// Ends with a line break and has no closing brace, so that a caller can add more declarations or
// close the block itself. NavigationStyle, for example, adds rounded corners after it.
const QString HoverHighlight = QStringLiteral(
    "background-color: qlineargradient(spread:repeat, x1:0, y1:0, x2:0, y2:1, stop:0 rgb(252, 253, 255), "
    "stop:1 rgb(243, 248, 255));\nborder: 1px solid rgb(185,215,252);\n");
// Uses the same border as the hover highlight but a deeper blue (237, 243, 255 at the top against
// 252, 253, 255), so a chosen button can be told from one that is merely under the mouse.
const QString CheckedHighlight = QStringLiteral(
    "background-color: qlineargradient(spread:repeat, x1:0, y1:0, x2:0, y2:1, stop:0 rgb(237, 243, 255), "
    "stop:1 rgb(228, 238, 255));\nborder: 1px solid rgb(185, 215, 252);\n");
// Needed because a background set on a parent without a selector is handed down to its children;
// this lets the parent's own background show through instead.
const QString Transparent = QStringLiteral("background-color: transparent;");

// The order is top left, top right, bottom left, bottom right, and not clockwise as in the CSS
// shorthand. radii(0, 0, 10, 10) therefore rounds the two bottom corners, which is what a panel
// under a caption needs.
QString radii(int topLeft, int topRight, int bottomLeft, int bottomRight)
{
    return QStringLiteral("border-top-left-radius: %1px;\nborder-top-right-radius: %2px;\n"
                          "border-bottom-left-radius: %3px;\nborder-bottom-right-radius: %4px;\n")
        .arg(topLeft).arg(topRight).arg(bottomLeft).arg(bottomRight);
}

// Replaces the whole size policy of the widget. Minimum and maximum sizes are separate settings
// and still limit the widget whatever policy is given here.
void setPolicy(QWidget* widget, QSizePolicy::Policy horizontal, QSizePolicy::Policy vertical)
{
    QSizePolicy policy(horizontal, vertical);
    policy.setHorizontalStretch(0);
    policy.setVerticalStretch(0);
    // A new policy starts without height-for-width, so the widget's own setting has to be carried
    // over; a word-wrapping label, for instance, relies on it to get enough height.
    policy.setHeightForWidth(widget->sizePolicy().hasHeightForWidth());
    widget->setSizePolicy(policy);
}

// Pins the size by making minimum and maximum equal. This is stricter than a Fixed policy, which
// only holds a widget to its size hint and so lets it change with its text or font.
void fixSize(QWidget* widget, int width, int height)
{
    widget->setMinimumSize(QSize(width, height));
    widget->setMaximumSize(QSize(width, height));
}

// A spacer is no QObject and has no parent. Its owner is the layout it is added to, so each call
// must be followed by an addItem(). The size is a hint: with a Fixed policy it is the exact gap,
// with Expanding the spacer also takes up spare room.
QSpacerItem* spacer(int width, int height, QSizePolicy::Policy horizontal, QSizePolicy::Policy vertical)
{
    return new QSpacerItem(width, height, horizontal, vertical);
}

// The empty size lets the icon use the image's own size. Only the normal, unchecked picture is
// registered; QIcon derives the others, such as the greyed one of a disabled button, from it.
QIcon normalOffIcon(const QString& path)
{
    QIcon icon;
    icon.addFile(path, QSize(), QIcon::Normal, QIcon::Off);
    return icon;
}

// Builds the style sheet of one button around its picture. The picture is a background at the left
// edge, and the padding of 60 px makes the caption start to the right of it. The order of the
// blocks matters: where several states apply at once, the later rule wins, so a checked button
// keeps its checked highlight while the mouse is over it.
QString workflowButtonStyle(const QString& image)
{
    const QString background = QStringLiteral("background-image: url(%1);\n").arg(image);
    return QStringLiteral("QPushButton {\nbackground-origin: padding;\nbackground-repeat:0;\nborder-radius: 10px;\n"
                          "margin-left: 5px;\nmargin-right: 5px;\ntext-align: left;\npadding-left: 60px;\n"
                          "border: 1px solid white;\n}\n")
        + QStringLiteral("QPushButton:enabled, QPushButton:!enabled {\nbackground-color: transparent;\n") + background
        + QStringLiteral("}\nQPushButton:hover {\n") + background + HoverHighlight
        + QStringLiteral("}\nQPushButton:pressed {\nbackground-color: transparent;\n") + background
        + QStringLiteral("}\nQPushButton:checked {\n") + CheckedHighlight + background + QStringLiteral("}\n");
}

// The caption is not set here but in retranslateUi(). The object name should equal the member's
// name, since Qt's connection by name goes by object names.
QPushButton* workflowButton(QWidget* parent, const char* name, const QString& image)
{
    auto* button = new QPushButton(parent);
    button->setObjectName(QString::fromLatin1(name));
    fixSize(button, 212, 54);
    button->setStyleSheet(workflowButtonStyle(image));
    button->setCheckable(true);
    // Auto-exclusive buttons exclude each other only under the same parent. The buttons in
    // widgetWizards and those in widgetExtra are therefore two independent groups, and checking
    // one in the first does not uncheck one in the second.
    button->setAutoExclusive(true);
    return button;
}

// Built at start-up from HoverHighlight, so it has to stay below it: constants of one source file
// are initialised from top to bottom, and the other order would read an unbuilt string.
const QString NavigationStyle = QStringLiteral("QToolButton:hover {\n") + HoverHighlight
    + QStringLiteral("border-radius: 5px;\n}\nQToolTip {\nbackground-color: rgb(255, 255, 222);\n}\n");

// Sets the icon size but not the button size. The previous and next buttons get their size limits
// in setupStepArea(); the home button keeps the size its layout gives it.
QToolButton* navigationButton(QWidget* parent, const char* name, const QString& icon)
{
    auto* button = new QToolButton(parent);
    button->setObjectName(QString::fromLatin1(name));
    button->setStyleSheet(NavigationStyle);
    button->setIcon(normalOffIcon(icon));
    button->setIconSize(QSize(45, 45));
    return button;
}

// Returns a label without text or layout; the caller places it, and retranslateUi() fills it.
QLabel* label(QWidget* parent, const char* name)
{
    auto* l = new QLabel(parent);
    l->setObjectName(QString::fromLatin1(name));
    return l;
}

QLabel* transparentLabel(QWidget* parent, const char* name)
{
    QLabel* l = label(parent, name);
    l->setStyleSheet(Transparent);
    return l;
}

// The form's connections name slots of the main window. A host window without such a slot (the
// plain window that shows the form until the main window class exists) simply gets no connection.
void connectToWindow(QObject* sender, const char* signal, QMainWindow* window, const char* slot)
{
    // The SLOT() macro puts a one-character code in front of the signature, which the meta object
    // does not know. Skipping it turns "1onMenuQuit()" into "onMenuQuit()", and normalising
    // removes spacing differences that would make the lookup fail.
    const QByteArray slotSignature = QMetaObject::normalizedSignature(slot + 1);
    // indexOfSlot() also searches the base classes and gives -1 for an unknown slot. The test
    // keeps Qt from printing a warning for each absent slot, but it also means that renaming a
    // slot of the window drops its connection without any message.
    if (window->metaObject()->indexOfSlot(slotSignature.constData()) >= 0)
        QObject::connect(sender, signal, window, slot);
}

} // namespace

// Must run once, on a window that has no form yet. The steps depend on each other: actions before
// the menus that list them, the layouts before the parts that add themselves to them, and all
// objects before the texts and the connections.
void Ui_MainWindow::setupUi(QMainWindow* MainWindow)
{
    // A name the caller has already given to the window is kept.
    if (MainWindow->objectName().isEmpty())
        MainWindow->setObjectName(QStringLiteral("MainWindow"));
    MainWindow->resize(1866, 927);
    setPolicy(MainWindow, QSizePolicy::Expanding, QSizePolicy::Expanding);
    // Keeps QMainWindow from offering its built-in context menu on a right click.
    MainWindow->setContextMenuPolicy(Qt::NoContextMenu);
    MainWindow->setWindowOpacity(1.0);
    MainWindow->setStyleSheet(QStringLiteral("background-color: none;\n"));
    MainWindow->setToolButtonStyle(Qt::ToolButtonFollowStyle);
    MainWindow->setTabShape(QTabWidget::Rounded);

    // Parenting the actions to the window does two things: the window deletes them, and they are
    // among the children that connectSlotsByName() looks through at the end.
    auto action = [MainWindow](const char* name) {
        auto* a = new QAction(MainWindow);
        a->setObjectName(QString::fromLatin1(name));
        return a;
    };
    actionQuit = action("actionQuit");
    actionAbout = action("actionAbout");
    actionSoftware_update = action("actionSoftware_update");
    actionPlaxigen = action("actionPlaxigen");
    actionCalibrationtool = action("actionCalibrationtool");
    actionSyncNox = action("actionSyncNox");
    // Starts disabled, and nothing in this form enables it; the window has to do so when the
    // action can be used.
    actionSyncNox->setEnabled(false);
    actionEnable_Debug_Mode = action("actionEnable_Debug_Mode");
    actionEnable_Debug_Mode->setCheckable(true);
    actionOperating_Manual = action("actionOperating_Manual");
    actionEnable_device_debugging = action("actionEnable_device_debugging");
    // Switching device debugging on and off are two separate commands, so this one carries no
    // check mark of its own, unlike the debug mode of the program above.
    actionEnable_device_debugging->setCheckable(false);
    actionEnable_device_debugging->setVisible(true);
    actionDownload_logfiles = action("actionDownload_logfiles");
    actionDownload_logfiles->setVisible(true);
    actionDisable_Device_Debugging = action("actionDisable_Device_Debugging");
    actionDisable_Device_Debugging->setVisible(true);
    actionDelete_Logfiles = action("actionDelete_Logfiles");

    centralwidget = new QWidget(MainWindow);
    centralwidget->setObjectName(QStringLiteral("centralwidget"));
    setPolicy(centralwidget, QSizePolicy::Fixed, QSizePolicy::Fixed);
    centralwidget->setAutoFillBackground(false);
    // Without a selector the grey applies to the descendants too. Parts that should look
    // different, such as the header, the scroll area and the footer, therefore set a background of
    // their own.
    centralwidget->setStyleSheet(QStringLiteral("background-color: rgb(176, 177, 179);"));
    horizontalLayout = new QHBoxLayout(centralwidget);
    horizontalLayout->setObjectName(QStringLiteral("horizontalLayout"));
    horizontalLayout->setSpacing(0);
    horizontalLayout->setContentsMargins(0, 0, 0, 0);
    // Has no parent yet and joins horizontalLayout further down. The setup methods can already add
    // to it, because they give their widgets centralwidget as parent themselves and do not wait
    // for the layout to do it.
    verticalLayout = new QVBoxLayout();
    verticalLayout->setObjectName(QStringLiteral("verticalLayout"));
    verticalLayout->setSpacing(0);
    verticalLayout->setSizeConstraint(QLayout::SetMaximumSize);

    // The order of these calls is the order on screen from top to bottom: header, a gap of 15 px,
    // the scroll area, another 15 px and the footer. Header and footer have fixed heights, so the
    // scroll area gets whatever height is left.
    setupHeader();
    verticalSpacerTop = spacer(20, 15, QSizePolicy::Minimum, QSizePolicy::Fixed);
    verticalLayout->addItem(verticalSpacerTop);
    setupScrollArea();
    verticalSpacerBottom = spacer(20, 15, QSizePolicy::Minimum, QSizePolicy::Fixed);
    verticalLayout->addItem(verticalSpacerBottom);
    setupFooter();
    horizontalLayout->addLayout(verticalLayout);
    // The window takes ownership of the central widget here.
    MainWindow->setCentralWidget(centralwidget);

    setupMenus(MainWindow);
    // Writes to nearly all the widgets and actions, so it would follow unset pointers if it ran
    // before the setup methods above.
    retranslateUi(MainWindow);
    connectSignals(MainWindow);
    // Connects slots of the window named on_<object name>_<signal> to the matching children. Only
    // children that exist by now are found, which is why this comes last.
    QMetaObject::connectSlotsByName(MainWindow);
}

// Fills the top bar from left to right with logo, slogan, a stretching gap and an empty group box,
// and appends it to verticalLayout.
void Ui_MainWindow::setupHeader()
{
    widgetHeader = new QWidget(centralwidget);
    widgetHeader->setObjectName(QStringLiteral("widgetHeader"));
    setPolicy(widgetHeader, QSizePolicy::Expanding, QSizePolicy::Fixed);
    // Equal minimum and maximum heights give a bar of exactly 70 px that still grows in width from
    // 650 px upwards.
    widgetHeader->setMinimumSize(QSize(650, 70));
    widgetHeader->setMaximumSize(QSize(Unbounded, 70));
    // The gradient fragment has one placeholder, for the way the colours continue beyond the
    // gradient. The QWidget selector matches the children too, so the right margin of 130 px would
    // also apply to the logo and to labels in the group box; their own style sheets put it back to
    // 0.
    widgetHeader->setStyleSheet(QStringLiteral("QWidget {\n") + GreyToWhite.arg(QStringLiteral("pad"))
                                + QStringLiteral("\nborder-bottom-left-radius: 0px;\nborder-bottom-right-radius: 0px;\n"
                                                 "margin-right: 130px;\n}"));
    horizontalLayout_4 = new QHBoxLayout(widgetHeader);
    horizontalLayout_4->setObjectName(QStringLiteral("horizontalLayout_4"));

    labelQuenvari = label(widgetHeader, "labelQuenvari");
    setPolicy(labelQuenvari, QSizePolicy::Preferred, QSizePolicy::Preferred);
    fixSize(labelQuenvari, 260, 50);
    labelQuenvari->setStyleSheet(QStringLiteral("QLabel{\nmargin-right:0px;\nbackground-color:transparent;\nborder:none;\n}"));
    labelQuenvari->setPixmap(QPixmap(QStringLiteral(":/General/Images/logo.png")));
    // Stretches the logo to the label's 260 by 50 px whatever the size of the image, so an image
    // of other proportions would look distorted.
    labelQuenvari->setScaledContents(true);
    horizontalLayout_4->addWidget(labelQuenvari);

    label_2 = label(widgetHeader, "label_2");
    label_2->setMinimumSize(QSize(270, 25));
    QFont font;
    font.setPointSize(13);
    font.setItalic(false);
    label_2->setFont(font);
    label_2->setAutoFillBackground(false);
    label_2->setStyleSheet(QStringLiteral(" background-color: transparent"));
    label_2->setAlignment(Qt::AlignRight | Qt::AlignTrailing | Qt::AlignVCenter);
    horizontalLayout_4->addWidget(label_2);

    horizontalSpacerHeader = spacer(7, 20, QSizePolicy::Expanding, QSizePolicy::Minimum);
    horizontalLayout_4->addItem(horizontalSpacerHeader);

    // Gets a layout but no contents here. Its style already covers labels that are placed in it
    // later, which would otherwise take over the margin of the header.
    groupBox_Header = new QGroupBox(widgetHeader);
    groupBox_Header->setObjectName(QStringLiteral("groupBox_Header"));
    groupBox_Header->setMinimumSize(QSize(300, 50));
    groupBox_Header->setStyleSheet(QStringLiteral(
        "QGroupBox {\nbackground-color: transparent;\nborder: none;\n}\n"
        "QGroupBox QLabel {\nmargin-right: 0px;\nbackground-color: transparent;\nborder: none;\n}"));
    groupBox_Header->setTitle(QString());
    verticalLayout_3 = new QVBoxLayout(groupBox_Header);
    verticalLayout_3->setObjectName(QStringLiteral("verticalLayout_3"));
    horizontalLayout_4->addWidget(groupBox_Header);

    verticalLayout->addWidget(widgetHeader);
}

// Creates the scrolling middle of the window with the workflow column on the left and the step
// area on the right.
void Ui_MainWindow::setupScrollArea()
{
    scrollArea = new QScrollArea(centralwidget);
    scrollArea->setObjectName(QStringLiteral("scrollArea"));
    setPolicy(scrollArea, QSizePolicy::Expanding, QSizePolicy::Expanding);
    // The footer has the same minimum width of 950 px, so both rows reach their limit at the same
    // window width.
    scrollArea->setMinimumSize(QSize(950, 0));
    scrollArea->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    // The contents follow the size of the area, and scroll bars appear only once the area is
    // smaller than the contents' minimum size. With this off, the contents would keep a fixed size
    // in a larger window.
    scrollArea->setWidgetResizable(true);
    scrollArea->setAlignment(Qt::AlignCenter);
    // The zero sizes of add-line and sub-line take the arrow buttons off both scroll bars, and the
    // minimum of 20 px keeps the handle large enough to grab when the contents are long.
    scrollArea->setStyleSheet(QStringLiteral(
        "QScrollArea {\nborder: none;\nborder-radius: 5px;\nbackground: transparent;\n}\n"
        "QScrollBar:vertical {\nwidth: 10px;\nbackground: transparent;\nborder-radius: 0px;\nborder: 1px solid grey;\n}\n"
        "QScrollBar:horizontal {\nheight: 10px;\nbackground: transparent;\nborder-radius: 0px;\nborder: 1px solid grey;\n}\n"
        "QScrollBar::handle:vertical {\nbackground: rgba(170, 170, 170, 128);\nmin-height: 20px;\nborder-radius: 0px;\n"
        "border: 1px solid grey;\nsubcontrol-position: center;\n}\n"
        "QScrollBar::handle:horizontal {\nbackground: rgba(170, 170, 170, 128);\nmin-width: 20px;\nborder-radius: 0px;\n"
        "border: 1px solid grey;\nsubcontrol-position: center;\n}\n"
        "QScrollBar::add-line:vertical, QScrollBar::sub-line:vertical {\nheight: 0px;\nbackground: transparent;\n}\n"
        "QScrollBar::add-line:horizontal, QScrollBar::sub-line:horizontal {\nwidth: 0px;\nbackground: transparent;\n}\n"
        "QScrollBar::sub-line:vertical, QScrollBar::sub-line:horizontal {\nborder-top-left-radius: 5px;\n}\n"
        "QScrollBar::up-arrow, QScrollBar::down-arrow, QScrollBar::left-arrow, QScrollBar::right-arrow {\n"
        "background: transparent;\n}\n"
        "QScrollBar::add-page, QScrollBar::sub-page {\nbackground: transparent;\nborder-radius: 5px;\n}"));

    // Made without a parent, because setWidget() below hands it to the scroll area.
    scrollAreaWidgetContents = new QWidget();
    scrollAreaWidgetContents->setObjectName(QStringLiteral("scrollAreaWidgetContents"));
    // Only a starting size: the scroll area resizes the contents as soon as it is laid out itself.
    scrollAreaWidgetContents->setGeometry(QRect(0, 0, 1854, 755));
    scrollAreaWidgetContents->setStyleSheet(QString());
    horizontalLayout_8 = new QHBoxLayout(scrollAreaWidgetContents);
    horizontalLayout_8->setObjectName(QStringLiteral("horizontalLayout_8"));
    // A margin of -1 means the default of the current style. Only the bottom margin is set to a
    // value of its own here; the same notation is used throughout the form.
    horizontalLayout_8->setContentsMargins(-1, -1, -1, 5);

    // Both calls append to horizontalLayout_8, so the first one ends up on the left.
    setupWorkflowColumn();
    setupStepArea();

    // Comes after the contents have their layout: Qt requires that order, and a layout added
    // afterwards can leave the contents invisible.
    scrollArea->setWidget(scrollAreaWidgetContents);
    verticalLayout->addWidget(scrollArea);
}

// Builds the left column from top to bottom: the wizard buttons under their caption, the tools and
// settings under theirs, a stretching gap and the switch between advanced and easy mode.
// applyCommandLine() of the host window hides the whole column through widgetActions.
void Ui_MainWindow::setupWorkflowColumn()
{
    widgetActions = new QWidget(scrollAreaWidgetContents);
    widgetActions->setObjectName(QStringLiteral("widgetActions"));
    setPolicy(widgetActions, QSizePolicy::Fixed, QSizePolicy::Expanding);
    // Minimum and maximum width are equal, so the column stays at 235 px and the step area takes
    // all the extra width of a larger window.
    widgetActions->setMinimumSize(QSize(235, 0));
    widgetActions->setMaximumSize(QSize(235, Unbounded));
    widgetActions->setStyleSheet(QStringLiteral("QWidget {\n") + GreyToWhite.arg(QStringLiteral("repeat"))
                                 + QStringLiteral("\nborder-style: outset;\nborder-radius: 20px;\n}"));
    verticalLayout_2 = new QVBoxLayout(widgetActions);
    verticalLayout_2->setObjectName(QStringLiteral("verticalLayout_2"));
    // With no spacing, a caption and the panel below it touch and look like one box.
    verticalLayout_2->setSpacing(0);
    verticalLayout_2->setContentsMargins(-1, 9, -1, 0);

    QFont bold;
    bold.setBold(true);
    const QString captionStyle = QStringLiteral("QLabel {\n") + CaptionBlue + QStringLiteral("}");
    // Rounds only the bottom corners, by the same 10 px that the caption above uses for its top
    // corners.
    const QString panelStyle = QStringLiteral("QWidget {\n") + WhitePanel + radii(0, 0, 10, 10) + QStringLiteral("}");

    labelOperation = label(widgetActions, "labelOperation");
    labelOperation->setMinimumSize(QSize(0, 25));
    labelOperation->setFont(bold);
    labelOperation->setStyleSheet(captionStyle);
    verticalLayout_2->addWidget(labelOperation);

    widgetWizards = new QWidget(widgetActions);
    widgetWizards->setObjectName(QStringLiteral("widgetWizards"));
    widgetWizards->setStyleSheet(panelStyle);
    horizontalLayout_18 = new QHBoxLayout(widgetWizards);
    horizontalLayout_18->setObjectName(QStringLiteral("horizontalLayout_18"));
    horizontalLayout_18->setContentsMargins(1, 5, 1, 5);
    verticalLayout_4 = new QVBoxLayout();
    verticalLayout_4->setObjectName(QStringLiteral("verticalLayout_4"));
    verticalLayout_4->setSpacing(6);

    // These buttons differ only in name and picture. Size, style and exclusive checking come from
    // workflowButton(), so a new wizard button needs a call here, a place in the array below and a
    // text in retranslateUi().
    buttonChartMeasurement = workflowButton(widgetWizards, "buttonChartMeasurement", QStringLiteral(":/Actions/Images/chart.png"));
    setPolicy(buttonChartMeasurement, QSizePolicy::Fixed, QSizePolicy::Fixed);
    buttonVeltane = workflowButton(widgetWizards, "buttonVeltane", QStringLiteral(":/Actions/Images/vlt.png"));
    setPolicy(buttonVeltane, QSizePolicy::Fixed, QSizePolicy::Fixed);
    buttonVeltane->setEnabled(true);
    buttonVeltane->setLayoutDirection(Qt::LeftToRight);
    // Sets no size policy, unlike its neighbours, but has the same size: workflowButton() has
    // already pinned it to 212 by 54 px.
    buttonQualify = workflowButton(widgetWizards, "buttonQualify", QStringLiteral(":/Actions/Images/qualify.png"));
    buttonQualify->setChecked(false);
    buttonSpotMeasurement = workflowButton(widgetWizards, "buttonSpotMeasurement", QStringLiteral(":/Actions/Images/spot.png"));
    setPolicy(buttonSpotMeasurement, QSizePolicy::Fixed, QSizePolicy::Fixed);
    buttonSpotMeasurement->setEnabled(true);
    buttonSpotMeasurement->setChecked(false);
    buttonSpotMeasurement->setAutoRepeat(false);
    buttonImageQuality = workflowButton(widgetWizards, "buttonImageQuality", QStringLiteral(":/Actions/Images/PQ-icon.png"));
    setPolicy(buttonImageQuality, QSizePolicy::Fixed, QSizePolicy::Fixed);
    buttonImageQuality->setEnabled(true);
    buttonImageQuality->setChecked(false);
    buttonImageQuality->setAutoRepeat(false);

    // Stands for "no wizard chosen". In an exclusive group the checked button cannot simply be
    // unchecked; another one has to be checked in its place. Checking this button clears the
    // highlight of the visible ones. It works while hidden too, so it can be hidden but must not
    // be removed.
    button_Invisible = new QToolButton(widgetWizards);
    button_Invisible->setObjectName(QStringLiteral("button_Invisible"));
    button_Invisible->setMinimumSize(QSize(212, 0));
    button_Invisible->setMaximumSize(QSize(212, Unbounded));
    button_Invisible->setCheckable(true);
    // Checked from the start, so that no wizard looks chosen when the window first appears.
    button_Invisible->setChecked(true);
    button_Invisible->setAutoExclusive(true);

    // The order of this array is the order of the buttons on screen. Moving an entry moves its
    // button and changes nothing else.
    QWidget* wizardsInOrder[] = {buttonChartMeasurement, buttonVeltane, buttonQualify, buttonSpotMeasurement,
                                 buttonImageQuality, button_Invisible};
    // Puts a spacer of 7 px above each button: the first pass adds a gap and the chart button, the
    // second a gap and the Veltane button. The count has to match both the array above and the
    // length of spacerWizards.
    for (int i = 0; i < 6; ++i) {
        spacerWizards[i] = spacer(20, 7, QSizePolicy::Minimum, QSizePolicy::Fixed);
        verticalLayout_4->addItem(spacerWizards[i]);
        verticalLayout_4->addWidget(wizardsInOrder[i]);
    }
    horizontalLayout_18->addLayout(verticalLayout_4);
    verticalLayout_2->addWidget(widgetWizards);

    spacerBeforeTools = spacer(20, 7, QSizePolicy::Minimum, QSizePolicy::Fixed);
    verticalLayout_2->addItem(spacerBeforeTools);

    labelTools = label(widgetActions, "labelTools");
    labelTools->setMinimumSize(QSize(0, 25));
    labelTools->setFont(bold);
    labelTools->setStyleSheet(captionStyle);
    verticalLayout_2->addWidget(labelTools);

    // Repeats the structure of the wizard panel, with the same caption and panel styles, for the
    // buttons that are not wizards.
    widgetExtra = new QWidget(widgetActions);
    widgetExtra->setObjectName(QStringLiteral("widgetExtra"));
    widgetExtra->setStyleSheet(panelStyle);
    horizontalLayout_19 = new QHBoxLayout(widgetExtra);
    horizontalLayout_19->setObjectName(QStringLiteral("horizontalLayout_19"));
    horizontalLayout_19->setContentsMargins(1, 5, 1, 5);
    verticalLayout_5 = new QVBoxLayout();
    verticalLayout_5->setObjectName(QStringLiteral("verticalLayout_5"));

    buttonTools = workflowButton(widgetExtra, "buttonTools", QStringLiteral(":/Actions/Images/tools.png"));
    setPolicy(buttonTools, QSizePolicy::Preferred, QSizePolicy::Fixed);
    buttonTools->setIconSize(QSize(130, 85));
    buttonSettings = workflowButton(widgetExtra, "buttonSettings", QStringLiteral(":/Actions/Images/settings.png"));
    setPolicy(buttonSettings, QSizePolicy::Fixed, QSizePolicy::Fixed);
    buttonSettings->setEnabled(true);
    // The "nothing chosen" button of the second group. The parent differs from that of the wizard
    // buttons, so each group needs one: checking this one clears Tools and Settings but leaves a
    // chosen wizard as it is.
    button_Invisible2 = new QToolButton(widgetExtra);
    button_Invisible2->setObjectName(QStringLiteral("button_Invisible2"));
    button_Invisible2->setCheckable(true);
    button_Invisible2->setChecked(true);
    button_Invisible2->setAutoExclusive(true);

    QWidget* extrasInOrder[] = {buttonTools, buttonSettings, button_Invisible2};
    // Works like the loop over the wizard buttons; the count has to match extrasInOrder and
    // spacerExtra.
    for (int i = 0; i < 3; ++i) {
        spacerExtra[i] = spacer(20, 7, QSizePolicy::Minimum, QSizePolicy::Fixed);
        verticalLayout_5->addItem(spacerExtra[i]);
        verticalLayout_5->addWidget(extrasInOrder[i]);
    }
    horizontalLayout_19->addLayout(verticalLayout_5);
    verticalLayout_2->addWidget(widgetExtra);

    // The only stretching item of the column. It takes up the spare height and so keeps the mode
    // switch at the bottom.
    spacerBeforeMode = spacer(20, 40, QSizePolicy::Minimum, QSizePolicy::Expanding);
    verticalLayout_2->addItem(spacerBeforeMode);

    widget_2 = new QWidget(widgetActions);
    widget_2->setObjectName(QStringLiteral("widget_2"));
    widget_2->setMinimumSize(QSize(0, 50));
    // Has no caption above it, so all four corners are rounded here.
    widget_2->setStyleSheet(QStringLiteral("QWidget {\n") + WhitePanel + radii(10, 10, 10, 10) + QStringLiteral("}"));
    horizontalLayout_14 = new QHBoxLayout(widget_2);
    horizontalLayout_14->setObjectName(QStringLiteral("horizontalLayout_14"));
    // The switch between the two modes: checked means advanced and unchecked means easy. It has no
    // text, so its picture alone tells the user the mode.
    pushButtonAdvanced = new QToolButton(widget_2);
    pushButtonAdvanced->setObjectName(QStringLiteral("pushButtonAdvanced"));
    setPolicy(pushButtonAdvanced, QSizePolicy::Fixed, QSizePolicy::Fixed);
    fixSize(pushButtonAdvanced, 165, 30);
    // An enabled button that is not checked matches two rules with different pictures. The
    // :!checked rule stands last and therefore wins, which is what makes the easy picture appear;
    // moving it up would show the advanced picture in both modes.
    pushButtonAdvanced->setStyleSheet(QStringLiteral(
        "QToolButton {\nbackground-origin: padding;\nbackground-repeat:0;\nborder-radius: 5px;\nmargin-left: 5px;\n"
        "margin-right: 5px;\ntext-align: left;\npadding-left: 60px;\nborder: 1px solid transparent;\n}\n"
        "QToolButton:enabled {\nbackground-color: transparent;\nbackground-image: url(:/Buttons/Images/s_advanced.png);\n}\n"
        "QToolButton:pressed {\nbackground-color: transparent;\nborder-radius: 5px;\n}\n"
        "QToolButton:checked {\nbackground-image: url(:/Buttons/Images/s_advanced.png);\nborder-radius: 5px;\n}\n"
        "QToolButton:!checked {\nbackground-image: url(:/Buttons/Images/s_easy.png);\nborder-radius: 5px;\n}"));
    pushButtonAdvanced->setCheckable(true);
    // The form starts in advanced mode. A command-line run switches it off afterwards in
    // applyCommandLine().
    pushButtonAdvanced->setChecked(true);
    // Has no effect while this is the only such button in widget_2, because Qt enforces the
    // exclusion only between at least two. A second auto-exclusive button under the same parent
    // would make it impossible to switch this one off directly.
    pushButtonAdvanced->setAutoExclusive(true);
    horizontalLayout_14->addWidget(pushButtonAdvanced);
    verticalLayout_2->addWidget(widget_2);

    spacerAfterMode = spacer(20, 7, QSizePolicy::Minimum, QSizePolicy::Fixed);
    verticalLayout_2->addItem(spacerAfterMode);

    horizontalLayout_8->addWidget(widgetActions);
}

// Builds the right part in three rows: a tab with the wizard's name, the white area with the
// pages, and the bar with the step list and the navigation buttons. Only the middle row grows with
// the window's height.
void Ui_MainWindow::setupStepArea()
{
    widget = new QWidget(scrollAreaWidgetContents);
    widget->setObjectName(QStringLiteral("widget"));
    widget->setStyleSheet(QStringLiteral("QWidget {\n") + GreyToWhite.arg(QStringLiteral("repeat")) + QStringLiteral("\n}"));
    horizontalLayout_7 = new QHBoxLayout(widget);
    horizontalLayout_7->setObjectName(QStringLiteral("horizontalLayout_7"));
    verticalLayout_6 = new QVBoxLayout();
    verticalLayout_6->setObjectName(QStringLiteral("verticalLayout_6"));
    verticalLayout_6->setSpacing(0);

    widgetWizardName = new QWidget(widget);
    widgetWizardName->setObjectName(QStringLiteral("widgetWizardName"));
    horizontalLayout_2 = new QHBoxLayout(widgetWizardName);
    horizontalLayout_2->setObjectName(QStringLiteral("horizontalLayout_2"));
    horizontalLayout_2->setContentsMargins(0, 0, 0, 0);
    // The blue tab. It is 25 px high and between 300 and 400 px wide; the stretching spacer after
    // it takes the rest of the row, so the tab stays at the left.
    widget_3 = new QWidget(widgetWizardName);
    widget_3->setObjectName(QStringLiteral("widget_3"));
    setPolicy(widget_3, QSizePolicy::Preferred, QSizePolicy::Fixed);
    widget_3->setMinimumSize(QSize(300, 25));
    widget_3->setMaximumSize(QSize(400, 25));
    // Set without a selector, so that the name label inside gets the white text on blue as well.
    widget_3->setStyleSheet(CaptionBlue);
    horizontalLayout_15 = new QHBoxLayout(widget_3);
    horizontalLayout_15->setObjectName(QStringLiteral("horizontalLayout_15"));
    horizontalLayout_15->setSpacing(0);
    horizontalLayout_15->setContentsMargins(10, 0, -1, 0);
    // Sits in front of the wizard's name. FormHostWindow hides it right after the form is built.
    buttonHL = new QToolButton(widget_3);
    buttonHL->setObjectName(QStringLiteral("buttonHL"));
    fixSize(buttonHL, 25, 25);
    buttonHL->setIcon(normalOffIcon(QStringLiteral(":/General/Images/hl_connect.png")));
    buttonHL->setIconSize(QSize(25, 25));
    buttonHL->setCheckable(true);
    horizontalLayout_15->addWidget(buttonHL);
    labelWizardName = label(widget_3, "labelWizardName");
    labelWizardName->setMinimumSize(QSize(0, 25));
    labelWizardName->setMaximumSize(QSize(Unbounded, 25));
    QFont bold;
    bold.setBold(true);
    labelWizardName->setFont(bold);
    // Qt decides from the text itself whether it is rich text, so a name that contains markup is
    // rendered and not shown literally.
    labelWizardName->setTextFormat(Qt::AutoText);
    horizontalLayout_15->addWidget(labelWizardName);
    spacerWizardName = spacer(10, 20, QSizePolicy::Minimum, QSizePolicy::Minimum);
    horizontalLayout_15->addItem(spacerWizardName);
    horizontalLayout_2->addWidget(widget_3);
    spacerAfterTab = spacer(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum);
    horizontalLayout_2->addItem(spacerAfterTab);
    verticalLayout_6->addWidget(widgetWizardName);

    stepArea = new QWidget(widget);
    stepArea->setObjectName(QStringLiteral("stepArea"));
    setPolicy(stepArea, QSizePolicy::Expanding, QSizePolicy::Expanding);
    // The scroll area starts to scroll before the pages get smaller than this.
    stepArea->setMinimumSize(QSize(600, 300));
    // Makes the widget receive mouse moves also while no button is pressed.
    stepArea->setMouseTracking(true);
    stepArea->setStyleSheet(QStringLiteral("QWidget{\nbackground:white;\n}"));
    verticalLayout_9 = new QVBoxLayout(stepArea);
    verticalLayout_9->setObjectName(QStringLiteral("verticalLayout_9"));
    // Holds the pages of the wizards, which reach it through pageStack() of the wizard host. A
    // page added to the stack belongs to it from then on.
    stackedWidget = new QStackedWidget(stepArea);
    stackedWidget->setObjectName(QStringLiteral("stackedWidget"));
    // The two pages are empty. They give the stack a blank page to show before a wizard brings its
    // own, and they occupy indexes 0 and 1, so a page added later at the end starts at index 2.
    page = new QWidget();
    page->setObjectName(QStringLiteral("page"));
    stackedWidget->addWidget(page);
    page_2 = new QWidget();
    page_2->setObjectName(QStringLiteral("page_2"));
    stackedWidget->addWidget(page_2);
    stackedWidget->setCurrentIndex(0);
    verticalLayout_9->addWidget(stackedWidget);
    verticalLayout_6->addWidget(stepArea);

    // The bar below the pages. Its height is fixed at 51 px, enough for the navigation buttons,
    // and its transparent background shows the gradient of the surrounding widget.
    widgetStepProgress = new QWidget(widget);
    widgetStepProgress->setObjectName(QStringLiteral("widgetStepProgress"));
    setPolicy(widgetStepProgress, QSizePolicy::Preferred, QSizePolicy::Fixed);
    widgetStepProgress->setMinimumSize(QSize(300, 51));
    widgetStepProgress->setMaximumSize(QSize(Unbounded, 51));
    widgetStepProgress->setStyleSheet(QStringLiteral("background-color:transparent;"));
    horizontalLayout_6 = new QHBoxLayout(widgetStepProgress);
    horizontalLayout_6->setObjectName(QStringLiteral("horizontalLayout_6"));
    horizontalLayout_6->setSpacing(0);
    horizontalLayout_6->setContentsMargins(0, 0, 0, 0);
    verticalLayoutStep = new QVBoxLayout();
    verticalLayoutStep->setObjectName(QStringLiteral("verticalLayoutStep"));
    verticalLayoutStep->setContentsMargins(0, -1, -1, -1);
    // This spacer and the one below the list share the height the list leaves. Of the bar's 51 px
    // the list takes 22, so 29 px remain for both spacers and the margins, and the list stays near
    // the middle.
    spacerStepTop = spacer(20, 13, QSizePolicy::Minimum, QSizePolicy::Expanding);
    verticalLayoutStep->addItem(spacerStepTop);

    listWidgetStepIcons = new ListWidget(widgetStepProgress);
    listWidgetStepIcons->setObjectName(QStringLiteral("listWidgetStepIcons"));
    listWidgetStepIcons->setEnabled(true);
    setPolicy(listWidgetStepIcons, QSizePolicy::Expanding, QSizePolicy::Fixed);
    listWidgetStepIcons->setMinimumSize(QSize(0, 22));
    listWidgetStepIcons->setMaximumSize(QSize(Unbounded, 22));
    QFont stepFont;
    // Qt falls back to another font when this family is not installed.
    stepFont.setFamilies({QStringLiteral("DINOT-Medium")});
    stepFont.setPointSize(10);
    stepFont.setBold(false);
    listWidgetStepIcons->setFont(stepFont);
    // The list shows progress and is not meant for typing, so it never takes the keyboard focus
    // from the page.
    listWidgetStepIcons->setFocusPolicy(Qt::NoFocus);
    listWidgetStepIcons->setStyleSheet(QStringLiteral(
        "QListView {\nborder-radius: 2px;\npadding: 0px 0px 0px 0px;\nborder: 0px solid #6a6ea9;\n"
        "background: transparent;\nselection-color: rgb(58,152,242);\n}\n"
        "QListView::item:selected {\ncolor: rgb(58,152,242);\n}"));
    // With both bars off and automatic scrolling disabled, the strip shows no means of scrolling;
    // steps beyond its width come into view only when the program scrolls to them.
    listWidgetStepIcons->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    listWidgetStepIcons->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    listWidgetStepIcons->setAutoScroll(false);
    listWidgetStepIcons->setEditTriggers(QAbstractItemView::NoEditTriggers);
    listWidgetStepIcons->setProperty("showDropIndicator", QVariant(false));
    listWidgetStepIcons->setSelectionMode(QAbstractItemView::SingleSelection);
    // Step names are not shortened with dots when space is tight.
    listWidgetStepIcons->setTextElideMode(Qt::ElideNone);
    listWidgetStepIcons->setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    listWidgetStepIcons->setMovement(QListView::Static);
    // Turns the list, which normally runs downwards, into a horizontal strip. Its height of 22 px
    // has room for a single row only.
    listWidgetStepIcons->setFlow(QListView::LeftToRight);
    // A view mode changes flow and movement only where they have not been set explicitly, so the
    // left-to-right flow set just before is kept.
    listWidgetStepIcons->setViewMode(QListView::ListMode);
    verticalLayoutStep->addWidget(listWidgetStepIcons);
    spacerStepBottom = spacer(20, 10, QSizePolicy::Minimum, QSizePolicy::Expanding);
    verticalLayoutStep->addItem(spacerStepBottom);
    horizontalLayout_6->addLayout(verticalLayoutStep);

    // Pushes the navigation buttons towards the right end of the bar.
    spacerBeforePrevious = spacer(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum);
    horizontalLayout_6->addItem(spacerBeforePrevious);
    QFont navigationFont;
    navigationFont.setPointSize(10);
    navigationFont.setBold(true);
    buttonPrevious = navigationButton(widgetStepProgress, "buttonPrevious", QStringLiteral(":/Buttons/Images/previous.png"));
    buttonNext = navigationButton(widgetStepProgress, "buttonNext", QStringLiteral(":/Buttons/Images/next.png"));
    // The home button is created after this loop and not part of it, so it keeps its default font,
    // size limits and focus policy.
    for (QToolButton* button : {buttonPrevious, buttonNext}) {
        // The minimum is set first and is larger than the maximum.
        button->setMinimumSize(QSize(47, 47));
        button->setMaximumSize(QSize(45, 45));
        button->setFont(navigationFont);
        // A click on one of these buttons leaves the keyboard focus where it is, so a field being
        // edited on the page gets no focus change from the click.
        button->setFocusPolicy(Qt::NoFocus);
    }
    // The buttons appear in the order they are added: previous, next, home, with fixed gaps of 20
    // px between them.
    horizontalLayout_6->addWidget(buttonPrevious);
    spacerBeforeNext = spacer(20, 20, QSizePolicy::Fixed, QSizePolicy::Minimum);
    horizontalLayout_6->addItem(spacerBeforeNext);
    horizontalLayout_6->addWidget(buttonNext);
    spacerBeforeHome = spacer(20, 20, QSizePolicy::Fixed, QSizePolicy::Minimum);
    horizontalLayout_6->addItem(spacerBeforeHome);
    buttonHome = navigationButton(widgetStepProgress, "buttonHome", QStringLiteral(":/Buttons/Images/home.png"));
    horizontalLayout_6->addWidget(buttonHome);
    verticalLayout_6->addWidget(widgetStepProgress);

    horizontalLayout_7->addLayout(verticalLayout_6);
    horizontalLayout_8->addWidget(widget);
}

// Builds the bottom bar. From left to right it holds the instrument's picture, the connect button,
// the instrument's details, the one-click button, the synchronisation block, a stretching gap, the
// cloud status and the version numbers. All of them are added to horizontalLayout_13, so the order
// of the code is the order on screen.
void Ui_MainWindow::setupFooter()
{
    widgetFooter = new QWidget(centralwidget);
    widgetFooter->setObjectName(QStringLiteral("widgetFooter"));
    setPolicy(widgetFooter, QSizePolicy::Expanding, QSizePolicy::Fixed);
    widgetFooter->setMinimumSize(QSize(950, 90));
    widgetFooter->setMaximumSize(QSize(Unbounded, 90));
    widgetFooter->setStyleSheet(QStringLiteral("background-color: transparent;\nborder-radius:20px;"));
    horizontalLayout_3 = new QHBoxLayout(widgetFooter);
    horizontalLayout_3->setObjectName(QStringLiteral("horizontalLayout_3"));
    horizontalLayout_3->setSpacing(0);
    horizontalLayout_3->setContentsMargins(0, 0, 0, 0);

    groupBox = new QGroupBox(widgetFooter);
    groupBox->setObjectName(QStringLiteral("groupBox"));
    setPolicy(groupBox, QSizePolicy::Expanding, QSizePolicy::Fixed);
    groupBox->setMinimumSize(QSize(0, 100));
    groupBox->setMaximumSize(QSize(Unbounded, 100));
    // Runs from white at the top to grey at the bottom, the reverse of the header. The QGroupBox
    // selector keeps the border and the gradient off the buttons and labels inside.
    groupBox->setStyleSheet(QStringLiteral(
        "QGroupBox {\nborder: 1px solid #94999F;\nborder-top-left-radius: 0px;\nborder-top-right-radius: 0px;\n"
        "border-bottom-left-radius: 0px;\nborder-bottom-right-radius: 0px;\n"
        "background-color: qlineargradient(x1:0.5, y1:0, x2:0.5, y2:1, stop:0 rgba(255, 255, 255, 255), "
        "stop:1 rgba(210,210, 210, 255));\n}"));
    horizontalLayout_13 = new QHBoxLayout(groupBox);
    horizontalLayout_13->setObjectName(QStringLiteral("horizontalLayout_13"));
    horizontalLayout_13->setContentsMargins(-1, 0, -1, 0);

    // Shared by the connect and the synchronise button, so a change here alters both. The checked
    // block comes last to win over hover, as in workflowButtonStyle().
    const QString panelButtonStyle = QStringLiteral(
        "QToolButton {\nbackground-repeat:0;\nborder-radius: 10px;\nmargin-left: 5px;\nmargin-right: 5px;\n"
        "text-align: center;\nborder: 1px solid gray;\n}\nQToolButton:enabled {\nbackground-color: transparent;\n}\n"
        "QToolButton:hover {\n") + HoverHighlight
        + QStringLiteral("}\nQToolButton:pressed {\nbackground-color: transparent;\n}\nQToolButton:checked {\n")
        + CheckedHighlight + QStringLiteral("}");

    // A button and not a label because the picture can be clicked: connectSignals() ties the click
    // to disconnectInstrument().
    deviceImage = new QToolButton(groupBox);
    deviceImage->setObjectName(QStringLiteral("deviceImage"));
    setPolicy(deviceImage, QSizePolicy::Fixed, QSizePolicy::Fixed);
    fixSize(deviceImage, 100, 90);
    deviceImage->setStyleSheet(QStringLiteral(
        "QToolButton {\nmargin: 0px;\npadding: 0px;\nimage-position: top left;\nbackground: none;\n"
        "border-radius: 5px;\nborder: none;\n}\nQToolButton:hover {\nbackground: rgb(226, 227, 255);\n}\n"
        "QToolButton:pressed {\nbackground: rgb(149, 149, 223);\n}"));
    // Only the picture to begin with; it says nothing about the instrument that is connected.
    deviceImage->setIcon(normalOffIcon(QStringLiteral(":/Devices/Images/Devices/ZudiruvQMX_S2.gif")));
    deviceImage->setIconSize(QSize(90, 90));
    horizontalLayout_13->addWidget(deviceImage);

    buttonConnect = new QToolButton(groupBox);
    buttonConnect->setObjectName(QStringLiteral("buttonConnect"));
    setPolicy(buttonConnect, QSizePolicy::Fixed, QSizePolicy::Fixed);
    fixSize(buttonConnect, 100, 50);
    buttonConnect->setStyleSheet(panelButtonStyle);
    buttonConnect->setIconSize(QSize(109, 40));
    horizontalLayout_13->addWidget(buttonConnect);

    // Has to be called at this point, because it appends its column to horizontalLayout_13 and so
    // lands between the connect button and the one-click button.
    setupFooterInfo();

    // The wizard host hands this button to the wizards as their QR code button. FormHostWindow
    // hides it at the start.
    buttonOneClick = new QToolButton(groupBox);
    buttonOneClick->setObjectName(QStringLiteral("buttonOneClick"));
    fixSize(buttonOneClick, 60, 60);
    QFont oneClickFont;
    oneClickFont.setPointSize(10);
    oneClickFont.setBold(true);
    buttonOneClick->setFont(oneClickFont);
    buttonOneClick->setFocusPolicy(Qt::NoFocus);
    buttonOneClick->setStyleSheet(QStringLiteral("QToolButton {\nborder: 1px solid gray;\nborder-radius: 10px;\n}\n"
                                                 "QToolButton:hover {\n") + HoverHighlight
                                  + QStringLiteral("border-radius: 5px;\n}\nQToolTip {\nbackground: none;\n}"));
    QIcon oneClickIcon;
    // Registered for the On state, although the button cannot be checked and so stays Off. It is
    // still drawn, since QIcon falls back to the picture of another state when the wanted one is
    // missing.
    oneClickIcon.addFile(QStringLiteral(":/Buttons/Images/one-click.png"), QSize(), QIcon::Normal, QIcon::On);
    buttonOneClick->setIcon(oneClickIcon);
    buttonOneClick->setIconSize(QSize(45, 45));
    buttonOneClick->setAutoRaise(false);
    horizontalLayout_13->addWidget(buttonOneClick);

    // Groups everything about synchronisation in one widget, so that showing or hiding it moves
    // the whole block at once, spacers included.
    SyncInfoWidget = new QWidget(groupBox);
    SyncInfoWidget->setObjectName(QStringLiteral("SyncInfoWidget"));
    setPolicy(SyncInfoWidget, QSizePolicy::Preferred, QSizePolicy::Preferred);
    SyncInfoWidget->setMinimumSize(QSize(0, 0));
    SyncInfoWidget->setMaximumSize(QSize(Unbounded, Unbounded));
    horizontalLayout_16 = new QHBoxLayout(SyncInfoWidget);
    horizontalLayout_16->setObjectName(QStringLiteral("horizontalLayout_16"));
    horizontalLayout_16->setSpacing(1);
    horizontalLayout_16->setContentsMargins(1, 1, 1, 5);
    spacerSyncLeft = spacer(20, 20, QSizePolicy::Fixed, QSizePolicy::Minimum);
    horizontalLayout_16->addItem(spacerSyncLeft);
    horizontalLayout_17 = new QHBoxLayout();
    horizontalLayout_17->setObjectName(QStringLiteral("horizontalLayout_17"));
    buttonNoxRetrieve = new QToolButton(SyncInfoWidget);
    buttonNoxRetrieve->setObjectName(QStringLiteral("buttonNoxRetrieve"));
    fixSize(buttonNoxRetrieve, 100, 50);
    buttonNoxRetrieve->setStyleSheet(panelButtonStyle);
    horizontalLayout_17->addWidget(buttonNoxRetrieve);
    spacerSyncButton = spacer(20, 20, QSizePolicy::Fixed, QSizePolicy::Minimum);
    horizontalLayout_17->addItem(spacerSyncButton);
    SyncInfoImage = label(SyncInfoWidget, "SyncInfoImage");
    setPolicy(SyncInfoImage, QSizePolicy::Fixed, QSizePolicy::Fixed);
    // Starts with the picture for "not synchronised"; later states have to replace it.
    SyncInfoImage->setPixmap(QPixmap(QStringLiteral(":/General/Images/NotSynchronized.png")));
    horizontalLayout_17->addWidget(SyncInfoImage);
    spacerSyncImage = spacer(5, 20, QSizePolicy::Fixed, QSizePolicy::Minimum);
    horizontalLayout_17->addItem(spacerSyncImage);
    verticalLayout_10 = new QVBoxLayout();
    verticalLayout_10->setObjectName(QStringLiteral("verticalLayout_10"));
    verticalLayout_10->setSpacing(3);
    spacerSyncTop = spacer(10, 25, QSizePolicy::Minimum, QSizePolicy::Minimum);
    verticalLayout_10->addItem(spacerSyncTop);
    SyncInfoLabel1 = label(SyncInfoWidget, "SyncInfoLabel1");
    setPolicy(SyncInfoLabel1, QSizePolicy::Expanding, QSizePolicy::Preferred);
    SyncInfoLabel1->setStyleSheet(QString());
    // Lets a long translation break into several lines instead of widening the footer.
    SyncInfoLabel1->setWordWrap(true);
    verticalLayout_10->addWidget(SyncInfoLabel1);
    SyncInfoLabel2 = label(SyncInfoWidget, "SyncInfoLabel2");
    setPolicy(SyncInfoLabel2, QSizePolicy::Preferred, QSizePolicy::Preferred);
    verticalLayout_10->addWidget(SyncInfoLabel2);
    spacerSyncBottom = spacer(20, 10, QSizePolicy::Minimum, QSizePolicy::Expanding);
    verticalLayout_10->addItem(spacerSyncBottom);
    horizontalLayout_17->addLayout(verticalLayout_10);
    horizontalLayout_16->addLayout(horizontalLayout_17);
    horizontalLayout_13->addWidget(SyncInfoWidget);

    // Takes up the spare width, which keeps the instrument's side on the left and the cloud and
    // version blocks at the right edge.
    spacerFooter = spacer(20, 20, QSizePolicy::Expanding, QSizePolicy::Minimum);
    horizontalLayout_13->addItem(spacerFooter);

    // Makes the container for the cloud and the version block. Its layout is left to the caller,
    // as is adding it to a column.
    auto infoBox = [this](const char* name) {
        auto* box = new QWidget(groupBox);
        box->setObjectName(QString::fromLatin1(name));
        setPolicy(box, QSizePolicy::Minimum, QSizePolicy::Fixed);
        box->setMinimumSize(QSize(0, 30));
        box->setStyleSheet(Transparent);
        return box;
    };
    // Creates a caption and a value label side by side and stores them in the members passed by
    // reference, so those members are unset before the call. The returned row has no parent: the
    // caller must add it to a layout, otherwise its labels are never positioned.
    auto labelRow = [](QWidget* parent, const char* layoutName, QLabel*& left, const char* leftName, QLabel*& right,
                       const char* rightName) {
        auto* row = new QHBoxLayout();
        row->setObjectName(QString::fromLatin1(layoutName));
        left = label(parent, leftName);
        row->addWidget(left);
        right = label(parent, rightName);
        row->addWidget(right);
        return row;
    };

    verticalLayout_18 = new QVBoxLayout();
    verticalLayout_18->setObjectName(QStringLiteral("verticalLayout_18"));
    verticalLayout_18->setSpacing(0);
    verticalLayout_18->setSizeConstraint(QLayout::SetMinimumSize);
    widgetInfo_2 = infoBox("widgetInfo_2");
    verticalLayout_19 = new QVBoxLayout(widgetInfo_2);
    verticalLayout_19->setObjectName(QStringLiteral("verticalLayout_19"));
    verticalLayout_19->setContentsMargins(-1, -1, -1, 15);
    // Together with the spacer after the rows this keeps both rows close to each other in the
    // middle instead of spreading them over the height.
    spacerCloudTop = spacer(20, 40, QSizePolicy::Minimum, QSizePolicy::Expanding);
    verticalLayout_19->addItem(spacerCloudTop);
    horizontalLayout_21 = labelRow(widgetInfo_2, "horizontalLayout_21", lblCloudConnection, "lblCloudConnection",
                                   lblCloudStatus, "lblCloudStatus");
    setPolicy(lblCloudConnection, QSizePolicy::Preferred, QSizePolicy::Preferred);
    verticalLayout_19->addLayout(horizontalLayout_21);
    horizontalLayout_22 = labelRow(widgetInfo_2, "horizontalLayout_22", lblCloudNrJobs, "lblCloudNrJobs", lblCloudJobs,
                                   "lblCloudJobs");
    setPolicy(lblCloudNrJobs, QSizePolicy::Preferred, QSizePolicy::Preferred);
    verticalLayout_19->addLayout(horizontalLayout_22);
    spacerCloudBottom = spacer(20, 40, QSizePolicy::Minimum, QSizePolicy::Expanding);
    verticalLayout_19->addItem(spacerCloudBottom);
    verticalLayout_18->addWidget(widgetInfo_2);
    horizontalLayout_13->addLayout(verticalLayout_18);

    // Repeats the structure of the cloud block for the versions of the program and of the two
    // libraries.
    verticalLayout_7 = new QVBoxLayout();
    verticalLayout_7->setObjectName(QStringLiteral("verticalLayout_7"));
    verticalLayout_7->setSpacing(0);
    verticalLayout_7->setSizeConstraint(QLayout::SetMinimumSize);
    widgetInfo = infoBox("widgetInfo");
    verticalLayout_12 = new QVBoxLayout(widgetInfo);
    verticalLayout_12->setObjectName(QStringLiteral("verticalLayout_12"));
    verticalLayout_12->setContentsMargins(-1, -1, -1, 15);
    spacerVersionTop = spacer(20, 40, QSizePolicy::Minimum, QSizePolicy::Expanding);
    verticalLayout_12->addItem(spacerVersionTop);
    horizontalLayout_9 = labelRow(widgetInfo, "horizontalLayout_9", labelVersion, "labelVersion", labelVersionInfo,
                                  "labelVersionInfo");
    verticalLayout_12->addLayout(horizontalLayout_9);
    horizontalLayout_20 = labelRow(widgetInfo, "horizontalLayout_20", labelKandrel, "labelKandrel", labelKandrelInfo,
                                   "labelKandrelInfo");
    verticalLayout_12->addLayout(horizontalLayout_20);
    horizontalLayout_23 = labelRow(widgetInfo, "horizontalLayout_23", labelKandrelVLT, "labelKandrelVLT",
                                   labelKandrelVLTInfo, "labelKandrelVLTInfo");
    verticalLayout_12->addLayout(horizontalLayout_23);
    for (QLabel* l : {labelVersion, labelVersionInfo, labelKandrel, labelKandrelInfo, labelKandrelVLT, labelKandrelVLTInfo})
        l->setStyleSheet(Transparent);
    // The values come from version strings that are filled in at run time; as plain text they are
    // shown exactly as they are, without being taken for markup.
    for (QLabel* l : {labelVersionInfo, labelKandrelInfo, labelKandrelVLTInfo})
        l->setTextFormat(Qt::PlainText);
    spacerVersionBottom = spacer(20, 40, QSizePolicy::Minimum, QSizePolicy::Expanding);
    verticalLayout_12->addItem(spacerVersionBottom);
    verticalLayout_7->addWidget(widgetInfo);
    horizontalLayout_13->addLayout(verticalLayout_7);

    horizontalLayout_3->addWidget(groupBox);
    // Added last to verticalLayout, which makes it the bottom row of the window.
    verticalLayout->addWidget(widgetFooter);
}

// Builds the column with the instrument's details: three rows of caption and value, then the row
// with the properties. Called from setupFooter(), because it needs groupBox and
// horizontalLayout_13 to exist.
void Ui_MainWindow::setupFooterInfo()
{
    verticalLayout_8 = new QVBoxLayout();
    verticalLayout_8->setObjectName(QStringLiteral("verticalLayout_8"));
    verticalLayout_8->setSpacing(0);

    // Works like labelRow() in setupFooter(), but adds the finished row to verticalLayout_8
    // itself. The caller must not add it again and keeps the returned pointer only as a member.
    // The layout has to be created before the first call.
    auto infoRow = [this](const char* layoutName, QLabel*& name, const char* nameName, QLabel*& value,
                          const char* valueName) {
        auto* row = new QHBoxLayout();
        row->setObjectName(QString::fromLatin1(layoutName));
        row->setSpacing(10);
        row->setContentsMargins(-1, 3, -1, 3);
        name = transparentLabel(groupBox, nameName);
        // The caption keeps the width its text needs, so extra width goes to the value, which may
        // hold a longer text.
        setPolicy(name, QSizePolicy::Fixed, QSizePolicy::Preferred);
        name->setTextFormat(Qt::PlainText);
        row->addWidget(name);
        value = transparentLabel(groupBox, valueName);
        value->setAlignment(Qt::AlignLeading | Qt::AlignLeft | Qt::AlignVCenter);
        row->addWidget(value);
        verticalLayout_8->addLayout(row);
        return row;
    };
    horizontalLayout_5 = infoRow("horizontalLayout_5", labelInstrumentInfo, "labelInstrumentInfo",
                                 labelInstrumentInfoValue, "labelInstrumentInfoValue");
    horizontalLayout_10 = infoRow("horizontalLayout_10", labelInstrumentIP, "labelInstrumentIP", labelInstrumentIPValue,
                                  "labelInstrumentIPValue");
    labelInstrumentIP->setWordWrap(false);
    horizontalLayout_11 = infoRow("horizontalLayout_11", labelInstrumentFirmware, "labelInstrumentFirmware",
                                  labelInstrumentFirmwareValue, "labelInstrumentFirmwareValue");

    // Built by hand, because this row holds four widgets and not a caption with one value.
    horizontalLayout_12 = new QHBoxLayout();
    horizontalLayout_12->setObjectName(QStringLiteral("horizontalLayout_12"));
    horizontalLayout_12->setSpacing(10);
    labelProperties = label(groupBox, "labelProperties");
    horizontalLayout_12->addWidget(labelProperties);
    // Shown in place of properties when there are none. The form creates both this label and the
    // list visible; choosing between them is left to the window.
    labelPropertiesNone = label(groupBox, "labelPropertiesNone");
    horizontalLayout_12->addWidget(labelPropertiesNone);

    // Used as a strip of small icons, one for each property, and not as a list to choose from:
    // focus, dragging and selection are all switched off.
    propertiesListWidget = new QListWidget(groupBox);
    propertiesListWidget->setObjectName(QStringLiteral("propertiesListWidget"));
    setPolicy(propertiesListWidget, QSizePolicy::Preferred, QSizePolicy::Preferred);
    propertiesListWidget->setMinimumSize(QSize(0, 27));
    propertiesListWidget->setMaximumSize(QSize(Unbounded, 27));
    propertiesListWidget->setFocusPolicy(Qt::NoFocus);
    propertiesListWidget->setStyleSheet(
        QStringLiteral("QListWidget {\nbackground:transparent;\n}\n\nQToolTip {\nbackground: none;\n}"));
    propertiesListWidget->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    propertiesListWidget->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    propertiesListWidget->setDragDropMode(QAbstractItemView::NoDragDrop);
    propertiesListWidget->setSelectionMode(QAbstractItemView::NoSelection);
    propertiesListWidget->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    propertiesListWidget->setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    propertiesListWidget->setMovement(QListView::Static);
    propertiesListWidget->setFlow(QListView::LeftToRight);
    propertiesListWidget->setSpacing(0);
    // Each icon gets a cell of 30 by 25 px. The list is 27 px high, so exactly one row is visible,
    // and five properties, for example, take 150 px of width.
    propertiesListWidget->setGridSize(QSize(30, 25));
    // Icon mode would normally make the items movable and arrange them its own way, but it
    // respects settings made explicitly before, so the static movement and the zero spacing above
    // stay in force.
    propertiesListWidget->setViewMode(QListView::IconMode);
    propertiesListWidget->setUniformItemSizes(true);
    propertiesListWidget->setSelectionRectVisible(false);
    horizontalLayout_12->addWidget(propertiesListWidget);

    labelStatusDeviceDebugMode = label(groupBox, "labelStatusDeviceDebugMode");
    // The text of this label is a piece of HTML that makes the word red and bold. Plain text would
    // show the tags, so the format must be able to recognise markup.
    labelStatusDeviceDebugMode->setTextFormat(Qt::AutoText);
    labelStatusDeviceDebugMode->setScaledContents(false);
    horizontalLayout_12->addWidget(labelStatusDeviceDebugMode);
    spacerProperties = spacer(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum);
    horizontalLayout_12->addItem(spacerProperties);
    verticalLayout_8->addLayout(horizontalLayout_12);
    // Takes up the spare height below the rows, so that they stay together at the top of the
    // column.
    spacerInfoBottom = spacer(20, 17, QSizePolicy::Minimum, QSizePolicy::Expanding);
    verticalLayout_8->addItem(spacerInfoBottom);
    horizontalLayout_13->addLayout(verticalLayout_8);
}

// Builds the menu bar from the actions that setupUi() has already created; called before them, it
// would add unset pointers.
void Ui_MainWindow::setupMenus(QMainWindow* MainWindow)
{
    menubar = new QMenuBar(MainWindow);
    menubar->setObjectName(QStringLiteral("menubar"));
    menubar->setGeometry(QRect(0, 0, 1866, 26));
    // The menus are children of the menu bar, but that alone does not show them; they become
    // visible entries through the addAction() calls below.
    menuProgram = new QMenu(menubar);
    menuProgram->setObjectName(QStringLiteral("menuProgram"));
    menuHelp = new QMenu(menubar);
    menuHelp->setObjectName(QStringLiteral("menuHelp"));
    menuTools = new QMenu(menubar);
    menuTools->setObjectName(QStringLiteral("menuTools"));
    menuOptions = new QMenu(menubar);
    menuOptions->setObjectName(QStringLiteral("menuOptions"));
    MainWindow->setMenuBar(menubar);

    // The order of these four calls is the order in the bar: Program, Tools, Options, Help. The
    // order in which the menus were created does not matter.
    menubar->addAction(menuProgram->menuAction());
    menubar->addAction(menuTools->menuAction());
    menubar->addAction(menuOptions->menuAction());
    menubar->addAction(menuHelp->menuAction());
    menuProgram->addAction(actionQuit);
    menuHelp->addAction(actionAbout);
    menuHelp->addAction(actionOperating_Manual);
    menuTools->addAction(actionCalibrationtool);
    menuTools->addAction(actionSyncNox);
    menuOptions->addAction(actionEnable_Debug_Mode);
    // Separates the debug mode of the program from the commands that concern the connected device.
    // The four actions below the line are the ones the wizard host returns as its device debugging
    // actions.
    menuOptions->addSeparator();
    menuOptions->addAction(actionEnable_device_debugging);
    menuOptions->addAction(actionDisable_Device_Debugging);
    menuOptions->addAction(actionDownload_logfiles);
    menuOptions->addAction(actionDelete_Logfiles);
}

// Connects the form's fixed signals by slot name, through connectToWindow(). FormHostWindow
// declares none of these slots, so it gets no connection here and its buttons do nothing, while a
// window that has them is connected without any further code.
void Ui_MainWindow::connectSignals(QMainWindow* MainWindow)
{
    connectToWindow(actionAbout, SIGNAL(triggered()), MainWindow, SLOT(showLoadingScreen()));
    connectToWindow(buttonConnect, SIGNAL(clicked()), MainWindow, SLOT(connectInstrument()));
    connectToWindow(actionQuit, SIGNAL(triggered()), MainWindow, SLOT(onMenuQuit()));
    connectToWindow(actionPlaxigen, SIGNAL(triggered()), MainWindow, SLOT(onPlaxigen()));
    // A click on the instrument's picture disconnects it; the connect button beside it does the
    // opposite.
    connectToWindow(deviceImage, SIGNAL(clicked()), MainWindow, SLOT(disconnectInstrument()));
    connectToWindow(buttonNoxRetrieve, SIGNAL(clicked()), MainWindow, SLOT(Synchronize()));
}

// Sets all visible texts through the installed translators, so these must be in place before the
// form is built. It can be called again after a change of language, but it then also resets the
// values to their start texts: the instrument's details, the cloud status, the wizard's name and
// the versions would have to be filled in again.
void Ui_MainWindow::retranslateUi(QMainWindow* MainWindow)
{
    // The first argument is the context under which the translation files store the texts.
    // Changing it, or the English text itself, loses the translation, and the English text is
    // shown instead.
    MainWindow->setWindowTitle(QCoreApplication::translate("MainWindow", "Quenvari Tessora"));
    actionQuit->setText(QCoreApplication::translate("MainWindow", "Quit"));
    actionAbout->setText(QCoreApplication::translate("MainWindow", "About..."));
    actionSoftware_update->setText(QCoreApplication::translate("MainWindow", "Check for Updates"));
    actionPlaxigen->setText(QCoreApplication::translate("MainWindow", "Plaxigen"));
    actionCalibrationtool->setText(QCoreApplication::translate("MainWindow", "Calibrationtool"));
    actionSyncNox->setText(QCoreApplication::translate("MainWindow", "SyncNox"));
    actionEnable_Debug_Mode->setText(QCoreApplication::translate("MainWindow", "Enable Debug Mode"));
    actionOperating_Manual->setText(QCoreApplication::translate("MainWindow", "Operating Manual..."));
    actionEnable_device_debugging->setText(QCoreApplication::translate("MainWindow", "Enable Device Debugging"));
    actionDownload_logfiles->setText(QCoreApplication::translate("MainWindow", "Download Logfiles..."));
    actionDisable_Device_Debugging->setText(QCoreApplication::translate("MainWindow", "Disable Device Debugging"));
    actionDelete_Logfiles->setText(QCoreApplication::translate("MainWindow", "Delete Logfiles..."));
    label_2->setText(QCoreApplication::translate("MainWindow", "Colour measurement made simple"));

    labelOperation->setText(QCoreApplication::translate("MainWindow", "Operation Mode"));
    buttonChartMeasurement->setText(QCoreApplication::translate("MainWindow", "Chart Measurement"));
    buttonVeltane->setText(QCoreApplication::translate("MainWindow", "Veltane"));
    buttonQualify->setText(QCoreApplication::translate("MainWindow", "Qualify"));
    buttonSpotMeasurement->setText(QCoreApplication::translate("MainWindow", "Spot Measurement"));
    buttonImageQuality->setText(QCoreApplication::translate("MainWindow", "Image Quality"));
    button_Invisible->setText(QCoreApplication::translate("MainWindow", "Invisible"));
    // A label without a buddy shows the ampersand as it is. In the text of a button or a menu it
    // would have to be doubled, because there it marks the shortcut letter.
    labelTools->setText(QCoreApplication::translate("MainWindow", "Tools & Settings"));
    buttonTools->setText(QCoreApplication::translate("MainWindow", "Tools"));
    buttonSettings->setText(QCoreApplication::translate("MainWindow", "Settings"));
    button_Invisible2->setText(QCoreApplication::translate("MainWindow", "Invisible"));
    // Left empty on purpose, since the picture in the style sheet already names the mode.
    pushButtonAdvanced->setText(QString());
    buttonHL->setText(QString());
    // A placeholder that stays visible until a wizard sets its name; the wizards get this label
    // through the wizard host.
    labelWizardName->setText(QCoreApplication::translate("MainWindow", "_Wizard_Name_"));
    stackedWidget->setToolTip(QString());
    buttonPrevious->setToolTip(QCoreApplication::translate("MainWindow", "Previous"));
    buttonNext->setToolTip(QCoreApplication::translate("MainWindow", "Next"));
    buttonHome->setToolTip(QCoreApplication::translate("MainWindow", "Home"));
    buttonHome->setText(QString());

    buttonConnect->setText(QCoreApplication::translate("MainWindow", "Connect"));
    // The start texts describe a program without an instrument. They have to be replaced once one
    // is connected and put back when it is gone.
    labelInstrumentInfo->setText(QCoreApplication::translate("MainWindow", "No instrument connected:"));
    labelInstrumentInfoValue->setText(QCoreApplication::translate("MainWindow", "Press 'Connect' to search for instrument !"));
    labelInstrumentIP->setText(QCoreApplication::translate("MainWindow", "IP:"));
    labelInstrumentIPValue->setText(QCoreApplication::translate("MainWindow", "none"));
    labelInstrumentFirmware->setText(QCoreApplication::translate("MainWindow", "Firmware version:"));
    labelInstrumentFirmwareValue->setText(QCoreApplication::translate("MainWindow", "none"));
    labelProperties->setText(QCoreApplication::translate("MainWindow", "Properties:"));
    labelPropertiesNone->setText(QCoreApplication::translate("MainWindow", "none"));
    labelStatusDeviceDebugMode->setText(QCoreApplication::translate("MainWindow", 
        "<html><head/><body><p><span style=\" font-weight:600; color:#ff0000;\">DEBUG</span></p></body></html>"));
    buttonOneClick->setToolTip(QCoreApplication::translate("MainWindow", "Execute"));
    buttonNoxRetrieve->setText(QCoreApplication::translate("MainWindow", "Synchronize"));
    // These two labels stand one above the other and read as one sentence, so their translations
    // have to fit together.
    SyncInfoLabel1->setText(QCoreApplication::translate("MainWindow", "Information about new jobs and measurements"));
    SyncInfoLabel2->setText(QCoreApplication::translate("MainWindow", "found on device"));
    lblCloudConnection->setText(QCoreApplication::translate("MainWindow", "Cloud account status:"));
    // The start text of the status; the label keeps it until the window writes another one.
    lblCloudStatus->setText(QCoreApplication::translate("MainWindow", "Disconnected"));
    lblCloudNrJobs->setText(QCoreApplication::translate("MainWindow", "Uploaded files :"));
    lblCloudJobs->setText(QString());
    labelVersion->setText(QCoreApplication::translate("MainWindow", "Program version:"));
    // This version and the two library versions below are placeholders. updateVersionLabels() of
    // the window overwrites them with the real ones.
    labelVersionInfo->setText(QCoreApplication::translate("MainWindow", "4.0"));
    labelKandrel->setText(QCoreApplication::translate("MainWindow", "Kandrel.dll version:"));
    labelKandrelInfo->setText(QCoreApplication::translate("MainWindow", "3.06"));
    labelKandrelVLT->setText(QCoreApplication::translate("MainWindow", "KandrelVLT.dll version:"));
    labelKandrelVLTInfo->setText(QCoreApplication::translate("MainWindow", "1.0.0"));

    // Titles are set on the menus themselves, and their entries in the menu bar follow.
    menuProgram->setTitle(QCoreApplication::translate("MainWindow", "Program"));
    menuHelp->setTitle(QCoreApplication::translate("MainWindow", "Help"));
    menuTools->setTitle(QCoreApplication::translate("MainWindow", "Tools"));
    menuOptions->setTitle(QCoreApplication::translate("MainWindow", "Options"));
}
