// A main window with the wizard services and a wizard that hosts the chart pages, on a chart
// collection of kind 3 in the test's own data folder; message boxes and file dialogs are answered.
#pragma once

#include "../TestHome.h"
#include "../wizard/HostWizard.h"

#include "chart/definition/Chart.h"
#include "chart/definition/ChartCollection.h"

#include "foundation/PromptService.h"
#include "foundation/Utils.h"
#include "jobs/ChartTemplate.h"
#include "jobs/Job.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>

#include <functional>
#include <memory>

// Lets a chart page run in a real window with nobody at the screen. SetUp installs answerers that
// record prompts and file requests and give scripted replies, and TearDown takes them out again. A
// derived test writes its chart files with putChart, then calls host, which builds window,
// collection, wizard and page in that order and loads the collection once. connectInstrument
// changes that window, so it comes after host. Tests then read messages, titles and fileRequests
// to see what was asked.
class ChartStepFixture : public TestHome {
protected:
    void SetUp() override
    {
        TestHome::SetUp();
        // Both answerers capture this, so they must be gone before the fixture is destroyed;
        // TearDown replaces them with empty functions.
        PromptService::setAnswerer([this](const PromptService::Message& m) {
            messages << m.text;
            titles << m.title;
            // Replies are taken from the front and used up; once the list is empty the reply is
            // Ok. With answers holding just No, the first prompt gets No and the second gets Ok.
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

    // Makes the parent folder first, because opening a QFile does not create it, and counts a
    // short write as a failure. An existing file is overwritten.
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
        // Row 1 becomes 21.5, -19.25 and -1.75. The fraction is appended as text, so it moves a
        // negative number away from zero: -19 turns into -19.25, not -18.75.
        for (int i = 1; i <= rows; ++i)
            text += QByteArray::number(i) + " " + QByteArray::number(20 + i % 70) + ".5 " + QByteArray::number(i % 40 - 20)
                + ".25 -" + QByteArray::number(i % 30) + ".75\n";
        return text + "END_DATA\n";
    }
#ifdef IT8DUMP_PATH
    // The file, read back by Little CMS's IT8 reader, holds the rows of labReference(rows, ...).
    static void expectLabReferenceRows(const QString& path, int rows)
    {
        QProcess dump;
        dump.start(QStringLiteral(IT8DUMP_PATH), {path});
        ASSERT_TRUE(dump.waitForFinished(60000));
        ASSERT_EQ(dump.exitCode(), 0) << dump.readAllStandardError().toStdString();
        const QStringList lines = QString::fromUtf8(dump.readAllStandardOutput()).split(QLatin1Char('\n'));
        // The position among the field lines serves as the column index into a row; LAB_A and
        // LAB_B are expected right after LAB_L.
        const int l = lines.filter(QRegularExpression(QStringLiteral("^field "))).indexOf(QStringLiteral("field LAB_L"));
        ASSERT_GE(l, 0) << lines.join('\n').toStdString();
        const QStringList found = lines.filter(QRegularExpression(QStringLiteral("^row ")));
        ASSERT_EQ(found.size(), rows);
        for (int i = 1; i <= rows; ++i) {
            const QStringList values = found[i - 1].mid(4).split(QLatin1Char('\t'));
            EXPECT_DOUBLE_EQ(values.value(l).toDouble(), 20 + i % 70 + 0.5) << i;
            // Joined as text, as the writer does, since adding 0.25 to -19 would give -18.75.
            EXPECT_DOUBLE_EQ(values.value(l + 1).toDouble(), (QString::number(i % 40 - 20) + QStringLiteral(".25")).toDouble()) << i;
            EXPECT_DOUBLE_EQ(values.value(l + 2).toDouble(), -(i % 30 + 0.75)) << i;
        }
    }
#endif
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
        // The charts are read here, so a file written later stays unknown until another reload.
        collection->reload();
        Step* made = nullptr;
        // The lambda holds references to locals of host, so it has to run before host returns;
        // made stays null if it has not run by then.
        wizard = new HostWizard(window.get(), [&](GBaseWizard* w) {
            // Kind, collection and job are set before make is called, so the page's constructor
            // can already use them.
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
