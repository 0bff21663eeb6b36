/*
 * Fills the template page and hands the picked template to the wizard. Entering the page builds
 * the category buttons and the icon list when their flags ask for it; a checked button changes the
 * current category, which rebuilds the list. Each list entry carries its template's index in the
 * page's own template list, and both the preview and the final choice go back through that index.
 * Leaving forward replaces the wizard's job template with a copy or an empty one and then applies
 * it to the job.
 */
#include "chart/definition/GStepChartTemplates.h"

#include "ui_GStepChartTemplates.h"

#include "chart/definition/Chart.h"
#include "chart/definition/ChartCollection.h"
#include "chart/definition/ChartPageText.h"
#include "chart/definition/ChartSuitability.h"

#include "foundation/InstrumentModelWords.h"
#include "foundation/Logs.h"
#include "foundation/PromptService.h"
#include "foundation/Utils.h"
#include "jobs/ChartTemplate.h"
#include "wizard/GBaseWizard.h"
#include "wizard/WizardHost.h"

#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>

#include <exception>

namespace {

// Serves as the first button's caption and as the filter value compared with the current category,
// so it has to equal that field's initial "All" and stays untranslated.
const QString kAll = QStringLiteral("All");
const QString kCustomized = QStringLiteral("Customized");
constexpr int kItemWidth = 160;
constexpr int kItemHeight = 120;
// The entry's name needs two lines below the icon within the entry's height.
constexpr int kIconHeight = kItemHeight - 36;

QIcon templateIcon(const QString& path)
{
    // The second scaling has the last word: the width ends at 120 and the height follows the
    // picture's shape. A 300x200 picture becomes 180x120, then 120x80.
    return QIcon(QPixmap(path).scaledToHeight(kItemHeight, Qt::SmoothTransformation).scaledToWidth(kItemHeight, Qt::SmoothTransformation));
}

// Whether a template shows under the instrument filter: a template naming a chart of the collection
// shows only when both suit the instrument line.
bool suitsInstrument(const ChartTemplate& t, const ChartCollection* charts, const QString& instrument)
{
    QString chartName;
    if (!charts || !t.getValue(QStringLiteral("Chart"), chartName))
        return true;
    // A chart name the collection does not know cannot be judged, so the template stays visible.
    const Chart* chart = charts->chartByName(chartName);
    if (!chart)
        return true;
    using ModelWords::Case;
    // The first model word found decides alone, and the later tests are not reached. An instrument
    // text with none of the three words filters nothing out.
    if (ModelWords::hasNox(instrument, Case::AnyCase))
        return t.forNox && chart->devicenox;
    if (ModelWords::hasPivra(instrument, Case::AnyCase))
        return t.forPivra && chart->devicepivra;
    if (ModelWords::hasQmx(instrument, Case::AnyCase))
        return t.forQmx && (chart->deviceqmx || chart->deviceqmxvq);
    return true;
}

} // namespace

GTemplateCategoryButton::GTemplateCategoryButton(const QString& category, GStepChartTemplates* owner)
    : owner(owner)
    , iconLabel(new QLabel(this))
    , textLabel(new QLabel(category, this))
{
    setCheckable(true);
    // Auto-exclusive buttons exclude each other only under the same parent widget; adding each one
    // to the owner's column below gives them that common parent.
    setAutoExclusive(true);
    // The category is drawn by a label inside: a screen reader reads the button by it.
    setAccessibleName(category);
    setFixedHeight(54);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    iconLabel->setPixmap(QPixmap(QStringLiteral(":/General/Images/Folder.png")).scaled(40, 40, Qt::KeepAspectRatio, Qt::SmoothTransformation));
    textLabel->setWordWrap(true);
    // The button's text lies in a label of its own: a screen reader says the category.
    setAccessibleName(category);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(6, 2, 6, 2);
    layout->addWidget(iconLabel);
    layout->addWidget(textLabel, 1);
    connect(this, &QToolButton::toggled, this, &GTemplateCategoryButton::Toggled);
    if (owner)
        owner->categoryColumn()->addWidget(this);
}

// The label's text is the only place the category is kept, so changing the caption would change
// the filter as well.
QString GTemplateCategoryButton::category() const { return textLabel->text(); }

// Switching categories toggles two buttons, the old one off and the new one on; only the one
// turned on reports to the page.
void GTemplateCategoryButton::Toggled(bool checked)
{
    if (checked && owner)
        owner->categorySelected(this);
}

QString GStepChartTemplates::pageTitle()
{
    // Static, since the constructor needs the title for its base class before the page itself
    // exists.
    return QCoreApplication::translate("Tessora", "Chart Templates");
}

