// The wizard page on which a new job's template is picked: a grid of template icons filtered by a
// category column and, on request, by the connected instrument, with the chosen template's preview.
#pragma once

#include "wizard/GBaseStep.h"

#include <QList>
#include <QToolButton>

#include <memory>

class ChartTemplate;
class GStepChartTemplates;
class QLabel;
class QVBoxLayout;
class Ui_ChartStep_Templates;

// One button of the category column; checking it filters the template list by its category.
class GTemplateCategoryButton : public QToolButton {
    Q_OBJECT

public:
    GTemplateCategoryButton(const QString& category, GStepChartTemplates* owner);

    QString category() const;

public slots:
    void Toggled(bool checked);

private:
    GStepChartTemplates* owner;
    QLabel* iconLabel;
    QLabel* textLabel;
};

class GStepChartTemplates : public GBaseStep {
    Q_OBJECT

public:
    explicit GStepChartTemplates(GBaseWizard* wizard);
    static QString pageTitle();
    ~GStepChartTemplates() override;

    void enterStep() override;
    void leaveStep() override;
    void categorySelected(GTemplateCategoryButton* button);
    QVBoxLayout* categoryColumn() const;
    Ui_ChartStep_Templates* form() const { return ui.get(); }

    bool listBuilt = false;
    bool categoriesPending = true;
    QString currentCategory = QStringLiteral("All");

public slots:
    void TemplateItemDoubleClicked(QListWidgetItem* item);
    void TemplateListUpdate();
    void CurrentItemChanged(QListWidgetItem* current, QListWidgetItem* previous);
    void InformationPaneVisibilityChange();

private:
    QString previewFolder() const;
    // The templates of this page's own workflow: another workflow's wizard, built later (a unit's
    // job edited, a sync), makes its own list current and must not change what this page offers.
    const QList<ChartTemplate*>& ownTemplates() const;
    int ownTemplateKind() const;

    std::unique_ptr<Ui_ChartStep_Templates> ui;
};
