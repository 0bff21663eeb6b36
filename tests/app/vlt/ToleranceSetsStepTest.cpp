// The tolerance-sets page against a temporary data folder: listing by report type, new, save,
// save as, export and import with their prompts, the files read back by xmllint against the
// tolerance-set schema, the checks on leaving, and the page's template and navigation rules.
#include "ToleranceStepFixture.h"
#include "../DesktopStart.h"

#include "jobs/ChartTemplate.h"
#include "reports/ShippedQcTemplates.h"
#include "vltcore/CriterionRules.h"
#include "vltcore/ToleranceFile.h"

#include <QLineEdit>
#include <QTest>

#include <sys/stat.h>

namespace {

const std::set<std::string> Quenvari{"QUENVARI_VLT"};

} // namespace

class ToleranceSetsStepTest : public ToleranceStepFixture {};

TEST_F(ToleranceSetsStepTest, ListsOnlyTheSetsOfTheReportType)
{
    putSet(QStringLiteral("both.xml"), {"QUENVARI_VLT", "FOGRA_PSD"});
    putSet(QStringLiteral("quenvari.xml"), Quenvari);
    putSet(QStringLiteral("psd.xml"), {"FOGRA_PSD"});
    putSet(QStringLiteral("sub/inside.xml"), Quenvari);
    write(tolerances + QStringLiteral("/notes.txt"), "no set");
    write(tolerances + QStringLiteral("/broken.xml"), "<settings>");
    build();
    page->enterStep();
    EXPECT_EQ(listed(), (QStringList{QStringLiteral("both.xml"), QStringLiteral("quenvari.xml")}));
    EXPECT_EQ(ui->cbToleranceSet->currentText(), QStringLiteral("both.xml"));
    EXPECT_EQ(page->currentToleranceFile(), tolerances + QStringLiteral("/both.xml"));
    EXPECT_FALSE(unsavedMarked());

    ui->comboBoxReportTemplate->setCurrentText(QStringLiteral("FOGRA_PSD"));
    EXPECT_EQ(listed(), (QStringList{QStringLiteral("both.xml"), QStringLiteral("psd.xml")}));
    EXPECT_EQ(ui->labelReportType->text(), QStringLiteral("Report Type: FOGRA_PSD"));
    EXPECT_EQ(ui->stackedWidgetToleranceSet->currentIndex(), 1);

    // A type without a set: an empty list, a cleared record and the first formula.
    ui->comboBoxReportTemplate->setCurrentText(QStringLiteral("FOGRA_PSD_2022"));
    EXPECT_TRUE(listed().isEmpty());
    EXPECT_TRUE(page->currentToleranceFile().isEmpty());
    EXPECT_EQ(ui->comboBoxColorDistanceFormula->currentText(), QStringLiteral("Delta E 76"));
    EXPECT_EQ(ui->stackedWidgetToleranceSet->currentWidget()->findChild<QLineEdit*>(QStringLiteral("line_cp_paperwhite_max"))->text(),
        QStringLiteral("0.0"));
    // Judged by a checker: no media choice and no formula.
    EXPECT_TRUE(ui->groupBoxVLTEvaluation->isHidden());
    EXPECT_TRUE(ui->comboBoxColorDistanceFormula->isHidden());
    ui->comboBoxReportTemplate->setCurrentText(QStringLiteral("FOGRA_PSD_REL"));
    EXPECT_FALSE(ui->comboBoxColorDistanceFormula->isHidden());
}

