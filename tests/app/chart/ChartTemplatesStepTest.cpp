// The templates page: the category column, the template grid filtered by category and instrument,
// the preview and what leaving the page makes of the chosen template. Also the name dialogs.
#include "ChartStepFixture.h"

#include "chart/definition/GStepChartTemplates.h"
#include "wizard/NameInfoDialog.h"

#include "ui_GStepChartTemplates.h"

#include <QKeyEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QToolButton>

namespace {

// Drives the templates page through its own widgets. SetUp writes four templates, two charts, a
// category file and one picture, and then hosts the page, so the files are there before anything
// reads them. The tests enter the page, click category buttons, switch the instrument filter and
// leave again, following a template from its file through the shared TemplateLists and the list
// widget to the wizard's jobTemplate and the job. The name dialogs further down have a fixture of
// their own and need just the recorded prompts.
class ChartTemplatesStepTest : public ChartStepFixture {
protected:
    void putTemplate(const QString& name, const QByteArray& keys)
    {
        EXPECT_TRUE(write(Utils::GetDataFolder() + QStringLiteral("/StandardTemplates/") + name + QStringLiteral(".xml"),
            "<StandardTemplate>" + keys + "</StandardTemplate>"));
    }
    void SetUp() override
    {
        ChartStepFixture::SetUp();
        // Two categories in one key, separated by a comma: Alpha has to show under Gloss as well
        // as under Matt.
        putTemplate(QStringLiteral("Alpha"), "<Chart>QmxChart</Chart><Category>Gloss, Matt</Category><ToolTip>Alpha tip</ToolTip>");
        putTemplate(QStringLiteral("Beta"), "<Chart>NoxChart</Chart><Category>Gloss</Category><RunProfiler>7</RunProfiler>");
        // No file defines the chart named Unknown. The filter test expects Gamma to stay in view
        // for both instruments, even though its own deviceQMX is 0.
        putTemplate(QStringLiteral("Gamma"), "<Chart>Unknown</Chart><Category>Paper</Category><deviceQMX>0</deviceQMX>");
        // Delta's chart suits QMX but the template's own key says 0, so the template can narrow
        // what its chart allows. It has no category and therefore drops out as soon as one is
        // picked.
        putTemplate(QStringLiteral("Delta"), "<Chart>QmxChart</Chart><deviceQMX>0</deviceQMX>");
        // The blank line between Matt and Paper must not become a button; the first test expects
        // exactly four, with All in front.
        ASSERT_TRUE(write(Utils::GetDataFolder() + QStringLiteral("/StandardTemplates/category.xml"),
            "<TemplateCategories><CategoryList>Gloss\nMatt\n\nPaper\n</CategoryList></TemplateCategories>"));
        // The unusual size of 30 by 20 lets the preview test recognise this very picture.
        QImage picture(30, 20, QImage::Format_RGB32);
        picture.fill(Qt::blue);
        ASSERT_TRUE(picture.save(Utils::GetDataFolder() + QStringLiteral("/StandardTemplates/Alpha.png")));
        putChart(QStringLiteral("QmxChart"), "<deviceqmx>1</deviceqmx>");
        putChart(QStringLiteral("NoxChart"), "<deviceqmx>0</deviceqmx><devicenox>1</devicenox>");
        // The lists are a shared instance that outlives a single test, so the kind is set here
        // before the page is built and does not depend on what ran earlier.
        TemplateLists::instance().selectedKind = TemplateLists::Standard;
        step = host<GStepChartTemplates>([](GBaseWizard* w) { return new GStepChartTemplates(w); });
        ui = step->form();
    }
    // Entry texts and whether each shows.
    QStringList entries() const
    {
        QStringList texts;
        // Filtering hides entries and leaves them in the widget, so counting the items would not
        // tell what the user sees.
        for (int i = 0; i < ui->listWidgetTemplates->count(); ++i) {
            const QListWidgetItem* item = ui->listWidgetTemplates->item(i);
            if (!item->isHidden())
                texts << item->text();
        }
        return texts;
    }
    // Finds hidden entries too, and gives null when no text matches exactly.
    QListWidgetItem* entry(const QString& text) const
    {
        const auto found = ui->listWidgetTemplates->findItems(text, Qt::MatchExactly);
        return found.isEmpty() ? nullptr : found.first();
    }
    GTemplateCategoryButton* categoryButton(const QString& name) const
    {
        for (auto* button : step->findChildren<GTemplateCategoryButton*>())
            if (button->category() == name)
                return button;
        return nullptr;
    }
    // Used where a test cares which entries show but not in what order; it sorts a copy.
    QStringList sorted(QStringList list) const
    {
        list.sort();
        return list;
    }

