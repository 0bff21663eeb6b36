#include "foundation/ImagePreview.h"

#include <QBuffer>
#include <QCursor>
#include <QImage>
#include <QPixmap>
#include <QToolTip>

ImagePreview::ImagePreview(const QString& picturePath)
    : picturePath_(picturePath)
{
    setPixmap(QPixmap(picturePath));
    setScaledContents(true);
    setFixedSize(64, 64);
    setMouseTracking(true);

    QByteArray jpeg;
    QBuffer buffer(&jpeg);
    buffer.open(QIODevice::WriteOnly);
    const QImage image(picturePath);
    if (!image.isNull())
        image.save(&buffer, "JPG", 100);
    pictureBase64_ = jpeg.toBase64();
}

void ImagePreview::mouseMoveEvent(QMouseEvent* /*event*/)
{
    QToolTip::showText(QCursor::pos(),
                       QStringLiteral("<img src='data:image/jpg;base64, %0'>").arg(QString::fromLatin1(pictureBase64_)));
}