TEST_F(ToleranceSetsStepTest, NewSaveSaveAsAndExportWriteSchemaValidSets)
{
    putSet(QStringLiteral("both.xml"), {"QUENVARI_VLT", "FOGRA_PSD"}, 3.0f);
    build(QStringLiteral("FOGRA_PSD"));
    page->enterStep();
    ASSERT_EQ(ui->cbToleranceSet->currentText(), QStringLiteral("both.xml"));

    // New: the shown set's types and the current one, every threshold 0.00.
    typedNames = {QStringLiteral("x")};
    page->onNewToleranceSet();
    const QString x = tolerances + QStringLiteral("/x.xml");
    ASSERT_TRUE(QFileInfo::exists(x));
    ToleranceSettings made = loaded(x);
    EXPECT_EQ(made.reportTypes, (std::set<std::string>{"QUENVARI_VLT", "FOGRA_PSD"}));
    for (const auto& key : vltcore::ThresholdKeys)
        EXPECT_EQ(made.*key.field, 0.0f) << key.name;
    EXPECT_TRUE(read(x).contains("<averageTotalError>0.00</averageTotalError>"));
    EXPECT_EQ(ui->cbToleranceSet->currentText(), QStringLiteral("x.xml"));
    EXPECT_FALSE(unsavedMarked());

    // An edit marks the set unsaved; Save writes it into the same file.
    auto* average = ui->stackedWidgetToleranceSet->currentWidget()->findChild<QLineEdit*>(QStringLiteral("lineAverageTotalError"));
    average->selectAll();
    QTest::keyClicks(average, QStringLiteral("4.5"));
    EXPECT_TRUE(unsavedMarked());
    ui->comboBoxColorDistanceFormula->setCurrentIndex(3);
    ui->pushButtonToleranceSave->click();
    EXPECT_FALSE(unsavedMarked());
    made = loaded(x);
    EXPECT_FLOAT_EQ(made.averageTotalError, 4.5f);
    EXPECT_EQ(made.colorDistanceFormula, 3);

    // A taken name and a name no file may have save nothing.
    typedNames = {QStringLiteral("x"), QStringLiteral("a/b")};
    page->onSaveAsToleranceSet();
    page->onSaveAsToleranceSet();
    EXPECT_TRUE(messages.contains(QStringLiteral("A tolerance with this name already exists.\nPlease enter another name.")));
    EXPECT_EQ(messages.filter(QStringLiteral("cannot be the name")).size(), 1);
    EXPECT_EQ(QDir(tolerances).entryList(QDir::Files).size(), 2);

    typedNames = {QStringLiteral("y")};
    page->onSaveAsToleranceSet();
    const QString y = tolerances + QStringLiteral("/y.xml");
    EXPECT_FLOAT_EQ(loaded(y).averageTotalError, 4.5f);
    EXPECT_EQ(ui->cbToleranceSet->currentText(), QStringLiteral("y.xml"));

    chosenFile = home.path() + QStringLiteral("/out/exported.xml");
    QDir().mkpath(home.path() + QStringLiteral("/out"));
    page->onExportToleranceSet();
    EXPECT_FLOAT_EQ(loaded(chosenFile).averageTotalError, 4.5f);
    EXPECT_TRUE(fileRequests.contains(QStringLiteral("Save tolerance settings ...")));

    for (const QString& path : {x, y, chosenFile, tolerances + QStringLiteral("/both.xml")}) {
        QString output;
        EXPECT_TRUE(schemaValid(path, output)) << output.toStdString();
    }
}

TEST_F(ToleranceSetsStepTest, ImportChecksTheTypeAsksBeforeReplacingAndKeepsTheOldFileOnFailure)
{
    const QString existing = putSet(QStringLiteral("shared.xml"), Quenvari, 1.0f);
    const QString outside = home.path() + QStringLiteral("/import");
    build();
    page->enterStep();

    chosenFile = putSet(QStringLiteral("other.xml"), {"FOGRA_PSD"}, 2.0f, outside);
    page->onImportToleranceSet();
    EXPECT_EQ(messages.takeLast(), QStringLiteral("Tolerance is incompatible with the selected template."));
    EXPECT_FALSE(QFileInfo::exists(tolerances + QStringLiteral("/other.xml")));

    chosenFile = putSet(QStringLiteral("shared.xml"), Quenvari, 7.0f, outside);
    const QByteArray before = read(existing);
    answers = {QMessageBox::No};
    page->onImportToleranceSet();
    EXPECT_EQ(messages.takeLast(), QStringLiteral("Do you want to replace the existing tolerance file?"));
    EXPECT_EQ(read(existing), before);

    // Into a folder that cannot be written the copy fails: a message, and the old file as it was.
    ASSERT_EQ(chmod(QFile::encodeName(tolerances).constData(), 0555), 0);
    answers = {QMessageBox::Yes};
    page->onImportToleranceSet();
    chmod(QFile::encodeName(tolerances).constData(), 0755);
    EXPECT_TRUE(messages.takeLast().startsWith(QStringLiteral("The tolerance set could not be imported")));
    EXPECT_EQ(read(existing), before);

    answers = {QMessageBox::Yes};
    page->onImportToleranceSet();
    EXPECT_EQ(read(existing), read(chosenFile));
    EXPECT_EQ(ui->cbToleranceSet->currentText(), QStringLiteral("shared.xml"));
    EXPECT_EQ(ui->stackedWidgetToleranceSet->currentWidget()->findChild<QLineEdit*>(QStringLiteral("lineAverageTotalError"))->text(),
        QStringLiteral("7.00"));
    // A number as a number: no blank where a mask left a place empty.
    EXPECT_EQ(ui->stackedWidgetToleranceSet->currentWidget()->findChild<QLineEdit*>(QStringLiteral("lineAverageTotalError"))->displayText(),
        QStringLiteral("7.00"));

    // A new set goes in as it is.
    chosenFile = putSet(QStringLiteral("fresh.xml"), {"QUENVARI_VLT", "FOGRA_PSD"}, 3.0f, outside);
    page->onImportToleranceSet();
    EXPECT_EQ(read(tolerances + QStringLiteral("/fresh.xml")), read(chosenFile));
    EXPECT_EQ(listed(), (QStringList{QStringLiteral("shared.xml"), QStringLiteral("fresh.xml")}));
}

