#include "foundation/ListWidget.h"

#include <QFontMetrics>
#include <QMouseEvent>

#include <algorithm>

namespace {

// Smaller text would not be read at a glance.
constexpr int SmallestPointSize = 7;

} // namespace

ListWidget::ListWidget(QWidget* parent)
    : QListWidget(parent)
{
}

void ListWidget::mouseMoveEvent(QMouseEvent* event)
{
    event->ignore();
}

int ListWidget::neededWidth(int pointSize) const
{
    const QFontMetrics now(font());
    QFont sized = font();
    sized.setPointSize(pointSize);
    const QFontMetrics then(sized);
    int width = 0;
    for (int i = 0; i < count(); ++i) {
        const QListWidgetItem* shown = item(i);
        if (shown->isHidden())
            continue;
        // What an item takes beside its text (margins, spacing) stays as it is laid out now.
        const int beside = std::max(0, visualItemRect(shown).width() - now.horizontalAdvance(shown->text()));
        width += then.horizontalAdvance(shown->text()) + beside + spacing();
    }
    return width;
}

void ListWidget::updateGeometries()
{
    QListWidget::updateGeometries();
    if (designedPointSize <= 0)
        designedPointSize = font().pointSize();
    if (designedPointSize <= 0 || count() == 0)
        return;
    int size = designedPointSize;
    while (size > SmallestPointSize && neededWidth(size) > viewport()->width())
        --size;
    if (size != font().pointSize()) {
        QFont fitted = font();
        fitted.setPointSize(size);
        setFont(fitted); // lays the items out again; the next pass finds the same size
    }
}
