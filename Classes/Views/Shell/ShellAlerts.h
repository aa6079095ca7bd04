#pragma once

#include <QString>

#include <functional>

class QMessageBox;
class QWidget;

namespace pellworth {

class StoreListModel;

// Window-modal alerts that do not block the caller; each returns the alert (it deletes itself when
// closed). Buttons use "general.ok" and "general.cancel".
QMessageBox* showInformation(QWidget* parent, const QString& title, const QString& message);
// Says where a file was written (its name and its folder), with a button that opens the folder;
// `note`, when there is one, follows as a paragraph of its own.
QMessageBox* showWrittenFile(QWidget* parent, const QString& title, const QString& path, const QString& note = {});
// `onConfirm` runs when the confirming button is chosen; any other way of closing cancels.
QMessageBox* showConfirmation(QWidget* parent, const QString& title, const QString& message, const QString& confirmText,
                              bool destructive, std::function<void()> onConfirm);

// Tells each failed read of `list` in an alert over `place` (titled "general.readFailed.title"), the
// one already there once the place is shown: a list that cannot be read never passes for empty.
void alertReadFailures(QWidget* place, const StoreListModel& list);

}  // namespace pellworth
