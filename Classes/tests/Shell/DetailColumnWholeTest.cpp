#include "CatalogFixture.h"
#include "EventuallyAssertions.h"
#include "Model/APICredentialRecord.h"
#include "Model/BrickSet.h"
#include "Model/CatalogSet.h"
#include "Model/CachedPriceGuide.h"
#include "Model/MinifigCollectionItem.h"
#include "Model/PersistenceController.h"
#include "ObjectStore/ManagedObjectContext.h"
#include "Services/CredentialStore.h"
#include "ViewModels/Shell/ContentViewModel.h"
#include "ViewModels/Shell/SidebarViewModel.h"
#include "Views/Inventory/CopyListPane.h"
#include "Views/Inventory/InventoryTab.h"
#include "Views/Minifigs/MinifigCopiesTab.h"
#include "Views/Minifigs/MinifigDetailView.h"
#include "Views/PriceGuide/GenericPriceGuideView.h"
#include "Views/SetDetail/SetDetailView.h"
#include "Views/Shell/ContentView.h"
#include "Views/Shell/MainWindow.h"
#include "support/CollectionStoreFixture.h"
#include "support/ShellFixture.h"
#include "support/WholeInColumn.h"

#include <gtest/gtest.h>
#include <QAbstractButton>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QScrollArea>
#include <QSplitter>
#include <QStackedWidget>
#include <QStyle>
#include <QTabWidget>
#include <QTabBar>
#include <QTest>

#include <algorithm>
#include <functional>
#include <tuple>

