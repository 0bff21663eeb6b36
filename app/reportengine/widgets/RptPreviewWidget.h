// The report preview the report steps embed: a print button above a print preview of the
// widget's own report engine.
#pragma once

#include "reportengine/ReportEngineInterface.h"

#include <QWidget>

#include <memory>

// Gives the report steps one object that is both a QWidget and a ReportPreviewInterface, and so
// leads to the engine, its print preview and the printer. Those three are plain pointers that the
// getters hand out without passing on ownership.
class QPrintPreviewWidget;
class QPrinter;
class QToolButton;
class RptEngine;

namespace Ui {
class VLTStep_RptQCReport;
}

class RptPreviewWidget : public QWidget, public ReportPreviewInterface {
    Q_OBJECT

public:
    explicit RptPreviewWidget(QWidget* parent = nullptr, const QString& fileName = QString());
    ~RptPreviewWidget() override;

    RptEngine* engine() const { return m_engine; }
    QPrintPreviewWidget* preview() const { return m_preview; }
    QToolButton* printButton() const override;
    QWidget* widget() override { return this; }
    ReportEngineInterface* reportEngine() const override;
    void updatePreview() override;
    int pageCount() const override;
    QPrinter* printer() const { return m_printer; }

signals:
    void paintRequested(QPrinter* printer);

public slots:
    void print(QPrinter* printer);
    void printPreview();

private:
    // The form class is only declared above and unique_ptr cannot delete an incomplete type, so
    // the destructor has to be defined where the full class is known.
    std::unique_ptr<Ui::VLTStep_RptQCReport> m_ui;
    RptEngine* m_engine;
    QPrinter* m_printer;
    QPrintPreviewWidget* m_preview;
};
