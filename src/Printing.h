#pragma once
// window.print() in the page: the platform print dialog, then vector output.

class QWebEngineView;

/**
 * Answers the page's print requests. With ROOMVALE_PRINT_TO_PDF naming a file, requests go
 * straight to that PDF file without a dialog (tests use this).
 */
void installPrintHandler(QWebEngineView* view);