namespace pellworth {
namespace {

const QString kLongName = QStringLiteral("2022 Ford GT Supercar with Opening Doors and Display Stand");
const QString kLongSource = QStringLiteral("Brick & Mortar Collectibles, Main Street Market Hall");

// What a widget shows, to name it in a failure.
QString describe(const QWidget* widget) {
  QString text;
  if (const auto* label = qobject_cast<const QLabel*>(widget)) text = label->text();
  if (const auto* button = qobject_cast<const QAbstractButton*>(widget)) text = button->text();
  return QStringLiteral("%1 \"%2\"").arg(QString::fromLatin1(widget->metaObject()->className()), text.left(60));
}

// Whether `widget` stands in a strip made to scroll sideways (a row of cards) inside `column`.
bool inSidewaysStrip(const QWidget* widget, const QWidget* column) {
  for (const QWidget* up = widget->parentWidget(); up != nullptr && up != column; up = up->parentWidget()) {
    if (const auto* area = qobject_cast<const QScrollArea*>(up);
        area && area->verticalScrollBarPolicy() == Qt::ScrollBarAlwaysOff)
      return true;
  }
  return false;
}

// The shown widgets of the detail column that reach past either of its sides (a strip that
// scrolls sideways stands for what it holds), and the texts and buttons drawn narrower or lower
// than their text needs.
QStringList cutInColumn(QWidget* column, bool promptsWhole) {
  QStringList cuts;
  for (QWidget* widget : column->findChildren<QWidget*>()) {
    if (!widget->isVisible() || widget->isWindow() || inSidewaysStrip(widget, column)) continue;
    // An empty field's prompt, with the field's frame and inner margins on both sides.
    if (const auto* edit = qobject_cast<const QLineEdit*>(widget);
        promptsWhole && edit && edit->text().isEmpty() && !edit->placeholderText().isEmpty() &&
        edit->width() < edit->fontMetrics().horizontalAdvance(edit->placeholderText()) + 8)
      cuts << QStringLiteral("QLineEdit's prompt \"%1\" cut at %2").arg(edit->placeholderText()).arg(edit->width());
    // Tabs squeezed below their size elide their titles.
    if (const auto* tabs = qobject_cast<const QTabBar*>(widget); tabs && tabs->sizeHint().width() > tabs->width())
      cuts << QStringLiteral("the tabs \"%1\" elided to %2").arg(tabs->tabText(0)).arg(tabs->width());
    const QRect place(widget->mapTo(column, QPoint()), widget->size());
    if (place.left() < 0 || place.right() > column->width() - 1)
      cuts << QStringLiteral("%1 spans %2..%3 of %4")
                  .arg(describe(widget))
                  .arg(place.left())
                  .arg(place.right())
                  .arg(column->width());
    const auto* label = qobject_cast<const QLabel*>(widget);
    const auto* button = qobject_cast<const QAbstractButton*>(widget);
    if ((label == nullptr || label->text().isEmpty()) && (button == nullptr || button->text().isEmpty())) continue;
    if (widget->hasHeightForWidth() || (label && label->wordWrap())) {
      if (widget->height() < widget->heightForWidth(widget->width()))
        cuts << describe(widget) + " lower than its lines";
    } else if (widget->width() < widget->minimumSizeHint().width()) {
      cuts << describe(widget) + " narrower than its text";
    }
  }
  return cuts;
}

// The price lines of `column` whose figures stand apart: a line's symbol and words, its range and
// its count of sales stay together, on one line or one under the other, never spread across the card.
QStringList spreadPriceLines(const QWidget* column) {
  QStringList spread;
  for (const QWidget* line : column->findChildren<QWidget*>(QStringLiteral("guideLine"))) {
    if (!line->isVisible()) continue;
    const auto* dash = line->findChild<QLabel*>(QStringLiteral("dash"));
    // Side by side, a figure follows the last with no more room between them than a dash takes.
    const int room =
        (dash ? dash->sizeHint().width() : 0) + 4 * line->style()->pixelMetric(QStyle::PM_LayoutHorizontalSpacing);
    for (const QStringList& names : {QStringList{"icon", "typeLabel"},
                                     QStringList{"minimum", "average", "maximum", "soldCount"}}) {
      const QLabel* first = nullptr;
      const QLabel* before = nullptr;
      for (const QString& name : names) {
        const auto* label = line->findChild<QLabel*>(name);
        if (label == nullptr || !label->isVisible()) continue;
        const QRect here(label->mapTo(line, QPoint()), label->size());
        if (before) {
          const QRect last(before->mapTo(line, QPoint()), before->size());
          const bool sideBySide = here.center().y() == last.center().y();
          if (sideBySide ? here.left() - last.right() > room : here.left() != first->mapTo(line, QPoint()).x())
            spread << QStringLiteral("\"%1\" at %2 after \"%3\" at %4..%5, in a line %6 wide")
                          .arg(label->text(), QString::number(here.left()), before->text(),
                               QString::number(last.left()), QString::number(last.right()),
                               QString::number(line->width()));
        }
        if (first == nullptr) first = label;
        before = label;
      }
    }
  }
  return spread;
}

// The texts of the first row of `list` drawn narrower than they are, and every text the row shows.
std::pair<QStringList, QString> cutInFirstRow(QListWidget* list) {
  QStringList cut;
  QString shown;
  if (list->count() == 0) return {{QStringLiteral("no row")}, {}};
  const CopyRowLook look = CopyListPane::lookOf(list, 0);
  for (const auto& [piece, box] : look.place(list->visualItemRect(list->item(0)))) {
    if (piece->kind != CopyRowPiece::Kind::text && piece->kind != CopyRowPiece::Kind::capsule) continue;
    shown += piece->text + u'|';
    if (box.width() < piece->size.width() || box.right() >= list->viewport()->width()) cut << piece->text;
  }
  return {cut, shown};
}

void buyAtLength(OwnedItem& item, const QDateTime& when) {
  item.setAcquisitionType(AcquisitionType::purchased);
  item.setAcquisitionSource(kLongSource);
  item.setAcquisitionDate(when);
  item.setPricePaid(*Decimal::fromString(u"1299.99"));
  item.setPriceCurrency(QStringLiteral("USD"));
  item.setOverallCondition(QStringLiteral("used"));
}

// Each page the main window's detail column shows, at the smallest window a collector uses and
// at the usual one: every shown widget stands inside the column and every text and button is
// given the room its text needs. The set page takes a long title and the price service's card,
// whose one-line load button and title widened the page past the column at 1024 x 700; the copies
// are bought with a long source and a price, whose rows lost their date and source to ellipses
// beside the editor at 1400 x 900.
class DetailColumnWholeTest : public testing::Test {
 protected:
  static test::CatalogFixture::Options catalogRows() {
    return {.extraRows =
                QStringLiteral("INSERT INTO sets VALUES ('42154-1', '%1', 2022, 1, 1466, NULL);").arg(kLongName)};
  }

