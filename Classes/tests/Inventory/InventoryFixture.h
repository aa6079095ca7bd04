#pragma once

#include "Model/BrickSet.h"
#include "Model/CatalogSet.h"
#include "Model/CatalogSetPart.h"
#include "Model/MinifigCollectionItem.h"
#include "Model/PartInventoryEntry.h"
#include "Model/PersistenceController.h"
#include "ObjectStore/ManagedObjectContext.h"

#include <gtest/gtest.h>
#include <sqlite3.h>
#include <QTemporaryDir>

namespace pellworth::test {

// A collection store in a temporary file (so a test can make its writes fail), with helpers for
// sets, copies, checklist entries and minifigures.
struct InventoryFixture {
  QTemporaryDir folder;
  PersistenceController persistence{folder.filePath(QStringLiteral("Pellworth.sqlite"))};
  ManagedObjectContext& view = persistence.viewContext();
  QDateTime clock = QDateTime(QDate(2026, 5, 4), QTime(10, 0), Qt::UTC);

  std::shared_ptr<CatalogSet> set(const QString& number, const QString& name = {}, int year = 0) {
    auto set = view.insert<CatalogSet>();
    set->setSetNumber(number);
    if (!name.isEmpty()) set->setName(name);
    set->setYear(qint16(year));
    return set;
  }
  std::shared_ptr<BrickSet> copy(const std::shared_ptr<CatalogSet>& set, int minutesAgo = 0, bool trashed = false) {
    auto copy = view.insert<BrickSet>();
    copy->setId(QUuid::createUuid());
    copy->setCatalogSet(set.get());
    copy->setDateAdded(clock.addSecs(-60 * minutesAgo));
    copy->setIsTrashed(trashed);
    return copy;
  }
  // An inventory line of `set` needing `quantity`, and the copy's entry owning `owned` of it.
  std::shared_ptr<PartInventoryEntry> entry(const std::shared_ptr<BrickSet>& copy, int quantity, int owned,
                                            bool withLine = true) {
    auto entry = view.insert<PartInventoryEntry>();
    entry->setBrickSet(copy.get());
    entry->setQuantityOwned(owned);
    if (withLine) {
      auto line = view.insert<CatalogSetPart>();
      line->setQuantity(quantity);
      line->setCatalogSet(copy->catalogSet().get());
      entry->setCatalogSetPart(line.get());
    }
    return entry;
  }
  std::shared_ptr<MinifigCollectionItem> figure(const std::shared_ptr<BrickSet>& source) {
    auto figure = view.insert<MinifigCollectionItem>();
    figure->setFigNum(QStringLiteral("fig-001"));
    figure->setSourceType(QStringLiteral("set"));
    figure->setSourceBrickSet(source.get());
    return figure;
  }
  // A loose minifigure copy: from no copy of a set.
  std::shared_ptr<MinifigCollectionItem> looseFigure(const QString& figNum, bool trashed = false) {
    auto figure = view.insert<MinifigCollectionItem>();
    figure->setFigNum(figNum);
    figure->setSourceType(QStringLiteral("external"));
    figure->setIsTrashed(trashed);
    return figure;
  }
  void save() { view.save(); }
  // What the store file holds, read by a context of its own.
  std::shared_ptr<BrickSet> stored(const ObjectID& id) {
    auto context = persistence.newBackgroundContext();
    keep_.append(context);
    return std::dynamic_pointer_cast<BrickSet>(context->objectIfExists(id));
  }
  int storedCount(const QString& entity) { return persistence.newBackgroundContext()->count(FetchRequest(entity)); }

  // Makes every later write of the entity's rows fail, as a full disk would.
  void refuseWrites(const QString& table) {
    sqlite3* raw = nullptr;
    ASSERT_EQ(sqlite3_open(persistence.container().storePath().toUtf8().constData(), &raw), SQLITE_OK);
    for (const char* event : {"UPDATE", "INSERT", "DELETE"}) {
      const QString sql = QStringLiteral(
                              "CREATE TRIGGER refuse_%1 BEFORE %1 ON \"%2\" BEGIN SELECT RAISE(ABORT, "
                              "'refused'); END")
                              .arg(QLatin1String(event), table);
      ASSERT_EQ(sqlite3_exec(raw, sql.toUtf8().constData(), nullptr, nullptr, nullptr), SQLITE_OK);
    }
    sqlite3_close(raw);
  }

 private:
  QList<std::shared_ptr<ManagedObjectContext>> keep_;
};

}  // namespace pellworth::test