TEST_F(ToleranceSetsStepTest, LeavingChecksTheChoiceAndStoresIt)
{
    putSet(QStringLiteral("psd.xml"), {"FOGRA_PSD"});
    write(tolerances + QStringLiteral("/broken.xml"), "<settings");
    const QString vltTolerances = tolerances;
    const struct {
        const char* type;
        const char* stored; // the job's "VLTSettingsFile"; null for none
        QString message;
    } cases[] = {
        {"QUENVARI_VLT", nullptr, QStringLiteral("No tolerance file is set.")},
        {"QUENVARI_VLT", "Tolerances/missing.xml", QStringLiteral("Tolerance file '%1/missing.xml' does not exist.").arg(vltTolerances)},
        {"QUENVARI_VLT", "Tolerances/broken.xml", QStringLiteral("Tolerance file '%1/broken.xml' could not be loaded.").arg(vltTolerances)},
        {"QUENVARI_VLT", "Tolerances/psd.xml",
            QStringLiteral("The tolerance file '%1/psd.xml' does not contain the tolerances for the report type 'QUENVARI_VLT'.").arg(vltTolerances)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.message.toStdString());
        build(QString::fromLatin1(c.type));
        if (c.stored)
            job()->setValue(QStringLiteral("VLTSettingsFile"), QString::fromLatin1(c.stored));
        page->enterStep();
        messages.clear();
        EXPECT_FALSE(leave());
        EXPECT_EQ(messages, QStringList{c.message});
    }

    // The template of the type is missing.
    build(QStringLiteral("FOGRA_PSD"));
    page->enterStep();
    QFile::remove(Utils::GetDataFolder() + QStringLiteral("/VLTReportTemplate/FOGRA_PSD/VLTReport.xml"));
    messages.clear();
    EXPECT_FALSE(leave());
    EXPECT_EQ(messages, QStringList{QStringLiteral("The template for the selected report type is missing.")});
    EXPECT_FALSE(GStepToleranceSetsVLT::reportTemplateExists(QStringLiteral("FOGRA_PSD")));

    // Entering with a type whose template is missing, or that is not offered, falls back.
    job()->setValue(QStringLiteral("VLTReportTemplate"), QStringLiteral("FOGRA_PSD"));
    messages.clear();
    page->enterStep();
    EXPECT_EQ(messages, QStringList{QStringLiteral("The report template for 'FOGRA_PSD' is missing.")});
    EXPECT_EQ(page->currentReportType(), QStringLiteral("QUENVARI_VLT"));
    job()->setValue(QStringLiteral("VLTReportTemplate"), QStringLiteral("fogra_psd"));
    messages.clear();
    page->enterStep();
    EXPECT_EQ(messages, QStringList{QStringLiteral("The report type 'fogra_psd' is not supported.")});

    // A pass stores the set, the media and the type; the reference part accepts the next measurement.
    putSet(QStringLiteral("x.xml"), {"QUENVARI_VLT"});
    build();
    page->enterStep();
    ui->radioMediaRelative->click();
    messages.clear();
    EXPECT_TRUE(leave()) << messages.join('|').toStdString();
    EXPECT_EQ(property(QStringLiteral("VLTSettingsFile")), QStringLiteral("Tolerances/x.xml"));
    EXPECT_EQ(property(QStringLiteral("VLTMediaType")), QStringLiteral("2"));
    EXPECT_EQ(property(QStringLiteral("VLTReportTemplate")), QStringLiteral("QUENVARI_VLT"));
    EXPECT_EQ(property(QStringLiteral("ReferenceType")), QStringLiteral("2"));
    EXPECT_EQ(property(QStringLiteral("VLTReferenceFile")), QString());

    // Unsaved edits are saved on leaving; going back drops the set but keeps the type.
    auto* average = ui->stackedWidgetToleranceSet->currentWidget()->findChild<QLineEdit*>(QStringLiteral("lineAverageTotalError"));
    average->selectAll();
    QTest::keyClicks(average, QStringLiteral("3.25"));
    EXPECT_TRUE(leave());
    EXPECT_FLOAT_EQ(loaded(tolerances + QStringLiteral("/x.xml")).averageTotalError, 3.25f);
    EXPECT_TRUE(leave(true));
    QString dropped;
    EXPECT_FALSE(job()->getValue(QStringLiteral("VLTSettingsFile"), dropped));
    EXPECT_EQ(property(QStringLiteral("VLTReportTemplate")), QStringLiteral("QUENVARI_VLT"));
}

