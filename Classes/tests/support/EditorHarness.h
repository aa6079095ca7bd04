#pragma once

#include "DateField.h"
#include "Decimal.h"
#include "HeldWorker.h"
#include "Model/PersistenceController.h"
#include "ObjectStore/ManagedObjectContext.h"
#include "QtPrinters.h"
#include "TimeBounds.h"
#include "Views/Inventory/PriceField.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDateEdit>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QTest>
#include <QTimer>

#include <functional>
#include <memory>

// What tests need to use the real editors as a person does: one user change of a control made
// with the keyboard, what a control shows in the form its stored value is compared in, the
// alerts that are up, and a long transaction of another context held open.
namespace pellworth::test {

// One change of the control made the way a person makes it: a character typed at the end of a
// text (a digit at the start of a price field), the next choice of a picker (the one before at its
// end), the space bar on a switch, the arrow up in a date's first section. Returns whether the
// control took it (a disabled one does not).
inline bool nudge(QWidget* control) {
  if (!control->isEnabled()) return false;
  control->setFocus(Qt::OtherFocusReason);
  if (auto* line = qobject_cast<QLineEdit*>(control)) {
    const QString before = line->text();
    // A digit goes before a price's first, never after its last decimal (which it would not take).
    const bool price = qobject_cast<PriceField*>(line);
    QTest::keyClick(line, price ? Qt::Key_Home : Qt::Key_End);
    QTest::keyClicks(line, price ? QStringLiteral("1") : QStringLiteral("x"));
    return line->text() != before;
  }
  if (auto* text = qobject_cast<QPlainTextEdit*>(control)) {
    const QString before = text->toPlainText();
    QTest::keyClick(text, Qt::Key_End, Qt::ControlModifier);
    QTest::keyClicks(text, QStringLiteral("x"));
    return text->toPlainText() != before;
  }
  if (auto* picker = qobject_cast<QComboBox*>(control)) {
    const int before = picker->currentIndex();
    QTest::keyClick(picker, before + 1 < picker->count() ? Qt::Key_Down : Qt::Key_Up);
    return picker->currentIndex() != before;
  }
  if (auto* check = qobject_cast<QCheckBox*>(control)) {
    const bool before = check->isChecked();
    QTest::keyClick(check, Qt::Key_Space);
    return check->isChecked() != before;
  }
  if (auto* date = qobject_cast<QDateEdit*>(control)) {
    const QDate before = date->date();
    date->setCurrentSectionIndex(0);
    QTest::keyClick(date, Qt::Key_Up);
    return date->date() != before;
  }
  return false;
}

// What a control shows, as text to compare with a stored value: a picker's raw value (its text
// where it has none: currencies), a date as ISO, a switch as "true" or "false", a price as its
// exact number.
inline QString shownValue(const QWidget* control) {
  if (const auto* price = qobject_cast<const PriceField*>(control)) {
    const std::optional<Decimal> number = price->price();
    return number ? number->toString() : price->text();
  }
  if (const auto* line = qobject_cast<const QLineEdit*>(control)) return line->text();
  if (const auto* text = qobject_cast<const QPlainTextEdit*>(control)) return text->toPlainText();
  if (const auto* picker = qobject_cast<const QComboBox*>(control)) {
    const QVariant data = picker->currentData();
    return data.isValid() ? data.toString() : picker->currentText();
  }
  if (const auto* check = qobject_cast<const QCheckBox*>(control))
    return check->isChecked() ? QStringLiteral("true") : QStringLiteral("false");
  if (const auto* date = qobject_cast<const QDateEdit*>(control)) {
    if (const auto* field = dynamic_cast<const DateField*>(date); field && !field->hasDate()) return {};
    return date->date().toString(Qt::ISODate);
  }
  return {};
}

// A stored value in the form shownValue gives.
inline QString storedText(const std::optional<QString>& value) { return value.value_or(QString()); }
inline QString storedText(const std::optional<Decimal>& value) { return value ? value->toString() : QString(); }
inline QString storedText(const std::optional<QDateTime>& value) {
  return value ? value->toLocalTime().date().toString(Qt::ISODate) : QString();
}
inline QString storedText(bool value) { return value ? QStringLiteral("true") : QStringLiteral("false"); }

// The alerts up now.
inline QList<QMessageBox*> openAlerts() {
  QList<QMessageBox*> boxes;
  for (QWidget* widget : QApplication::topLevelWidgets()) {
    if (auto* box = qobject_cast<QMessageBox*>(widget); box && box->isVisible()) boxes.append(box);
  }
  return boxes;
}
// Closes every alert up, as OK does; how many there were.
inline int dismissAlerts() {
  const QList<QMessageBox*> boxes = openAlerts();
  for (QMessageBox* box : boxes) {
    box->accept();
    box->deleteLater();
  }
  QCoreApplication::processEvents();
  return int(boxes.size());
}

// Runs the application's event loop until it quits, quitting it at once: what the windows do
// when the user quits right now (the loop's end tells them aboutToQuit).
inline void quitNow() {
  QTimer::singleShot(0, qApp, &QCoreApplication::quit);
  QCoreApplication::exec();
  QCoreApplication::removePostedEvents(QCoreApplication::instance(), QEvent::Quit);
}

// Another context's long transaction (as a collection import's), open on a worker until
// released; a write of the main thread meanwhile is refused with the store busy.
class LongTransaction {
 public:
  explicit LongTransaction(PersistenceController& persistence)
      : worker_(std::make_unique<HeldWorker>([&persistence](const std::function<void()>& wait) {
          const std::shared_ptr<ManagedObjectContext> context = persistence.newBackgroundContext();
          context->performInTransaction(wait);
        })) {}
  bool isOpen() const { return worker_ != nullptr; }
  // Commits the transaction and waits until it has ended.
  void end() {
    if (worker_) worker_->finish();
    worker_.reset();
  }

 private:
  std::unique_ptr<HeldWorker> worker_;
};

// Changes an object in a background context on a worker, in one long transaction, as the
// collection import does, and waits until the view context has taken the change in.
inline void changeAsAnImportDoes(PersistenceController& persistence, const ObjectID& id,
                                 const std::function<void(ManagedObject&)>& change) {
  bool changed = false;
  QObject receiver;
  QObject::connect(&persistence.viewContext(), &ManagedObjectContext::objectsDidChange, &receiver,
                   [&](const ObjectChanges& changes) { changed = changed || changes.updated.contains(id); });
  std::thread worker([&] {
    const std::shared_ptr<ManagedObjectContext> context = persistence.newBackgroundContext();
    context->performInTransaction([&] {
      change(*context->existingObject(id));
      context->save();
    });
  });
  worker.join();
  (void)waitFor([&] { return changed; }, 2000);
  QCoreApplication::processEvents();
}

}  // namespace pellworth::test