GStepChartTemplates::GStepChartTemplates(GBaseWizard* wizard)
    : GBaseStep(pageTitle(), wizard)
    , ui(std::make_unique<Ui_ChartStep_Templates>())
{
    ui->setupUi(this);
    QIcon arrows;
    // The icon follows the button's checked state by itself: right arrow while the picture pane is
    // shown, left arrow while it is hidden.
    arrows.addPixmap(QPixmap(QStringLiteral(":/Buttons/Images/arrow_right.png")), QIcon::Normal, QIcon::On);
    arrows.addPixmap(QPixmap(QStringLiteral(":/Buttons/Images/arrow_left.png")), QIcon::Normal, QIcon::Off);
    ui->pushButtonShowList->setIcon(arrows);
    connect(ui->listWidgetTemplates, &QListWidget::currentItemChanged, this, &GStepChartTemplates::CurrentItemChanged);
    connect(ui->listWidgetTemplates, &QListWidget::itemDoubleClicked, this, &GStepChartTemplates::TemplateItemDoubleClicked);
    connect(ui->checkBoxShowTemplates, &QCheckBox::toggled, this, &GStepChartTemplates::TemplateListUpdate);
    connect(ui->pushButtonShowList, &QToolButton::clicked, this, &GStepChartTemplates::InformationPaneVisibilityChange);
}

GStepChartTemplates::~GStepChartTemplates() = default;

QVBoxLayout* GStepChartTemplates::categoryColumn() const { return ui->verticalLayoutCategories; }

// Both flags are cleared of work after the first entry, so coming back to the page keeps its list
// and selection. Setting either public flag back makes the next entry rebuild that part.
void GStepChartTemplates::enterStep()
{
    if (categoriesPending) {
        // Taking an item out of a layout hands over the item but does not delete its widget, so
        // both are deleted here.
        while (QLayoutItem* item = categoryColumn()->takeAt(0)) {
            delete item->widget();
            delete item;
        }
        auto* all = new GTemplateCategoryButton(kAll, this);
        // Checking the button calls categorySelected at once. That returns early while the current
        // category is still "All"; with another category it resets the filter and rebuilds the
        // list.
        all->setChecked(true);
        const TemplateLists& lists = TemplateLists::instance();
        // The buttons need no pointer here: each constructor puts its button into the column,
        // whose parent widget then owns it.
        for (const QString& category : lists.categories(ownTemplateKind()))
            if (!category.isEmpty())
                new GTemplateCategoryButton(category, this);
        categoriesPending = false;
    }
    if (!listBuilt) {
        TemplateListUpdate();
        listBuilt = true;
    }
}

void GStepChartTemplates::TemplateListUpdate()
{
    const WizardHost* host = wizard ? wizard->host() : nullptr;
    const QString instrument = host ? instrumentModelText(host->connectedInstrument()) : QString();
    const QList<ChartTemplate*>& templates = ownTemplates();
    const ChartCollection* charts = wizard ? wizard->chartCollection : nullptr;

    QListWidget* list = ui->listWidgetTemplates;
    // Clearing drops the selection too, so every refilter starts again from the customized entry
    // where that is offered, or from no choice.
    list->clear();
    list->setIconSize(QSize(kItemWidth, kIconHeight));
    list->setSpacing(5);
    list->setSelectionMode(QAbstractItemView::SingleSelection);

    if (host && !host->easyMode()) {
        auto* item = new QListWidgetItem(templateIcon(QStringLiteral(":/General/Images/emptyTemplate.png")), tr("Customized"));
        item->setTextAlignment(Qt::AlignTop | Qt::AlignHCenter);
        // -1 marks the entry that stands for no template; the index checks in CurrentItemChanged
        // and leaveStep rely on it.
        item->setData(Qt::UserRole, -1);
        item->setToolTip(tr("Customized"));
        item->setSizeHint(QSize(kItemWidth, kItemHeight));
        list->addItem(item);
        list->setCurrentItem(item);
    }
    const QIcon standard = templateIcon(QStringLiteral(":/General/Images/StandardTemplate.bmp"));
    for (int i = 0; i < templates.size(); ++i) {
        const ChartTemplate& t = *templates[i];
        if (currentCategory != kAll && !t.categories.contains(currentCategory))
            continue;
        auto* item = new QListWidgetItem(standard, t.name);
        item->setTextAlignment(Qt::AlignTop | Qt::AlignHCenter);
        // The index is stored because rows and templates differ once a category filters the list:
        // if only templates 2 and 5 pass, they sit in rows 1 and 2 below the customized entry but
        // carry 2 and 5.
        item->setData(Qt::UserRole, i);
        item->setSizeHint(QSize(kItemWidth, kItemHeight));
        QString tip;
        if (t.getValue(QStringLiteral("ToolTip"), tip) && !tip.isEmpty())
            item->setToolTip(tip);
        else if (!item->text().trimmed().isEmpty())
            item->setToolTip(item->text());
        list->addItem(item);
        // Unsuitable templates are added and then hidden, not left out. Toggling the box runs this
        // whole function again, so nothing has to unhide them.
        if (ui->checkBoxShowTemplates->isChecked())
            item->setHidden(!suitsInstrument(t, charts, instrument));
    }
}

void GStepChartTemplates::categorySelected(GTemplateCategoryButton* button)
{
    const QString category = button->category().isEmpty() ? kAll : button->category();
    if (category == currentCategory)
        return;
    currentCategory = category;
    TemplateListUpdate();
    // The rebuild may select the customized entry, which leaves the preview untouched, so the old
    // category's picture is removed here.
    ui->labelImage->clear();
}