TEST_F(ToleranceSetsStepTest, TheShippedSetsServeEveryTypeAndATemplateFallsBackToTheWideSet)
{
    const QString mine = putSet(QStringLiteral("FOGRA_PSD.xml"), {"FOGRA_PSD"}, 9.0f);
    const QByteArray before = read(mine);
    installShippedQcTemplates();
    EXPECT_EQ(read(mine), before);

    const ToleranceSettings wide = loaded(tolerances + QStringLiteral("/T3_wide.xml"));
    EXPECT_EQ(wide.reportTypes.size(), vltcore::ReportTypeNames.size());
    for (const auto& type : vltcore::ReportTypeNames) {
        const QString name = QString::fromLatin1(type.data(), qsizetype(type.size()));
        EXPECT_TRUE(wide.hasReportType(type)) << type;
        const QString path = tolerances + QLatin1Char('/') + name + QStringLiteral(".xml");
        if (path != mine) {
            EXPECT_EQ(loaded(path).reportTypes, std::set<std::string>{std::string(type)}) << type;
        }
    }
    for (const QFileInfo& file : QDir(tolerances).entryInfoList(QDir::Files)) {
        QString output;
        EXPECT_TRUE(schemaValid(file.filePath(), output)) << output.toStdString();
        // The report library's strict reading takes them too.
        vltcore::ToleranceRecord record = vltcore::ToleranceRecord::withThreshold(1000.0f);
        EXPECT_TRUE(vltcore::readToleranceFile(QFile::encodeName(file.filePath()).toStdString(), record, vltcore::ToleranceReading::Strict))
            << file.fileName().toStdString();
    }

    // A job template without a set of its own: the wide set, which the page then accepts.
    build(QString());
    ChartTemplate chosen;
    chosen.values = {{QStringLiteral("vltreporttype"), QStringLiteral("FOGRA_PSD_2022")},
        {QStringLiteral("VLTEvaluation"), QStringLiteral(" relative ")}};
    wizard->jobTemplate = &chosen;
    page->loadFromTemplate();
    EXPECT_EQ(property(QStringLiteral("VLTSettingsFile")), QStringLiteral("Tolerances/T3_wide.xml"));
    EXPECT_EQ(property(QStringLiteral("VLTReportTemplate")), QStringLiteral("FOGRA_PSD_2022"));
    EXPECT_EQ(property(QStringLiteral("VLTMediaType")), QStringLiteral("2"));
    EXPECT_EQ(ui->radioMediaRelative->styleSheet(), QStringLiteral("color: blue;"));
    page->enterStep();
    EXPECT_EQ(ui->cbToleranceSet->currentText(), QStringLiteral("T3_wide.xml"));
    EXPECT_TRUE(leave()) << messages.join('|').toStdString();
    wizard->jobTemplate = nullptr;

    // Another case of "absolute" is not the template's word: neither button is marked.
    chosen.values = {{QStringLiteral("VLTEvaluation"), QStringLiteral("Absolute")}};
    wizard->jobTemplate = &chosen;
    page->loadFromTemplate();
    wizard->jobTemplate = nullptr;
    EXPECT_EQ(property(QStringLiteral("VLTMediaType")), QStringLiteral("0"));
    EXPECT_EQ(ui->radioMediaAbsolute->styleSheet(), QStringLiteral("color: black;"));
}

