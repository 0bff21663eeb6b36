// Every shipped job template of the three workflows that make jobs from templates, on every
// instrument family the templates page offers it for: its chart is a shipped chart of the workflow,
// made for that family, so the template's chart is chosen and nothing warns; a template whose chart
// does not suit the family is not offered. Each page offers its own workflow's templates, also when
// another workflow's wizard was built after it (as a unit's job edited or synchronised builds one).
#include "ChartStepFixture.h"

#include "chart/definition/GStepChartDefinition.h"
#include "chart/definition/GStepChartTemplates.h"
#include "chart/definition/ShippedCharts.h"
#include "pictal/GStepPictalChartDefinition.h"
#include "reports/ShippedQcTemplates.h"
#include "vlt/GStepVLTChartDefinition.h"

#include "ui_GStepChartDefinition.h"
#include "ui_GStepChartTemplates.h"

#include <QListWidget>

#include <iterator>

namespace {

struct Workflow {
    const char* name;
    int kind;
    int templates; // TemplateLists::Kind
    HostWizard::MakeStep chartPage;
};

struct Family {
    const char* model;
    bool pivra, vq;
};

class ShippedTemplatesTest : public ChartStepFixture {
protected:
    void SetUp() override
    {
        ChartStepFixture::SetUp();
        ShippedCharts::installMissing();
        installShippedQcTemplates();
        installShippedPqTemplates();
        loadTemplateLists(TemplateLists::instance());
    }

    // The templates page and the chart page of the workflow, on the workflow's chart collection.
    void openWorkflow(const Workflow& workflow, int builtLast)
    {
        window = std::make_unique<TestMainWindow>();
        window->easy = true;
        collection = std::make_unique<ChartCollection>(workflow.kind);
        collection->reload();
        const auto prepare = [this, &workflow](GBaseWizard* w) {
            w->jobKind = workflow.kind;
            w->chartCollection = collection.get();
            if (!w->job) {
                w->job = new Job(Utils::GetJobTypeFolder(workflow.kind));
                w->job->kind = workflow.kind;
                w->job->createDefaultTarget();
            }
            w->jobSelected = false;
        };
        wizard = new HostWizard(window.get(), QString::fromLatin1(workflow.name),
            {{[&](GBaseWizard* w) {
                 prepare(w);
                 return new GStepChartTemplates(w);
             }},
             {[&](GBaseWizard* w) {
                 prepare(w);
                 return workflow.chartPage(w);
             }}});
        window->stack->addWidget(wizard);
        window->stack->setCurrentWidget(wizard);
        templates = dynamic_cast<GStepChartTemplates*>(wizard->stepAt(0));
        chartPage = dynamic_cast<GStepChartDefinition*>(wizard->stepAt(1));
        ASSERT_NE(templates, nullptr);
        ASSERT_NE(chartPage, nullptr);
        TemplateLists::instance().selectedKind = builtLast;
    }

    GStepChartTemplates* templates = nullptr;
    GStepChartDefinition* chartPage = nullptr;
};

TEST_F(ShippedTemplatesTest, EveryOfferedTemplateFindsAChartMadeForTheInstrument)
{
    const Workflow workflows[] = {
        {"Chart wizard", Utils::ChartKind, TemplateLists::Standard, [](GBaseWizard* w) { return new GStepChartDefinition(w); }},
        {"VLT wizard", Utils::VltKind, TemplateLists::Vlt, [](GBaseWizard* w) { return new GStepVLTChartDefinition(w); }},
        {"Pictal wizard", Utils::PictalKind, TemplateLists::Pictal,
         [](GBaseWizard* w) { return new GStepPictalChartDefinition(w); }},
    };
    // One model text of each family the chart definitions name, as the instruments give them.
    const Family families[] = {{"Zudiruv QMX", false, false}, {"Zudiruv QMX Pvq", false, false},
                               {"Zudiruv QMX vq spectral unit", false, true}, {"Zudiruv Pivra", true, false},
                               {"Zudiruv nox", false, false}, {"Zudiruv nox Quillor", false, false},
                               {"Zudiruv T50 RT", false, false}};
    for (std::size_t w = 0; w < std::size(workflows); ++w) {
        const Workflow& workflow = workflows[w];
        // The wizard of the next workflow was built after this one's.
        const int builtLast = workflows[(w + 1) % std::size(workflows)].templates;
        const QList<ChartTemplate*>& shipped = TemplateLists::instance().templates(workflow.templates);
        ASSERT_FALSE(shipped.isEmpty()) << workflow.name;
        for (const Family& family : families) {
            for (int t = 0; t < shipped.size(); ++t) {
                SCOPED_TRACE(std::string(workflow.name) + ", " + family.model + ", " + shipped[t]->name.toStdString());
                ASSERT_NO_FATAL_FAILURE(openWorkflow(workflow, builtLast));
                connectInstrument(QString::fromLatin1(family.model));
                window->instrument.pivra = family.pivra;
                window->instrument.vq = family.vq;
                QString chartName;
                ASSERT_TRUE(shipped[t]->getValue(QStringLiteral("Chart"), chartName)) << "a shipped template names its chart";
                const Chart* chart = collection->chartByName(chartName);
                ASSERT_NE(chart, nullptr) << "the template's chart ships with the workflow: " << chartName.toStdString();

                templates->enterStep();
                QStringList offered;
                for (int i = 0; i < templates->form()->listWidgetTemplates->count(); ++i)
                    offered << templates->form()->listWidgetTemplates->item(i)->text();
                QStringList own;
                for (const ChartTemplate* one : shipped)
                    own << one->name;
                offered.sort();
                own.sort();
                ASSERT_EQ(offered.join(QLatin1Char('|')).toStdString(), own.join(QLatin1Char('|')).toStdString())
                    << "the page lists its own workflow's templates";
                QListWidgetItem* entry = nullptr;
                for (int i = 0; i < templates->form()->listWidgetTemplates->count(); ++i)
                    if (templates->form()->listWidgetTemplates->item(i)->data(Qt::UserRole).toInt() == t)
                        entry = templates->form()->listWidgetTemplates->item(i);
                ASSERT_NE(entry, nullptr);
                if (entry->isHidden())
                    continue; // not offered for this family

                templates->form()->listWidgetTemplates->setCurrentItem(entry);
                messages.clear();
                wizard->lastMoveBackward = false;
                templates->leaveStep();
                ASSERT_TRUE(templates->accepted);
                ASSERT_NE(wizard->jobTemplate, nullptr);
                QString applied;
                EXPECT_TRUE(wizard->jobTemplate->getValue(QStringLiteral("Chart"), applied));
                EXPECT_EQ(applied, chartName) << "the chosen template is the one applied";
                chartPage->enterStep();
                EXPECT_EQ(chartPage->form()->comboBoxSelectChart->currentText(), chartName);
                chartPage->accepted = false;
                chartPage->leaveStep();
                EXPECT_TRUE(chartPage->accepted);
                EXPECT_EQ(messages.join(QLatin1Char('|')).toStdString(), "") << "the template's chart is there and made for the instrument";
            }
        }
    }
}

} // namespace
