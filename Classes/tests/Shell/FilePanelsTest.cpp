#include "Model/AppSettingsKeys.h"
#include "TimeBounds.h"
#include "UserDefaults.h"
#include "Views/Shell/FilePanels.h"

#include <gtest/gtest.h>
#include <QAbstractItemView>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QPointer>
#include <QLineEdit>
#include <QStandardItemModel>
#include <QStandardPaths>
#include <QStyledItemDelegate>
#include <QTest>
#include <QTemporaryDir>
#include <QTimer>
#include <QTreeView>

#include <functional>
#include <memory>
#include <tuple>

using namespace pellworth;

namespace {

class FilePanelsTest : public testing::Test {
 protected:
  ~FilePanelsTest() override {
    // A panel opened over no window is kept until the process ends; here it ends with the test,
    // before a later test's application takes away the style it was made with.
    QList<QPointer<QFileDialog>> panels;  // deleting one deletes the windows it owns
    for (QWidget* widget : QApplication::topLevelWidgets())
      if (auto* panel = qobject_cast<QFileDialog*>(widget); panel && !panel->parentWidget()) panels.append(panel);
    for (const auto& panel : panels) delete panel.data();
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
    const QString chosen =
        save ? FilePanels::savePanel()(nullptr, QStringLiteral("Pellworth.csv"), QStringLiteral("CSV (*.csv)"))
             : FilePanels::openPanel()(nullptr, QStringLiteral("CSV (*.csv)"));
    EXPECT_TRUE(chosen.isEmpty());
    return shown;
  }

  // Answers the next panel that shows: `answer` gets it and either accepts or rejects it.
  static QString answered(const std::function<QString()>& open, const std::function<void(QFileDialog&)>& answer) {
    bool done = false;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
      for (QWidget* widget : QApplication::topLevelWidgets()) {
        auto* dialog = qobject_cast<QFileDialog*>(widget);
        if (dialog == nullptr || !dialog->isVisible() || done) continue;
        done = true;
        answer(*dialog);
      }
    });
    poll.start(20);
    return open();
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

  // Without a documents folder, the home folder.
  const QString aside = documents + QStringLiteral(".aside");
  ASSERT_TRUE(QDir().rename(documents, aside));
  EXPECT_EQ(FilePanels::startFolder(), QDir::homePath());
  for (const bool save : {false, true}) {
    SCOPED_TRACE(save ? "save" : "open");
    EXPECT_EQ(folderThePanelOpensIn(save), QDir::home().absolutePath());
  }
  ASSERT_TRUE(QDir().rename(aside, documents));
}

// A panel is kept between uses, so each use must start from what its caller asks and return
// only what was chosen in it: the suggested name and folder of this save, no earlier choice after
// a cancel, and a new panel once the window the last one showed over is gone.
TEST_F(FilePanelsTest, EachPanelReturnsOnlyWhatWasChosenInIt) {
  QTemporaryDir first;
  QTemporaryDir second;
  const auto save = [](QWidget* parent, const QString& name) {
    return [=] { return FilePanels::savePanel()(parent, name, QStringLiteral("CSV (*.csv)")); };
  };
  const auto open = [](QWidget* parent) {
    return [=] { return FilePanels::openPanel()(parent, QStringLiteral("CSV (*.csv)")); };
  };
  const auto accept = [](QFileDialog& dialog) { static_cast<QDialog&>(dialog).accept(); };
  const auto reject = [](QFileDialog& dialog) { dialog.reject(); };

  auto window = std::make_unique<QWidget>();
  FilePanels::rememberFolder(first.filePath(QStringLiteral("x")));
  EXPECT_EQ(answered(save(window.get(), QStringLiteral("Collection.csv")), accept),
            first.filePath(QStringLiteral("Collection.csv")));
  FilePanels::rememberFolder(second.filePath(QStringLiteral("x")));
  EXPECT_EQ(answered(save(window.get(), QStringLiteral("Wishlist.csv")), accept),
            second.filePath(QStringLiteral("Wishlist.csv")));
  EXPECT_EQ(answered(save(window.get(), QStringLiteral("Parts.csv")), reject), QString());

  QFile existing(first.filePath(QStringLiteral("sets.csv")));
  ASSERT_TRUE(existing.open(QIODevice::WriteOnly));
  existing.close();
  FilePanels::rememberFolder(existing.fileName());
  EXPECT_EQ(answered(open(window.get()),
                     [](QFileDialog& dialog) {
                       // As a click in the list would; a name is typed only where the field
                       // does not have the keyboard.
                       if (QWidget* focused = dialog.focusWidget()) focused->clearFocus();
                       dialog.selectFile(QStringLiteral("sets.csv"));
                       static_cast<QDialog&>(dialog).accept();
                     }),
            existing.fileName());
  const auto nothingPicked = [&](QFileDialog& dialog) {
    EXPECT_FALSE(dialog.selectedFiles().contains(existing.fileName()))
        << dialog.selectedFiles().join(u',').toStdString();
    dialog.reject();
  };
  EXPECT_EQ(answered(open(window.get()), nothingPicked), QString());

  window.reset();  // the kept panels go with it
  auto other = std::make_unique<QWidget>();
  FilePanels::prepare(other.get(), FilePanels::Kind::save);  // as the idle main window does
  FilePanels::prepare(other.get(), FilePanels::Kind::open);
  EXPECT_EQ(answered(save(other.get(), QStringLiteral("Minifigures.csv")), accept),
            first.filePath(QStringLiteral("Minifigures.csv")));
  EXPECT_EQ(answered(open(other.get()), reject), QString());
}

