// Colour text and the drawing of field texts.
#include "reportengine/RptColorText.h"
#include "reportengine/RptFieldText.h"

#include <QImage>
#include <QPainter>
#include <QTextBlock>
#include <QTextDocument>

#include <gtest/gtest.h>

// Checks the steps from colour words and field text to pixels. Colours are read from text and
// written back; rich text is turned into an HTML table and loaded into a QTextDocument to see what
// it would show; plain text gets a padded box that depends on the rotation. The last test draws
// into an image and looks at where the ink lands.
TEST(ColorText, RoundTripAndLenientReading)
{
    const QColor colour = colorFromString("rgba(10,20,30,40)");
    EXPECT_EQ(colour, QColor(10, 20, 30, 40));
    EXPECT_EQ(colorToString(colour), "rgba(10,20,30,40)");
    EXPECT_EQ(colorFromString("10,20,30,255"), QColor(10, 20, 30, 255));
    // A missing or unreadable part counts as 0, alpha included, so "rgb(1,2,3)" comes out fully
    // transparent. In the next case the x makes green 0 and the missing alpha is 0 too.
    EXPECT_EQ(colorFromString("rgb(1,2,3)"), QColor(1, 2, 3, 0));
    EXPECT_EQ(colorFromString("rgba(1,x,3"), QColor(1, 0, 3, 0));
    EXPECT_FALSE(colorFromString("").isValid());
    EXPECT_EQ(colorToString(QColor(255, 0, 0)), "rgba(255,0,0,255)");
}

TEST(FieldText, RichTextKeepsOnlySimpleTags)
{
    QFont font("DejaVu Sans", 9);
    font.setBold(true);
    const QString html = fieldTextToHtml("H<sub>2</sub>O <script>x</script>", QRectF(0, 0, 100, 40),
                                         Qt::AlignLeft | Qt::AlignVCenter, font, QColor(255, 0, 0), 0);
    EXPECT_TRUE(html.contains("H<sub>2</sub>O")) << html.toStdString();
    EXPECT_TRUE(html.contains("&lt;script&gt;")) << html.toStdString();
    EXPECT_TRUE(html.contains("<p align='left'>"));
    EXPECT_TRUE(html.contains("<td valign='middle'>"));
    EXPECT_TRUE(html.startsWith("<table cellpadding='0' width='100' height='40'>"));
    EXPECT_TRUE(html.contains("font-size:9pt;font-family:DejaVu Sans;color:#ff0000;"));
    EXPECT_TRUE(html.contains("<b>"));

    // The document the field draws shows the 2 as a subscript and the other tag as text.
    QTextDocument document;
    document.setHtml(html);
    EXPECT_TRUE(document.toPlainText().contains("<script>x</script>"));
    bool subscript = false;
    // A fragment is a run of one character format, so the 2 stands alone as a fragment only
    // because the subscript sets it apart from its neighbours.
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next())
        for (auto it = block.begin(); !it.atEnd(); ++it)
            if (it.fragment().text() == "2")
                subscript = it.fragment().charFormat().verticalAlignment() == QTextCharFormat::AlignSubScript;
    EXPECT_TRUE(subscript);

    // With no horizontal flag the paragraph is centred. Rotation 1 swaps the sides, so 100 by 40
    // becomes 40 by 100.
    const QString centred = fieldTextToHtml("x", QRectF(0, 0, 100, 40), Qt::AlignVCenter, QFont(), Qt::black, 1);
    EXPECT_TRUE(centred.contains("<p align='center'>"));
    EXPECT_TRUE(centred.contains("width='40' height='100'")) << "turned by 90°";
}

TEST(FieldText, PlainTextBoxFollowsRotationAndPadding)
{
    // For rotations 1 and 3 the sides swap and the paddings with them: x is 5, y is 2, the width
    // 40 - 5 = 35 and the height 100 - 2 = 98. Unturned, the same paddings give 98 by 35.
    EXPECT_EQ(plainTextBox(QRectF(0, 0, 100, 40), 1, 2, 5), QRect(5, 2, 35, 98));
    EXPECT_EQ(plainTextBox(QRectF(0, 0, 100, 40), 3, 2, 5), QRect(5, 2, 35, 98));
    EXPECT_EQ(plainTextBox(QRectF(0, 0, 100, 40), 0, 2, 5), QRect(2, 5, 98, 35));
    EXPECT_EQ(plainTextBox(QRectF(0, 0, 100, 40), 2, 2, 5), QRect(2, 5, 98, 35));
}

TEST(FieldText, DrawsInsideTheBoxAndNothingForAnUnknownRotation)
{
    // Returns the smallest rectangle around all pixels that are not pure white, or an empty one
    // when nothing was drawn.
    auto inkBounds = [](int rotate, int renderingMode) {
        QImage image(200, 100, QImage::Format_ARGB32);
        image.fill(Qt::white);
        QPainter painter(&image);
        painter.setPen(Qt::black);
        drawFieldText(&painter, "WWWW", QFont("DejaVu Sans", 10), Qt::black, QRectF(0, 0, 100, 40),
                      Qt::AlignLeft | Qt::AlignTop, renderingMode, rotate, 20, 10);
        // The painter must finish before the image is read.
        painter.end();
        QRect bounds;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                if (image.pixel(x, y) != qRgb(255, 255, 255))
                    bounds |= QRect(x, y, 1, 1);
        return bounds;
    };
    const QRect plain = inkBounds(0, 0);
    // Asserted first, since the edges of an empty rectangle would say nothing about the position
    // of the text.
    ASSERT_FALSE(plain.isEmpty());
    EXPECT_GE(plain.left(), 20);
    EXPECT_GE(plain.top(), 10);
    EXPECT_TRUE(inkBounds(4, 0).isEmpty());
    EXPECT_FALSE(inkBounds(0, 1).isEmpty()) << "rich text draws too";
}
