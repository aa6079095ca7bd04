/*
 * Builds the application's message boxes through one helper and shows them with open(), which
 * returns at once, so answers arrive through signals. Each box deletes itself on closing, so a
 * returned pointer is good only until then. The read-failure reporter feeds a list's errors into
 * the same information alert.
 */
#include "Views/Shell/ShellAlerts.h"

#include "Concurrency/ServiceThreads.h"
#include "Localization.h"
#include "ViewModels/Shell/StoreListModel.h"

#include <QApplication>
#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QFontMetrics>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QUrl>

namespace pellworth {

namespace {

// The title bar writes the title beside the window's icon and its buttons, in a bold face. Qt
// sizes an alert for its title with only 50 pixels to spare, and a short message left "Import
// Complete" cut to "Imp… lete".
int titleBarWidth(const QString& title) {
  constexpr int buttonsAndIcon = 180;
  QFont font = QApplication::font();
  font.setBold(true);
  // A title 150 pixels wide in bold asks for 330.
  return QFontMetrics(font).horizontalAdvance(title) + buttonsAndIcon;
}

QMessageBox* makeAlert(QWidget* parent, QMessageBox::Icon icon, const QString& title, const QString& message) {
  // The title is given twice, as the window's title and as the main text; the message goes below
  // it as informative text.
  auto* box = new QMessageBox(icon, title, title, QMessageBox::NoButton, parent);
  box->setInformativeText(message);
  // The alert's width follows its texts' labels.
  if (auto* text = box->findChild<QLabel*>(QStringLiteral("qt_msgbox_label"))) text->setMinimumWidth(titleBarWidth(title));
  box->setAttribute(Qt::WA_DeleteOnClose);
  // With a parent only its window is blocked; without one there is no window to name, so the whole
  // application is.
  box->setWindowModality(parent ? Qt::WindowModal : Qt::ApplicationModal);
  return box;
}

}  // namespace

QMessageBox* showInformation(QWidget* parent, const QString& title, const QString& message) {
  QMessageBox* box = makeAlert(parent, QMessageBox::Information, title, message);
  box->addButton(localized(QStringLiteral("general.ok")), QMessageBox::AcceptRole);
  box->open();
  return box;
}

QMessageBox* showWrittenFile(QWidget* parent, const QString& title, const QString& path, const QString& note) {
  const QFileInfo file(path);
  const QString folder = file.absolutePath();
  QString message =
      localizedFormat(QStringLiteral("file.written.message %@ %@"), {file.fileName(), QDir::toNativeSeparators(folder)});
  if (!note.isEmpty()) message += QStringLiteral("\n\n") + note;
  QMessageBox* box = makeAlert(parent, QMessageBox::Information, title, message);
  QPushButton* open = box->addButton(localized(QStringLiteral("file.written.showFolder")), QMessageBox::ActionRole);
  // OK is the default, so Enter dismisses the alert and does not open the folder.
  box->setDefaultButton(box->addButton(localized(QStringLiteral("general.ok")), QMessageBox::AcceptRole));
  QObject::connect(open, &QPushButton::clicked, box, [folder] { QDesktopServices::openUrl(QUrl::fromLocalFile(folder)); });
  box->open();
  return box;
}

QMessageBox* showConfirmation(QWidget* parent, const QString& title, const QString& message, const QString& confirmText,
                              bool destructive, std::function<void()> onConfirm) {
  QMessageBox* box = makeAlert(parent, destructive ? QMessageBox::Warning : QMessageBox::Question, title, message);
  QPushButton* confirm =
      box->addButton(confirmText, destructive ? QMessageBox::DestructiveRole : QMessageBox::AcceptRole);
  QPushButton* cancel = box->addButton(localized(QStringLiteral("general.cancel")), QMessageBox::RejectRole);
  // Enter confirms a harmless action but cancels a destructive one; Escape cancels both.
  box->setDefaultButton(destructive ? cancel : confirm);
  box->setEscapeButton(cancel);
  QObject::connect(box, &QMessageBox::buttonClicked, box,
                   [confirm, onConfirm = std::move(onConfirm)](QAbstractButton* clicked) {
                     // Runs for the confirm button alone. The callback must not be empty, since
                     // calling an empty std::function throws.
                     if (clicked == confirm) onConfirm();
                   });
  box->open();
  return box;
}

void alertReadFailures(QWidget* place, const StoreListModel& list) {
  // Reads the failure when it runs, so a change that clears the failure shows nothing.
  const auto tell = [place, &list] {
    if (const auto& failure = list.readFailure())
      showInformation(place->window(), localized(QStringLiteral("general.readFailed.title")), *failure);
  };
  QObject::connect(&list, &StoreListModel::readFailureChanged, place, tell);
  // A failure from before the connection sends no signal, so the present state is checked once as
  // well. Posting it leaves the window lookup until the call runs, when the widget may have been
  // placed in its final window.
  postToMainThread(place, tell);
}

}  // namespace pellworth
