#include "tools/ToolTile.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPixmap>
#include <QVBoxLayout>

#include <algorithm>

namespace {

const char* const TransparentLabel = "QLabel {background:transparent;}";

} // namespace

ToolTile::ToolTile(const QString& title, const QString& description, const QString& iconPath, QWidget* parent)
    : QToolButton(parent)
{
    setMinimumSize(350, 100);
    setMaximumSize(350, 100);
    setToolTip(title);
    // The tile's text lives in child labels, so a screen reader hears nothing unless the button names itself.
    setAccessibleName(title);
    setAccessibleDescription(description);
    setStyleSheet(QStringLiteral(
        "QToolButton {background:none; border-radius:10px; border: 1px solid #CCC; margin-left: 3px; margin-right: "
        "3px;} QToolButton:hover { background-color: rgba(230, 230, 230, 255); } QToolButton:Pressed { "
        "background-color:rgb(176, 177, 179); }"));

    auto* row = new QHBoxLayout(this);
    auto* icon = new QLabel(this);
    icon->setObjectName(QStringLiteral("labelIcon"));
    if (!iconPath.isEmpty())
        icon->setPixmap(QPixmap(iconPath));
    icon->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    icon->setStyleSheet(QLatin1String(TransparentLabel));
    row->addWidget(icon);

    auto* texts = new QVBoxLayout;
    auto* heading = new QLabel(title, this);
    heading->setObjectName(QStringLiteral("labelTitle"));
    QFont bold = heading->font();
    bold.setBold(true);
    bold.setPointSize(static_cast<int>(bold.pointSizeF() * 1.4));
    // The title does not wrap: a long one (and a long translation) gets a smaller font rather than
    // losing its end. What is left beside the icon, the margins and the spacing:
    const int room = 350 - (iconPath.isEmpty() ? 0 : QPixmap(iconPath).width()) - 40;
    const int smallest = std::max(1, font().pointSize());
    while (bold.pointSize() > smallest && QFontMetrics(bold).horizontalAdvance(title) > room)
        bold.setPointSize(bold.pointSize() - 1);
    heading->setFont(bold);
    heading->setAlignment(Qt::AlignLeft);
    heading->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    heading->setWordWrap(false);
    heading->setStyleSheet(QLatin1String(TransparentLabel));
    auto* text = new QLabel(description, this);
    text->setObjectName(QStringLiteral("labelDescription"));
    text->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    text->setWordWrap(true);
    text->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    text->setStyleSheet(QLatin1String(TransparentLabel));
    texts->addWidget(heading);
    texts->addWidget(text);
    row->addLayout(texts);
}