TEST_F(ToleranceSetsStepTest, TheSettingsGroupsFollowTheModeOnlyForANewJob)
{
    putSet(QStringLiteral("x.xml"), Quenvari);
    const auto groupsShown = [this] {
        return !ui->groupBoxVLTEvaluation->isHidden() && !ui->groupBoxSettings->isHidden() && !ui->groupBoxTolerances->isHidden();
    };
    // Easy mode hides the evaluation and the editor, but offers the set the job is judged by.
    const auto groupsHidden = [this] {
        return ui->groupBoxVLTEvaluation->isHidden() && ui->groupBoxTolerances->isHidden() && !ui->groupBoxSettings->isHidden()
            && !ui->cbToleranceSet->isHidden() && ui->pushButtonToleranceNew->isHidden() && ui->pushButtonToleranceImport->isHidden()
            && ui->pushButtonToleranceSaveAs->isHidden();
    };
    build();
    window->setEasy(true);
    page->enterStep();
    EXPECT_TRUE(groupsHidden());
    window->setEasy(false);
    EXPECT_TRUE(groupsShown());
    window->setEasy(true);
    EXPECT_TRUE(groupsHidden());
    // The set chosen in easy mode is the job's.
    putSet(QStringLiteral("y.xml"), Quenvari);
    page->enterStep();
    ASSERT_TRUE(groupsHidden());
    ASSERT_EQ(ui->cbToleranceSet->count(), 2);
    ui->cbToleranceSet->setCurrentIndex(ui->cbToleranceSet->findText(QStringLiteral("y.xml")));
    EXPECT_TRUE(leave()) << messages.join('|').toStdString();
    EXPECT_EQ(property(QStringLiteral("VLTSettingsFile")), QStringLiteral("Tolerances/y.xml"));
    // A media type the job already has shows them.
    job()->setValue(QStringLiteral("VLTMediaType"), QStringLiteral("2"));
    page->enterStep();
    EXPECT_TRUE(groupsShown());
    EXPECT_TRUE(ui->radioMediaRelative->isChecked());

    build(QStringLiteral("QUENVARI_VLT"), true);
    window->setEasy(true);
    page->enterStep();
    EXPECT_TRUE(groupsShown());
    window->setEasy(true);
    EXPECT_TRUE(groupsShown());
}

TEST_F(ToleranceSetsStepTest, SaveAsNeedsAChosenSetAndTheMediaButtonsDropUnsavedEdits)
{
    build();
    page->enterStep();
    typedNames = {QStringLiteral("never")};
    page->onSaveAsToleranceSet();
    EXPECT_EQ(messages, QStringList{QStringLiteral("Please select a tolerance from the tolerance set.")});
    EXPECT_FALSE(QFileInfo::exists(tolerances + QStringLiteral("/never.xml")));

    putSet(QStringLiteral("x.xml"), Quenvari, 2.0f);
    build();
    page->enterStep();
    auto* average = ui->stackedWidgetToleranceSet->currentWidget()->findChild<QLineEdit*>(QStringLiteral("lineAverageTotalError"));
    average->selectAll();
    QTest::keyClicks(average, QStringLiteral("7.75"));
    EXPECT_TRUE(unsavedMarked());
    ui->radioMediaRelative->click();
    EXPECT_FALSE(unsavedMarked());
    EXPECT_EQ(average->text(), QStringLiteral("2.00"));
    EXPECT_FLOAT_EQ(loaded(tolerances + QStringLiteral("/x.xml")).averageTotalError, 2.0f);
}

