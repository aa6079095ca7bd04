#pragma once

#include "Services/Rebrickable/RebrickableCatalog.h"

#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <memory>

namespace pellworth::test {

// A small hand-made catalog file in a temporary folder, built with the catalog
// schema. Its rows cover the cases the query tests name: inventory versions,
// minifigure inventories, theme trees with an orphan, a cycle and names that
// differ only in case, parts without category, element numbers and so on.
class CatalogFixture {
 public:
  struct Options {
    bool fullText = true;
    bool queryTables = true;
    // Rows of its own, added before the indexes and the tables made from the rows.
    QString extraRows = {};
  };

  explicit CatalogFixture(Options options);
  CatalogFixture() : CatalogFixture(Options{}) {}
  ~CatalogFixture();
  CatalogFixture(const CatalogFixture&) = delete;
  CatalogFixture& operator=(const CatalogFixture&) = delete;

  const QString& path() const { return path_; }
  std::shared_ptr<RebrickableCatalog> open() const;
  // Runs extra statements against the file (read-write).
  void execute(const QString& sql) const;

 private:
  QTemporaryDir dir_;
  QString path_;
};

// The set numbers of catalog rows, in their order.
inline QStringList setNumbers(const QList<RebrickableCatalog::CatalogSetResult>& rows) {
  QStringList numbers;
  for (const auto& row : rows) numbers.append(row.setNum);
  return numbers;
}

}  // namespace pellworth::test
