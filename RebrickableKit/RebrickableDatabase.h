#pragma once

#include "CatalogError.h"
#include "Records/CatalogRecords.h"
#include "SQLite/SQLiteConnection.h"

#include <QList>
#include <QString>

#include <memory>
#include <optional>

namespace pellworth {

// The package's own read interface over a built catalog database, returning the package's
// records. Opens the file read-only; one thread at a time. Preparation errors are thrown as
// SQLiteConnection::SQLiteError; a statement that fails while stepping just ends its rows.
class RebrickableDatabase {
 public:
  class DatabaseError : public CatalogError {
   public:
    enum class Kind { notFound };
    explicit DatabaseError(Kind kind);
    Kind kind() const { return kind_; }

   private:
    Kind kind_;
  };

  explicit RebrickableDatabase(const QString& path);

  // The catalog shipped with the package's sources (RebrickableKit/Resources/rebrickable.sqlite);
  // throws DatabaseError notFound when there is none.
  static std::unique_ptr<RebrickableDatabase> bundled();
  static QString bundledPath();

  // The full-text query for a search text: every token quoted, tokens of three characters
  // or fewer as prefix terms, joined with AND; empty when the text has no token.
  static QString ftsMatchText(const QString& text);

  std::optional<RebrickableSet> set(const QString& setNum);
  QList<RebrickableSet> searchSets(const QString& text, qint64 limit);
  QList<RebrickableSet> setsForTheme(qint64 themeID);
  QList<RebrickableSet> setsForYear(qint64 year);

  std::optional<Part> part(const QString& partNum);
  QList<Part> searchParts(const QString& text, qint64 limit);

  QList<Color> allColors();
  std::optional<Color> color(qint64 id);

  QList<Theme> allThemes();
  std::optional<Theme> theme(qint64 id);
  // Theme names from the root down, joined with " > "; empty for an unknown id. A parent
  // cycle ends the walk at the first theme seen twice.
  QString themePath(qint64 id);

  std::optional<PartCategory> partCategory(qint64 id);

  std::optional<Minifig> minifig(const QString& figNum);
  QList<Minifig> searchMinifigs(const QString& text, qint64 limit);

  // The lines of a set's newest inventory version.
  QList<InventoryPart> partsForSet(const QString& setNum);
  QList<InventoryMinifig> minifigsForSet(const QString& setNum);
  QList<InventorySet> subSetsForSet(const QString& setNum);
  std::optional<Inventory> latestInventory(const QString& setNum);

  QList<PartRelationship> relationships(const QString& partNum);
  QList<Element> elements(const QString& partNum);

  qint64 setCount();
  qint64 partCount();
  QList<qint64> allSetYears();

 private:
  template <class Record>
  QList<Record> searchWithFallback(const QString& text, qint64 limit, const QString& fullTextSQL,
                                   const QString& likeSQL, Record (*read)(SQLiteStatement&));

  SQLiteConnection connection_;
};

}  // namespace pellworth
