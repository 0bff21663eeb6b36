// The spectral diagram: its value axis, its five curve slots and what it paints.
#include "../TestHome.h"

#include "wizard/DiagramOfSpectra.h"

#include <QFontMetrics>
#include <QImage>
#include <QLayout>

#include <memory>

namespace {

// The same value in every sample draws a level line, so a test can foretell the height of the
// curve at the middle column.
SpectralDiagram::Spectrum flat(double value)
{
    SpectralDiagram::Spectrum values;
    values.fill(value);
    return values;
}

class SpectralDiagramTest : public TestHome {
protected:
    void SetUp() override
    {
        TestHome::SetUp();
        parent = std::make_unique<QWidget>();
        // The widget belongs to its QWidget parent and is deleted with it, hence the plain
        // pointer.
        diagram = new SpectralDiagram(parent.get());
        parent->resize(420, 300);
    }

    QImage picture()
    {
        // Showing the parent and running the events lets the layout give the diagram its size
        // before it is grabbed.
        parent->show();
        QCoreApplication::processEvents();
        return diagram->grab().toImage();
    }

    std::unique_ptr<QWidget> parent;
    SpectralDiagram* diagram = nullptr;
};

TEST_F(SpectralDiagramTest, TheAxisGrowsToTheNextTenthAndNeverShrinks)
{
    EXPECT_EQ(parent->layout()->count(), 1) << "the diagram fills its parent";
    EXPECT_FLOAT_EQ(diagram->axisMaximum(), 1.0f);
    diagram->addSpectrum(Qt::blue, flat(0.8));
    EXPECT_FLOAT_EQ(diagram->axisMaximum(), 1.0f);
    SpectralDiagram::Spectrum peak = flat(0.2);
    // A single sample of 1.234 is enough to lift the axis to the next tenth, 1.3.
    peak[20] = 1.234;
    diagram->setSpectrum(0, peak);
    EXPECT_NEAR(diagram->axisMaximum(), 1.3, 1e-5);
    diagram->setSpectrum(0, flat(0.5));
    diagram->clearSpectra();
    EXPECT_NEAR(diagram->axisMaximum(), 1.3, 1e-5);
    EXPECT_EQ(diagram->spectrumCount(), 0);
    // 2.0 lies on a tenth already and is taken as it is, not raised to 2.1.
    diagram->addSpectrum(Qt::red, flat(2.0));
    EXPECT_FLOAT_EQ(diagram->axisMaximum(), 2.0f);
}

TEST_F(SpectralDiagramTest, FiveSlotsAtMostAndRemovingLeavesTheOthersInPlace)
{
    for (int i = 0; i < 6; ++i)
        diagram->addSpectrum(Qt::blue, flat(0.1 * i));
    EXPECT_EQ(diagram->spectrumCount(), 5);
    diagram->clearSpectra();
    diagram->addSpectrum(QColor(0, 0, 255), flat(0.5));
    diagram->addSpectrum(QColor(255, 0, 0), flat(0.5));
    diagram->removeSpectrum(0);
    EXPECT_EQ(diagram->spectrumCount(), 1);

    // What is drawn is slot 0, now all zeros, in slot 0's colour along the line under the frame.
    const QImage image = picture();
    const int fh = QFontMetrics(diagram->font()).height();
    // The plot starts one text line below the top and leaves another text line and 26 pixels
    // beneath it. With an image height of 300 and fh 15, ph is 244, bottom is 258 and the zeros
    // are drawn at 259.
    const int ph = image.height() - 2 * fh - 26;
    const int bottom = fh + ph - 1;
    const int middle = image.width() / 2;
    EXPECT_EQ(QColor(image.pixel(middle, bottom + 1)), QColor(0, 0, 255));
    EXPECT_NE(QColor(image.pixel(middle, fh + ph / 2)), QColor(255, 0, 0)) << "slot 1 is not drawn";
}

TEST_F(SpectralDiagramTest, ACurveSitsAtItsValueOverAWhitePlotAndTheColourBand)
{
    diagram->addSpectrum(QColor(0, 0, 255), flat(0.5));
    const QImage image = picture();
    const int fh = QFontMetrics(diagram->font()).height();
    const int ph = image.height() - 2 * fh - 26;
    const int middle = image.width() / 2;
    // On an axis from 0 to 1 the value 0.5 lies half the plot above the zero line: with a height
    // of 300 and fh 15 that is 259 - 122 = 137.
    const int y = fh + ph - ph / 2;
    EXPECT_EQ(QColor(image.pixel(middle, y)), QColor(0, 0, 255));
    EXPECT_EQ(QColor(image.pixel(middle, y - 6)).lightness(), QColor(Qt::white).lightness()) << "the plot is white";
    // The band starts violet on the left and ends deep red on the right.
    const QColor violet(image.pixel(image.width() / 8, image.height() - 3));
    EXPECT_GT(violet.blue(), 150);
    EXPECT_LT(violet.green(), 60);
    // The picture is written only when the variable names a folder, so a normal run leaves no
    // file.
    const QByteArray folder = qgetenv("TESSORA_SCREENSHOTS");
    if (!folder.isEmpty())
        image.save(QString::fromLocal8Bit(folder) + "/spectral-diagram.png");
}

} // namespace