// Typed in the desktop's number format, whatever language the interface shows: on a German or a
// Russian desktop "3,5" is stored as 3.50 and judged so; the C form "3.5" everywhere. A text that is
// no number is refused with a message and the stored set stays as it was.
TEST_F(ToleranceSetsStepTest, ACommaTypedInTheUsersLocaleIsStoredAsItsNumber)
{
    const ProgramLanguage english;
    const bool comma = onDesktop("de_DE") || onDesktop("ru_RU");
    messages.clear();
    const QString path = putSet(QStringLiteral("QUENVARI_VLT.xml"), Quenvari, 6.0f);
    build();
    page->enterStep();
    ASSERT_EQ(ui->cbToleranceSet->currentText(), QStringLiteral("QUENVARI_VLT.xml"));
    auto* average = ui->stackedWidgetToleranceSet->currentWidget()->findChild<QLineEdit*>(QStringLiteral("lineAverageTotalError"));
    ASSERT_NE(average, nullptr);
    EXPECT_EQ(average->displayText(), comma ? QStringLiteral("6,00") : QStringLiteral("6.00"));
    window->show();
    average->setFocus();

    average->selectAll();
    QTest::keyClicks(average, comma ? QStringLiteral("3,5") : QStringLiteral("3.5"));
    ui->pushButtonToleranceSave->click();
    EXPECT_TRUE(messages.isEmpty()) << messages.join(QLatin1Char('|')).toStdString();
    EXPECT_FLOAT_EQ(loaded(path).averageTotalError, 3.5f);
    EXPECT_TRUE(read(path).contains("<averageTotalError>3.50</averageTotalError>"));
    // Judged against 3.50: an average just below passes, one at the limit fails.
    const double paper[3] = {0, 0, 0};
    const vltcore::CriterionJudgement below = vltcore::judgeCriterion(0, 3.49, loaded(path), paper);
    EXPECT_EQ(below.status, "GREEN");
    EXPECT_EQ(below.limit, "< 3.50");
    EXPECT_EQ(vltcore::judgeCriterion(0, 3.5, loaded(path), paper).status, "RED");

    average->selectAll();
    QTest::keyClicks(average, QStringLiteral("2.5"));
    ui->pushButtonToleranceSave->click();
    EXPECT_FLOAT_EQ(loaded(path).averageTotalError, 2.5f);

    // Refused: the message names the text, the file stays, and the page is not left.
    const QByteArray before = read(path);
    QStringList refused = {QStringLiteral("3,5x"), QString(), QStringLiteral("-1"), QStringLiteral("1.234,5")};
    if (!comma)
        refused << QStringLiteral("3,5");
    for (const QString& typed : refused) {
        messages.clear();
        average->selectAll();
        QTest::keyClick(average, Qt::Key_Delete);
        QTest::keyClicks(average, typed);
        ui->pushButtonToleranceSave->click();
        EXPECT_EQ(messages.size(), 1) << typed.toStdString();
        EXPECT_TRUE(messages.value(0).contains(typed)) << messages.value(0).toStdString();
        EXPECT_EQ(read(path), before) << typed.toStdString();
        EXPECT_TRUE(unsavedMarked()) << typed.toStdString();
    }
    EXPECT_FALSE(leave());
    EXPECT_EQ(read(path), before);
    window->hide();
}

// A set of the type whose value is not a number in the file's C form is not offered, and the user is
// told which set and which key; leaving with the job still naming it is refused with the same reason.
// A set of another type is not spoken of.
TEST_F(ToleranceSetsStepTest, ASetWithAValueThatIsNoNumberIsNotOfferedAndSaysWhy)
{
    auto spoil = [this](const QString& name, const std::set<std::string>& types) {
        QByteArray text = read(putSet(name, types, 3.0f));
        text.replace("<averageTotalError>3.00</averageTotalError>", "<averageTotalError>abc</averageTotalError>");
        text.replace("<paperWhiteTotalError>3.00</paperWhiteTotalError>", "<paperWhiteTotalError>0,8</paperWhiteTotalError>");
        ASSERT_TRUE(write(tolerances + QLatin1Char('/') + name, text));
    };
    spoil(QStringLiteral("junk.xml"), Quenvari);
    spoil(QStringLiteral("psd-junk.xml"), {"FOGRA_PSD"});
    const QString why = QStringLiteral("Tolerance set \"junk.xml\", averageTotalError: \"abc\" is not a number.");
    build();
    job()->setValue(QStringLiteral("VLTSettingsFile"), QStringLiteral("Tolerances/junk.xml"));
    messages.clear();
    page->enterStep();
    EXPECT_EQ(ui->cbToleranceSet->count(), 0);
    ASSERT_FALSE(messages.isEmpty());
    for (const QString& message : messages) {
        EXPECT_TRUE(message.endsWith(QLatin1Char('\n') + why)) << message.toStdString();
        EXPECT_FALSE(message.contains(QStringLiteral("psd-junk"))) << message.toStdString();
    }
    messages.clear();
    EXPECT_FALSE(leave());
    EXPECT_EQ(messages, QStringList{QStringLiteral("Tolerance file '%1/junk.xml' could not be loaded.\n").arg(tolerances) + why});
}
