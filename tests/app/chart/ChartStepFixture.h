// A main window with the wizard services and a wizard that hosts the chart pages, on a chart
// collection of kind 3 in the test's own data folder; message boxes and file dialogs are answered.
#pragma once

#include "../TestHome.h"
#include "../wizard/HostWizard.h"

#include "chart/Chart.h"
#include "chart/ChartCollection.h"

#include "foundation/PromptService.h"
#include "foundation/Utils.h"
#include "jobs/ChartTemplate.h"
#include "jobs/Job.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <functional>
#include <memory>

class ChartStepFixture : public TestHome {
protected:
    void SetUp() override
    {
        TestHome::SetUp();
        PromptService::setAnswerer([this](const PromptService::Message& m) {
            messages << m.text;
            titles << m.title;
            return answers.isEmpty() ? QMessageBox::Ok : answers.takeFirst();
        });
        PromptService::setFileAnswerer([this](const PromptService::FileRequest& r) {
            fileRequests << r.caption;
            return chosenFile;
        });
    }
    void TearDown() override
    {
        PromptService::setAnswerer({});
        PromptService::setFileAnswerer({});
    }

    static bool write(const QString& path, const QByteArray& bytes)
    {
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile file(path);
        return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
    }
    QString putChart(const QString& name, const QByteArray& keys)
    {
        const QString path = Utils::GetTargetsFolder(Utils::ChartKind) + QLatin1Char('/') + name + QStringLiteral(".xml");
        EXPECT_TRUE(write(path, "<?xml version=\"1.0\"?><settings>" + keys + "</settings>"));
        return path;
    }
    // Lab reference rows: rows rows of LAB values, rowLength per row.
    static QByteArray labReference(int rows, int rowLength)
    {
        QByteArray text = "CGATS.17\nORIGINATOR \"test\"\nKEYWORD \"LGOROWLENGTH\"\nLGOROWLENGTH " + QByteArray::number(rowLength)
            + "\nNUMBER_OF_FIELDS 4\nBEGIN_DATA_FORMAT\nSAMPLE_ID LAB_L LAB_A LAB_B\nEND_DATA_FORMAT\nNUMBER_OF_SETS "
            + QByteArray::number(rows) + "\nBEGIN_DATA\n";
        for (int i = 1; i <= rows; ++i)
            text += QByteArray::number(i) + " " + QByteArray::number(20 + i % 70) + ".5 " + QByteArray::number(i % 40 - 20)
                + ".25 -" + QByteArray::number(i % 30) + ".75\n";
        return text + "END_DATA\n";
    }
    QStringList errorLog() const
    {
        QStringList lines;
        for (const QFileInfo& f : QDir(Utils::GetLogFolder()).entryInfoList(QDir::Files)) {
            QFile file(f.filePath());
            if (f.fileName().contains(QStringLiteral("Error")) && file.open(QIODevice::ReadOnly))
                lines += QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        }
        return lines;
    }

    // The main window reports a connected instrument of this model name.
    void connectInstrument(const QString& model)
    {
        window->instrument.connectionExists = true;
        window->instrument.connected = true;
        window->instrument.modelName = model.toUpper();
    }

    // Builds the window and a wizard around the page made by make, with a new job of kind 3.
    template <typename Step>
    Step* host(std::function<Step*(GBaseWizard*)> make)
    {
        window = std::make_unique<TestMainWindow>();
        collection = std::make_unique<ChartCollection>(Utils::ChartKind);
        collection->reload();
        Step* made = nullptr;
        wizard = new HostWizard(window.get(), [&](GBaseWizard* w) {
            w->jobKind = Utils::ChartKind;
            w->chartCollection = collection.get();
            w->job = new Job(Utils::GetChartFolder());
            w->job->createDefaultTarget();
            w->jobSelected = false;
            made = make(w);
            return made;
        });
        window->stack->addWidget(wizard);
        window->stack->setCurrentWidget(wizard);
        return made;
    }

    std::unique_ptr<TestMainWindow> window;
    std::unique_ptr<ChartCollection> collection;
    HostWizard* wizard = nullptr; // owned by the window's page stack
    QStringList messages;
    QStringList titles;
    QList<QMessageBox::StandardButton> answers;
    QStringList fileRequests;
    QString chosenFile;
};
