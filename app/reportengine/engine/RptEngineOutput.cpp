// Where a report goes: a PDF file, an HTML file, the print-preview window with its export
// actions, or straight to a printer.
#include "reportengine/RptEngine.h"

#include "reportengine/ReportDesktop.h"

#include <QAction>
#include <QCoreApplication>
#include <QDebug>
#include <QDir>
#include <QEvent>
#include <QFileInfo>
#include <QGuiApplication>
#include <QPainter>
#include <QPrintPreviewDialog>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <QPrinterInfo>
#include <QSaveFile>
#include <QScreen>
#include <QTemporaryFile>
#include <QToolBar>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <sys/statvfs.h>

namespace {

// The PDF printer does not check its writes: a temporary folder that fills up leaves a cut file
// that it still calls printed. A whole PDF ends with its end-of-file marker.
bool endsAsPdf(QFile& printed)
{
    // Only the last 32 bytes are read, which leaves room for a line end after the marker: a
    // 1000-byte file is read from 968. A shorter file is read from 0, and an empty one holds no
    // marker and fails.
    const qint64 size = printed.size();
    return printed.seek(std::max<qint64>(0, size - 32)) && printed.read(32).contains("%%EOF");
}

// Why the printer's file in `folder` stopped short, as far as the folder tells.
QString whyCut(const QString& folder)
{
    // The reason is worked out afterwards from the folder's state: no free blocks gives the
    // system's own "no space" text, while a failed query or some room left gives the general
    // wording.
    struct statvfs room = {};
    if (::statvfs(QFile::encodeName(folder).constData(), &room) == 0 && room.f_bavail == 0)
        return QString::fromLocal8Bit(std::strerror(ENOSPC));
    return QCoreApplication::translate("RptEngine", "the file printed there is incomplete");
}

} // namespace

// The printer is made once and then shared by the outputs until previewClosed deletes it, so a
// setting changed for one output stays for the next unless it is put back.
QPrinter* RptEngine::ensurePrinter()
{
    if (!m_printer)
        m_printer = new QPrinter(QPrinter::PrinterMode(printerResolutionMode));
    return m_printer;
}

void RptEngine::ensurePainter()
{
    if (!m_painter)
        m_painter = new QPainter;
}

// The caller sets m_outputMode first, since printPreview starts no painting in HTML mode. On
// failure m_fileError holds the reason and an existing target keeps its content, as QSaveFile
// drops whatever was written without a commit.
bool RptEngine::writePdf(const QString& filePath)
{
    // The printer writes a private file of its own; the report replaces its target only once
    // complete, and like every other output with the user's permissions (QSaveFile), not the
    // private file's.
    QSaveFile file(filePath);
    QTemporaryFile printed;
    // The target is opened first and a failure there ends the test, so file.isOpen() below tells
    // which of the two failed.
    if (!file.open(QIODevice::WriteOnly) || !printed.open()) {
        // A temporary folder that cannot be used is named as such, with the system's reason: the
        // report's own folder is not at fault.
        m_fileError = file.isOpen() ? tr("no temporary file could be made in %1: %2")
                                          .arg(QDir::toNativeSeparators(QDir::tempPath()), printed.errorString())
                                    : file.errorString();
        qWarning().noquote() << "Report not written:" << filePath << m_fileError;
        return false;
    }
    QPrinter* printer = ensurePrinter();
    // An export from the preview uses the same printer as the dialog still on screen, so its
    // format is kept and restored.
    const QPrinter::OutputFormat previousFormat = printer->outputFormat();
    printer->setOutputFormat(QPrinter::PdfFormat);
    printer->setOutputFileName(printed.fileName());
    ensurePainter();
    const bool painted = printPreview(printer);
    // Clearing the file name can itself switch the format to native, so the saved format is put
    // back after it.
    printer->setOutputFileName(QString());
    printer->setOutputFormat(previousFormat);
    if (painted && !endsAsPdf(printed)) {
        m_fileError = tr("the report could not be written whole in the temporary folder %1: %2")
                          .arg(QDir::toNativeSeparators(QDir::tempPath()), whyCut(QDir::tempPath()));
        qWarning().noquote() << "Report not written:" << filePath << m_fileError;
        return false;
    }
    // endsAsPdf left the read position at the end of the file.
    printed.seek(0);
    // A report that was not drawn skips the copying and goes straight to the failure below.
    bool copied = painted;
    while (copied && !printed.atEnd()) {
        // Blocks hold up to 1 MiB, so 2.5 MiB take three reads. An empty block before the end
        // means a read error and stops the loop, which could otherwise go on forever.
        const QByteArray block = printed.read(1 << 20);
        copied = !block.isEmpty() && file.write(block) == block.size();
    }
    if (!copied || !file.commit()) {
        m_fileError = painted ? file.errorString() : tr("the report could not be drawn");
        qWarning().noquote() << "Report not written:" << filePath << m_fileError;
        return false;
    }
    return true;
}

bool RptEngine::printPDF(QString filePath, bool open)
{
    m_outputMode = PdfOutput;
    m_fileError.clear();
    if (!writePdf(filePath))
        return false;
    if (open)
        ReportDesktop::openLocalFile(filePath);
    return true;
}

