/*
 * Answers catalog lookups by running fixed SQL over one read-only connection and turning the rows
 * into records. A query pairs its statement with a binder that fills the placeholders in order and
 * a reader that takes the columns by position, so the three have to change together. Part and
 * minifig searches try a full-text query before a LIKE query, and the contents of a set come from
 * one shared template limited to its newest inventory. Results are not cached here, so repeated
 * calls query the file again.
 */
#include "RebrickableDatabase.h"

#include <QFile>
#include <QSet>
#include <QTextBoundaryFinder>

namespace pellworth {

namespace {

// Reads by position in the column order of kSetColumns; a column added or moved there must be
// moved here too. Only the image, column 5, may be NULL.
RebrickableSet readSet(SQLiteStatement& s) {
  return {s.string(0), s.string(1), s.integer(2), s.integer(3), s.integer(4), s.optionalString(5)};
}

// Serves part() and both statements of searchParts, so all three must select the same four columns
// in this order.
Part readPart(SQLiteStatement& s) { return {s.string(0), s.string(1), s.integer(2), s.string(3)}; }

Minifig readMinifig(SQLiteStatement& s) { return {s.string(0), s.string(1), s.integer(2), s.optionalString(3)}; }

Color readColor(SQLiteStatement& s) { return {s.integer(0), s.string(1), s.string(2), s.boolean(3)}; }

// A root theme has a NULL parent_id, which becomes nullopt here and ends the walk in themePath.
Theme readTheme(SQLiteStatement& s) { return {s.integer(0), s.string(1), s.optionalInteger(2)}; }

// The lambda captures its own copy of the string, so the binder does not depend on the caller's
// argument staying alive.
SQLiteConnection::Binder bindText(const QString& text) {
  return [text](SQLiteStatement& s) { s.bind(text); };
}

// For statements that compare the same value in two places, as latestInventorySQL and
// relationships do; each bind fills one of the two placeholders.
SQLiteConnection::Binder bindTextTwice(const QString& text) {
  return [text](SQLiteStatement& s) {
    s.bind(text);
    s.bind(text);
  };
}

SQLiteConnection::Binder bindInteger(qint64 value) {
  return [value](SQLiteStatement& s) { s.bind(value); };
}

// Counts what a reader sees as characters, not UTF-16 units: a letter followed by a combining
// accent is one, and so is an emoji stored as a surrogate pair. Empty text gives 0.
qsizetype characterCount(const QString& text) {
  QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
  qsizetype count = 0;
  while (finder.toNextBoundary() != -1) ++count;
  return count;
}

// Ends with a space so that a WHERE clause can be appended directly.
const QString kSetColumns = QStringLiteral("SELECT set_num, name, year, theme_id, num_parts, img_url FROM sets ");

// The lines of a set's newest inventory version from one inventory line table.
QString latestInventorySQL(const QString& columns, const QString& table, const QString& alias) {
  // Both placeholders take the same set number: the first picks the set's inventories, the second
  // finds their highest version. With versions 1 and 2 stored, only the lines of version 2 come
  // back, even if version 2 has none in this table. A set without inventories gives no rows.
  return QStringLiteral(
             "SELECT %1\nFROM %2 %3\nJOIN inventories i ON %3.inventory_id = i.id\nWHERE i.set_num = ?\n"
             "AND i.version = (SELECT MAX(i2.version) FROM inventories i2 WHERE i2.set_num = ?)")
      .arg(columns, table, alias);
}

}  // namespace

RebrickableDatabase::DatabaseError::DatabaseError(Kind kind)
    : CatalogError(QStringLiteral("Bundled rebrickable.sqlite not found. Run `rebrickable-fetch` then "
                                  "`rebrickable-build-db` first.")),
      kind_(kind) {}

RebrickableDatabase::RebrickableDatabase(const QString& path)
    : connection_(path, SQLiteConnection::OpenMode::readOnly) {
  try {
    connection_.execute(QStringLiteral("PRAGMA journal_mode=WAL"));
  } catch (const SQLiteConnection::SQLiteError&) {
    // A read-only file keeps its journal mode.
  }
}

QString RebrickableDatabase::bundledPath() {
  // The directory is a macro joined to the file name as one literal, so the path is fixed when the
  // code is compiled.
  return QStringLiteral(REBRICKABLE_KIT_RESOURCES_DIR "/rebrickable.sqlite");
}

std::unique_ptr<RebrickableDatabase> RebrickableDatabase::bundled() {
  // Checked before opening, so that a missing catalog is reported with the commands that create it
  // instead of as an SQLite error.
  if (!QFile::exists(bundledPath())) throw DatabaseError(DatabaseError::Kind::notFound);
  return std::make_unique<RebrickableDatabase>(bundledPath());
}

QString RebrickableDatabase::ftsMatchText(const QString& text) {
  // These characters have a meaning in full-text query syntax. They are dropped without leaving a
  // gap, so "a:b" becomes the single token "ab", and no token can close the quotes put around it
  // below.
  static const QString removed = QStringLiteral("\"*(){}:^~");
  QString cleaned;
  cleaned.reserve(text.size());
  for (const QChar c : text) {
    // White space becomes a hyphen, so the single split below cuts at both.
    if (!removed.contains(c)) cleaned.append(c.isSpace() ? QChar(u'-') : c);
  }
  QStringList terms;
  for (const QString& token : cleaned.split(u'-', Qt::SkipEmptyParts)) {
    // The quotes make words such as OR and NOT plain text. "Brick 2 x 4" gives "Brick" AND "2"*
    // AND "x"* AND "4"*: Brick has five characters and gets no star, the others have one each and
    // match as prefixes.
    terms.append(characterCount(token) > 3 ? u'"' + token + u'"' : u'"' + token + QStringLiteral("\"*"));
  }
  return terms.join(QStringLiteral(" AND "));
}

std::optional<RebrickableSet> RebrickableDatabase::set(const QString& setNum) {
  return connection_.queryOne(kSetColumns + QStringLiteral("WHERE set_num = ?"), bindText(setNum), readSet);
}

QList<RebrickableSet> RebrickableDatabase::searchSets(const QString& text, qint64 limit) {
  // Sets are searched with LIKE alone, newest year first, so the limit drops the oldest matches.
  // Empty text gives the pattern "%%", which matches every name.
  return connection_.query(
      kSetColumns + QStringLiteral("WHERE name LIKE ? ORDER BY year DESC LIMIT ?"),
      [&](SQLiteStatement& s) {
        s.bind(u'%' + text + u'%');
        s.bind(limit);
      },
      readSet);
}

QList<RebrickableSet> RebrickableDatabase::setsForTheme(qint64 themeID) {
  // Matches the theme itself only; sets filed under its child themes are not included.
  return connection_.query(kSetColumns + QStringLiteral("WHERE theme_id = ? ORDER BY year DESC"), bindInteger(themeID),
                           readSet);
}

QList<RebrickableSet> RebrickableDatabase::setsForYear(qint64 year) {
  return connection_.query(kSetColumns + QStringLiteral("WHERE year = ? ORDER BY name"), bindInteger(year), readSet);
}

std::optional<Part> RebrickableDatabase::part(const QString& partNum) {
  return connection_.queryOne(
      QStringLiteral("SELECT part_num, name, part_cat_id, part_material FROM parts WHERE part_num = ?"),
      bindText(partNum), readPart);
}

// Both statements must take a text and then a limit, and select the same columns in the order that
// read expects.
template <class Record>
QList<Record> RebrickableDatabase::searchWithFallback(const QString& text, qint64 limit, const QString& fullTextSQL,
                                                      const QString& likeSQL, Record (*read)(SQLiteStatement&)) {
  const QString match = ftsMatchText(text);
  // A text without a token, such as "()", goes straight to the LIKE query, which searches for the
  // text as it was typed.
  if (!match.isEmpty()) {
    try {
      return connection_.query(
          fullTextSQL,
          [&](SQLiteStatement& s) {
            s.bind(match);
            s.bind(limit);
          },
          read);
    } catch (const SQLiteConnection::SQLiteError& error) {
      // A missing table shows up when the statement is prepared, so only that kind leads to the
      // fallback. Other errors reach the caller, and a full-text query that finds nothing returns
      // its empty list without trying LIKE.
      if (error.kind() != SQLiteConnection::SQLiteError::Kind::prepareFailed) throw;
      // No full-text table: fall back to LIKE.
    }
  }
  return connection_.query(
      likeSQL,
      [&](SQLiteStatement& s) {
        s.bind(u'%' + text + u'%');
        s.bind(limit);
      },
      read);
}

QList<Part> RebrickableDatabase::searchParts(const QString& text, qint64 limit) {
  return searchWithFallback<Part>(
      text, limit,
      QStringLiteral("SELECT p.part_num, p.name, p.part_cat_id, p.part_material\nFROM parts_fts f JOIN parts p ON "
                     "p.rowid = f.rowid\nWHERE parts_fts MATCH ?\nLIMIT ?"),
      QStringLiteral("SELECT part_num, name, part_cat_id, part_material FROM parts WHERE name LIKE ? LIMIT ?"),
      readPart);
}

QList<Color> RebrickableDatabase::allColors() {
  return connection_.query(QStringLiteral("SELECT id, name, rgb, is_trans FROM colors ORDER BY name"), {}, readColor);
}

std::optional<Color> RebrickableDatabase::color(qint64 id) {
  return connection_.queryOne(QStringLiteral("SELECT id, name, rgb, is_trans FROM colors WHERE id = ?"),
                              bindInteger(id), readColor);
}

QList<Theme> RebrickableDatabase::allThemes() {
  return connection_.query(QStringLiteral("SELECT id, name, parent_id FROM themes ORDER BY name"), {}, readTheme);
}

std::optional<Theme> RebrickableDatabase::theme(qint64 id) {
  return connection_.queryOne(QStringLiteral("SELECT id, name, parent_id FROM themes WHERE id = ?"), bindInteger(id),
                              readTheme);
}

QString RebrickableDatabase::themePath(qint64 id) {
  QStringList names;
  QSet<qint64> seen;
  // Holds the id to look up next, starting with the theme itself and then moving to each parent;
  // every level costs one query.
  std::optional<qint64> next = id;
  // The dump does not promise a tree; a theme seen twice ends the walk.
  while (next && !seen.contains(*next)) {
    // Marked before the parent is followed, so a theme that names itself as parent appears once in
    // the path.
    seen.insert(*next);
    const std::optional<Theme> current = theme(*next);
    // A parent id without a row ends the walk but keeps the names found so far, so the path then
    // starts at the highest theme that exists.
    if (!current) break;
    // Prepending turns the walk from child to root into a path from root to child: visiting C, B
    // and A gives "A > B > C".
    names.prepend(current->name);
    next = current->parentID;
  }
  return names.join(QStringLiteral(" > "));
}

std::optional<PartCategory> RebrickableDatabase::partCategory(qint64 id) {
  return connection_.queryOne(QStringLiteral("SELECT id, name FROM part_categories WHERE id = ?"), bindInteger(id),
                              [](SQLiteStatement& s) {
                                return PartCategory{s.integer(0), s.string(1)};
                              });
}

std::optional<Minifig> RebrickableDatabase::minifig(const QString& figNum) {
  return connection_.queryOne(
      QStringLiteral("SELECT fig_num, name, num_parts, img_url FROM minifigs WHERE fig_num = ?"), bindText(figNum),
      readMinifig);
}

QList<Minifig> RebrickableDatabase::searchMinifigs(const QString& text, qint64 limit) {
  return searchWithFallback<Minifig>(
      text, limit,
      QStringLiteral("SELECT m.fig_num, m.name, m.num_parts, m.img_url\nFROM minifigs_fts f JOIN minifigs m ON "
                     "m.rowid = f.rowid\nWHERE minifigs_fts MATCH ?\nLIMIT ?"),
      QStringLiteral("SELECT fig_num, name, num_parts, img_url FROM minifigs WHERE name LIKE ? LIMIT ?"), readMinifig);
}

QList<InventoryPart> RebrickableDatabase::partsForSet(const QString& setNum) {
  return connection_.query(
      latestInventorySQL(QStringLiteral("ip.inventory_id, ip.part_num, ip.color_id, ip.quantity, ip.is_spare"),
                         QStringLiteral("inventory_parts"), QStringLiteral("ip")) +
          QStringLiteral("\nORDER BY ip.part_num"),
      bindTextTwice(setNum), [](SQLiteStatement& s) {
        // The query selects five columns, so the record's last field is left empty.
        return InventoryPart{s.integer(0), s.string(1), s.integer(2), s.integer(3), s.boolean(4), std::nullopt};
      });
}

QList<InventoryMinifig> RebrickableDatabase::minifigsForSet(const QString& setNum) {
  return connection_.query(latestInventorySQL(QStringLiteral("im.inventory_id, im.fig_num, im.quantity"),
                                              QStringLiteral("inventory_minifigs"), QStringLiteral("im")),
                           bindTextTwice(setNum), [](SQLiteStatement& s) {
                             return InventoryMinifig{s.integer(0), s.string(1), s.integer(2)};
                           });
}

QList<InventorySet> RebrickableDatabase::subSetsForSet(const QString& setNum) {
  return connection_.query(latestInventorySQL(QStringLiteral("isub.inventory_id, isub.set_num, isub.quantity"),
                                              QStringLiteral("inventory_sets"), QStringLiteral("isub")),
                           bindTextTwice(setNum), [](SQLiteStatement& s) {
                             return InventorySet{s.integer(0), s.string(1), s.integer(2)};
                           });
}

std::optional<Inventory> RebrickableDatabase::latestInventory(const QString& setNum) {
  // Picks the same highest version as latestInventorySQL, but needs no lines: it tells a set
  // without an inventory (nullopt) from one whose inventory is empty, which partsForSet cannot.
  return connection_.queryOne(
      QStringLiteral("SELECT id, version, set_num FROM inventories WHERE set_num = ? ORDER BY version DESC LIMIT 1"),
      bindText(setNum), [](SQLiteStatement& s) {
        return Inventory{s.integer(0), s.integer(1), s.string(2)};
      });
}

QList<PartRelationship> RebrickableDatabase::relationships(const QString& partNum) {
  // The part may stand on either side of a relation, so callers must compare both numbers to learn
  // its role.
  return connection_.query(
      QStringLiteral("SELECT rel_type, child_part_num, parent_part_num FROM part_relationships WHERE "
                     "child_part_num = ? OR parent_part_num = ?"),
      bindTextTwice(partNum), [](SQLiteStatement& s) {
        const auto type = partRelationType(QByteArrayView(s.string(0).toUtf8()));
        // A row whose type code is not recognised is kept and reported as an alternate instead of
        // being dropped.
        return PartRelationship{type.value_or(PartRelationType::alternate), s.string(1), s.string(2)};
      });
}

QList<Element> RebrickableDatabase::elements(const QString& partNum) {
  return connection_.query(
      QStringLiteral("SELECT element_id, part_num, color_id, design_id FROM elements WHERE part_num = ?"),
      bindText(partNum), [](SQLiteStatement& s) {
        return Element{s.string(0), s.string(1), s.integer(2), s.optionalString(3)};
      });
}

qint64 RebrickableDatabase::setCount() {
  // COUNT gives one row even for an empty table, so the 0 here covers a statement that fails while
  // stepping; a result of 0 can mean either.
  return connection_
      .queryOne(QStringLiteral("SELECT COUNT(*) FROM sets"), {}, [](SQLiteStatement& s) { return s.integer(0); })
      .value_or(0);
}

qint64 RebrickableDatabase::partCount() {
  return connection_
      .queryOne(QStringLiteral("SELECT COUNT(*) FROM parts"), {}, [](SQLiteStatement& s) { return s.integer(0); })
      .value_or(0);
}

QList<qint64> RebrickableDatabase::allSetYears() {
  // Returns the years as stored, without the plausible-year bounds that CatalogQueryTables applies
  // to its year ranges.
  return connection_.query(QStringLiteral("SELECT DISTINCT year FROM sets ORDER BY year DESC"), {},
                           [](SQLiteStatement& s) { return s.integer(0); });
}

}  // namespace pellworth
