/*
 * Checks when a separate window is opened anew and when the one already open is handed back. The
 * builders in ShellViews are replaced by lambdas that return plain labels and record their calls,
 * so a test can tell a reused window from a new one without the real views. Windows are kept by
 * the fixture's own WindowManager, while the builders are shared by the whole process.
 */
#include "Views/Shell/SceneWindows.h"
#include "Views/Shell/ShellViews.h"
#include "Views/Shell/WindowManager.h"
#include "support/CollectionStoreFixture.h"

#include <gtest/gtest.h>
#include <QLabel>

using namespace pellworth;

namespace {

class SceneWindowsTest : public testing::Test {
 protected:
  void SetUp() override { saved_ = ShellViews::shared(); }
  // The builders a test installs hold references to its locals, so the shared ones are put back
  // before another test can call them.
  void TearDown() override {
    ShellViews::shared() = saved_;
    for (QWidget* window : windows_.windows(WindowGroup::kPartsChecklist)) delete window;
    for (QWidget* window : windows_.windows(WindowGroup::kListings)) delete window;
  }
  ShellViews saved_;
  WindowManager windows_;
  test::CollectionStoreFixture store_;
};

TEST_F(SceneWindowsTest, AChecklistWindowPerCopyAndAnEmptyOneForWhatIsNoCopy) {
  QList<ObjectID> built;
  ShellViews::shared().partsChecklistWindow = [&](const ObjectID& copy) -> QWidget* {
    built.append(copy);
    return new QLabel(QStringLiteral("checklist"));
  };
  const ObjectPtr catalogSet = store_.catalogSet(QStringLiteral("10305-1"));
  const ObjectPtr copy = store_.brickSet(catalogSet);
  const ObjectPtr gone = store_.brickSet(catalogSet);
  store_.view().save();
  const ObjectID goneID = gone->objectID();
  store_.view().deleteObject(gone.get());
  store_.view().save();

  QWidget* first = SceneWindows::openPartsChecklist(copy->objectID(), windows_, &store_.view());
  EXPECT_EQ(SceneWindows::openPartsChecklist(copy->objectID(), windows_, &store_.view()), first);
  EXPECT_EQ(built, QList<ObjectID>{copy->objectID()});

  // A deleted copy and an object of another kind are treated alike: each gets a titled window that
  // the builder did not make, so the cast to QLabel fails and built stays at 1.
  for (const ObjectID& id : {goneID, catalogSet->objectID()}) {
    QWidget* empty = SceneWindows::openPartsChecklist(id, windows_, &store_.view());
    ASSERT_NE(empty, nullptr);
    EXPECT_EQ(qobject_cast<QLabel*>(empty), nullptr);
    EXPECT_FALSE(empty->windowTitle().isEmpty());
  }
  EXPECT_EQ(built.size(), 1);
}

TEST_F(SceneWindowsTest, EqualHandlesShareOneWindow) {
  int built = 0;
  ShellViews::shared().listingsWindow = [&](const QVariantMap&) -> QWidget* {
    ++built;
    return new QLabel;
  };
  QVariantMap a{{"catalogSetURI", "x-pellworth://s/CatalogSet/p1"},
                {"condition", "new"},
                {"guideType", "sold"},
                {"setNumberDisplay", "10305"}};
  QVariantMap b;
  for (auto it = a.keyValueBegin(); it != a.keyValueEnd(); ++it) b.insert(it->first, it->second);
  EXPECT_EQ(SceneWindows::handleKey(a), SceneWindows::handleKey(b));
  QWidget* window = SceneWindows::openListings(a, windows_);
  EXPECT_EQ(SceneWindows::openListings(b, windows_), window);
  // One changed value is enough for a second window, which brings built to 2.
  b.insert(QStringLiteral("condition"), QStringLiteral("used"));
  EXPECT_NE(SceneWindows::openListings(b, windows_), window);
  EXPECT_EQ(built, 2);
}

}  // namespace
