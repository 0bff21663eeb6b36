// The tolerance-sets page in a wizard of its own, on a new output-control job in the test's data
// folder, with the QC templates of every report type laid, a jobs manager on the VLT job folder,
// and every message, file dialog and name dialog answered.
#pragma once

#include "../TestHome.h"
#include "../wizard/HostWizard.h"

#include "vlt/GStepReferenceVLT.h"
#include "vlt/GStepToleranceSetsVLT.h"
#include "vlt/ToleranceSetWidget.h"

#include "ui_VLTStep_ToleranceSets.h"

#include "foundation/PromptService.h"
#include "foundation/Utils.h"
#include "jobs/GJobsManager.h"
#include "jobs/Job.h"
#include "reports/ToleranceSettings.h"

#include <QDir>
#include <QFile>
#include <QInputDialog>
#include <QProcess>

#include <memory>

// Sets up a sandboxed home in which the tolerance-sets page can run without a user. SetUp
// redirects temporary files, routes prompts to queues and lays the template and tolerance folders;
// only then can putSet() store sets and build() create the window, manager, wizard, job and page.
// A test queues its replies, drives the page through `ui`, calls leave() and judges the outcome by
// the job's values, the files and the recorded prompts. The helpers that touch `ui`, `page` or
// `wizard` need build() first.
class ToleranceStepFixture : public TestHome {
protected:
    void SetUp() override
    {
        TestHome::SetUp();
        // On Unix QDir::tempPath() follows TMPDIR, so temporary files made through Qt land inside
        // the test's home. The base SetUp has to run before this, as `home` is used here.
        qputenv("TMPDIR", (home.path() + QStringLiteral("/tmp")).toUtf8());
        QDir().mkpath(home.path() + QStringLiteral("/tmp"));
        PromptService::setAnswerer([this](const PromptService::Message& m) {
            messages << m.text;
            // Replies are used up in order and an empty queue means Ok: with `answers` holding
            // just No, the first message gets No and the second gets Ok.
            return answers.isEmpty() ? QMessageBox::Ok : answers.takeFirst();
        });
        PromptService::setFileAnswerer([this](const PromptService::FileRequest& r) {
            fileRequests << r.caption;
            return chosenFile;
        });
        PromptService::setDialogAnswerer([this](QDialog& dialog) {
            auto* input = qobject_cast<QInputDialog*>(&dialog);
            // A dialog other than a QInputDialog, or one that comes when no name is queued, is
            // rejected, so takeFirst() is not reached on an empty list.
            if (!input || typedNames.isEmpty())
                return int(QDialog::Rejected);
            input->setTextValue(typedNames.takeFirst());
            return int(QDialog::Accepted);
        });
        for (const char* type : {"QUENVARI_VLT", "FOGRA_PSD", "FOGRA_PSD_REL", "IDEAllianceCW_2013", "IDEAllianceDCS_2009",
                 "IDEAllianceG7MasterPassFail-Colorspace-Proof", "IDEAllianceG7MasterPassFail-Colorspace-Press",
                 "IDEAllianceG7MasterPassFail-Targeted", "FOGRA_PSD_2022", "FOGRA_PSD_2022_Side-by-Side",
                 "FOGRA_PSD_2022_mediarelative"})
            write(Utils::GetDataFolder() + QStringLiteral("/VLTReportTemplate/") + QLatin1String(type) + QStringLiteral("/VLTReport.xml"),
                "<Report/>");
        tolerances = Utils::GetVltFolder() + QStringLiteral("/Tolerances");
        QDir().mkpath(tolerances);
    }
    void TearDown() override
    {
        // The answerers capture this fixture. They are cleared here because a prompt raised later
        // would call into a destroyed object.
        PromptService::setAnswerer({});
        PromptService::setFileAnswerer({});
        PromptService::setDialogAnswerer({});
    }

