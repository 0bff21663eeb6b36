/*
 * Builds a fixed column of title, note and Close button, whose click is passed straight on as the
 * page's own cancel signal.
 */
#include "tools/ToolNotAvailablePage.h"

#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

ToolNotAvailablePage::ToolNotAvailablePage(const QString& title, QWidget* parent)
    : ToolPage(parent)
{
    setObjectName(QStringLiteral("toolNotAvailablePage"));
    auto* column = new QVBoxLayout(this);
    auto* heading = new QLabel(title, this);
    heading->setObjectName(QStringLiteral("labelToolTitle"));
    QFont bold = heading->font();
    bold.setBold(true);
    // Sized relative to the label's own font, so a 9 point font gives a 13 point heading.
    bold.setPointSize(bold.pointSize() + 4);
    heading->setFont(bold);
    auto* note = new QLabel(tr("Not available yet"), this);
    note->setObjectName(QStringLiteral("labelNotAvailable"));
    auto* close = new QPushButton(tr("Close"), this);
    close->setObjectName(QStringLiteral("pushButtonClose"));
    connect(close, &QPushButton::clicked, this, &ToolPage::cancelPressed);
    // The stretches of 1 above and 2 below leave a third of the spare height over the content.
    column->addStretch(1);
    column->addWidget(heading, 0, Qt::AlignHCenter);
    column->addWidget(note, 0, Qt::AlignHCenter);
    column->addSpacing(12);
    column->addWidget(close, 0, Qt::AlignHCenter);
    column->addStretch(2);
}