    GStepChartTemplates* step = nullptr;
    Ui_ChartStep_Templates* ui = nullptr;
};

TEST_F(ChartTemplatesStepTest, EasyAndAdvancedAndCategories)
{
    window->easy = true;
    step->enterStep();
    QStringList buttons;
    for (auto* button : step->findChildren<GTemplateCategoryButton*>())
        buttons << button->category();
    // Unsorted on purpose: All comes first, then the categories in the order of the category file.
    EXPECT_EQ(buttons, (QStringList{"All", "Gloss", "Matt", "Paper"}));
    EXPECT_TRUE(categoryButton(QStringLiteral("All"))->isChecked());
    EXPECT_EQ(sorted(entries()), (QStringList{"Alpha", "Beta", "Delta", "Gamma"})) << "no instrument: nothing hidden";
    EXPECT_EQ(entry(QStringLiteral("Alpha"))->toolTip(), QStringLiteral("Alpha tip"));
    // Beta has no ToolTip key, so its name stands in.
    EXPECT_EQ(entry(QStringLiteral("Beta"))->toolTip(), QStringLiteral("Beta"));

    window->easy = false;
    // The Customized entry depends on easy, and the list has to be rebuilt for the change to show.
    step->TemplateListUpdate();
    EXPECT_EQ(ui->listWidgetTemplates->item(0)->text(), QStringLiteral("Customized"));
    EXPECT_EQ(ui->listWidgetTemplates->currentRow(), 0);
    // Customized stands for no template in the list, so it carries -1 where other entries carry an
    // index.
    EXPECT_EQ(ui->listWidgetTemplates->item(0)->data(Qt::UserRole).toInt(), -1);

    categoryButton(QStringLiteral("Gloss"))->click();
    EXPECT_EQ(step->currentCategory, QStringLiteral("Gloss"));
    // Customized stays in view under a category although it belongs to none; Gamma (Paper) and
    // Delta (no category) go.
    EXPECT_EQ(sorted(entries()), (QStringList{"Alpha", "Beta", "Customized"}));
    const QList<ChartTemplate*>& all = TemplateLists::instance().standardTemplates;
    for (const char* name : {"Alpha", "Beta"}) {
        // The stored number indexes standardTemplates itself, not the visible rows, so filtering
        // must not renumber it.
        const int index = entry(QString::fromLatin1(name))->data(Qt::UserRole).toInt();
        ASSERT_GE(index, 0);
        EXPECT_EQ(all[index]->name, QString::fromLatin1(name)) << "indexes of the whole list";
    }
    EXPECT_FALSE(categoryButton(QStringLiteral("All"))->isChecked()) << "one category at a time";

    // Entering again keeps the list as it is.
    step->enterStep();
    // All plus three categories; a second set of buttons would make it more than four. The chosen
    // Gloss filter survives as well.
    EXPECT_EQ(step->findChildren<GTemplateCategoryButton*>().size(), 4);
    EXPECT_EQ(sorted(entries()), (QStringList{"Alpha", "Beta", "Customized"}));
}

TEST_F(ChartTemplatesStepTest, InstrumentFilterAndPreview)
{
    window->easy = true;
    // Connected before the page is entered, so the first fill of the list is already filtered.
    connectInstrument(QStringLiteral("zudiruv qmx"));
    step->enterStep();
    EXPECT_EQ(sorted(entries()), (QStringList{"Alpha", "Gamma"})) << "Beta's chart is not for QMX, Delta is not";
    ui->checkBoxShowTemplates->setChecked(false);
    EXPECT_EQ(sorted(entries()), (QStringList{"Alpha", "Beta", "Delta", "Gamma"}));
    connectInstrument(QStringLiteral("zudiruv nox"));
    ui->checkBoxShowTemplates->setChecked(true);
    // NoxChart has devicenox set, which brings Beta in, while Alpha and Delta use QmxChart, which
    // sets deviceqmx alone.
    EXPECT_EQ(sorted(entries()), (QStringList{"Beta", "Gamma"}));

    ui->listWidgetTemplates->setCurrentItem(entry(QStringLiteral("Beta")));
    EXPECT_TRUE(ui->labelImage->pixmap().isNull()) << "no picture of Beta";
    ui->checkBoxShowTemplates->setChecked(false);
    ui->listWidgetTemplates->setCurrentItem(entry(QStringLiteral("Alpha")));
    EXPECT_EQ(ui->labelImage->pixmap().size(), QSize(30, 20));

    ui->pushButtonShowList->click();
    // isHidden tells whether the widget itself was hidden; isVisible would also be false because
    // the fixture never shows the window.
    EXPECT_TRUE(ui->scrollAreaPictureViewer->isHidden());
    ui->pushButtonShowList->click();
    EXPECT_FALSE(ui->scrollAreaPictureViewer->isHidden());
}

TEST_F(ChartTemplatesStepTest, LeavingAppliesTheChosenTemplate)
{
    window->easy = true;
    step->enterStep();
    // Current item and selection are separate in a list widget, so both are cleared to get a page
    // with nothing chosen.
    ui->listWidgetTemplates->setCurrentItem(nullptr);
    ui->listWidgetTemplates->clearSelection();
    answers = {QMessageBox::No};
    step->leaveStep();
    EXPECT_FALSE(step->accepted);
    EXPECT_EQ(messages, QStringList{QStringLiteral("No template selected. Use empty template?")});
    // Answering No keeps the user on the page and must leave no template behind.
    EXPECT_EQ(wizard->jobTemplate, nullptr);
    answers = {QMessageBox::Yes};
    step->leaveStep();
    EXPECT_TRUE(step->accepted);
    ASSERT_NE(wizard->jobTemplate, nullptr);
    EXPECT_TRUE(wizard->jobTemplate->values.isEmpty());

    ui->listWidgetTemplates->setCurrentItem(entry(QStringLiteral("Beta")));
    messages.clear();
    step->leaveStep();
    EXPECT_TRUE(messages.isEmpty());
    ASSERT_NE(wizard->jobTemplate, nullptr);
    // The wizard gets Beta's values without its name.
    EXPECT_TRUE(wizard->jobTemplate->name.isEmpty());
    QString value;
    EXPECT_TRUE(wizard->jobTemplate->getValue(QStringLiteral("RunProfiler"), value));
    EXPECT_EQ(wizard->job->target->Run_Profiler, 7) << "the framework applied it to the job";

    // A value other than Beta's 7, so applying the template again would be noticed. Beta is still
    // the current entry.
    wizard->job->target->Run_Profiler = 3;
    wizard->lastMoveBackward = true;
    step->leaveStep();
    EXPECT_TRUE(step->accepted);
    EXPECT_EQ(wizard->job->target->Run_Profiler, 3) << "going back applies nothing";

    wizard->lastMoveBackward = false;
    window->easy = false;
    // Rebuilding with easy off makes Customized the current row, which is what leaving the page
    // then applies.
    step->TemplateListUpdate();
    step->leaveStep();
    ASSERT_NE(wizard->jobTemplate, nullptr);
    EXPECT_TRUE(wizard->jobTemplate->values.isEmpty()) << "Customized is the empty template";
    EXPECT_TRUE(wizard->jobTemplate->forQmx && wizard->jobTemplate->forPivra && wizard->jobTemplate->forNox);
}

// The name dialogs ---------------------------------------------------------------------------

class NameDialogTest : public ChartStepFixture {
protected:
    // Sends the key straight to the dialog, without an event loop or focus, so the dialog's own
    // handling of Return is tested and has finished when this returns.
    static void pressReturn(QDialog& dialog)
    {
        QKeyEvent press(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
        QCoreApplication::sendEvent(&dialog, &press);
    }
    static QToolButton* ok(QDialog& dialog) { return dialog.findChild<QToolButton*>(QStringLiteral("pushButtonOk")); }
};

TEST_F(NameDialogTest, FormsFromOneTable)
{
    const struct {
        std::unique_ptr<NameInfoDialog> dialog;
        const char* title;
        const char* field;
    } dialogs[] = {{std::make_unique<MediaInfoDlg>(), "Media", "lineEditMediaName"},
        {std::make_unique<PrinterInfoDlg>(), "Printer", "lineEditPrinterName"},
        {std::make_unique<ProfileInfoDlg>(), "Profile", "lineEditProfileName"}};
    for (const auto& d : dialogs) {
        EXPECT_EQ(d.dialog->windowTitle(), QString::fromLatin1(d.title));
        EXPECT_EQ(d.dialog->nameField()->objectName(), QString::fromLatin1(d.field));
        EXPECT_EQ(d.dialog->size(), QSize(450, 122));
        EXPECT_EQ(d.dialog->minimumSize(), d.dialog->maximumSize()) << "cannot be resized";
    }
}

TEST_F(NameDialogTest, ChecksOnReturnAndOk)
{
    MediaInfoDlg media;
    media.existingNames = {QStringLiteral("Paper")};
    // Differs from the existing name in case alone and still counts as taken.
    media.nameField()->setText(QStringLiteral("paper"));
    media.show();
    pressReturn(media);
    EXPECT_EQ(messages, QStringList{QStringLiteral("There is already a media with this name!")});
    EXPECT_EQ(titles.last(), QStringLiteral("Charts wizard"));
    EXPECT_TRUE(media.isVisible());
    ok(media)->click();
    EXPECT_TRUE(media.isVisible()) << "Ok refuses a name in use too";
    // Rejected is also the result of a dialog that was never closed, so together with isVisible
    // this shows that nothing was accepted.
    EXPECT_EQ(media.result(), QDialog::Rejected);

    messages.clear();
    media.nameField()->setText(QStringLiteral("Paper "));
    // True means the name is free: the trailing space makes it differ from Paper.
    EXPECT_TRUE(media.checkMediaExistance()) << "compared as typed";
    media.nameField()->setText(QStringLiteral("a/b:c"));
    EXPECT_TRUE(media.checkName()) << "a media name may hold separators";
    EXPECT_TRUE(messages.isEmpty());

    PrinterInfoDlg printer;
    printer.show();
    for (const char* name : {"a/b", "a:b"}) {
        printer.nameField()->setText(QString::fromLatin1(name));
        messages.clear();
        pressReturn(printer);
        EXPECT_EQ(messages, QStringList{QStringLiteral("No special characters are allowed in the printer name!")}) << name;
        // Cleared between the two ways of confirming, so each must give exactly one message of its
        // own.
        messages.clear();
        ok(printer)->click();
        EXPECT_EQ(messages, QStringList{QStringLiteral("No special characters are allowed in the printer name!")}) << name;
        EXPECT_TRUE(printer.isVisible()) << name;
    }
    printer.nameField()->setText(QStringLiteral("Printer 2"));
    ok(printer)->click();
    EXPECT_EQ(printer.result(), QDialog::Accepted);
    EXPECT_EQ(printer.name(), QStringLiteral("Printer 2"));

    MediaInfoDlg byReturn;
    byReturn.show();
    byReturn.nameField()->setText(QStringLiteral("Matt "));
    pressReturn(byReturn);
    EXPECT_EQ(byReturn.result(), QDialog::Accepted) << "Return takes a name that passes";
    EXPECT_EQ(byReturn.name(), QStringLiteral("Matt ")) << "untrimmed, as typed";

    ProfileInfoDlg profile;
    profile.currentName = QStringLiteral("Old");
    messages.clear();
    // The first two match currentName when case is ignored, the last two are blank. The result is
    // false for these, but without the prompt a name clash would bring.
    for (const char* name : {"old", "Old", "  ", ""}) {
        profile.nameField()->setText(QString::fromLatin1(name));
        EXPECT_FALSE(profile.checkProfileExistance()) << name;
    }
    EXPECT_TRUE(messages.isEmpty()) << "unchanged or empty names pass silently as false";
}

} // namespace
