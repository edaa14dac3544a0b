#pragma once
// Commands that only the window program answers: the native folder and save dialogs, and
// handing an address to the operating system. The command-line runner does not register them.

#include <QString>

class QWidget;
namespace rv {
class Dispatcher;
}

void addWindowCommands(rv::Dispatcher& dispatcher, QWidget* dialogParent);

/** The only addresses the program hands to the operating system from a link click. */
bool isOpenableAddress(const QString& address);

/**
 * Opens an address with the operating system's handler. With ROOMVALE_TEST_OPENED_LOG set, the
 * address is appended to that file instead, so tests can see what would have opened.
 */
void openExternally(const QString& address);
