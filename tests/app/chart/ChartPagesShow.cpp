// Shows the templates and chart-definition pages on fixture data under an X server and saves a
// screenshot of each scene: usage ChartPagesShow <output folder>. HOME must be an empty folder.
#include "ShowProgram.h"
#include "../wizard/HostWizard.h"

#include "chart/definition/ChartCollection.h"
#include "chart/definition/ChartInfo.h"
#include "chart/definition/GEditPatchSize.h"
#include "wizard/NameInfoDialog.h"
#include "chart/definition/GStepChartDefinition.h"
#include "chart/definition/GStepChartTemplates.h"
#include "chart/definition/ShippedCharts.h"

#include "foundation/Utils.h"
#include "jobs/ChartTemplate.h"
#include "jobs/Job.h"

#include "ui_GStepChartDefinition.h"
#include "ui_GStepChartTemplates.h"

#include <QDir>
#include <QFile>
#include <QPainter>

#include <functional>

namespace {

// Creates the parent folders first, and compares the byte count so that a partial write is
// reported as a failure too.
bool write(const QString& path, const QByteArray& bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// Has to run before the chart collection is loaded, since the scenes find templates and charts by
// the names given here.
void putFixtures()
{
    const QString templates = Utils::GetDataFolder() + QStringLiteral("/StandardTemplates/");
    // The Chart key names a chart file written further down, such as IT8 for IT8.xml; "Textile
    // sample" has none. "Offset, Digital" puts one template into two categories.
    const struct {
        const char* name;
        const char* keys;
    } list[] = {
        {"ECI 2002 CMYK", "<Chart>ECI2002</Chart><Category>Offset</Category>"},
        {"IT8.7-4 QMX", "<Chart>IT8</Chart><Category>Offset, Digital</Category>"},
        {"Nox RGB 210", "<Chart>NoxRGB</Chart><Category>Digital</Category>"},
        {"Pivra large format", "<Chart>Pivra</Chart><Category>Large format</Category>"},
        {"Textile sample", "<Category>Textile</Category>"},
    };
    // The file's base name is the template's name, which a scene later looks up in the list.
    for (const auto& t : list)
        write(templates + QString::fromLatin1(t.name) + QStringLiteral(".xml"),
            QByteArray("<StandardTemplate>") + t.keys + "</StandardTemplate>");
    write(templates + QStringLiteral("category.xml"),
        "<TemplateCategories><CategoryList>Offset\nDigital\nLarge format\nTextile\n</CategoryList></TemplateCategories>");
    // A template preview and a chart preview, drawn here.
    QImage preview(360, 240, QImage::Format_RGB32);
    // A new QImage has undefined pixels, so the background must be filled before drawing.
    preview.fill(Qt::white);
    QPainter painter(&preview);
    // Twelve by eight squares of 24 pixels, 28 apart: the last column ends at 10 + 11 * 28 + 24 =
    // 342 of 360 and the last row at 10 + 7 * 28 + 24 = 230 of 240. The hue wraps at 360, while
    // saturation peaks at 60 + 7 * 24 = 228 and value falls to 250 - 88 = 162, both within 0 to
    // 255.
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 12; ++x)
            painter.fillRect(10 + x * 28, 10 + y * 28, 24, 24, QColor::fromHsv((x * 30 + y * 7) % 360, 60 + y * 24, 250 - x * 8));
    // The painter has to let go of the image before it is saved and scaled.
    painter.end();
    preview.save(templates + QStringLiteral("IT8.7-4 QMX.png"));
    // The name must match the previewfile element of IT8.xml below. 240 by 160 keeps the 3:2 shape
    // of the original, so nothing is distorted.
    preview.scaled(240, 160).save(Utils::GetChartFolder() + QStringLiteral("/Previews-IT8.png"));

    const QString targets = Utils::GetTargetsFolder(Utils::ChartKind) + QLatin1Char('/');
    // The numbers agree with each other: 46 * 35 = 1610 patches on one page.
    write(targets + QStringLiteral("ECI2002.xml"), "<settings><patchesx>46</patchesx><patchesy>35</patchesy>"
        "<numberofpatches>1610</numberofpatches><numberofpages>1</numberofpages><deviceqmx>0</deviceqmx><devicepivra>1</devicepivra></settings>");
    // The sizes fit together: (5500 + 500) * 33 = 198000 and (4700 + 500) * 50 = 260000. The grid
    // has 1650 places for 1617 patches, so 33 stay empty. Of the four charts written here, this
    // one alone has deviceqmx set to 1, which gives the QMX scenes something to tell apart.
    write(targets + QStringLiteral("IT8.xml"), "<settings><patchesx>33</patchesx><patchesy>50</patchesy>"
        "<numberofpatches>1617</numberofpatches><targetsize.x>198000</targetsize.x><targetsize.y>260000</targetsize.y>"
        "<patchsizex>5500</patchsizex><patchsizey>4700</patchsizey><patchmarginx>500</patchmarginx><patchmarginy>500</patchmarginy>"
        "<previewfile>Previews-IT8.png</previewfile><deviceqmx>1</deviceqmx></settings>");
    write(targets + QStringLiteral("NoxRGB.xml"), "<settings><deviceqmx>0</deviceqmx><devicenox>1</devicenox></settings>");
    write(targets + QStringLiteral("Pivra.xml"), "<settings><deviceqmx>0</deviceqmx><devicepivra>1</devicepivra></settings>");
}

} // namespace