  void SetUp() override {
    shell_.openCatalog = catalog_.open();
    shell_.viewContext = &store_.view();
    ObjectPtr set = store_.catalogSet(QStringLiteral("42154-1"));
    set->setValue(QStringLiteral("name"), kLongName);
    set->setValue(QStringLiteral("year"), qint16(2022));
    set->setValue(QStringLiteral("pieceCount"), 1466);
    // Estimates with a range whose used maximum runs to four digits, and a count of sales.
    for (const auto& [condition, min, average, max] :
         {std::tuple{"new", u"720", u"812.40", u"905"}, std::tuple{"used", u"368.40", u"378.40", u"1388.40"}}) {
      auto guide = store_.view().insert<CachedPriceGuide>();
      guide->setCatalogSet(std::dynamic_pointer_cast<CatalogSet>(set).get());
      guide->setProviderName(QStringLiteral("brickeconomy"));
      guide->setConditionType(QString::fromLatin1(condition));
      guide->setGuideType(QStringLiteral("sold"));
      guide->setCurrency(QStringLiteral("USD"));
      guide->setMinPrice(*Decimal::fromString(min));
      guide->setAvgPrice(*Decimal::fromString(average));
      guide->setMaxPrice(*Decimal::fromString(max));
      guide->setQuantitySold(12);
    }
    auto copy = std::dynamic_pointer_cast<BrickSet>(store_.brickSet(set));
    buyAtLength(*copy, store_clock());
    copy->setBuiltStatus(rawValue(BuiltStatus::built));
    copy_ = copy->objectID();
    trashed_ = store_.brickSet(store_.catalogSet(QStringLiteral("6001-1")), true)->objectID();
    auto figure = std::dynamic_pointer_cast<MinifigCollectionItem>(store_.minifig(QStringLiteral("fig-000001")));
    buyAtLength(*figure, store_clock());
    store_.wishlistItem(QStringLiteral("6002-1"));
    store_.view().save();
    // The set page shows a price card for each service with a credential.
    ManagedObjectContext& shared = PersistenceController::shared().viewContext();
    for (const char* provider : {"brickeconomy", "bricklink"}) {
      auto credential = shared.insert<APICredentialRecord>();
      credential->setId(QUuid::createUuid());
      credential->setProviderID(QString::fromLatin1(provider));
      credential->setName(QStringLiteral("Test"));
      credential->setIsActive(true);
      credential->setDateCreated(QDateTime::currentDateTimeUtc());
      credentials_.append(credential);
    }
    shared.save();
    CredentialStore::shared().reload();

    app_ = std::make_unique<TolvanMacApp>(shell_.services());
    app_->start();
    window_ = app_->mainWindows().at(0);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window_));
  }
  void TearDown() override {
    app_.reset();
    ManagedObjectContext& shared = PersistenceController::shared().viewContext();
    for (const auto& credential : credentials_) shared.deleteObject(credential.get());
    shared.save();
    CredentialStore::shared().reload();
  }

  static QDateTime store_clock() { return QDateTime(QDate(2025, 11, 28), QTime(12, 0), Qt::UTC); }
  ContentView* content() const { return window_->contentView(); }
  // Drags the dividers so that the detail column takes its least width, the list and then the
  // sidebar the rest.
  void narrowDetailColumn() {
    QSplitter* splitter = content()->splitter();
    const int least = content()->detailColumn()->minimumSizeHint().width();
    QList<int> sizes = splitter->sizes();
    const int toList = std::min(sizes[2] - least, content()->contentColumn()->maximumWidth() - sizes[1]);
    sizes[0] += sizes[2] - least - toList;
    sizes[1] += toList;
    sizes[2] = least;
    splitter->setSizes(sizes);
    ASSERT_EVENTUALLY(content()->detailColumn()->width() == least);
  }
  ContentViewModel* model() const { return content()->model(); }
  void select(SidebarItem::Kind kind) { model()->sidebarVM()->setSelectedItem(SidebarItem(kind)); }
  template <typename Page>
  Page* page() const {
    return qobject_cast<Page*>(content()->detailPage());
  }

