/*
 * Shows a report in a Qt print preview and prints it from a button. Both paths end in
 * paintRequested, which print answers by having the engine draw on the given printer. Callers
 * reach the engine through reportEngine() and call updatePreview() to have the pages drawn again.
 */
#include "reportengine/RptPreviewWidget.h"

#include "reportengine/RptEngine.h"
#include "ui_RptPreviewWidget.h"

#include <QPrintPreviewWidget>
#include <QPrinter>

RptPreviewWidget::RptPreviewWidget(QWidget* parent, const QString& fileName)
    : QWidget(parent), m_ui(std::make_unique<Ui::VLTStep_RptQCReport>())
{
    Q_UNUSED(fileName)
    const QString ownName = objectName();
    m_ui->setupUi(this);
    if (!ownName.isEmpty())
        setObjectName(ownName);
    m_engine = new RptEngine(nullptr);
    m_printer = new QPrinter(QPrinter::HighResolution);
    m_preview = new QPrintPreviewWidget(m_printer, this);
    connect(m_ui->pushButtonPrint, &QToolButton::clicked, this, &RptPreviewWidget::printPreview);
    connect(m_preview, &QPrintPreviewWidget::paintRequested, this, &RptPreviewWidget::print);
    m_preview->setZoomFactor(1.0);
    m_preview->show();
    m_ui->scrollArea->setWidget(m_preview);
}

RptPreviewWidget::~RptPreviewWidget()
{
    // The preview goes first because it uses the printer without owning it. Deleting it here also
    // takes it out of the scroll area, so it is not deleted twice.
    delete m_preview;
    delete m_printer;
    delete m_engine;
}

QToolButton* RptPreviewWidget::printButton() const { return m_ui->pushButtonPrint; }

ReportEngineInterface* RptPreviewWidget::reportEngine() const { return m_engine; }

void RptPreviewWidget::updatePreview() { m_preview->updatePreview(); }

int RptPreviewWidget::pageCount() const { return m_preview->pageCount(); }

void RptPreviewWidget::print(QPrinter* printer)
{
    m_engine->printPreview(printer);
    // Runs after each drawing, so the zoom of 1.0 from the constructor lasts only until the first
    // one.
    m_preview->setZoomFactor(1.1);
}

void RptPreviewWidget::printPreview() { m_preview->print(); }
