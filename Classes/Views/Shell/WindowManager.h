#pragma once

#include <QHash>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QSize>
#include <QString>
#include <QWidget>

#include <functional>

namespace pellworth {

// The secondary windows, each registered under its group and a value (the text form of what
// it shows: an object URL, a coded handle; the empty text for a group with one window). Opening
// a value whose window is open raises that window instead of making another.
class WindowManager : public QObject {
  Q_OBJECT

 public:
  using Factory = std::function<QWidget*()>;

  explicit WindowManager(QObject* parent = nullptr);
  static WindowManager& shared();

  // The size a new window of `group` gets when its factory sets none.
  void setDefaultSize(const QString& group, QSize size);
  QSize defaultSize(const QString& group) const;

  // Raises the window of (group, value) when one is open; otherwise makes one with `factory`
  // (nothing when it gives none), registers it, gives it the group's size and shows it centred on
  // the active window, inside the screen. The window is deleted when closed and forgotten then.
  QWidget* openWindow(const QString& group, const QString& value, const Factory& factory);

  // The open window of (group, value), or none.
  QWidget* window(const QString& group, const QString& value) const;
  QList<QWidget*> windows(const QString& group) const;

  // Raises and activates the window of (group, value); false when none is open.
  bool bringToFront(const QString& group, const QString& value);
  static void raise(QWidget* window);

 signals:
  void windowOpened(const QString& group, const QString& value);

 private:
  static QString registryKey(const QString& group, const QString& value);

  QHash<QString, QPointer<QWidget>> windows_;
  QHash<QString, QString> groups_;
  QHash<QString, QSize> defaultSizes_;
};

}  // namespace pellworth
