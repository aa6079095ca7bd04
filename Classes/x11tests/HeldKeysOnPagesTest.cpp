// A held key on the real set page, from the X server (XKeys.h): the press that adds the set adds
// one copy or one wish; its repeats reach neither the button that takes the keyboard next nor the
// store.

#include "KeyGuard.h"
#include "Model/BrickSet.h"
#include "Model/WishlistItem.h"
#include "SetDetail/SetDetailTestSupport.h"
#include "Views/SetDetail/CatalogSetDetailView.h"
#include "XKeys.h"

#include <gtest/gtest.h>
#include <QGuiApplication>
#include <QPushButton>
#include <QTest>

#include <functional>
#include <memory>

using namespace pellworth;

namespace {

constexpr int kWaitMs = test::kXWaitMs;
constexpr int kHoldMs = 1500;  // long past X11's delay before repeating

class HeldKeysOnPagesTest : public test::SetDetailTest {
 protected:
  void SetUp() override {
    ASSERT_EQ(QGuiApplication::platformName(), QStringLiteral("xcb")) << "run through scripts/under-x11.sh";
  }

  const KeyGuard guard_;
};

TEST_F(HeldKeysOnPagesTest, AHeldKeyOnTheSetPageAddsOnce) {
  const struct {
    const char* name;
    std::function<QPushButton*(CatalogSetDetailView&)> button;
    QStringList keys;  // Return presses only the page's default button, as outside a dialog
    int copies;
    int wishes;
  } cases[] = {
      {"Add to Collection", [](CatalogSetDetailView& page) { return page.addButton(); },
       {QStringLiteral("Return"), QStringLiteral("space")}, 1, 0},
      {"Add to Wishlist", [](CatalogSetDetailView& page) { return page.wishlistButton(); }, {QStringLiteral("space")},
       0, 1},
  };
  for (const auto& c : cases) {
    for (const QString& key : c.keys) {
      SCOPED_TRACE(std::string(c.name) + ", held " + key.toStdString());
      for (const QString& entity : {WishlistItem::entityName(), BrickSet::entityName()}) {
        for (const ObjectPtr& object : view().fetch(FetchRequest(entity))) view().deleteObject(object.get());
      }
      view().save();
      auto page = std::make_unique<CatalogSetDetailView>(*catalog_->setByNumber(QStringLiteral("6001-1")), pageEnvironment());
      page->resize(700, 900);
      page->show();
      page->activateWindow();
      ASSERT_TRUE(QTest::qWaitForWindowActive(page.get(), kWaitMs));
      ASSERT_TRUE(QTest::qWaitFor([&] { return page->model()->relations().has_value(); }, kWaitMs));
      QPushButton* button = c.button(*page);
      button->setFocus(Qt::TabFocusReason);
      ASSERT_TRUE(QTest::qWaitFor([button] { return button->hasFocus(); }, kWaitMs));

      test::xdotool({QStringLiteral("keydown"), key});
      QTest::qWait(kHoldMs);
      test::xdotool({QStringLiteral("keyup"), key});
      ASSERT_TRUE(QTest::qWaitFor([&] { return !page->model()->isAdding(); }, kWaitMs));
      QTest::qWait(300);  // every save has landed
      EXPECT_EQ(count(BrickSet::entityName()), c.copies);
      EXPECT_EQ(count(WishlistItem::entityName()), c.wishes);
      page.reset();
      waitForPool(backgroundPool());
    }
  }
}

}  // namespace