    static bool write(const QString& path, const QByteArray& bytes)
    {
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile file(path);
        // A short write counts as a failure too, not just a file that cannot be opened.
        return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
    }
    static QByteArray read(const QString& path)
    {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
    // A set of these types with every threshold at `value`, saved by the program's writer.
    QString putSet(const QString& name, const std::set<std::string>& types, float value = 1.5f, const QString& folder = {})
    {
        ToleranceSettings set(value);
        set.reportTypes = types;
        // An empty `folder` means the tolerances folder. `name` may hold a subfolder, because the
        // parent of the whole path is created next.
        const QString path = (folder.isEmpty() ? tolerances : folder) + QLatin1Char('/') + name;
        QDir().mkpath(QFileInfo(path).absolutePath());
        EXPECT_TRUE(set.save(path)) << path.toStdString();
        return path;
    }
    static ToleranceSettings loaded(const QString& path)
    {
        // Starts from -1, unlike the 1.5 that putSet() writes by default, so a threshold that
        // load() left alone can be told from a loaded one.
        ToleranceSettings set(-1.0f);
        EXPECT_TRUE(set.load(path)) << path.toStdString();
        return set;
    }
    static bool schemaValid(const QString& path, QString& output)
    {
        QProcess lint;
        // xmllint reports schema errors on standard error; merging the channels brings them into
        // `output` for the failure text.
        lint.setProcessChannelMode(QProcess::MergedChannels);
        lint.start(QStringLiteral("xmllint"),
            {QStringLiteral("--noout"), QStringLiteral("--schema"), QStringLiteral(TESSORA_SOURCE_DIR "/tests/app/reports/tolerance-set.xsd"), path});
        lint.waitForFinished(60000);
        output = QString::fromUtf8(lint.readAll());
        return lint.exitStatus() == QProcess::NormalExit && lint.exitCode() == 0;
    }

    // The window, the wizard with the page between two others, and a new job of the given type.
    void build(const QString& reportType = QStringLiteral("QUENVARI_VLT"), bool stored = false)
    {
        // On a second build() this destroys the old window, and with it the old wizard, while the
        // manager that wizard points to is still alive.
        window = std::make_unique<TestMainWindow>();
        manager = std::make_unique<GJobsManager>();
        manager->setFolder(Utils::VltKind, Utils::GetTemplateFolder(Utils::VltKind), true);
        wizard = new HostWizard(window.get(), QStringLiteral("VLT"), HostWizard::betweenDummies([this, reportType, stored](GBaseWizard* w) {
            w->jobKind = Utils::VltKind;
            w->hasOwnJobsManager = true;
            w->ownJobsManager = manager.get();
            w->job = new Job(Utils::GetTemplateFolder(Utils::VltKind));
            w->job->kind = Utils::VltKind;
            w->job->name = QStringLiteral("Job-A");
            w->job->createDefaultTarget();
            // An empty type leaves the job without a VLTReportTemplate value.
            if (!reportType.isEmpty())
                w->job->setValue(QStringLiteral("VLTReportTemplate"), reportType);
            w->jobSelected = stored;
            page = new GStepToleranceSetsVLT(w);
            return page;
        }));
        window->stack->addWidget(wizard);
        window->stack->setCurrentWidget(wizard);
        ui = page->form();
    }
    Job* job() const { return wizard->job; }
    QString property(const QString& name) const
    {
        QString value;
        wizard->job->getValue(name, value);
        return value;
    }
    QStringList listed() const
    {
        QStringList names;
        for (int i = 0; i < ui->cbToleranceSet->count(); ++i)
            names << ui->cbToleranceSet->itemText(i);
        return names;
    }
    bool leave(bool backward = false)
    {
        wizard->lastMoveBackward = backward;
        // Cleared first, so that a true left by an earlier leave cannot pass for the result of
        // this one.
        page->accepted = false;
        page->leaveStep();
        return page->accepted;
    }
    // isHidden() tells whether the label itself was hidden, so this also works while the window
    // has not been shown.
    bool unsavedMarked() const { return ui->pushButtonToleranceSave->isEnabled() && !ui->labelWarning->isHidden(); }

    // Declared before `window`, hence destroyed after it: the wizard holds a plain pointer to this
    // manager.
    std::unique_ptr<GJobsManager> manager;
    std::unique_ptr<TestMainWindow> window;
    HostWizard* wizard = nullptr; // owned by the window's page stack
    GStepToleranceSetsVLT* page = nullptr;
    Ui::VLTStep_ToleranceSets* ui = nullptr;
    QString tolerances;
    QStringList messages;
    QList<QMessageBox::StandardButton> answers;
    QStringList fileRequests;
    QString chosenFile;
    QStringList typedNames;
};
