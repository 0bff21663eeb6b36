// A 64 x 64 thumbnail whose tooltip shows the whole picture as the mouse moves over it.
#pragma once

#include <QByteArray>
#include <QLabel>

class ImagePreview : public QLabel {
    Q_OBJECT
public:
    explicit ImagePreview(const QString& picturePath);

protected:
    void mouseMoveEvent(QMouseEvent* event) override;

private:
    QString picturePath_;
    QByteArray pictureBase64_;
};
