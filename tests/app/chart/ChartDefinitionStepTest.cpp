// The chart-definition page: chart list, entry, chart choice, reference file, template values,
// derived patch sizes, the patch-size dialog and the checks and writes of leaving the page.
#include "ChartStepFixture.h"

#include "chart/definition/ChartInfo.h"
#include "chart/definition/ChartSuitability.h"
#include "chart/definition/GEditPatchSize.h"
#include "chart/definition/GStepChartDefinition.h"

#include "ui_ChartInfo.h"
#include "ui_GEditPatchSize.h"
#include "ui_GStepChartDefinition.h"

#include <QProcess>
#include <QTimer>

#include <cstring>

namespace {

// Base of the page's tests. The `step` and `ui` pointers stay null until `makeStep` runs, so a
// test calls it before `fillValid`, `leave` or any access to the form. Charts, the job's record
// and the template are then set up before `enterStep`, which reads them to fill the page.
class ChartDefinitionStepTest : public ChartStepFixture {
protected:
    // Builds the page inside the fixture's wizard and keeps its form in `ui`, so that tests can
    // type into the widgets as a user would and read back what the page's handlers made of it.
    GStepChartDefinition* makeStep()
    {
        step = host<GStepChartDefinition>([](GBaseWizard* w) { return new GStepChartDefinition(w); });
        ui = step->form();
        return step;
    }
    // Resolves the record through the wizard's job at each call and returns a reference, so tests
    // can both plant values in it before entry and see what leaving the page wrote.
    ZudiruvTarget& target() { return *wizard->job->target; }
    // A page that passes every check: 10 x 10 patches of 5.0 mm with 0.5 mm separators on 55 mm.
    void fillValid()
    {
        // The custom entry comes first because choosing it empties the sizes and puts the grid
        // back to 1; done later it would wipe the values below. When it is already current no
        // change is signalled, and the lines below simply overwrite what an earlier case left.
        ui->comboBoxSelectChart->setCurrentIndex(0);
        ui->spinBoxPatchesX->setValue(10);
        ui->spinBoxPatchesY->setValue(10);
        ui->lineEditNoOfPages->setText(QStringLiteral("1"));
        ui->lineEditNoOfPatches->setText(QStringLiteral("100"));
        // Target sizes go in before patch sizes, since each edit of a target size derives the
        // patch size anew: 55 over 10 patches gives 5.5, which the 5.0 typed afterwards has to
        // replace.
        ui->lineEditTargetSizeX->setText(QStringLiteral("55"));
        ui->lineEditTargetSizeY->setText(QStringLiteral("55"));
        ui->lineEditPatchSizeX->setText(QStringLiteral("5.0"));
        ui->lineEditPatchSizeY->setText(QStringLiteral("5.0"));
        ui->lineEditSeparatorSizeX->setText(QStringLiteral("0.5"));
        ui->lineEditSeparatorSizeY->setText(QStringLiteral("0.5"));
        ui->lineEditNoOfMeasurementsPerPath->setText(QStringLiteral("1"));
        ui->lineEditAverageMethod->setText(QStringLiteral("1"));
        wizard->jobSelected = true; // no question about a missing reference
    }
    // Runs the checks and writes of leaving and returns whether the page let go. Messages are
    // cleared first, so afterwards the list holds just what this one attempt showed.
    bool leave()
    {
        messages.clear();
        step->leaveStep();
        return step->accepted;
    }
    QString field(const char* text) { return QString::fromLatin1(text); }