// The wizard's own job kind comes first; the shared selectedKind counts only for kinds without a
// list of their own or when there is no wizard.
int GStepChartTemplates::ownTemplateKind() const
{
    switch (wizard ? wizard->jobKind : 0) {
    case Utils::ChartKind: return TemplateLists::Standard;
    case Utils::VltKind: return TemplateLists::Vlt;
    case Utils::PictalKind: return TemplateLists::Pictal;
    default: return TemplateLists::instance().selectedKind;
    }
}

const QList<ChartTemplate*>& GStepChartTemplates::ownTemplates() const
{
    return TemplateLists::instance().templates(ownTemplateKind());
}

QString GStepChartTemplates::previewFolder() const
{
    const int kind = wizard ? wizard->jobKind : 0;
    QString root;
    QString sub;
    if (kind == Utils::VltKind) {
        root = Utils::GetVltFolder();
        sub = QStringLiteral("VLTTemplates");
    } else if (kind == Utils::PictalKind) {
        root = Utils::GetPictalFolder();
        sub = QStringLiteral("PQTemplates");
    } else {
        root = Utils::GetDataFolder();
        sub = QStringLiteral("StandardTemplates");
    }
    // The folder is requested from EnsureFolder on each call, before a preview path is built from
    // it.
    Utils::EnsureFolder(root, sub);
    return root + QLatin1Char('/') + sub;
}

void GStepChartTemplates::CurrentItemChanged(QListWidgetItem* current, QListWidgetItem*)
{
    // The list reports a null current entry when it is emptied, and that leaves the preview as it
    // is.
    if (!current)
        return;
    const QList<ChartTemplate*>& templates = ownTemplates();
    const int index = current->data(Qt::UserRole).toInt();
    if (index < 0 || index >= templates.size())
        return;
    const QString path = previewFolder() + QLatin1Char('/') + templates[index]->name + QStringLiteral(".png");
    // The picture is looked up by the template's name, and a missing file sets an empty pixmap so
    // that the previous template's preview does not remain.
    ui->labelImage->setPixmap(QFileInfo::exists(path) ? QPixmap(path) : QPixmap());
}

void GStepChartTemplates::TemplateItemDoubleClicked(QListWidgetItem*)
{
    // The item is not passed on, because leaveStep reads the list's current entry itself.
    if (wizard)
        wizard->NextButtonClicked();
}

void GStepChartTemplates::InformationPaneVisibilityChange()
{
    ui->scrollAreaPictureViewer->setVisible(ui->pushButtonShowList->isChecked());
}

// Sets accepted on each way out. Moving back or closing the wizard accepts at once and leaves the
// earlier job template alone.
void GStepChartTemplates::leaveStep()
{
    if (wizard->lastMoveBackward || wizard->isLeaving()) {
        accepted = true;
        return;
    }
    try {
        delete wizard->jobTemplate;
        // Nulled straight after the delete, since the question below can end the function before a
        // new template is assigned.
        wizard->jobTemplate = nullptr;
        auto emptyTemplate = [] { return new ChartTemplate; }; // no name, keys or categories; suits every line

        const QListWidget* list = ui->listWidgetTemplates;
        const QList<ChartTemplate*>& templates = ownTemplates();
        const QListWidgetItem* current = list->currentItem();
        const int index = current ? current->data(Qt::UserRole).toInt() : -1;
        // The customized entry is recognised by its place and its translated caption, so this text
        // has to match the one used in TemplateListUpdate.
        if (list->count() > 0 && list->item(0)->isSelected() && list->item(0)->text() == tr("Customized")) {
            wizard->jobTemplate = emptyTemplate();
        } else if (current && index >= 0 && index < templates.size()) {
            // The wizard deletes its job template on the next pass, so it gets a copy and the
            // shared list keeps its own object. Only the values and the three instrument flags are
            // carried over; name and categories stay empty.
            auto* copy = new ChartTemplate;
            copy->values = templates[index]->values;
            copy->forQmx = templates[index]->forQmx;
            copy->forPivra = templates[index]->forPivra;
            copy->forNox = templates[index]->forNox;
            wizard->jobTemplate = copy;
        } else {
            PromptService::Message question{PromptService::Kind::Question, nullptr,
                chartsWizardTitle(), tr("No template selected. Use empty template?"),
                QMessageBox::Yes | QMessageBox::No, QMessageBox::NoButton};
            // Any answer but Yes refuses the page, with the wizard holding no job template until
            // the page is left again.
            if (PromptService::ask(question) != QMessageBox::Yes) {
                accepted = false;
                return;
            }
            wizard->jobTemplate = emptyTemplate();
        }
        wizard->applyTemplateToJob();
    } catch (const std::exception&) {
        writeErrorLog(QStringLiteral("Error: chart wizard GStepChartTemplates::UpdateJobFromWidget"));
    }
    accepted = true;
}