  test::CatalogFixture catalog_{catalogRows()};
  test::CollectionStoreFixture store_;
  test::ShellFixture shell_;
  std::unique_ptr<TolvanMacApp> app_;
  MainWindow* window_ = nullptr;
  ObjectID copy_, trashed_;
  QList<std::shared_ptr<APICredentialRecord>> credentials_;
};

// Lets the page's lazy tabs, loads and layouts finish.

void settle() { QTest::qWait(InventoryTab::kEditorDelayMs + 150); }

TEST_F(DetailColumnWholeTest, EveryPageStandsWholeInTheColumn) {
  using SetTab = SetDetailViewModel::DetailTab;
  using FigureTab = MinifigDetailViewModel::MinifigTab;
  const auto ownedCopyOn = [this](SetTab tab) {
    return [this, tab] {
      select(SidebarItem::Kind::allSets);
      model()->setSelectedBrickSet(copy_);
      ASSERT_EVENTUALLY(page<SetDetailView>() != nullptr);
      page<SetDetailView>()->model()->setSelectedTab(tab);
    };
  };
  const auto figureOn = [this](FigureTab tab) {
    return [this, tab] {
      select(SidebarItem::Kind::allMinifigs);
      model()->setSelectedMinifig(*shell_.openCatalog->minifig(QStringLiteral("fig-000001")));
      ASSERT_EVENTUALLY(page<MinifigDetailView>() != nullptr &&
                        page<MinifigDetailView>()->visibleTabs().contains(FigureTab::inventory));
      page<MinifigDetailView>()->model()->setSelectedTab(tab);
    };
  };
  const auto catalogSet = [this](SidebarItem::Kind place, const char* number) {
    return [this, place, number] {
      select(place);
      model()->setSelectedCatalogSet(*shell_.openCatalog->setByNumber(QString::fromLatin1(number)));
      ASSERT_EVENTUALLY(content()->detailPage() != nullptr);
    };
  };
  struct Case {
    const char* page;
    std::function<void()> show;
  };
  const QList<Case> pages{
      {"owned set, overview with the price cards", ownedCopyOn(SetTab::overview)},
      {"owned set, copy editor", ownedCopyOn(SetTab::inventory)},
      {"owned set, parts", ownedCopyOn(SetTab::parts)},
      {"catalog set", catalogSet(SidebarItem::Kind::catalogAll, "42154-1")},
      {"wishlist item", catalogSet(SidebarItem::Kind::wishlist, "6002-1")},
      {"catalog part",
       [this] {
         select(SidebarItem::Kind::catalogParts);
         model()->setSelectedCatalogPart(*shell_.openCatalog->partInColor(QStringLiteral("3001"), 4));
         ASSERT_EVENTUALLY(content()->detailPage() != nullptr);
       }},
      {"minifigure, overview", figureOn(FigureTab::overview)},
      {"minifigure, parts", figureOn(FigureTab::parts)},
      {"minifigure, copy editor", figureOn(FigureTab::inventory)},
      {"trashed set",
       [this] {
         select(SidebarItem::Kind::trash);
         model()->setSelectedBrickSet(trashed_);
         ASSERT_EVENTUALLY(content()->detailPage() != nullptr);
       }},
      {"inventory spreadsheet",
       [this] {
         select(SidebarItem::Kind::inventory);
         ASSERT_EVENTUALLY(content()->detailPage() != nullptr);
       }},
  };
  // The columns as they open, and the detail column dragged to its least width; 1178 x 820 is the
  // window as it first opens on a screen of 1400 x 900, 800 x 500 a screen of 1600 x 1000 pixels at
  // scale 2.
  struct Layout {
    QSize window;
    bool leastDetail;
  };
  for (const Layout layout :
       {Layout{{1400, 900}, false}, Layout{{1178, 820}, false}, Layout{{1024, 700}, false}, Layout{{800, 500}, false},
        Layout{{1024, 700}, true}}) {
    for (const Case& c : pages) {
      SCOPED_TRACE(testing::Message() << c.page << " at " << layout.window.width() << " x " << layout.window.height()
                                      << (layout.leastDetail ? ", the detail column at its least" : ""));
      window_->resize(layout.window);
      ASSERT_NO_FATAL_FAILURE(c.show());
      settle();
      // The last page may have held the window wider.
      window_->resize(layout.window);
      QTest::qWait(20);
      QStackedWidget* column = content()->detailColumn();
      if (layout.leastDetail) {
        ASSERT_NO_FATAL_FAILURE(narrowDetailColumn());
        settle();
      }
      ASSERT_EQ(column->currentWidget(), content()->detailPage());
      // No page holds the window wider than it was made: a copy's long row held it past a small
      // screen.
      EXPECT_EQ(window_->width(), layout.window.width());
      // A field's prompt is whole wherever the column is not at its least.
      const QStringList cuts = cutInColumn(column, !layout.leastDetail);
      EXPECT_TRUE(cuts.isEmpty()) << cuts.join(u'\n').toStdString();
      const QStringList spread = spreadPriceLines(column);
      EXPECT_TRUE(spread.isEmpty()) << spread.join(u'\n').toStdString();
      test::expectWholeInItsWidth(*content()->detailPage());
    }
  }
  // The cases reach what they name.
  ownedCopyOn(SetTab::overview)();
  settle();
  EXPECT_FALSE(page<SetDetailView>()->findChildren<GenericPriceGuideView*>().isEmpty());
}

