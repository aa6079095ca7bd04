#pragma once

#include <QAbstractNativeEventFilter>

class QWidget;

namespace pellworth {

// The toolkit drops the window manager's close request for a window that a sheet blocks, so a main
// window under its catalog set-up sheet could not be closed. This filter takes that request (on
// X11) and closes the window together with its sheets.
class WindowCloseRequests : public QAbstractNativeEventFilter {
 public:
  // Starts listening when the application runs on X11; elsewhere it does nothing.
  static void install();

  // Closes the sheets over `window`, then `window`; false when a sheet or the window refused.
  static bool closeWithSheets(QWidget* window);
  // Escape closes `window` as the close command does, once nothing open in it (a list, a menu, a
  // completer, a calendar, a field's own Escape) took the key.
  static void closeOnEscape(QWidget* window);

  bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr* result) override;

 private:
  WindowCloseRequests(unsigned int protocolsAtom, unsigned int deleteWindowAtom);

  unsigned int protocolsAtom_;
  unsigned int deleteWindowAtom_;
};

}  // namespace pellworth
