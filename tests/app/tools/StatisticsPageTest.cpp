// The statistics page: the files it lists and in which order, and which box shows what for RGB,
// Lab-only and unusable measurement files.
#include "../TestHome.h"

#include "foundation/PromptService.h"
#include "foundation/Utils.h"
#include "tools/StatisticsPage.h"

#include <QDir>
#include <QFile>

namespace {

// Feeds StatisticsPage with small CGATS files and checks the list, the two result boxes and the
// prompts. The page reads the Measurements folder when it is constructed, so each test calls write
// first and creates the page afterwards. SetUp replaces message boxes and the folder dialog with
// answerers that record what was asked in boxes and requests. The dialog returns whatever answer
// holds at that moment.
class StatisticsPageTest : public TestHome {
protected:
    void SetUp() override
    {
        TestHome::SetUp();
        PromptService::setAnswerer([this](const PromptService::Message& m) {
            boxes << m.text;
            return QMessageBox::Ok;
        });
        PromptService::setFileAnswerer([this](const PromptService::FileRequest& request) {
            requests << request;
            // An empty answer stands for a cancelled dialog.
            return answer;
        });
        folder = Utils::GetChartFolder() + QStringLiteral("/Measurements");
        QDir().mkpath(folder);
    }
    void TearDown() override
    {
        PromptService::setAnswerer({});
        PromptService::setFileAnswerer({});
    }
    // The field count is the number of spaces plus one, so names must be separated by exactly one
    // space: "SAMPLE_ID LAB_L LAB_A LAB_B" has three and gives 4. Text passed as header has to
    // bring its own line end.
    void write(const QString& name, const QByteArray& fields, const QList<QByteArray>& rows, const QByteArray& header = {})
    {
        QByteArray text = "CGATS.17\n" + header + "NUMBER_OF_FIELDS " + QByteArray::number(fields.count(' ') + 1)
                          + "\nBEGIN_DATA_FORMAT\n" + fields + "\nEND_DATA_FORMAT\nNUMBER_OF_SETS "
                          + QByteArray::number(rows.size()) + "\nBEGIN_DATA\n";
        for (const QByteArray& row : rows)
            text += row + '\n';
        QFile file(folder + QLatin1Char('/') + name);
        // A failed assertion leaves only this helper, and the calling test runs on.
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(text + "END_DATA\n");
    }
    QStringList listed(const StatisticsPage& page) const
    {
        QStringList names;
        for (int i = 0; i < page.ui.comboBoxFiles->count(); ++i)
            names << page.ui.comboBoxFiles->itemText(i);
        return names;
    }
    QString folder;
    QString answer;
    QStringList boxes;
    QList<PromptService::FileRequest> requests;
};

} // namespace

TEST_F(StatisticsPageTest, ListsTheTextFilesIgnoringCaseAndShowsNoBoxAtFirst)
{
    // gamma.TXT.bin has to stay out because its real ending is .bin. Sorting by character code
    // would put Zeta before beta, so the expected order proves that case is ignored.
    for (const char* name : {"beta.txt", "Alpha.txt", "gamma.TXT.bin", "Zeta.txt", "delta.txt"})
        write(QString::fromLatin1(name), "SAMPLE_ID LAB_L LAB_A LAB_B", {"1 50 0 0"});
    StatisticsPage page;
    EXPECT_EQ(page.statisticsFolder(), folder);
    EXPECT_EQ(listed(page), (QStringList{"Alpha", "beta", "delta", "Zeta"}));
    // The entry shows the bare name, while its data carries the full path.
    EXPECT_EQ(page.ui.comboBoxFiles->itemData(1).toString(), folder + QStringLiteral("/beta.txt"));
    EXPECT_TRUE(page.ui.groupBoxStatistics->isHidden());
    EXPECT_TRUE(page.ui.groupBoxStatisticsLab->isHidden());

    // A cancelled folder dialog keeps the list.
    page.showStatisticsBrowseFolder();
    ASSERT_EQ(requests.size(), 1);
    EXPECT_EQ(requests[0].caption, "Select measurement folder");
    EXPECT_EQ(listed(page).size(), 4);
    // Another folder replaces it.
    answer = Utils::GetDataFolder();
    page.showStatisticsBrowseFolder();
    EXPECT_TRUE(listed(page).isEmpty());
    // With an empty list there is no file to evaluate, and this must pass without a message.
    page.showStatisticsForSelectedFile();
    EXPECT_TRUE(boxes.isEmpty());
}

TEST_F(StatisticsPageTest, EachKindOfFileShowsItsBox)
{
    // Samples 1 and 3 share white and differ by 1 in L, which gives 1.00. Samples 2 and 4 share
    // black and differ by 2 in b, which gives 2.00.
    write("rgb.txt", "SAMPLE_ID RGB_R RGB_G RGB_B LAB_L LAB_A LAB_B",
          {"1 255 255 255 96 0 0", "2 0 0 0 10 0 0", "3 255 255 255 97 0 0", "4 0 0 0 10 0 2"});
    // 200 equal patches with a row length of 20 form ten full rows without any variation.
    QList<QByteArray> flat;
    for (int i = 1; i <= 200; ++i)
        flat << QByteArray::number(i) + " 40 1 -2";
    write("flat.txt", "SAMPLE_ID LAB_L LAB_A LAB_B", flat, "LGOROWLENGTH 20\n");
    // Has neither RGB nor Lab columns, so there is nothing to evaluate.
    write("names.txt", "SAMPLE_ID SAMPLE_NAME", {"1 A", "2 B"});
    StatisticsPage page;
    ASSERT_EQ(listed(page), (QStringList{"flat", "names", "rgb"}));

    // Indexes follow the sorted list: 0 is flat, 1 is names, 2 is rgb.
    page.ui.comboBoxFiles->setCurrentIndex(2);
    page.showStatisticsForSelectedFile();
    EXPECT_FALSE(page.ui.groupBoxStatistics->isHidden());
    EXPECT_TRUE(page.ui.groupBoxStatisticsLab->isHidden());
    EXPECT_EQ(page.ui.groupBoxStatistics->title(), "Statistics: rgb");
    EXPECT_EQ(page.ui.labelDeltaEWhiteValue->text(), "1.00");
    EXPECT_EQ(page.ui.labelDeltaEBlackValue->text(), "2.00");

    // Comes after the RGB file so that the box shown before has to be hidden again.
    page.ui.comboBoxFiles->setCurrentIndex(0);
    page.showStatisticsForSelectedFile();
    EXPECT_TRUE(page.ui.groupBoxStatistics->isHidden());
    EXPECT_FALSE(page.ui.groupBoxStatisticsLab->isHidden());
    EXPECT_EQ(page.ui.groupBoxStatisticsLab->title(), "Statistics: flat");
    EXPECT_EQ(page.ui.labelMScoreValue->text(), "100.01");
    EXPECT_EQ(page.ui.labelMScore2kValue->text(), "100.01");
    EXPECT_TRUE(boxes.isEmpty());

    // The invalid file comes last, with a box still open, to show that old results do not stay
    // visible beside the message.
    page.ui.comboBoxFiles->setCurrentIndex(1);
    page.showStatisticsForSelectedFile();
    EXPECT_EQ(boxes, QStringList{"Invalid file."});
    EXPECT_TRUE(page.ui.groupBoxStatistics->isHidden());
    EXPECT_TRUE(page.ui.groupBoxStatisticsLab->isHidden());
}