bool RptEngine::printHTML(QString filePath, bool open)
{
    m_outputMode = HtmlOutput;
    m_html = QStringLiteral("<HTML><HEAD><meta charset=\"UTF-8\"></HEAD><BODY>");
    QSaveFile file(filePath);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Text)) {
        qWarning().noquote() << "Report not written:" << filePath << file.errorString();
        return false;
    }
    // Nothing is painted on the printer here, but setupPage takes the sheet measures and the scale
    // from it.
    QPrinter* printer = ensurePrinter();
    printer->setOutputFormat(QPrinter::PdfFormat);
    ensurePainter();
    printPreview(printer);
    m_html += QLatin1String("</BODY></HTML>");
    file.write(m_html.toUtf8());
    if (!file.commit()) {
        qWarning().noquote() << "Report not written:" << filePath << file.errorString();
        return false;
    }
    if (open)
        ReportDesktop::openLocalFile(filePath);
    return true;
}

void RptEngine::printXLSX(QString, bool) {}

void RptEngine::printExec(bool maximum, bool direct, QString printerName)
{
    m_outputMode = PrinterOutput;
    QPrinter* printer = ensurePrinter();
    if (!printerName.isEmpty()) {
        printer->setPrinterName(printerName);
        // A name that gives no valid printer falls back on the system's default one.
        if (!printer->isValid())
            printer->setPrinterName(QPrinterInfo::defaultPrinter().printerName());
    }
    ensurePainter();
    if (direct) {
        printPreview(printer);
        return;
    }
    auto* dialog = new QPrintPreviewDialog(printer, qobject_cast<QWidget*>(parent()), Qt::Window);
    m_previewWidget = dialog->findChild<QPrintPreviewWidget*>();
    if (maximum && m_previewWidget)
        m_previewWidget->setZoomMode(QPrintPreviewWidget::FitToWidth);
    connect(dialog, &QPrintPreviewDialog::paintRequested, this, &RptEngine::printPreview);

    const QPoint probe = dialog->mapToGlobal(QPoint(dialog->width() / 2, 0));
    if (QScreen* screen = QGuiApplication::screenAt(probe) ? QGuiApplication::screenAt(probe) : QGuiApplication::primaryScreen()) {
        QRect area = screen->availableGeometry();
        area.setLeft(5);
        area.setTop(30);
        area.setRight(area.right() - 6);
        area.setBottom(area.bottom() - 6);
        dialog->setGeometry(area);
    }
    // Kept for eventFilter, which looks for the "Previous page" action among them.
    m_previewActions = dialog->findChildren<QAction*>();
    auto* toPdf = new QAction(QIcon(QStringLiteral(":/reportengine/icons/pdf.svg")), tr("Save as PDF"), this);
    // exportTo tells the formats apart by these object names, so they must match the ones it
    // compares with.
    toPdf->setObjectName(QStringLiteral("actExpToPdf"));
    auto* toHtml = new QAction(QIcon(QStringLiteral(":/reportengine/icons/html.svg")), tr("Save as HTML"), this);
    toHtml->setObjectName(QStringLiteral("actExpToHtml"));
    for (QAction* action : {toPdf, toHtml})
        connect(action, &QAction::triggered, this, &RptEngine::exportTo);
    if (QToolBar* toolBar = dialog->findChild<QToolBar*>())
        toolBar->addActions({toPdf, toHtml});
    if (m_previewWidget)
        m_previewWidget->installEventFilter(this);
    dialog->exec();
    // The preview widget dies with the dialog: stop watching it first.
    if (m_previewWidget)
        m_previewWidget->removeEventFilter(this);
    m_previewWidget = nullptr;
    // Connected only now, so previewClosed runs from within the delete below, when the dialog no
    // longer needs the printer that the slot deletes.
    connect(dialog, &QObject::destroyed, this, &RptEngine::previewClosed);
    delete dialog;
}

bool RptEngine::eventFilter(QObject* watched, QEvent* event)
{
    // Acts only when the preview widget is shown, and returning true keeps that event from the
    // widget. Other events take the normal way.
    if (event->type() == QEvent::Show && m_previewWidget && watched == static_cast<QObject*>(m_previewWidget.data())) {
        for (QAction* action : std::as_const(m_previewActions))
            if (action->text().contains(QLatin1String("Previous page"), Qt::CaseInsensitive))
                action->trigger();
        m_previewWidget->setCurrentPage(0);
        return true;
    }
    return QObject::eventFilter(watched, event);
}

void RptEngine::exportTo()
{
    QWidget* parentWidget = qobject_cast<QWidget*>(parent());
    const QString name = sender() ? sender()->objectName() : QString();
    if (name == QLatin1String("actExpToPdf")) {
        const QString file = ReportDesktop::saveFileName(parentWidget, tr("Save File"), tr("PDF Files (*.pdf)"));
        if (file.isEmpty())
            return;
        // printHTML sets its output mode itself, but writePdf relies on its caller for it.
        m_outputMode = PdfOutput;
        writePdf(file);
    } else if (name == QLatin1String("actExpToHtml")) {
        const QString file = ReportDesktop::saveFileName(parentWidget, tr("Save File"), tr("HTML Files (*.html)"));
        if (!file.isEmpty())
            printHTML(file, true);
    } else if (name == QLatin1String("actExpToXlsx")) {
        ReportDesktop::saveFileName(parentWidget, tr("Save File"), tr("XLSX Files (*.xlsx)"));
    }
}

void RptEngine::previewClosed()
{
    // The signal goes out while printer and painter still exist. The painter is ended and deleted
    // before the printer it paints on, and the null pointers make ensurePrinter and ensurePainter
    // start afresh next time.
    emit previewDestroyed();
    if (m_painter && m_painter->isActive())
        m_painter->end();
    delete m_painter;
    m_painter = nullptr;
    delete m_printer;
    m_printer = nullptr;
    // These pointers belonged to the dialog and died with it.
    m_previewActions.clear();
}
