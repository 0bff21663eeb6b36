// The screenshot viewer's picture area: draws its one image at its top left corner.
#pragma once

#include <QImage>
#include <QWidget>

#include <memory>

class ImageWidget : public QWidget {
    Q_OBJECT

public:
    explicit ImageWidget(QWidget* parent = nullptr);

    // Takes the image (null shows nothing) and repaints.
    void setImage(std::unique_ptr<QImage> image);
    const QImage* image() const { return shown.get(); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    std::unique_ptr<QImage> shown;
};
