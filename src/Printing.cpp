#include "Printing.h"

#include <QDir>
#include <QMarginsF>
#include <QPageLayout>
#include <QPrintDialog>
#include <QPrinter>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryFile>
#include <QWebEnginePage>
#include <QWebEngineView>

#include <cstdio>

namespace {

QPageLayout defaultLayout()
{
    // The documents set their own page size and margins with @page; this is only the fallback.
    return QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF(0, 0, 0, 0));
}

/**
 * A real printer gets the document as PDF, which keeps text and lines as vectors. Where the
 * system has a PDF-accepting print spooler (CUPS), the file goes there; otherwise the engine
 * paints pages onto the printer, which is raster output at the printer's resolution.
 */
void printToDevice(QWebEngineView* view, QPrinter* printer)
{
    const QString lp = QStandardPaths::findExecutable(QStringLiteral("lp"));
    if (lp.isEmpty() || printer->printerName().isEmpty()) {
        // The engine paints asynchronously and needs the printer until it reports back.
        QObject::connect(view, &QWebEngineView::printFinished, view, [printer](bool) { delete printer; },
                         Qt::SingleShotConnection);
        view->print(printer);
        return;
    }
    const QString printerName = printer->printerName();
    const int copies = printer->copyCount();
    const QPageLayout layout = printer->pageLayout();
    delete printer;
    view->page()->printToPdf(
        [lp, printerName, copies](const QByteArray& pdf) {
            QTemporaryFile file(QDir::temp().filePath(QStringLiteral("roomvale-print-XXXXXX.pdf")));
            file.setAutoRemove(false);
            if (pdf.isEmpty() || !file.open()) {
                std::fprintf(stderr, "[Roomvale] print failed: could not prepare the document\n");
                return;
            }
            file.write(pdf);
            file.close();
            QProcess::startDetached(lp, {QStringLiteral("-d"), printerName, QStringLiteral("-n"),
                                         QString::number(copies), file.fileName()});
        },
        layout);
}

} // namespace

void installPrintHandler(QWebEngineView* view)
{
    QObject::connect(view->page(), &QWebEnginePage::printRequested, view, [view] {
        const QString testPdf = qEnvironmentVariable("ROOMVALE_PRINT_TO_PDF");
        if (!testPdf.isEmpty()) {
            view->page()->printToPdf(testPdf, defaultLayout());
            return;
        }
        auto* printer = new QPrinter(QPrinter::HighResolution);
        printer->setPageLayout(defaultLayout());
        QPrintDialog dialog(printer, view);
        dialog.setWindowTitle(QObject::tr("Print"));
        if (dialog.exec() != QDialog::Accepted) {
            delete printer;
            return;
        }
        if (printer->outputFormat() == QPrinter::PdfFormat && !printer->outputFileName().isEmpty()) {
            view->page()->printToPdf(printer->outputFileName(), printer->pageLayout());
            delete printer;
            return;
        }
        printToDevice(view, printer);
    });
}
