/*
 * Arranges items in rows that wrap at the available width. doLayout() does the work for two
 * callers: heightForWidth() runs it as a trial that moves nothing, setGeometry() runs it to place
 * the items, so the height promised matches the rows made. The layout owns its items until
 * takeAt() hands one out.
 */
#include "analyzer/FlowLayout.h"

#include <QWidget>

FlowLayout::FlowLayout(int horizontalSpacing)
    : m_horizontalSpacing(horizontalSpacing)
{
    // -1 everywhere: the style's default margins apply.
    setContentsMargins(-1, -1, -1, -1);
}

FlowLayout::~FlowLayout()
{
    // The base class does not delete the items, so the layout must do it while its own list still
    // exists.
    while (QLayoutItem* item = takeAt(0))
        delete item;
}

void FlowLayout::addItem(QLayoutItem* item)
{
    m_items.append(item);
}

int FlowLayout::count() const
{
    return int(m_items.size());
}

QLayoutItem* FlowLayout::itemAt(int index) const
{
    // Null past the end is how Qt's loops over a layout's items know where to stop.
    return index >= 0 && index < m_items.size() ? m_items.at(index) : nullptr;
}

QLayoutItem* FlowLayout::takeAt(int index)
{
    return index >= 0 && index < m_items.size() ? m_items.takeAt(index) : nullptr;
}

Qt::Orientations FlowLayout::expandingDirections() const
{
    return {};
}

bool FlowLayout::hasHeightForWidth() const
{
    return true;
}

int FlowLayout::heightForWidth(int width) const
{
    return doLayout(QRect(0, 0, width, 0), false);
}

void FlowLayout::setGeometry(const QRect& rect)
{
    QLayout::setGeometry(rect);
    doLayout(rect, true);
}

QSize FlowLayout::sizeHint() const
{
    return minimumSize();
}

QSize FlowLayout::minimumSize() const
{
    QSize size(-1, -1);
    // The largest single item decides, since the rows can wrap down to one item each.
    for (const QLayoutItem* item : m_items)
        size = size.expandedTo(item->minimumSize());
    const QMargins margins = contentsMargins();
    return size + QSize(margins.left() + margins.right(), margins.top() + margins.bottom());
}

int FlowLayout::smartSpacing(QStyle::PixelMetric metric) const
{
    QObject* owner = parent();
    // -1 means undecided and sends spacingFor() on to its next source.
    if (!owner)
        return -1;
    if (owner->isWidgetType()) {
        auto* widget = static_cast<QWidget*>(owner);
        return widget->style()->pixelMetric(metric, nullptr, widget);
    }
    return static_cast<QLayout*>(owner)->spacing();
}

int FlowLayout::spacingFor(const QLayoutItem* item, QStyle::PixelMetric metric, int own,
                           Qt::Orientation orientation) const
{
    // An explicit spacing, 0 included, wins over the style.
    if (own >= 0)
        return own;
    const int smart = smartSpacing(metric);
    if (smart != -1)
        return smart;
    // Items without a widget (spacers, nested layouts) sit without extra spacing.
    const QWidget* widget = item->widget();
    if (!widget)
        return 0;
    return widget->style()->layoutSpacing(QSizePolicy::PushButton, QSizePolicy::PushButton, orientation);
}

int FlowLayout::doLayout(const QRect& rect, bool moveItems) const
{
    const QMargins margins = contentsMargins();
    const QRect area = rect.adjusted(margins.left(), margins.top(), -margins.right(), -margins.bottom());
    int x = area.x();
    int y = area.y();
    int lineHeight = 0;

    // Every item is placed, visible or not, so hiding a tile keeps the others where they were.
    for (QLayoutItem* item : m_items) {
        const QSize hint = item->sizeHint();
        const int spaceX = spacingFor(item, QStyle::PM_LayoutHorizontalSpacing, m_horizontalSpacing, Qt::Horizontal);
        const int spaceY = spacingFor(item, QStyle::PM_LayoutVerticalSpacing, m_verticalSpacing, Qt::Vertical);
        // With right() at 199, items 90 wide and a spacing of 10, the third would start at 200 and
        // wraps. The lineHeight test keeps an item wider than the area from leaving an empty row
        // above it.
        if (x + hint.width() > area.right() && lineHeight > 0) {
            x = area.x();
            y += lineHeight + spaceY;
            lineHeight = 0;
        }
        if (moveItems)
            item->setGeometry(QRect(QPoint(x, y), hint));
        x += hint.width() + spaceX;
        lineHeight = qMax(lineHeight, hint.height());
    }
    // The top margin is already in y: margins of 9 and one row of 30 give 48.
    return y + lineHeight - rect.y() + margins.bottom();
}