// A copy row shows its condition, price, date and how it was acquired whole at the usual window
// size, for a set's copies and a minifigure's; in a smaller window only a long source may be cut,
// never a price or a date (the row puts its price under its texts).
TEST_F(DetailColumnWholeTest, CopyRowsShowTheirTextsWhole) {
  const auto setCopies = [this]() -> QListWidget* {
    select(SidebarItem::Kind::allSets);
    model()->setSelectedBrickSet(copy_);
    if (!test::waitFor([&] { return page<SetDetailView>() != nullptr; })) return nullptr;
    page<SetDetailView>()->model()->setSelectedTab(SetDetailViewModel::DetailTab::inventory);
    test::waitFor([&] { return content()->detailPage()->findChild<InventoryTab*>() != nullptr; });
    settle();
    auto* tab = content()->detailPage()->findChild<InventoryTab*>();
    return tab ? tab->copyList() : nullptr;
  };
  const auto figureCopies = [this]() -> QListWidget* {
    select(SidebarItem::Kind::allMinifigs);
    model()->setSelectedMinifig(*shell_.openCatalog->minifig(QStringLiteral("fig-000001")));
    if (!test::waitFor([&] { return page<MinifigDetailView>() != nullptr; })) return nullptr;
    page<MinifigDetailView>()->model()->setSelectedTab(MinifigDetailViewModel::MinifigTab::inventory);
    test::waitFor([&] { return content()->detailPage()->findChild<MinifigCopiesTab*>() != nullptr; });
    settle();
    auto* tab = content()->detailPage()->findChild<MinifigCopiesTab*>();
    return tab ? tab->copyList() : nullptr;
  };
  for (const QSize size : {QSize(1400, 900), QSize(1024, 700), QSize(800, 500)}) {
    using Copies = std::function<QListWidget*()>;
    for (const auto& [copies, list] : {std::pair<const char*, Copies>{"a set's copy", setCopies},
                                       std::pair<const char*, Copies>{"a minifigure's copy", figureCopies}}) {
      SCOPED_TRACE(testing::Message() << copies << " at " << size.width() << " x " << size.height());
      window_->resize(size);
      QListWidget* shown = list();
      ASSERT_NE(shown, nullptr);
      ASSERT_EVENTUALLY(shown->count() == 1);
      // The columns settle within a few turns of the event loop; a slow machine takes more.
      decltype(cutInFirstRow(shown)) row;
      const bool whole = test::waitFor([&] {
        row = cutInFirstRow(shown);
        if (size != QSize(1400, 900)) row.first.removeAll(kLongSource);
        return row.first.isEmpty();
      });
      const auto& [cut, texts] = row;
      EXPECT_TRUE(whole) << cut.join(u'\n').toStdString();
      EXPECT_TRUE(texts.contains(u"1,299.99") && texts.contains(u"28 Nov 2025")) << texts.toStdString();
    }
  }
}

}  // namespace
}  // namespace pellworth