// A name typed without an extension is saved as the kind of file the panel offers (so the open
// panel lists it); a name with one of its own keeps it.
TEST_F(FilePanelsTest, ANameTypedWithoutAnExtensionTakesTheOfferedOne) {
  QTemporaryDir folder;
  FilePanels::rememberFolder(folder.filePath(QStringLiteral("x")));
  auto window = std::make_unique<QWidget>();
  const std::tuple<QString, QString, QString> cases[] = {
      {QStringLiteral("Quick Save"), QStringLiteral("CSV (*.csv)"), QStringLiteral("Quick Save.csv")},
      {QStringLiteral("notes.txt"), QStringLiteral("CSV (*.csv)"), QStringLiteral("notes.txt")},
      {QStringLiteral("Castle"), QStringLiteral("Smart Collection (*.pwsmart)"), QStringLiteral("Castle.pwsmart")},
  };
  for (const auto& [typed, filter, saved] : cases) {
    SCOPED_TRACE(typed.toStdString());
    const QString path =
        answered([&] { return FilePanels::savePanel()(window.get(), QStringLiteral("Export.csv"), filter); },
                 [&](QFileDialog& dialog) {
                   // Typed over the suggested name, in the field that has the keyboard.
                   dialog.findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))->setText(typed);
                   static_cast<QDialog&>(dialog).accept();
                 });
    EXPECT_EQ(path, folder.filePath(saved));
  }
}

// The name field's list of suggestions is a window of its own: chosen with Return while the list
// shows, the file was imported with the list still drawn over the window below.
TEST_F(FilePanelsTest, ThePanelTakesItsListOfSuggestionsWithIt) {
  QTemporaryDir folder;
  QFile file(folder.filePath(QStringLiteral("collection.csv")));
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.close();
  FilePanels::rememberFolder(file.fileName());
  auto window = std::make_unique<QWidget>();
  window->show();
  const auto suggestionsShown = [] {
    for (QWidget* widget : QApplication::topLevelWidgets())
      if (qobject_cast<QAbstractItemView*>(widget) && widget->isVisible()) return true;
    return false;
  };
  bool listed = false;
  const QString path = answered([&] { return FilePanels::openPanel()(window.get(), QStringLiteral("CSV (*.csv)")); },
                                [&](QFileDialog& dialog) {
                                  auto* name = dialog.findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
                                  QTest::keyClicks(name, QStringLiteral("coll"));
                                  listed = test::waitFor(suggestionsShown, 5000);
                                  QTest::keyClicks(name, QStringLiteral("ection.csv"));
                                  QTest::keyClick(name, Qt::Key_Return);
                                });
  EXPECT_EQ(path, file.fileName());
  // The field's file model fills on a thread of Qt's; on a busy machine it may list nothing in time,
  // and then there is no list to outlive the panel.
  if (!listed) GTEST_SKIP() << "the field listed no suggestion in time";
  EXPECT_FALSE(suggestionsShown()) << "the list of suggestions outlived the panel";
}

// Reaches a delegate's protected style option, which says how its cells elide.
struct CellOption : QStyledItemDelegate {
  static QStyleOptionViewItem of(const QAbstractItemDelegate* delegate, const QModelIndex& index,
                                 Qt::TextElideMode view) {
    QStyleOptionViewItem option;
    option.textElideMode = view;
    const auto init = &CellOption::initStyleOption;
    (static_cast<const QStyledItemDelegate*>(delegate)->*init)(&option, index);
    return option;
  }
};

// The panel's details list keeps a long name's extension in sight by eliding it in its middle; a
// narrow Date Modified column read "17 Dec…:28:58". A date, a size and a kind lose their end.
TEST_F(FilePanelsTest, TheDetailsListElidesADateAtItsEnd) {
  auto window = std::make_unique<QWidget>();
  FilePanels::prepare(window.get(), FilePanels::Kind::save);
  // The kept save panel, over this window or over one an earlier test left open.
  QFileDialog* panel = nullptr;
  for (QWidget* widget : QApplication::allWidgets()) {
    auto* dialog = qobject_cast<QFileDialog*>(widget);
    if (dialog && dialog->acceptMode() == QFileDialog::AcceptSave) panel = dialog;
  }
  ASSERT_NE(panel, nullptr);
  auto* details = panel->findChild<QTreeView*>(QStringLiteral("treeView"));
  ASSERT_NE(details, nullptr);
  QStandardItemModel cells(1, 4);
  for (int column = 1; column < 4; ++column) {
    EXPECT_EQ(CellOption::of(details->itemDelegate(), cells.index(0, column), Qt::ElideMiddle).textElideMode,
              Qt::ElideRight)
        << column;
  }
  EXPECT_EQ(CellOption::of(details->itemDelegate(), cells.index(0, 0), Qt::ElideMiddle).textElideMode, Qt::ElideMiddle);
}

}  // namespace
