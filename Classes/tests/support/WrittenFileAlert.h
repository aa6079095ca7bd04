#pragma once

#include "Localization.h"
#include "TimeBounds.h"

#include <gtest/gtest.h>
#include <QAbstractButton>
#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QMessageBox>
#include <QObject>
#include <QUrl>

namespace pellworth::test {

// Takes the file addresses the application opens, so that no file manager starts.
class OpenedFolders : public QObject {
  Q_OBJECT
 public:
  OpenedFolders() { QDesktopServices::setUrlHandler(QStringLiteral("file"), this, "open"); }
  ~OpenedFolders() override { QDesktopServices::unsetUrlHandler(QStringLiteral("file")); }
  QList<QUrl> opened;

 public slots:
  void open(const QUrl& url) { opened.append(url); }
};

// Whether an alert over `window` says where `path` was written: it names the file and its folder,
// and its Show in Folder button opens that folder and closes it.
inline bool writtenFileAlert(QWidget* window, const QString& path) {
  const QFileInfo file(path);
  QMessageBox* found = nullptr;
  waitFor(
      [&] {
        for (QMessageBox* box : window->findChildren<QMessageBox*>())
          if (box->isVisible() && box->informativeText().contains(file.fileName())) found = box;
        return found != nullptr;
      },
      2000);
  if (!found) {
    ADD_FAILURE() << "no alert names " << path.toStdString();
    return false;
  }
  EXPECT_TRUE(found->informativeText().contains(QDir::toNativeSeparators(file.absolutePath())))
      << found->informativeText().toStdString();
  QAbstractButton* show = nullptr;
  for (QAbstractButton* button : found->buttons())
    if (button->text() == localized(QStringLiteral("file.written.showFolder"))) show = button;
  if (!show) {
    ADD_FAILURE() << "the alert offers no way to the folder";
    return false;
  }
  OpenedFolders folders;
  show->click();
  EXPECT_EQ(folders.opened, QList<QUrl>{QUrl::fromLocalFile(file.absolutePath())});
  return folders.opened.size() == 1 && !found->isVisible();
}

}  // namespace pellworth::test
