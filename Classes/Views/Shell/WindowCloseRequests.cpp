#include "Views/Shell/WindowCloseRequests.h"

#include "Concurrency/ServiceThreads.h"
#include "FieldNote.h"

#include <QApplication>
#include <QDialog>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QPointer>
#include <QWidget>

#include <xcb/xcb.h>

#include <cstdlib>
#include <cstring>

namespace pellworth {

namespace {

xcb_atom_t atom(xcb_connection_t* connection, const char* name) {
  const xcb_intern_atom_cookie_t cookie = xcb_intern_atom(connection, 0, uint16_t(strlen(name)), name);
  xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(connection, cookie, nullptr);
  const xcb_atom_t value = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
  std::free(reply);
  return value;
}

// The visible dialogs that block `window`: its own sheets and any application-modal dialog.
QList<QWidget*> sheetsOver(QWidget* window) {
  QList<QWidget*> sheets;
  for (QWidget* widget : QApplication::topLevelWidgets()) {
    if (widget == window || !widget->isVisible() || !qobject_cast<QDialog*>(widget)) continue;
    const bool ownSheet = widget->windowModality() == Qt::WindowModal && widget->parentWidget() &&
                          widget->parentWidget()->window() == window;
    if (ownSheet || widget->windowModality() == Qt::ApplicationModal) sheets.append(widget);
  }
  return sheets;
}

// Closes its window on an Escape that reached the window itself: one that no widget in it took. A
// shortcut would be matched before an open list, menu, completer or calendar saw the key; a key
// event comes to the window only after the focused widget and those between left it, and never
// from a popup, which is a window of its own. A dialog's own Escape works the same way. A note on
// a refused text takes the first Escape.
class EscapeCloses : public QObject {
 public:
  explicit EscapeCloses(QWidget* window) : QObject(window), window_(window) {}

  bool eventFilter(QObject* watched, QEvent* event) override {
    if (watched != window_ || event->type() != QEvent::KeyPress) return false;
    auto* key = static_cast<QKeyEvent*>(event);
    if (key->key() != Qt::Key_Escape || key->modifiers() != Qt::NoModifier) return false;
    key->accept();
    if (!FieldNote::clearedInWindowByEscape(window_, key)) window_->close();
    return true;
  }

 private:
  QWidget* window_;
};

}  // namespace

void WindowCloseRequests::install() {
  auto* x11 = qApp ? qApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
  if (x11 == nullptr || x11->connection() == nullptr) return;
  static WindowCloseRequests filter(atom(x11->connection(), "WM_PROTOCOLS"),
                                    atom(x11->connection(), "WM_DELETE_WINDOW"));
  qApp->installNativeEventFilter(&filter);
}

WindowCloseRequests::WindowCloseRequests(unsigned int protocolsAtom, unsigned int deleteWindowAtom)
    : protocolsAtom_(protocolsAtom), deleteWindowAtom_(deleteWindowAtom) {}

bool WindowCloseRequests::closeWithSheets(QWidget* window) {
  QPointer<QWidget> guard(window);
  for (QWidget* sheet : sheetsOver(window)) {
    if (!sheet->close()) return false;
  }
  return guard.isNull() || guard->close();
}

void WindowCloseRequests::closeOnEscape(QWidget* window) { window->installEventFilter(new EscapeCloses(window)); }

bool WindowCloseRequests::nativeEventFilter(const QByteArray& eventType, void* message, qintptr*) {
  if (eventType != "xcb_generic_event_t") return false;
  const auto* event = static_cast<const xcb_generic_event_t*>(message);
  if ((event->response_type & 0x7f) != XCB_CLIENT_MESSAGE) return false;
  const auto* request = static_cast<const xcb_client_message_event_t*>(message);
  if (request->format != 32 || request->type != protocolsAtom_ || request->data.data32[0] != deleteWindowAtom_)
    return false;
  for (QWidget* window : QApplication::topLevelWidgets()) {
    if (!window->isVisible() || window->internalWinId() != request->window || sheetsOver(window).isEmpty()) continue;
    // Closed once the event has been handled, outside the window system's event delivery.
    postToMainThread(window, [window] { closeWithSheets(window); });
    return true;
  }
  return false;
}

}  // namespace pellworth
