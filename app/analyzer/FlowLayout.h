#pragma once

#include <QLayout>
#include <QList>
#include <QStyle>

// Places its items left to right and starts a new row when the next one does not fit, like words
// in a paragraph; its height therefore depends on its width.
class FlowLayout : public QLayout
{
public:
    explicit FlowLayout(int horizontalSpacing = -1);
    ~FlowLayout() override;

    void addItem(QLayoutItem* item) override;
    QLayoutItem* itemAt(int index) const override;
    QLayoutItem* takeAt(int index) override;
    int count() const override;

    QSize sizeHint() const override;
    QSize minimumSize() const override;
    Qt::Orientations expandingDirections() const override;
    void setGeometry(const QRect& rect) override;
    bool hasHeightForWidth() const override;
    int heightForWidth(int width) const override;

    int horizontalSpacing() const { return m_horizontalSpacing; }

private:
    int doLayout(const QRect& rect, bool moveItems) const;
    int spacingFor(const QLayoutItem* item, QStyle::PixelMetric metric, int own, Qt::Orientation orientation) const;
    int smartSpacing(QStyle::PixelMetric metric) const;

    QList<QLayoutItem*> m_items;
    int m_horizontalSpacing;
    // Always taken from the surroundings.
    const int m_verticalSpacing = -1;
};
