#pragma once

#include <QHash>
#include <QObject>

class QKeyEvent;

namespace pellworth {

// The application's one filter for keys that would act without the user meaning it:
// - A press of Space, Return or Enter acts once. Its repeats go nowhere until the key is released
//   and pressed again, whichever widget or window has the keyboard by then (the dialog the press
//   opened, its default button). A repeat is one the window system marks as such, or a release
//   and a press with one timestamp, as X11 sends them when the press comes late. Where the press
//   types (Space in a text field, Return in a text editor of many lines), its repeats type on.
// - A key with Alt or Ctrl types no text into a field; the field still takes the key itself.
// One guard for the whole application, made once the application object exists.
class KeyGuard : public QObject {
 public:
  explicit KeyGuard(QObject* parent = nullptr);
  ~KeyGuard() override;
  KeyGuard(const KeyGuard&) = delete;
  KeyGuard& operator=(const KeyGuard&) = delete;

  // Whether `key` repeats a key held down, by the guard made last (with none, by its mark only).
  static bool isRepeat(const QKeyEvent& key);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  struct Hold {
    bool down = false;
    // Whether a widget took the press yet, and whether it acts there rather than types.
    bool decided = false;
    bool acts = false;
    bool released = false;
    quint64 releasedAt = 0;
  };

  bool repeats(const QKeyEvent& key) const;
  bool typesWithModifier(QObject* watched, QKeyEvent* key);

  QHash<int, Hold> holds_;
};

}  // namespace pellworth
