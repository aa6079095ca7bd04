#include "Model/AppSettingsKeys.h"
#include "TimeBounds.h"
#include "UserDefaults.h"
#include "Views/Shell/FilePanels.h"

#include <gtest/gtest.h>
#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTimer>

using namespace pellworth;

namespace {

class FilePanelsTest : public testing::Test {
 protected:
  ~FilePanelsTest() override {
    if (saved_)
      UserDefaults::standard().set(AppSettingsKeys::kFilePanelsLastFolder, *saved_);
    else
      UserDefaults::standard().remove(AppSettingsKeys::kFilePanelsLastFolder);
  }

  // The folder the real panel shows when it opens; the panel is then cancelled.
  static QString folderThePanelOpensIn(bool save) {
    QString shown;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
      for (QWidget* widget : QApplication::topLevelWidgets()) {
        auto* dialog = qobject_cast<QFileDialog*>(widget);
        if (dialog == nullptr || !dialog->isVisible()) continue;
        shown = dialog->directory().absolutePath();
        dialog->reject();
      }
    });
    poll.start(20);
    const QString chosen = save ? FilePanels::savePanel()(nullptr, QStringLiteral("Pellworth.csv"), QStringLiteral("CSV (*.csv)"))
                                : FilePanels::openPanel()(nullptr, QStringLiteral("CSV (*.csv)"));
    EXPECT_TRUE(chosen.isEmpty());
    return shown;
  }

  std::optional<QString> saved_ = UserDefaults::standard().get<QString>(AppSettingsKeys::kFilePanelsLastFolder);
};

// The open panel opened in whatever folder the application was started from: every panel opens
// in the documents folder, then in the folder a file was last chosen in while it exists.
TEST_F(FilePanelsTest, PanelsOpenInTheDocumentsOrTheLastChosenFolder) {
  const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
  ASSERT_TRUE(QDir().mkpath(documents));
  ASSERT_NE(QDir(documents).absolutePath(), QDir::currentPath());
  UserDefaults::standard().remove(AppSettingsKeys::kFilePanelsLastFolder);
  for (const bool save : {false, true}) {
    SCOPED_TRACE(save ? "save" : "open");
    EXPECT_EQ(folderThePanelOpensIn(save), QDir(documents).absolutePath());
  }

  QTemporaryDir chosen;
  FilePanels::rememberFolder(chosen.filePath(QStringLiteral("collection.csv")));
  for (const bool save : {false, true}) {
    SCOPED_TRACE(save ? "save" : "open");
    EXPECT_EQ(folderThePanelOpensIn(save), QDir(chosen.path()).absolutePath());
  }

  FilePanels::rememberFolder(QString());  // a cancelled panel keeps the folder
  EXPECT_EQ(FilePanels::startFolder(), QDir(chosen.path()).absolutePath());
  chosen.remove();
  EXPECT_EQ(FilePanels::startFolder(), documents);
}

}  // namespace
