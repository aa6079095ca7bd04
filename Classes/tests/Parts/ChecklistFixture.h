/*
 * Sets up a temporary catalog and a collection store side by side, so that tests can run a
 * checklist view model against both. The constructor adds rows to the catalog and opens it, then
 * builds the store. `copyOf` saves an owned copy into the view context, and `loadedModel` takes
 * that copy and waits for its lines to load. The free functions then wait on a model or read its
 * items.
 */
#pragma once

#include "CatalogFixture.h"
#include "Model/BrickSet.h"
#include "Model/CatalogSet.h"
#include "Model/CollectionModel.h"
#include "Model/PartInventoryEntry.h"
#include "ObjectStore/ManagedObjectContext.h"
#include "ObjectStore/PersistentContainer.h"
#include "TimeBounds.h"
#include "ViewModels/Parts/PartsChecklistViewModel.h"

#include <QDateTime>
#include <QTest>
#include <QUuid>

#include <memory>

namespace pellworth::test {

// The hand-made catalog with a few more inventories for the checklist, and a collection store
// (in memory unless a file is named) with owned copies of its sets.
struct ChecklistFixture {
  // The rows hold edge cases: part numbers 9, 10 and 32 order differently as text than as numbers,
  // and 973C01 and 973c01 differ only in case. In 7001-1 the part 3003 in colour 4 is listed twice
  // with 2,000,000,000 each; together that is 4,000,000,000, past the signed 32-bit limit of
  // 2,147,483,647. In 7002-1 the pieces add up to its 944 (943 + 1).
  static inline const QString kExtraRows = QStringLiteral(R"sql(
INSERT INTO inventory_parts VALUES (2, '3024', 4, 3, 0, NULL);
INSERT INTO parts VALUES
  ('32', 'Tile', 11, 'Plastic'), ('10', 'tile', 11, 'Plastic'), ('9', 'Brick 1 x 2', 11, 'Plastic'),
  ('973C01', 'brick 2 x 2', 11, 'Plastic'), ('973c01', 'Plate 1 x 1', 14, 'Plastic');
INSERT INTO sets VALUES ('7000-1', 'Sorting Kit', 2020, 1, 10, NULL), ('7001-1', 'Odd Kit', 2020, 1, 3, NULL);
INSERT INTO inventories VALUES (30, 1, '7000-1'), (31, 1, '7001-1');
INSERT INTO inventory_parts VALUES
  (30, '32', 1, 4, 0, NULL), (30, '10', 1, 8, 0, NULL), (30, '9', 1, 1, 0, NULL),
  (30, '973C01', 1, 4, 0, NULL), (30, '973c01', 1, 2, 0, NULL),
  (31, '3001', 9999, 2, 0, NULL), (31, '3003', 4, 2000000000, 0, NULL), (31, '3003', 4, 2000000000, 0, NULL);
INSERT INTO inventory_minifigs VALUES (31, 'fig-000002', 3);
INSERT INTO sets VALUES ('7002-1', 'Nearly Kit', 2021, 1, 944, NULL);
INSERT INTO inventories VALUES (32, 1, '7002-1');
INSERT INTO inventory_parts VALUES (32, '3001', 4, 943, 0, NULL), (32, '3024', 4, 1, 0, NULL);
)sql");

  CatalogFixture catalogFile;
  std::shared_ptr<RebrickableCatalog> catalog;
  std::unique_ptr<PersistentContainer> container;

  explicit ChecklistFixture(const QString& storePath = PersistentContainer::inMemoryStorePath()) {
    // The rows go in before the catalog is opened, so every reader finds them from the start.
    catalogFile.execute(kExtraRows);
    catalog = catalogFile.open();
    container = std::make_unique<PersistentContainer>(QStringLiteral("Pellworth"), collectionModel(), storePath);
  }

  ManagedObjectContext& view() { return container->viewContext(); }
  CatalogSource source() {
    // The lambda holds its own shared pointer, so each call gives the same open catalog.
    return [c = catalog] { return c; };
  }

  // Without a set number the copy has no catalog set at all; an empty name leaves the set's name
  // untouched. Each call with a number inserts a new `CatalogSet`, even for a repeated number.
  std::shared_ptr<BrickSet> copyOf(const std::optional<QString>& setNumber, const QString& name = {}) {
    auto copy = view().insert<BrickSet>();
    copy->setValue(QStringLiteral("id"), QUuid::createUuid());
    copy->setValue(QStringLiteral("dateAdded"), QDateTime::currentDateTimeUtc());
    if (setNumber) {
      auto set = view().insert<CatalogSet>();
      set->setSetNumber(*setNumber);
      if (!name.isEmpty()) set->setName(name);
      copy->setObject(QStringLiteral("catalogSet"), set.get());
    }
    view().save();
    return copy;
  }

  // The stored entry of a line's count, from the view context; null when the line has none.
  std::shared_ptr<PartInventoryEntry> entryOf(const PartsChecklistViewModel& model, const QString& key) {
    const auto stored = model.storedCounts().constFind(key);
    if (stored == model.storedCounts().cend()) return nullptr;
    // The cast is unchecked, and a null object stays null through it.
    return std::static_pointer_cast<PartInventoryEntry>(view().objectIfExists(stored->entry));
  }

  std::unique_ptr<PartsChecklistViewModel> loadedModel(const std::shared_ptr<BrickSet>& copy) {
    auto model = std::make_unique<PartsChecklistViewModel>(copy, view(), source());
    model->load();
    // Null after five seconds of loading, so callers should check the result before using it.
    if (!test::waitFor([&] { return !model->isLoading(); }, 5000)) return nullptr;
    return model;
  }
};

// Waits until the bulk action being saved has ended.
inline bool bulkActionEnded(const PartsChecklistViewModel& model) {
  return test::waitFor([&] { return !model.isSaving(); }, 5000);
}

// The result points at the list's element rather than a copy, so don't keep it across a change of
// the items; null when no id matches.
inline const PartLine* findItem(const PartsChecklistViewModel& model, const QString& id) {
  for (const auto& item : model.items()) {
    if (item.id == id) return &item;
  }
  return nullptr;
}

// Keeps the order of the items, so tests can compare sorting too.
inline QStringList ids(const QList<PartLine>& items) {
  QStringList result;
  for (const auto& item : items) result.append(item.id);
  return result;
}

}  // namespace pellworth::test