// Exits with 2 if the program can't run as called, 1 if a screenshot failed and 0 otherwise.
int main(int argc, char** argv)
{
    ShowProgram show(argc, argv);
    if (!show.usable())
        return 2;
    putFixtures();
    // Comes before the reload below, so that the collection also holds the shipped charts, one of
    // which a scene selects.
    ShippedCharts::installMissing();
    TemplateLists::instance().selectedKind = TemplateLists::Standard;
    // One collection serves all the scenes and the chart-info dialog. The wizards get a bare
    // pointer to it, so it must live until the end of main.
    ChartCollection charts(Utils::ChartKind);
    charts.reload();
    bool ok = true;

    // Builds a fresh window with a single page, lets act bring the page into the wanted state and
    // takes the picture. The window is destroyed on return, so its settings and instrument don't
    // carry over to the next scene.
    auto scene = [&](std::function<GBaseStep*(GBaseWizard*)> make, std::function<void(TestMainWindow&, GBaseStep*)> act,
                     const QString& name) {
        TestMainWindow window;
        // Window size and position match the area grabbed below, so the picture holds the window
        // and nothing around it.
        window.resize(1000, 680);
        window.move(0, 0);
        GBaseStep* step = nullptr;
        auto* wizard = new HostWizard(&window, [&](GBaseWizard* w) {
            // Kind, charts and job are filled in before make(w), so the page finds them from its
            // constructor on.
            w->jobKind = Utils::ChartKind;
            w->chartCollection = &charts;
            w->job = new Job(Utils::GetChartFolder());
            w->job->createDefaultTarget();
            step = make(w);
            return step;
        });
        window.stack->addWidget(wizard);
        window.stack->setCurrentWidget(wizard);
        window.show();
        // Runs after show(), because a step such as opening a popup needs a visible window.
        act(window, step);
        // The grab stands before "&& ok", so an earlier failure doesn't keep later pictures from
        // being taken; ok stays false once it is.
        ok = show.grabScreen(name, {1000, 680}) && ok;
    };
    auto templates = [](GBaseWizard* w) { return new GStepChartTemplates(w); };
    auto definition = [](GBaseWizard* w) { return new GStepChartDefinition(w); };
    // Makes the window report a connected QMX. The scenes call it before enterStep(), so that the
    // page is entered with the instrument already there.
    auto qmx = [](TestMainWindow& window) {
        window.instrument.connectionExists = window.instrument.connected = true;
        window.instrument.modelName = QStringLiteral("Zudiruv QMX");
    };

    scene(templates, [](TestMainWindow& window, GBaseStep* step) {
        window.easy = true;
        step->enterStep();
    }, QStringLiteral("templates-easy"));
    scene(templates, [](TestMainWindow&, GBaseStep* step) {
        step->enterStep();
        auto* t = static_cast<GStepChartTemplates*>(step);
        // If the template isn't listed, the scene is still saved, just without a selection.
        const auto found = t->form()->listWidgetTemplates->findItems(QStringLiteral("IT8.7-4 QMX"), Qt::MatchExactly);
        if (!found.isEmpty())
            t->form()->listWidgetTemplates->setCurrentItem(found.first());
    }, QStringLiteral("templates-advanced"));
    scene(templates, [](TestMainWindow&, GBaseStep* step) {
        step->enterStep();
        // The category buttons are searched for by type and matched by category, as they are not
        // reached through the form.
        for (auto* button : step->findChildren<GTemplateCategoryButton*>())
            if (button->category() == QLatin1String("Digital"))
                button->click();
    }, QStringLiteral("templates-category-digital"));
    scene(templates, [&](TestMainWindow& window, GBaseStep* step) {
        qmx(window);
        step->enterStep();
    }, QStringLiteral("templates-qmx-filter-on"));
    scene(templates, [&](TestMainWindow& window, GBaseStep* step) {
        qmx(window);
        step->enterStep();
        // Same start as the scene before, so the two pictures differ only by the filter being
        // switched off.
        static_cast<GStepChartTemplates*>(step)->form()->checkBoxShowTemplates->setChecked(false);
    }, QStringLiteral("templates-qmx-filter-off"));
    scene(definition, [&](TestMainWindow& window, GBaseStep* step) {
        qmx(window);
        step->enterStep();
        auto* page = static_cast<GStepChartDefinition*>(step);
        page->form()->comboBoxSelectChart->setCurrentIndex(page->form()->comboBoxSelectChart->findText(QStringLiteral("IT8")));
    }, QStringLiteral("chart-it8-preview"));
    scene(definition, [&](TestMainWindow& window, GBaseStep* step) {
        qmx(window);
        step->enterStep();
        auto* page = static_cast<GStepChartDefinition*>(step);
        page->form()->comboBoxSelectChart->setCurrentIndex(page->form()->comboBoxSelectChart->findText(QStringLiteral("IT8")));
        // The popup is a window of its own, which is why the screen is grabbed and not the page's
        // widget.
        page->form()->comboBoxSelectChart->showPopup();
    }, QStringLiteral("chart-ok-marks"));
    scene(definition, [&](TestMainWindow&, GBaseStep* step) {
        step->enterStep();
        auto* page = static_cast<GStepChartDefinition*>(step);
        page->form()->comboBoxSelectChart->setCurrentIndex(0);
        // Columns are set before the width here, so the new width meets a grid of 45: 220 / 45 is
        // about 4.89 for each column, not a round size.
        page->form()->spinBoxPatchesX->setValue(45);
        page->form()->lineEditTargetSizeX->setText(QStringLiteral("220"));
    }, QStringLiteral("chart-custom-220-at-45"));
    scene(definition, [&](TestMainWindow&, GBaseStep* step) {
        step->enterStep();
        auto* page = static_cast<GStepChartDefinition*>(step);
        page->form()->comboBoxSelectChart->setCurrentIndex(page->form()->comboBoxSelectChart->findText(QStringLiteral("Tessora CMYK 200")));
    }, QStringLiteral("chart-shipped-preview"));
    scene(definition, [&](TestMainWindow&, GBaseStep* step) {
        step->enterStep();
        auto* page = static_cast<GStepChartDefinition*>(step);
        page->form()->comboBoxSelectChart->setCurrentIndex(0);
        // Here the width comes before the grid, the reverse of the other custom scene; 120 over 12
        // columns gives an even 10 each.
        page->form()->lineEditTargetSizeX->setText(QStringLiteral("120"));
        page->form()->spinBoxPatchesX->setValue(12);
        page->form()->spinBoxPatchesY->setValue(10);
        page->form()->lineEditNoOfPages->setText(QStringLiteral("2"));
    }, QStringLiteral("chart-custom-grid-two-pages"));

    // The dialogs, each alone on the screen.
    auto dialogScene = [&](QDialog& dialog, const QString& name) {
        dialog.move(20, 20);
        dialog.show();
        ok = show.grabScreen(name, {1000, 680}) && ok;
        dialog.hide();
    };
    GEditPatchSize patchSize(4.8, 5.1, 220, 170);
    // Replaces the first size, 4.8, by 4.3 and leaves 5.1 as it was, so the picture shows values
    // set after construction.
    patchSize.setPatchSizes(4.3, 5.1);
    dialogScene(patchSize, QStringLiteral("dialog-patch-size"));
    PrinterInfoDlg printer;
    printer.nameField()->setText(QStringLiteral("Large format 1"));
    dialogScene(printer, QStringLiteral("dialog-printer-name"));
    ChartInfo info;
    // Looks up the fixture chart IT8 in the collection loaded at the start, so the dialog shows
    // the values written by putFixtures().
    info.setChart(charts.chartByName(QStringLiteral("IT8")));
    dialogScene(info, QStringLiteral("dialog-chart-info"));
    return ok ? 0 : 1;
}
