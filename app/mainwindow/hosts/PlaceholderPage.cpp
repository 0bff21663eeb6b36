/*
 * Builds a centred column of a bold title and a note; the tool flag is only stored, for the step
 * row's choice.
 */
#include "mainwindow/PlaceholderPage.h"

#include <QLabel>
#include <QVBoxLayout>

PlaceholderPage::PlaceholderPage(const QString& title, bool toolPage, QWidget* parent)
    : WorkflowPage(title, parent)
    , toolPage_(toolPage)
{
    setObjectName(QStringLiteral("placeholderPage"));
    auto* layout = new QVBoxLayout(this);
    auto* heading = new QLabel(title, this);
    heading->setObjectName(QStringLiteral("placeholderTitle"));
    QFont font = heading->font();
    font.setPointSize(14);
    font.setBold(true);
    heading->setFont(font);
    auto* note = new QLabel(tr("This page is not available in this version of Tessora."), this);
    note->setObjectName(QStringLiteral("placeholderNote"));
    // The free height is shared 1 to 2: with 300 pixels spare, 100 lie above the heading and 200
    // below the note.
    layout->addStretch(1);
    layout->addWidget(heading, 0, Qt::AlignHCenter);
    layout->addWidget(note, 0, Qt::AlignHCenter);
    layout->addStretch(2);
}
