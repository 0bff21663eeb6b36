#include "foundation/LinkLabel.h"

#include <QDesktopServices>
#include <QUrl>

LinkLabel::LinkLabel(QWidget* parent)
    : QLabel(parent)
{
    connect(this, &LinkLabel::clicked, this, &LinkLabel::slotClicked);
}

void LinkLabel::mousePressEvent(QMouseEvent* /*event*/)
{
    emit clicked();
}

void LinkLabel::slotClicked()
{
    const QUrl url(text(), QUrl::TolerantMode);
    if (url.isValid() && !url.scheme().isEmpty())
        QDesktopServices::openUrl(url);
}