    GStepChartDefinition* step = nullptr;
    Ui_Step_ChartDefinition* ui = nullptr;
};

TEST_F(ChartDefinitionStepTest, ChartListEntryAndChoice)
{
    // Lengths in a chart's text are thousandths of a millimetre: 150000 shows up as 150 in the
    // form, 6500 as 6.5 and the margin of 300 as a separator of 0.3.
    putChart(QStringLiteral("IT8"),
        "<patchesx>22</patchesx><patchesy>12</patchesy><numberofpatches>264</numberofpatches>"
        "<targetsize.x>150000</targetsize.x><targetsize.y>90000</targetsize.y><patchsizex>6500</patchsizex>"
        "<patchsizey>7000</patchsizey><patchmarginx>300</patchmarginx><referencefile>References/chart1.txt</referencefile>"
        "<previewfile>Previews/it8.png</previewfile><deviceqmxvq>1</deviceqmxvq>");
    // The zero for `deviceqmx` has to be written out, because a chart that leaves the key away
    // counts as made for that instrument. The IT8 chart above relies on this and later lists QMX
    // among its devices.
    putChart(QStringLiteral("Nox only"), "<deviceqmx>0</deviceqmx><devicenox>1</devicenox>");
    QImage picture(40, 20, QImage::Format_RGB32);
    picture.fill(Qt::red);
    // `QImage::save` creates no folders, so a first failure is answered by making the Previews
    // folder and saving once more.
    ASSERT_TRUE(picture.save(Utils::GetChartFolder() + QStringLiteral("/Previews/it8.png")) || (QDir().mkpath(Utils::GetChartFolder() + QStringLiteral("/Previews")) && picture.save(Utils::GetChartFolder() + QStringLiteral("/Previews/it8.png"))));
    makeStep();
    connectInstrument(QStringLiteral("zudiruv qmx"));
    // Entry finds the chart by this name, so it is set before `enterStep`. It is written with a
    // backslash while the chart has a forward slash; the match must hold for both spellings.
    std::strcpy(target().Reference_File_Name, "References\\chart1.txt");
    step->enterStep();

    // The custom entry takes index 0 and the two charts follow, so in this test index 1 is IT8 and
    // index 2 the Nox chart.
    ASSERT_EQ(ui->comboBoxSelectChart->count(), 3);
    EXPECT_EQ(ui->comboBoxSelectChart->itemText(0), QStringLiteral("<Custom>"));
    EXPECT_EQ(ui->comboBoxSelectChart->currentText(), QStringLiteral("IT8")) << "chosen by the job's reference file";
    EXPECT_EQ(ui->lineEditChartReferenceFile->text(), QStringLiteral("References/chart1.txt"));
    EXPECT_FALSE(ui->pushButtonChartDefinitionBrowse->isEnabled());
    EXPECT_TRUE(messages.isEmpty()) << "entry picks without the instrument warning";
    // A plain QMX marks deviceqmx charts unless they are vq charts too.
    EXPECT_TRUE(ui->comboBoxSelectChart->itemIcon(1).isNull());
    EXPECT_TRUE(ui->comboBoxSelectChart->itemIcon(2).isNull());
    connectInstrument(QStringLiteral("zudiruv qmx vq"));
    // The marks depend on the model text, so they are worked out again once another instrument is
    // connected. With the vq model the IT8 chart gains its icon.
    step->updateChartMarks();
    EXPECT_FALSE(ui->comboBoxSelectChart->itemIcon(1).isNull());

    // Going to the custom entry drops the chart's numbers and opens the fields for typing, whereas
    // a listed chart locks the reference field.
    ui->comboBoxSelectChart->setCurrentIndex(0);
    EXPECT_TRUE(ui->lineEditTargetSizeX->text().isEmpty());
    EXPECT_TRUE(ui->lineEditPatchSizeX->text().isEmpty());
    EXPECT_EQ(ui->spinBoxPatchesX->value(), 1);
    EXPECT_TRUE(ui->lineEditChartReferenceFile->isEnabled());
    EXPECT_TRUE(ui->spinBoxPatchesX->isEnabled());
    EXPECT_FALSE(ui->pushButtonChartInfo->isEnabled()) << "a chart of one's own has no information";

    // Filling in the target size must not set off the derivation for good: 150 mm over 22 patches
    // would give 6.8, but the chart says 6.5.
    ui->comboBoxSelectChart->setCurrentIndex(1);
    EXPECT_EQ(ui->spinBoxPatchesX->value(), 22);
    EXPECT_EQ(ui->lineEditNoOfPatches->text(), QStringLiteral("264"));
    EXPECT_EQ(ui->lineEditTargetSizeX->text(), QStringLiteral("150"));
    EXPECT_EQ(ui->lineEditPatchSizeX->text(), QStringLiteral("6.5")) << "the chart's patch size stands";
    EXPECT_EQ(ui->lineEditPatchSizeY->text(), QStringLiteral("7.0"));
    EXPECT_EQ(ui->lineEditSeparatorSizeX->text(), QStringLiteral("0.3"));
    EXPECT_FALSE(ui->lineEditChartReferenceFile->isEnabled());
    EXPECT_TRUE(ui->pushButtonChartInfo->isEnabled());
    EXPECT_FALSE(ui->pushButtonSaveChart->isEnabled()) << "export is not offered yet";
    EXPECT_TRUE(step->chartChosen);
    ASSERT_NE(ui->label->pixmap().width(), 0);
    // The picture was saved as 40 x 20, so a quarter turn swaps it to 20 x 40.
    EXPECT_EQ(ui->label->pixmap().width(), 20) << "turned a quarter";
    EXPECT_EQ(ui->label->pixmap().height(), 40);
    EXPECT_TRUE(messages.isEmpty()) << "a vq chart suits a QMX vq";

    QStringList info;
    // Stands in for the user while the modal dialog is up and copies its labels while the dialog
    // still exists. The cast is unchecked, so no dialog other than `ChartInfo` may open while this
    // answerer is set.
    PromptService::setDialogAnswerer([&info](QDialog& dialog) {
        const Ui_ChartInfo* form = static_cast<ChartInfo&>(dialog).form();
        info = QStringList{form->labelPatchSize->text(), form->labelDevices->text(), form->labelPatches->text()};
        return int(QDialog::Accepted);
    });
    ui->pushButtonChartInfo->click();
    EXPECT_EQ(info, (QStringList{QStringLiteral("6.50 mm x 7.00 mm"), QStringLiteral("QMX; QMX vq"), QStringLiteral("264")}));
    // The answerer holds a reference to the local `info`, so it must be taken out before the test
    // ends.
    PromptService::setDialogAnswerer({});

    // The chart is for the Nox only while a QMX vq is connected, so a choice made by hand brings
    // the warning that entry kept back.
    ui->comboBoxSelectChart->setCurrentIndex(2);
    EXPECT_EQ(messages, QStringList{field("This chart was not developed for use with the connected instrument!\n"
                                          "You may still continue but measurement might be inaccurate.")});
    EXPECT_EQ(titles.last(), QStringLiteral("Tessora"));

    // The same chart set again (a template, the page's entry, its leaving) warns no more; going back
    // to it after another chart warns again.
    step->ChartTargetChanged(2);
    EXPECT_EQ(messages.size(), 1);
    // The messages are not cleared here, so the counts add up: IT8 suits the instrument and adds
    // nothing, and the return to the Nox chart adds the second warning.
    ui->comboBoxSelectChart->setCurrentIndex(1);
    ui->comboBoxSelectChart->setCurrentIndex(2);
    EXPECT_EQ(messages.size(), 2);
}

// A chart's preview name may not lead out of the chart folder, whether it climbs with two dots or
// is absolute. The page then shows its placeholder picture and logs the refusal instead of loading
// the file.
TEST_F(ChartDefinitionStepTest, PreviewOutsideTheFolderIsRefused)
{
    putChart(QStringLiteral("Up"), "<previewfile>../x.png</previewfile>");
    putChart(QStringLiteral("Absolute"), "<previewfile>/tmp/x.png</previewfile>");
    makeStep();
    step->enterStep();
    for (int item : {1, 2}) {
        ui->comboBoxSelectChart->setCurrentIndex(item);
        // The placeholder gets the same quarter turn as a real preview. Both sides are turned into
        // `QImage` because a `QPixmap` has no comparison by content.
        EXPECT_EQ(ui->label->pixmap().toImage(),
            QPixmap(QStringLiteral(":/General/Images/PreviewImageNotFound.png")).transformed(QTransform().rotate(90)).toImage());
    }
    const QStringList log = errorLog();
    // One refusal is expected for each of the two charts; on failure the whole log is printed.
    EXPECT_EQ(log.filter(QStringLiteral("refused file name")).size(), 2) << log.join('\n').toStdString();
}

TEST_F(ChartDefinitionStepTest, DerivedPatchSizes)
{
    makeStep();
    step->enterStep();
    ui->comboBoxSelectChart->setCurrentIndex(0);
    ui->spinBoxPatchesX->setValue(45);
    ui->lineEditTargetSizeX->setText(QStringLiteral("220"));
    // 220 / 45 is 4.88, cut down to 4.8 and not rounded to 4.9. Cutting keeps the row within the
    // target: 45 x 4.8 is 216 mm, while 45 x 4.9 would be 220.5 mm.
    EXPECT_EQ(ui->lineEditPatchSizeX->text(), QStringLiteral("4.8"));
    // A change of the patch count derives the size again, not just a change of the target size:
    // 220 / 10 is 22.0.
    ui->spinBoxPatchesX->setValue(10);
    EXPECT_EQ(ui->lineEditPatchSizeX->text(), QStringLiteral("22.0"));
    ui->spinBoxPatchesY->setValue(10);
    ui->lineEditTargetSizeY->setText(QStringLiteral("33"));
    // 33 / 10 has no exact binary form, so cutting to tenths must not slip to 3.2 when the
    // quotient lies a hair below 3.3.
    EXPECT_EQ(ui->lineEditPatchSizeY->text(), QStringLiteral("3.3")) << "a quotient on a tenth stays";
    ui->lineEditSeparatorSizeX->setText(QStringLiteral("0.7"));
    // Text that is no number, zero and a negative size each empty the patch size, so no stale
    // value from the earlier target size is left standing.
    for (const char* text : {"abc", "0", "-5"}) {
        ui->lineEditTargetSizeX->setText(QString::fromLatin1(text));
        EXPECT_TRUE(ui->lineEditPatchSizeX->text().isEmpty()) << text;
    }
    EXPECT_EQ(ui->lineEditSeparatorSizeX->text(), QStringLiteral("0.7")) << "separators are not derived";
}

TEST_F(ChartDefinitionStepTest, BrowsedReferenceSetsTheGrid)
{
    makeStep();
    step->enterStep();
    ui->comboBoxSelectChart->setCurrentIndex(0);
    const QString references = Utils::GetReferencesFolder(Utils::ChartKind);
    // Writes 1485 rows laid out 45 to a line, from which the page works out 1485 / 45 = 33 lines.
    ASSERT_TRUE(write(references + QStringLiteral("/ref1485.txt"), labReference(1485, 45)));
    // `chosenFile` is what the stubbed file dialog hands back; the click then takes the same route
    // as a user's choice.
    chosenFile = references + QStringLiteral("/ref1485.txt");
    ui->pushButtonChartDefinitionBrowse->click();
    EXPECT_EQ(fileRequests, QStringList{QStringLiteral("Load chart reference file ...")});
    EXPECT_EQ(ui->spinBoxPatchesX->value(), 45);
    EXPECT_EQ(ui->spinBoxPatchesY->value(), 33);
    EXPECT_EQ(ui->lineEditNoOfPatches->text(), QStringLiteral("1485"));
    EXPECT_EQ(ui->lineEditNoOfPages->text(), QStringLiteral("1"));
    // A reference gives a grid but no lengths, so the empty size fields become zeros, and the
    // patch sizes follow as 0.0.
    EXPECT_EQ(ui->lineEditTargetSizeX->text(), QStringLiteral("0"));
    EXPECT_EQ(ui->lineEditPatchSizeX->text(), QStringLiteral("0.0"));
    EXPECT_EQ(ui->lineEditSeparatorSizeY->text(), QStringLiteral("0.0"));
    // The dialog returned an absolute path. Because the file lies in the references folder, the
    // page keeps it relative with the References prefix, both in the field and in `referencePath`.
    EXPECT_EQ(ui->lineEditChartReferenceFile->text(), QStringLiteral("References/ref1485.txt"));
    EXPECT_EQ(step->referencePath, QStringLiteral("References/ref1485.txt"));

    // A target size entered before the reference stays, its patch size derived from the new grid.
    ui->lineEditTargetSizeX->setText(QStringLiteral("220"));
    step->setReferenceFile(QStringLiteral("References/ref1485.txt"));
    EXPECT_EQ(ui->lineEditTargetSizeX->text(), QStringLiteral("220"));
    EXPECT_EQ(ui->lineEditPatchSizeX->text(), QStringLiteral("4.8"));
    EXPECT_EQ(ui->lineEditTargetSizeY->text(), QStringLiteral("0"));
    EXPECT_EQ(ui->lineEditPatchSizeY->text(), QStringLiteral("0.0"));

    // Rows per line beyond the spin box: the count clamps, the rows are computed from the file's
    // row length. (The CGATS reader takes at most 32766 rows.)
    ASSERT_TRUE(write(references + QStringLiteral("/wide.txt"), labReference(30000, 20000)));
    step->setReferenceFile(QStringLiteral("References/wide.txt"));
    EXPECT_TRUE(messages.isEmpty());
    EXPECT_EQ(ui->spinBoxPatchesX->value(), 10000);
    EXPECT_EQ(ui->spinBoxPatchesY->value(), 1);
    EXPECT_EQ(ui->lineEditNoOfPages->text(), QStringLiteral("3"));

    ASSERT_TRUE(write(references + QStringLiteral("/bad.txt"), "not a reference"));
    messages.clear();
    // An invalid file is reported by its bare name without the folder, and the reference accepted
    // before it stays in force. The checks below rely on wide.txt still being set.
    step->setReferenceFile(references + QStringLiteral("/bad.txt"));
    EXPECT_EQ(messages, QStringList{QStringLiteral("The reference file is invalid.\nbad.txt is neither a CGATS nor a CxF file.")});
    EXPECT_EQ(step->referencePath, QStringLiteral("References/wide.txt"));
    // A row with a word for a number is named with its row and field.
    ASSERT_TRUE(write(references + QStringLiteral("/words.txt"),
                      "CGATS.17\nNUMBER_OF_FIELDS 4\nBEGIN_DATA_FORMAT\nSAMPLE_ID LAB_L LAB_A LAB_B\nEND_DATA_FORMAT\n"
                      "NUMBER_OF_SETS 2\nBEGIN_DATA\n1 50 0 0\n2 x 0 0\nEND_DATA\n"));
    messages.clear();
    step->setReferenceFile(references + QStringLiteral("/words.txt"));
    // Rows are counted from 1 within the data block: the first row is sound and the second has x
    // where LAB_L belongs.
    EXPECT_EQ(messages, QStringList{QStringLiteral("The reference file is invalid.\nwords.txt, row 2: LAB_L \"x\" is no number.")});
    EXPECT_EQ(step->referencePath, QStringLiteral("References/wide.txt"));
    messages.clear();
    // An empty name is how the stubbed dialog reports that it was cancelled.
    chosenFile.clear();
    ui->pushButtonChartDefinitionBrowse->click();
    EXPECT_TRUE(messages.isEmpty()) << "a cancelled dialog changes nothing";
    EXPECT_EQ(step->referencePath, QStringLiteral("References/wide.txt"));
}

TEST_F(ChartDefinitionStepTest, TemplateValuesTurnLabelsBlue)
{
    putChart(QStringLiteral("IT8"), "<patchesx>22</patchesx>");
    makeStep();
    auto* t = new ChartTemplate;
    // Keys need not match the record's spelling in case, as `target_size_x` still reaches
    // `Target_Size_X`. The values also cover a text that is no number and a measurement count
    // given for y alone.
    t->values = {{"Chart", "IT8"}, {"Patches_Y", "17"}, {"target_size_x", "300"}, {"Average_Method", "x2"},
        {"Number_of_Measurements_per_Patch_y", "3"}, {"Target_Header_Size", "9"}};
    wizard->jobTemplate = t;
    // The template's chart is applied and then its single values on top: the 22 patches in X come
    // from the chart and the 17 in Y from the template's own key.
    step->enterStep();
    EXPECT_TRUE(step->chartFromTemplate);
    EXPECT_EQ(ui->comboBoxSelectChart->currentText(), QStringLiteral("IT8"));
    EXPECT_EQ(ui->spinBoxPatchesX->value(), 22) << "the template's chart fills the form";
    EXPECT_EQ(target().Patches_Y, 17);
    EXPECT_EQ(target().Target_Size_X, 300.0);
    EXPECT_EQ(target().Target_Header_Size, 9);
    EXPECT_EQ(target().Number_of_Measurements_per_Patch_y, 3);
    EXPECT_EQ(ui->labelNoOfPatchesY->styleSheet(), QStringLiteral("color: blue;"));
    EXPECT_EQ(ui->labelTargetSizeX->styleSheet(), QStringLiteral("color: blue;"));
    EXPECT_EQ(ui->labelAverageMethod->styleSheet(), QStringLiteral("color: blue;")) << "present, though not a number";
    // One label stands for both directions of the measurement count. The 3 for y reached the
    // record, but without the x key the label keeps its normal colour.
    EXPECT_EQ(ui->labelNoOfMeasurementsPerPatch->styleSheet(), QStringLiteral("color: black;")) << "the x key decides";
    EXPECT_EQ(ui->labelNoOfPatchesX->styleSheet(), QStringLiteral("color: black;"));

    // The wizard still holds the same template object, so changing its values here is enough for
    // the next load. A chart that is not in the list clears `chartFromTemplate` and is named in
    // the message.
    t->values = {{"Chart", "Missing"}};
    messages.clear();
    step->loadFromTemplate();
    EXPECT_FALSE(step->chartFromTemplate);
    EXPECT_EQ(messages, QStringList{QStringLiteral("The chart Missing that is required for the selected template is missing")});

    // Going back into the page keeps the list and applies nothing again.
    wizard->lastMoveBackward = true;
    messages.clear();
    // The template still asks for the missing chart, so applying it again would repeat the
    // message. The empty list shows that a backward entry leaves the template alone.
    step->enterStep();
    EXPECT_TRUE(messages.isEmpty());
}

TEST_F(ChartDefinitionStepTest, EntryFillsTheFormFromTheJob)
{
    makeStep();
    target().Patches_X = 12;
    // The target size field takes whole millimetres, as leaving refuses 12.5 there, so 99.9 is
    // shown cut to 99.
    target().Target_Size_X = 99.9;
    // Zero means different things here: a patch size of 0 is not set and leaves its field empty,
    // while a separator of 0 is a real choice and shows as 0.0. Only the negative separator is
    // shown as empty.
    target().Patch_Size_X_mm = 0;
    target().Separator_Size_X_mm = 0;
    target().Separator_Size_Y_mm = -1;
    target().Number_of_Measurements_per_Patch_x = 3;
    wizard->job->setValue(QStringLiteral("CustomChartReferenceFile"), QStringLiteral("/somewhere/custom.txt"));
    // The stored flag and the box run opposite ways: a `ReferenceCheck` of 0 ticks the box that
    // turns the warnings off.
    wizard->job->setValue(QStringLiteral("ReferenceCheck"), QStringLiteral("0"));
    step->enterStep();
    EXPECT_EQ(ui->spinBoxPatchesX->value(), 12);
    EXPECT_EQ(ui->lineEditTargetSizeX->text(), QStringLiteral("99"));
    EXPECT_TRUE(ui->lineEditPatchSizeX->text().isEmpty());
    EXPECT_EQ(ui->lineEditSeparatorSizeX->text(), QStringLiteral("0.0"));
    EXPECT_TRUE(ui->lineEditSeparatorSizeY->text().isEmpty());
    EXPECT_EQ(ui->lineEditNoOfMeasurementsPerPath->text(), QStringLiteral("3"));
    EXPECT_EQ(ui->lineEditChartReferenceFile->text(), QStringLiteral("/somewhere/custom.txt"));
    EXPECT_TRUE(ui->chkDisableMeasWarningsOnDisplay->isChecked());
    // Just a real 0 may tick the box. The empty text and the x would also convert to 0 if the
    // failed conversion were ignored, so they are tried next to the plain 1.
    for (const char* value : {"1", "", "x"}) {
        wizard->job->setValue(QStringLiteral("ReferenceCheck"), QString::fromLatin1(value));
        step->enterStep();
        EXPECT_FALSE(ui->chkDisableMeasWarningsOnDisplay->isChecked()) << value;
    }
}

// A chart of one's own keeps pages and patches in step with its grid: without a reference the grid
// and pages give the patches, with one its patches give the pages; a chart chosen from the list and
// a job's own values are shown as they are.
TEST_F(ChartDefinitionStepTest, CustomGridKeepsPagesAndPatchesInStep)
{
    makeStep();
    step->enterStep();
    ui->comboBoxSelectChart->setCurrentIndex(0);
    ui->spinBoxPatchesX->setValue(10);
    ui->spinBoxPatchesY->setValue(10);
    EXPECT_EQ(ui->lineEditNoOfPages->text(), QStringLiteral("1"));
    EXPECT_EQ(ui->lineEditNoOfPatches->text(), QStringLiteral("100"));
    ui->lineEditNoOfPages->setText(QStringLiteral("2"));
    EXPECT_EQ(ui->lineEditNoOfPatches->text(), QStringLiteral("200"));
    ui->spinBoxPatchesY->setValue(12);
    EXPECT_EQ(ui->lineEditNoOfPatches->text(), QStringLiteral("240"));
    // Typed patches drive the pages the other way: 250 / 120 is a little over 2, so a third page
    // is needed. The 250 must stay as typed and not be filled up to the 360 that three pages hold.
    ui->lineEditNoOfPatches->setText(QStringLiteral("250"));
    EXPECT_EQ(ui->lineEditNoOfPages->text(), QStringLiteral("3"));
    ui->lineEditNoOfPages->setText(QStringLiteral("x"));
    EXPECT_EQ(ui->lineEditNoOfPatches->text(), QStringLiteral("250")) << "no number is left to the digits check";

    const QString references = Utils::GetReferencesFolder(Utils::ChartKind);
    ASSERT_TRUE(write(references + QStringLiteral("/ref1485.txt"), labReference(1485, 45)));
    step->setReferenceFile(QStringLiteral("References/ref1485.txt"));
    // The reference set the grid to 45 x 33 on one page. With 11 lines a page holds 495 patches,
    // and 1485 / 495 gives 3 pages while the count from the file stays.
    ui->spinBoxPatchesY->setValue(11);
    EXPECT_EQ(ui->lineEditNoOfPatches->text(), QStringLiteral("1485")) << "the reference's patches stay";
    EXPECT_EQ(ui->lineEditNoOfPages->text(), QStringLiteral("3"));

    // These values do not agree on purpose, as 7 x 5 x 4 would be 140 and not 20. Filling the form
    // from the record must therefore not set off the coupling between grid, pages and patches.
    target().Patches_X = 7;
    target().Patches_Y = 5;
    target().Number_of_Pages = 4;
    target().Number_of_Patches = 20;
    wizard->lastMoveBackward = true;
    step->enterStep();
    EXPECT_EQ(ui->lineEditNoOfPages->text(), QStringLiteral("4")) << "the job's values are shown as stored";
    EXPECT_EQ(ui->lineEditNoOfPatches->text(), QStringLiteral("20"));
}

// Leaving a chart of one's own refuses patches that its pages do not hold, or pages left empty.
TEST_F(ChartDefinitionStepTest, CustomPagesMustHoldThePatches)
{
    makeStep();
    step->enterStep();
    const QString hint = QStringLiteral("\nPlease check the number of patches, the numbers of patches X and Y and the number of pages.");
    const struct {
        const char* pages;
        const char* patches;
        QString message;
    } cases[] = {
        {"1", "150", QStringLiteral("Number of Pages should be 2 for 150 patches of 10 x 10 per page.") + hint},
        {"3", "150", QStringLiteral("Number of Pages should be 2 for 150 patches of 10 x 10 per page.") + hint},
        {"2", "150", QString()},
        {"1", "100", QString()},
    };
    for (const auto& c : cases) {
        fillValid();
        step->referencePath = QStringLiteral("References/own.txt"); // the pages as typed stand
        // The order matters: with a reference set, typing the patches rewrites the pages, so the
        // pages of the case go in last. Without a reference, typing the pages would in turn
        // rewrite the patches.
        ui->lineEditNoOfPatches->setText(QString::fromLatin1(c.patches));
        ui->lineEditNoOfPages->setText(QString::fromLatin1(c.pages));
        EXPECT_EQ(leave(), c.message.isEmpty()) << c.pages << " " << c.patches;
        EXPECT_EQ(messages, c.message.isEmpty() ? QStringList() : QStringList{c.message}) << c.pages << " " << c.patches;
    }
}

TEST_F(ChartDefinitionStepTest, LeaveChecksInTurn)
{
    makeStep();
    step->enterStep();
    const QString digits = QStringLiteral(" field should include only digits.");
    const struct {
        // A pointer to a member of the form lets each row name the one field it spoils.
        QLineEdit* Ui_Step_ChartDefinition::*field;
        const char* text;
        const char* message; // empty: passes
        // Tells text that is no plain number from a number that is out of range: both show a
        // message and keep the page, but a target size of 0 leaves this flag false.
        bool inputError;
    } cases[] = {
        {&Ui_Step_ChartDefinition::lineEditNoOfPatches, "", "Number of Patches field should include only digits.", true},
        {&Ui_Step_ChartDefinition::lineEditNoOfPages, "1a", "Number of Pages field should include only digits.", true},
        {&Ui_Step_ChartDefinition::lineEditTargetSizeX, "12.5", "Target size X field should include only digits.", true},
        {&Ui_Step_ChartDefinition::lineEditTargetSizeY, "99999999999", "Target size Y field should include only digits.", true},
        {&Ui_Step_ChartDefinition::lineEditAverageMethod, "-1", "Average method field should include only digits.", true},
        {&Ui_Step_ChartDefinition::lineEditTargetSizeX, "0", "Please enter a valid target size x.", false},
        {&Ui_Step_ChartDefinition::lineEditTargetSizeY, "0", "Please enter a valid target size y.", false},
        {&Ui_Step_ChartDefinition::lineEditTargetSizeX, "55", "", false},
    };
    for (const auto& c : cases) {
        // Mends what the row before spoiled, so exactly one field is wrong and the single expected
        // message can only come from it.
        fillValid();
        (ui->*c.field)->setText(QString::fromLatin1(c.text));
        const bool accepted = leave();
        const QString expected = QString::fromLatin1(c.message);
        EXPECT_EQ(accepted, expected.isEmpty()) << c.text;
        EXPECT_EQ(messages, expected.isEmpty() ? QStringList() : QStringList{expected}) << c.text;
        EXPECT_EQ(step->inputError, c.inputError) << c.text;
    }
    (void)digits;

    wizard->lastMoveBackward = true;
    // An empty size would fail the digits check on the way forward.
    ui->lineEditTargetSizeX->clear();
    EXPECT_TRUE(leave()) << "going back checks nothing";
    EXPECT_TRUE(messages.isEmpty());
}

TEST_F(ChartDefinitionStepTest, MinimumPatchSizeAndFit)
{
    makeStep();
    step->enterStep();
    fillValid();
    ui->spinBoxPatchesX->setValue(45);
    ui->lineEditTargetSizeX->setText(QStringLiteral("30"));
    // The typed 0.5 is below the 1.0 mm minimum, and the message and the record give the space per
    // patch instead: 30 / 45 is 0.67, cut to 0.6.
    ui->lineEditPatchSizeX->setText(QStringLiteral("0.5"));
    EXPECT_FALSE(leave());
    EXPECT_DOUBLE_EQ(target().Patch_Size_X_mm, 0.6) << "the record keeps the pitch";
    EXPECT_EQ(messages, QStringList{QStringLiteral("The current patch size x (0.6 mm) is to small.\n"
                                                   "Please adapt target size x and number of patches x to obtain a patch size x of at least 1.0 mm.")});

    fillValid();
    ui->spinBoxPatchesY->setValue(33);
    ui->lineEditTargetSizeY->setText(QStringLiteral("20"));
    // A typed size of 0 takes the same way in y: 20 / 33 is 0.606, cut to 0.6.
    ui->lineEditPatchSizeY->setText(QStringLiteral("0"));
    EXPECT_FALSE(leave());
    EXPECT_TRUE(messages.value(0).startsWith(QStringLiteral("The current patch size y (0.6 mm) is to small.\n")));

    // 10 patches of 5.0 mm with 0.5 mm separators: 55 mm in all.
    const struct {
        int version;
        int mode;
        const char* size;
        bool asks;
    } fits[] = {{2, 0, "50", false}, {2, 0, "45", true}, {1, 0, "45", false}, {3, 106, "45", false}, {2, 107, "45", false},
        {2, 0, "46", false}, {2, 0, "69", true}};
    for (const auto& f : fits) {
        fillValid();
        // `fillValid` touches just the form, so version and mode are planted in the record for
        // each row.
        target().Zudiruv_xy_version = f.version;
        target().AutoPositioning_Mode = f.mode;
        ui->lineEditTargetSizeX->setText(QString::fromLatin1(f.size));
        ui->lineEditPatchSizeX->setText(QStringLiteral("5.0")); // after the size, which derives its own
        // Queues a No for the question, which keeps the page open, so in this table a refused
        // leave means that the question came up.
        answers = {QMessageBox::No};
        EXPECT_EQ(leave(), !f.asks) << f.version << " " << f.size;
        EXPECT_EQ(messages.size(), f.asks ? 1 : 0) << f.size;
        if (f.asks) {
            EXPECT_TRUE(messages[0].startsWith(QStringLiteral("10 patches with patch size 5.0 mm do not fit into the specified target width (")
                + QString::fromLatin1(f.size) + QStringLiteral(".0 mm).\n\nTo solve the problem you can:\n- increase the target size x\n")))
                << messages[0].toStdString();
        }
        // Drops the answer that is left over when a row raised no question.
        answers.clear();
    }
    fillValid();
    target().Zudiruv_xy_version = 2;
    ui->lineEditTargetSizeX->setText(QStringLiteral("45"));
    ui->lineEditPatchSizeX->setText(QStringLiteral("5.0"));
    answers = {QMessageBox::Yes};
    EXPECT_TRUE(leave()) << "Yes goes on";
}

TEST_F(ChartDefinitionStepTest, PatchCount)
{
    makeStep();
    step->enterStep();
    fillValid();
    // 100 x 70 x 3 is 21000 patches, over the limit of 20000, which warns but lets the page go.
    // The target sizes grow along to 600 and 420 so that each patch gets 6.0 mm and no size check
    // steps in first.
    ui->spinBoxPatchesX->setValue(100);
    ui->spinBoxPatchesY->setValue(70);
    ui->lineEditNoOfPages->setText(QStringLiteral("3"));
    ui->lineEditTargetSizeX->setText(QStringLiteral("600"));
    ui->lineEditTargetSizeY->setText(QStringLiteral("420"));
    EXPECT_TRUE(leave());
    EXPECT_EQ(messages, QStringList{QStringLiteral("Warning: Amount of patches > 20000!\nMemory problems may occur!")});

    // 10000 x 10000 x 30 is 3000000000, more than a signed 32-bit integer holds. The product has
    // to be formed in a wider type, or the count would wrap and could slip past the check; here
    // the page refuses and names the full number.
    ui->spinBoxPatchesX->setValue(10000);
    ui->spinBoxPatchesY->setValue(10000);
    ui->lineEditNoOfPages->setText(QStringLiteral("30"));
    ui->lineEditTargetSizeX->setText(QStringLiteral("60000"));
    ui->lineEditTargetSizeY->setText(QStringLiteral("60000"));
    EXPECT_FALSE(leave());
    ASSERT_EQ(messages.size(), 1);
    EXPECT_TRUE(messages[0].contains(QStringLiteral("3000000000"))) << messages[0].toStdString();
    EXPECT_EQ(titles.last(), QStringLiteral("Charts wizard"));
}

TEST_F(ChartDefinitionStepTest, ReferenceFileStoredAndAsked)
{
    makeStep();
    step->enterStep();
    const QString references = Utils::GetReferencesFolder(Utils::ChartKind);
    ASSERT_TRUE(write(references + QStringLiteral("/abc.txt"), labReference(4, 2)));
    fillValid();
    // An absolute path into the references folder is stored relative to it, so the record does not
    // depend on where that folder lies.
    step->referencePath = references + QStringLiteral("/abc.txt");
    EXPECT_TRUE(leave());
    EXPECT_STREQ(target().Reference_File_Name, "References/abc.txt");
    const QString elsewhere = QDir(home.path()).filePath(QStringLiteral("elsewhere.txt"));
    ASSERT_TRUE(write(elsewhere, labReference(4, 2)));
    // Every separator is turned into a backslash, whatever the platform. A file outside the
    // references folder keeps its full path, and the record gets it with forward slashes.
    step->referencePath = QDir::toNativeSeparators(elsewhere).replace(QLatin1Char('/'), QLatin1Char('\\'));
    EXPECT_TRUE(leave());
    EXPECT_EQ(QString::fromLatin1(target().Reference_File_Name), elsewhere);
    // The property takes the text of the reference field, not `referencePath`, which the test set
    // without touching the field.
    EXPECT_EQ(wizard->job->propertyList().contains({QStringLiteral("CustomChartReferenceFile"), ui->lineEditChartReferenceFile->text()}), true);

    // A new job made from a template asks; No stays, Yes goes on; an existing job does not ask.
    wizard->jobSelected = false;
    step->referencePath.clear();
    answers = {QMessageBox::No};
    EXPECT_FALSE(leave());
    EXPECT_EQ(messages, QStringList{QStringLiteral("The reference file is missing. Do you want to proceed?")});
    answers = {QMessageBox::Yes};
    EXPECT_TRUE(leave());
    wizard->jobSelected = true;
    EXPECT_TRUE(leave());
    EXPECT_TRUE(messages.isEmpty());

    // Nothing is cut: a reference name longer than its field is refused, naming the field.
    step->referencePath = QStringLiteral("/") + QString(320, QLatin1Char('r'));
    EXPECT_FALSE(leave());
    ASSERT_EQ(messages.size(), 1);
    EXPECT_TRUE(messages[0].contains(QStringLiteral("Reference_File_Name"))) << messages[0].toStdString();
    EXPECT_EQ(QString::fromLatin1(target().Reference_File_Name), QString()) << "left as it was";
}

TEST_F(ChartDefinitionStepTest, ChartAndTemplateSettings)
{
    putChart(QStringLiteral("IT8"),
        "<file_format>Onyx</file_format><save_lab>0</save_lab><save_xyz>0</save_xyz><autopositioning>0</autopositioning>"
        "<patchesx>10</patchesx><patchesy>10</patchesy><numberofpatches>100</numberofpatches>"
        "<targetsize.x>55000</targetsize.x><targetsize.y>55000</targetsize.y>"
        "<patchsizex>5000</patchsizex><patchsizey>5000</patchsizey>");
    makeStep();
    // Gives the record values that differ from those of the chart and the template, so each check
    // below can tell who wrote last. Leaving overwrites them, hence the call before each new case.
    auto restore = [this] {
        std::strcpy(target().File_Format, "Before");
        target().Save_Lab = 1;
        target().Save_XYZ = 1;
        target().Use_AutoPositioning = 1;
        target().Use_QrCode = 5;
    };
    // The chart's text gives neither the number of measurements nor the average method, yet both
    // must be digits for the page to be left, so they are typed after the pick.
    auto pickChart = [this] {
        ui->comboBoxSelectChart->setCurrentIndex(1);
        ui->lineEditNoOfMeasurementsPerPath->setText(QStringLiteral("1"));
        ui->lineEditAverageMethod->setText(QStringLiteral("1"));
    };

    // New job without template keys: the chart's layout, save flags and positioning.
    step->enterStep();
    restore();
    pickChart();
    wizard->jobSelected = false;
    // The chart names no reference file, so leaving as a new job asks about it; the Yes lets the
    // writes go ahead.
    answers = {QMessageBox::Yes};
    EXPECT_TRUE(leave());
    EXPECT_STREQ(target().File_Format, "Onyx");
    EXPECT_EQ(target().Save_Lab, 0);
    // Neither the chart's text nor `restore` names `Save_CxF`, `Cloud_Connection` or
    // `Use_AutoPositioning_Lines`; 1, 0 and 0 are what the record holds when the keys are left
    // out.
    EXPECT_EQ(target().Save_CxF, 1);
    EXPECT_EQ(target().Cloud_Connection, 0);
    EXPECT_EQ(target().Use_AutoPositioning, 0);
    EXPECT_EQ(target().Use_AutoPositioning_Lines, 0);
    EXPECT_EQ(target().Use_QrCode, 5) << "no template: the QR flag stays";

    // New job from a template with Save_Lab: the save keys stay; the QR flag comes from the template.
    auto* t = new ChartTemplate;
    // A single save key keeps the whole group of layout and save flags from the chart, which is
    // why `File_Format` and `Save_XYZ` also stay at the restored values. Positioning is decided
    // apart from that group.
    t->values = {{"Save_Lab", "1"}, {"use_qrcode", "2"}};
    wizard->jobTemplate = t;
    restore();
    answers = {QMessageBox::Yes};
    EXPECT_TRUE(leave());
    EXPECT_STREQ(target().File_Format, "Before");
    EXPECT_EQ(target().Save_Lab, 1);
    EXPECT_EQ(target().Save_XYZ, 1);
    EXPECT_EQ(target().Use_AutoPositioning, 0) << "no positioning key: the chart's";
    EXPECT_EQ(target().Use_QrCode, 2);

    // Existing job: nothing of the chart unless it was picked in this visit; never the template's.
    wizard->jobSelected = true;
    // Entering again starts a new visit and clears `chartChosen`, so the pick made earlier in this
    // test no longer counts.
    step->enterStep();
    restore();
    EXPECT_FALSE(step->chartChosen);
    EXPECT_TRUE(leave());
    EXPECT_STREQ(target().File_Format, "Before");
    EXPECT_EQ(target().Use_AutoPositioning, 1);
    EXPECT_EQ(target().Use_QrCode, 5);
    // A combo box signals just a change of index, so the custom entry goes in between to make the
    // next pick of the chart count as a choice.
    ui->comboBoxSelectChart->setCurrentIndex(0);
    pickChart();
    ui->lineEditPatchSizeX->setText(QStringLiteral("5.0"));
    EXPECT_TRUE(leave());
    EXPECT_STREQ(target().File_Format, "Onyx");
    EXPECT_EQ(target().Use_AutoPositioning, 0);
    // The template still offers 2 for the QR flag, but an existing job keeps its own 5 even when
    // the chart is picked anew.
    EXPECT_EQ(target().Use_QrCode, 5);
}

TEST_F(ChartDefinitionStepTest, LabReferenceGainsItsCompanion)
{
    makeStep();
    step->enterStep();
    const QString references = Utils::GetReferencesFolder(Utils::ChartKind);
    // The name has two dots on purpose: only the last suffix gives way, so the companion is
    // lab.chart.lab.ref and not lab.lab.ref.
    const QString path = references + QStringLiteral("/lab.chart.txt");
    ASSERT_TRUE(write(path, labReference(6, 3)));
    fillValid();
    // The path is set directly, so the grid is not taken from the file. Leaving compares patches,
    // grid and pages, here 100 on 10 x 10, and does not mind that the file has 6 rows.
    step->referencePath = QStringLiteral("References/lab.chart.txt");
    EXPECT_TRUE(leave());
    const QString companion = references + QStringLiteral("/lab.chart.lab.ref");
    ASSERT_TRUE(QFileInfo::exists(companion));

    expectLabReferenceRows(companion, 6);
    // An existing companion is left alone.
    ASSERT_TRUE(write(companion, "kept"));
    EXPECT_TRUE(leave());
    QFile kept(companion);
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    EXPECT_EQ(kept.readAll(), QByteArray("kept"));
}

// Patch and separator share a fixed space per patch, here 5.3 mm in x and 4.0 mm in y, and a
// change of one gives the rest to the other.
TEST_F(ChartDefinitionStepTest, PatchSizeDialogCouples)
{
    GEditPatchSize dialog(5.3, 4.0, 210, 297);
    EXPECT_EQ(dialog.form()->label_targetsize->text(), QStringLiteral("Target size: 210 x 297 mm"));
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Edit patch and separator size"));
    dialog.form()->spinbox_patchsize_x->setValue(4.0);
    // 5.3 - 4.0 leaves 1.3 for the separator; the other way round, a separator of 0.5 leaves a
    // patch of 4.8.
    EXPECT_DOUBLE_EQ(dialog.separatorSizeX(), 1.3);
    dialog.form()->spinbox_separatorsize_x->setValue(0.5);
    EXPECT_DOUBLE_EQ(dialog.patchSizeX(), 4.8);
    // Values outside the range clamp: 0.2 rises to the 1.0 mm minimum and 9 falls to the whole
    // 5.3. The minimum patch also caps the separator at 5.3 - 1.0 = 4.3.
    dialog.form()->spinbox_patchsize_x->setValue(0.2);
    EXPECT_DOUBLE_EQ(dialog.patchSizeX(), 1.0);
    dialog.form()->spinbox_patchsize_x->setValue(9);
    EXPECT_DOUBLE_EQ(dialog.patchSizeX(), 5.3);
    EXPECT_DOUBLE_EQ(dialog.form()->spinbox_separatorsize_x->maximum(), 4.3);
    dialog.setPatchSizes(4.0, 4.0);
    EXPECT_DOUBLE_EQ(dialog.separatorSizeY(), 0.0);
}

TEST_F(ChartDefinitionStepTest, EditActionChecksBeforeTheDialog)
{
    makeStep();
    step->enterStep();
    ui->comboBoxSelectChart->setCurrentIndex(0);
    const struct {
        int patchesX;
        const char* x;
        const char* y;
        const char* message;
    } cases[] = {
        {1, "0.94", "10", "Please enter a valid target size x before editing the patch size."},
        {1, "10", "abc", "Please enter a valid target size y before editing the patch size."},
        {1, "0.95", "10", "The current patch size x (0.9 mm) is to small.\nPlease adapt target size x and number of patches x to obtain a patch size x of at least 1.0 mm."},
        {45, "30", "10", "The current patch size x (0.6 mm) is to small.\nPlease adapt target size x and number of patches x to obtain a patch size x of at least 1.0 mm."},
    };
    for (const auto& c : cases) {
        ui->spinBoxPatchesX->setValue(c.patchesX);
        ui->spinBoxPatchesY->setValue(1);
        ui->lineEditTargetSizeX->setText(QString::fromLatin1(c.x));
        ui->lineEditTargetSizeY->setText(QString::fromLatin1(c.y));
        messages.clear();
        step->showPatchSizeEditDialog();
        EXPECT_EQ(messages, QStringList{QString::fromLatin1(c.message)}) << c.x;
        EXPECT_EQ(titles.last(), QStringLiteral("Charts wizard"));
    }

    // 220 mm at 45 patches: the dialog opens at 4.8; Ok takes its four sizes, Cancel none.
    ui->spinBoxPatchesX->setValue(45);
    ui->lineEditTargetSizeX->setText(QStringLiteral("220"));
    // The field is emptied and the separator set to an odd 7.7 to show that the dialog opens with
    // the size derived from target and grid and not with what the fields hold.
    ui->lineEditPatchSizeX->clear();
    ui->lineEditSeparatorSizeX->setText(QStringLiteral("7.7"));
    double opened = 0;
    auto answerDialog = [&](bool ok) {
        // The inner function runs after `answerDialog` has returned, so it takes `ok` by value.
        // `opened` is held by reference and lives in the test, which removes the answerer before
        // it ends.
        PromptService::setDialogAnswerer([&, ok](QDialog& shown) {
            auto* dialog = qobject_cast<GEditPatchSize*>(&shown);
            EXPECT_NE(dialog, nullptr);
            // An `EXPECT` does not stop the function, so a dialog of another type has to be turned
            // away here before the pointer is used.
            if (!dialog)
                return int(QDialog::Rejected);
            opened = dialog->patchSizeX();
            // At 4.8 mm per patch a separator of 0.8 leaves 4.0 for the patch, so one edit changes
            // two of the values that Ok hands back.
            dialog->form()->spinbox_separatorsize_x->setValue(0.8);
            return int(ok ? QDialog::Accepted : QDialog::Rejected);
        });
    };
    answerDialog(false);
    messages.clear();
    step->showPatchSizeEditDialog();
    EXPECT_TRUE(messages.isEmpty());
    EXPECT_DOUBLE_EQ(opened, 4.8);
    EXPECT_EQ(ui->lineEditSeparatorSizeX->text(), QStringLiteral("7.7")) << "cancel changes nothing";
    answerDialog(true);
    step->showPatchSizeEditDialog();
    EXPECT_EQ(ui->lineEditPatchSizeX->text(), QStringLiteral("4.0"));
    EXPECT_EQ(ui->lineEditSeparatorSizeX->text(), QStringLiteral("0.8"));
    PromptService::setDialogAnswerer({});
}

// Needs no page or wizard: the tests call the free functions for suitability, marks and item data
// directly.
class ChartSuitabilityTest : public TestHome {};

// The model texts of the warning and the marks, one row per case.
TEST_F(ChartSuitabilityTest, ModelTexts)
{
    // Builds a chart with just the listed flags on. All of them are switched off first because a
    // fresh `Chart` does not start empty, and a flag left on would make a chart suit by accident.
    auto chart = [](std::initializer_list<bool Chart::*> on) {
        Chart c;
        for (bool Chart::*flag : {&Chart::deviceqmx, &Chart::deviceqmxvq, &Chart::devicepivra, &Chart::devicenox,
                 &Chart::devicequillor, &Chart::aperture2mm, &Chart::aperture6mm, &Chart::aperture8mm})
            c.*flag = false;
        for (bool Chart::*flag : on)
            c.*flag = true;
        return c;
    };
    // `suits` decides on the warning and `marked` on the icon, and the two can differ. On a plain
    // qmx a chart for qmx and qmx vq suits but is unmarked. With a smallest aperture of 6 the
    // pivra-vq refuses a 2 mm chart and takes an 8 mm one, while both are marked.
    const struct {
        const char* model;
        Chart chart;
        bool suits;
        bool marked;
        // The defaults fit a connected instrument without vq, so just the rows about apertures or
        // a lost connection spell out the last three values.
        bool vq = false;
        int aperture = 0;
        bool connected = true;
    } cases[] = {
        {"", chart({&Chart::deviceqmx}), false, false},
        {"zudiruv qmx", chart({&Chart::deviceqmx}), true, true},
        {"zudiruv qmx", chart({&Chart::deviceqmx, &Chart::deviceqmxvq}), true, false},
        {"zudiruv qmx", chart({&Chart::deviceqmxvq}), false, false},
        {"zudiruv qmx vq", chart({&Chart::deviceqmxvq}), true, true},
        {"zudiruv qmx vq", chart({&Chart::deviceqmx, &Chart::deviceqmxvq}), true, true},
        {"zudiruv pvq 2", chart({&Chart::deviceqmxvq}), true, false},
        {"zudiruv qmx pvq 2", chart({&Chart::deviceqmxvq}), true, true},
        {"zudiruv vq spectral unit", chart({&Chart::deviceqmxvq}), true, false},
        {"zudiruv nox", chart({&Chart::devicenox, &Chart::devicequillor}), true, false},
        {"zudiruv nox", chart({&Chart::devicenox}), true, true},
        {"zudiruv nox quillor", chart({&Chart::devicequillor}), true, false},
        {"zudiruv nox quillor", chart({&Chart::devicenox}), true, true},
        {"zudiruv pivra-vq", chart({&Chart::devicepivra, &Chart::aperture2mm}), false, true, true, 6},
        {"zudiruv pivra-vq", chart({&Chart::devicepivra, &Chart::aperture8mm}), true, true, true, 6},
        {"zudiruv pivra-vq", chart({&Chart::devicepivra, &Chart::aperture2mm}), true, true, true, 2},
        {"zudiruv pivra", chart({&Chart::devicepivra, &Chart::aperture6mm}), true, true},
        {"zudiruv pivra", chart({&Chart::devicepivra, &Chart::aperture6mm}), false, true, false, 0, false},
        {"zudiruv pivra", chart({&Chart::devicepivra}), false, true},
        // The XY tables, which no chart names: every chart suits them, none is marked.
        {"zudiruv t50 rt ver: 3.19", chart({}), true, false},
        {"zudiruv t100", chart({&Chart::deviceqmx}), true, false},
        {"zudiruv t40", chart({&Chart::devicepivra}), true, false},
    };
    for (const auto& c : cases) {
        ChartInstrument instrument;
        instrument.model = QString::fromLatin1(c.model);
        // An empty model text stands for no instrument at all, so it counts as not connected even
        // though the row's default says otherwise.
        instrument.connectionExists = instrument.connected = c.connected && *c.model;
        instrument.vq = c.vq;
        instrument.pivra = c.connected && instrument.model.contains(QLatin1String("pivra"));
        // The aperture is handed over as a function and not as a number. It refers to the row `c`,
        // which outlives the call below.
        instrument.smallestAperture = [&c] { return c.aperture; };
        EXPECT_EQ(chartSuitsInstrument(c.chart, instrument), c.suits) << c.model;
        // The mark goes by the model text alone, so a pivra that is no longer connected keeps its
        // marks although no chart suits it.
        EXPECT_EQ(chartMarkedForModel(c.chart, instrument.model), c.marked) << c.model;
    }
}

TEST_F(ChartSuitabilityTest, ComboBoxItemData)
{
    QComboBox box;
    EXPECT_TRUE(comboBoxItemDataList(&box).isEmpty());
    box.addItem(QStringLiteral("a"));
    box.addItem(QStringLiteral("b"), 7);
    // The list runs parallel to the items: one without data still takes a place as an empty
    // string, and the number 7 comes back as text.
    EXPECT_EQ(comboBoxItemDataList(&box), (QStringList{QString(), QStringLiteral("7")}));
}

} // namespace
