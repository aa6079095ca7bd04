#pragma once

#include <QSet>
#include <QString>
#include <QStringList>
#include <QVariantList>

struct sqlite3;

namespace pellworth::test {

// A small in-memory catalog with the real schema: a theme tree, a few sets, minifigures, parts
// and inventory lines (two inventory versions for one set, spare parts, figure inventories).
class CatalogFixture {
 public:
  CatalogFixture();
  ~CatalogFixture();
  CatalogFixture(const CatalogFixture&) = delete;
  CatalogFixture& operator=(const CatalogFixture&) = delete;

  // Fills the temporary tables the inMyCollection and onMyWishlist clauses read.
  void setOwnedAndWishlisted(const QSet<QString>& owned, const QSet<QString>& wishlisted);

  // One more set, of theme 1.
  void addSet(const QString& setNumber, int year, int numParts);

  // Runs `select` (which ends in "WHERE ") + whereClause with params bound in order; returns the
  // first column of every row, sorted. Fails the test when the statement cannot be prepared.
  QStringList query(const QString& select, const QString& whereClause, const QVariantList& params);

 private:
  void exec(const char* sql);
  sqlite3* db_ = nullptr;
};

}  // namespace pellworth::test
