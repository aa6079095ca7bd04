/*
 * Turns the rules of a smart collection into SQL and runs it, giving sets, minifigs, parts or a
 * count. FilterQueryEngine::buildSQL supplies the WHERE clause and its values. Rules on owned or
 * wished-for sets also need temporary tables, which are filled, read and dropped on one leased
 * connection. Parts and counts can take a shortcut through catalog_part_colors when the domain's
 * fields concern only part, category and colour. A failing rule query throws, while subSets and
 * parentSets answer with the rows they have.
 */
#include "Services/Rebrickable/RebrickableCatalog.h"
#include "Services/Rebrickable/RebrickableCatalogQuery.h"

#include "SQLite/SQLiteConnection.h"

#include <algorithm>

namespace pellworth {
namespace {

// Table names cannot be bound as values in SQLite, so these go into the SQL as text and must
// remain plain identifiers. Loading and dropping both use them.
const QString kOwnedTable = QStringLiteral("_owned_sets");
const QString kWishlistTable = QStringLiteral("_wishlist_sets");
// Used when a parts domain names no FROM of its own. The left join keeps parts that have no
// category, and the aliases ip, p, c and pc are the ones the parts column list reads.
const QString kDefaultPartsFrom = QStringLiteral(
    "inventory_parts ip JOIN parts p ON ip.part_num = p.part_num JOIN colors c ON ip.color_id = c.id "
    "LEFT JOIN part_categories pc ON p.part_cat_id = pc.id");
// readsOnlyPartAndColour compares this text with the domain's own FROM character by character.
// Changing even a line break here, but not in the domain, would silently turn the shortcut off.
// The inner join on inventories leaves out lines whose inventory does not exist.
const QString kAllPartsFrom = QStringLiteral(
    "inventory_parts ip\nJOIN inventories i ON ip.inventory_id = i.id\nJOIN parts p ON ip.part_num = p.part_num\n"
    "JOIN colors c ON ip.color_id = c.id\nLEFT JOIN part_categories pc ON p.part_cat_id = pc.id");
// The derived rows of the all-parts domain: one per part, colour and image of the
// lines whose inventory exists, with the number of such lines.
const QString kDerivedPartsFrom = QStringLiteral(
    "catalog_part_colors ip\nJOIN parts p ON ip.part_num = p.part_num\nJOIN colors c ON ip.color_id = c.id\n"
    "LEFT JOIN part_categories pc ON p.part_cat_id = pc.id");

RebrickableCatalog::SubSetResult readSubSetRow(const CatalogStatement& row) { return {row.text(0), row.integer(1)}; }

bool mentions(const QList<FilterCondition>& conditions, FilterFieldID field) {
  return std::any_of(conditions.begin(), conditions.end(),
                     [field](const FilterCondition& condition) { return condition.fieldID == field; });
}

// The all-parts domain's rules can be answered from the derived rows when every
// column a rule can name belongs to the part, its category or its colour: such
// a clause holds for all lines of one part and colour alike.
bool readsOnlyPartAndColour(const FilterDomain& domain) {
  // A domain without a FROM of its own compares unequal too, so it takes the plain route.
  if (domain.baseSQLFrom() != kAllPartsFrom) return false;
  const QList<FilterField> fields = domain.fields();
  // The test covers the fields a domain offers, not just those the current rules use. "p.name" and
  // "pc.name" pass, while "ip.quantity" fails because it belongs to a single line. A field without
  // a column becomes an empty string and fails as well.
  return std::all_of(fields.begin(), fields.end(), [](const FilterField& field) {
    const QString column = field.sqlColumn.value_or(QString());
    return !field.isTheme && (column.startsWith(QLatin1String("p.")) || column.startsWith(QLatin1String("pc.")) ||
                              column.startsWith(QLatin1String("c.")));
  });
}

// The all-parts rules as two filters: on the part (with its category) and on
// the colour. Rules on different fields are all required, so the two together
// say what the one clause says, and each runs once over its own small table.
struct PartAndColourFilter {
  // The ? marks in sql and the entries of params share one order: those of the part filter, then
  // those of the colour filter.
  QString sql;
  QVariantList params;
};

PartAndColourFilter partAndColourFilter(const FilterDomain& domain, const QList<FilterCondition>& conditions,
                                        const FilterQueryEngine::ColorGroupResolver& colours,
                                        const FilterQueryEngine::PartRefResolver& elements) {
  const QList<FilterField> fields = domain.fields();
  QList<FilterCondition> onPart;
  QList<FilterCondition> onColour;
  for (const FilterCondition& condition : conditions) {
    const auto field =
        std::find_if(fields.begin(), fields.end(), [&](const FilterField& f) { return f.id == condition.fieldID; });
    // "c.name" goes to the colour filter. "pc.name" does not start with "c." and so stays with the
    // part, as does a rule whose field the domain does not know.
    const bool colour = field != fields.end() && field->sqlColumn.value_or(QString()).startsWith(QLatin1String("c."));
    (colour ? onColour : onPart).append(condition);
  }
  const FilterQueryEngine::SQLQuery part = FilterQueryEngine::buildSQL(domain, onPart, {}, {}, colours, elements);
  const FilterQueryEngine::SQLQuery colour = FilterQueryEngine::buildSQL(domain, onColour, {}, {}, colours, elements);
  // This condition does the work of the inner join on inventories in the plain statement. As it is
  // present even without rules, each further filter can simply begin with AND.
  PartAndColourFilter filter{QStringLiteral("ip.in_inventory = 1"), {}};
  // A clause of 1=1 holds for all rows, so the subquery would cost time and exclude nothing. The
  // left join inside it lets category rules also see parts without a category.
  if (part.whereClause != QLatin1String("1=1")) {
    filter.sql += QStringLiteral(
                      " AND ip.part_num IN (SELECT p.part_num FROM parts p "
                      "LEFT JOIN part_categories pc ON p.part_cat_id = pc.id WHERE ") +
                  part.whereClause + QLatin1Char(')');
    filter.params += part.params;
  }
  if (colour.whereClause != QLatin1String("1=1")) {
    filter.sql +=
        QStringLiteral(" AND ip.color_id IN (SELECT c.id FROM colors c WHERE ") + colour.whereClause + QLatin1Char(')');
    // With a rule on each side, the text reads in_inventory, then the part subquery, then the
    // colour subquery. Appending the colour values last keeps them in step with it.
    filter.params += colour.params;
  }
  return filter;
}

// Throws when the table cannot be made or filled: the rules would read it as
// "nothing owned" (or wished for).
void loadTempSetTable(SQLiteConnection* db, const QString& name, const QSet<QString>& numbers) {
  // A pooled connection may still hold the table from an earlier query, because a failed drop is
  // not reported. IF NOT EXISTS accepts such a table and the DELETE empties it, so old numbers
  // cannot leak into this query.
  db->execute(
      QStringLiteral("CREATE TEMP TABLE IF NOT EXISTS %1 (set_num TEXT PRIMARY KEY); DELETE FROM %1").arg(name));
  CatalogStatement insert(db, QStringLiteral("INSERT OR IGNORE INTO %1 (set_num) VALUES (?)").arg(name));
  // With an empty set of numbers the loop below never runs, so a statement that could not be
  // prepared has to be reported here.
  insert.throwIfFailed();
  for (const QString& number : numbers) {
    // SQLite refuses new values on a statement that has been stepped and not reset. Resetting
    // first lets one prepared statement serve all the numbers.
    insert.reset();
    insert.bind({number});
    insert.step();
    // An INSERT yields no row whether it works or fails, so the result of step() cannot tell the
    // two apart and the error has to be asked for.
    insert.throwIfFailed();
  }
}

// The result of the step is ignored because this runs from a destructor, where an exception would
// end the program.
void dropTempTable(SQLiteConnection* db, const QString& name) {
  CatalogStatement(db, QStringLiteral("DROP TABLE IF EXISTS %1").arg(name)).step();
}

// The temporary tables of one smart-collection query, on the connection that
// query holds from load to drop: two queries never see each other's tables.
class TempSetTables {
 public:
  // A table is filled only if some rule mentions its field, so a query without such rules writes
  // nothing. The two flags remember which tables the destructor has to drop.
  TempSetTables(SQLiteConnection* db, const QList<FilterCondition>& conditions, const QSet<QString>& owned,
                const QSet<QString>& wishlisted)
      : db_(db),
        owned_(mentions(conditions, FilterFieldID::inMyCollection)),
        wishlist_(mentions(conditions, FilterFieldID::onMyWishlist)) {
    if (owned_) loadTempSetTable(db_, kOwnedTable, owned);
    if (wishlist_) loadTempSetTable(db_, kWishlistTable, wishlisted);
  }
  ~TempSetTables() {
    if (owned_) dropTempTable(db_, kOwnedTable);
    if (wishlist_) dropTempTable(db_, kWishlistTable);
  }
  // A copy would drop the tables when it is destroyed, while the first object's query may still
  // need them.
  TempSetTables(const TempSetTables&) = delete;
  TempSetTables& operator=(const TempSetTables&) = delete;

 private:
  // Borrowed, not owned: the lease that supplied the connection must outlive this object.
  SQLiteConnection* db_;
  bool owned_;
  bool wishlist_;
};

// The first column of the statement's one row (NULL, as the SUM of no rows, reads as 0).
int countOn(SQLiteConnection* db, const QString& sql, const QVariantList& values) {
  // Failure is raised because a count of 0 would pass for a real answer. value(0) takes the first
  // row's number, or 0 if there is no row.
  return rowsOn<int>(
             db, sql, values, [](const CatalogStatement& row) { return row.integer(0); }, OnFailure::raise)
      .value(0);
}

QList<RebrickableCatalog::CatalogBrowsePartResult> smartCollectionPartRows(SQLiteConnection* db, const QString& sql,
                                                                           const QVariantList& values) {
  return rowsOn<RebrickableCatalog::CatalogBrowsePartResult>(db, sql, values, RebrickableCatalog::readBrowsePart,
                                                             OnFailure::raise);
}

// LIMIT is the last mark in the statements that use this, so its value goes at the end. The list
// is taken by value, which leaves the caller's own unchanged.
QVariantList withLimit(QVariantList values, int limit) {
  values.append(limit);
  return values;
}

}  // namespace

FilterQueryEngine::ColorGroupResolver RebrickableCatalog::colorGroupResolver() const {
  // The resolver holds only a weak reference, so keeping it does not keep the catalog alive. Once
  // the catalog is gone, or if the text names no colour group, it answers with an empty list. The
  // catalog must be owned by a shared_ptr, since otherwise the lock can never succeed.
  return [weak = weak_from_this()](const QString& rawValue) -> QList<qint64> {
    const std::shared_ptr<const RebrickableCatalog> catalog = weak.lock();
    const std::optional<ColorGroup> group = fromRawValue<ColorGroup>(rawValue);
    if (!catalog || !group) return {};
    QList<qint64> ids;
    for (int id : catalog->colorIDs(*group)) ids.append(id);
    return ids;
  };
}

FilterQueryEngine::PartRefResolver RebrickableCatalog::elementResolver() const {
  return [weak = weak_from_this()](const QString& text) -> std::optional<PartReference> {
    // The locked pointer keeps the catalog alive until the lookup has returned.
    const std::shared_ptr<const RebrickableCatalog> catalog = weak.lock();
    if (!catalog) return std::nullopt;
    return catalog->resolveElementID(text);
  };
}

std::optional<PartReference> RebrickableCatalog::resolveElementID(const QString& text) const {
  // Text that does not have the form of an element number is turned away before any lookup. A
  // number the catalog does not know also gives no reference.
  if (!isElementNumber(text)) return std::nullopt;
  const std::optional<ElementLookup> element = elementLookup(text.trimmed());
  if (!element) return std::nullopt;
  return PartReference{element->partNum, element->colorID};
}

QList<RebrickableCatalog::CatalogSetResult> RebrickableCatalog::smartCollectionSets(
    const FilterDomain& domain, const QList<FilterCondition>& conditions, const QSet<QString>& ownedSetNumbers,
    const QSet<QString>& wishlistSetNumbers, int limit) const {
  CatalogConnectionPool::Lease lease = pool_->acquire();
  // Declared after the lease, so it is destroyed before it: the tables are dropped while the
  // connection is still held. The query below must run on this same connection, because SQLite
  // shows temporary tables only to the connection that made them.
  const TempSetTables tables(lease.handle(), conditions, ownedSetNumbers, wishlistSetNumbers);
  const FilterQueryEngine::SQLQuery where = FilterQueryEngine::buildSQL(
      domain, conditions, ownedSetNumbers, wishlistSetNumbers, colorGroupResolver(), elementResolver());
  const QString sql = QStringLiteral("SELECT s.set_num, s.name, s.year, s.theme_id, s.num_parts, s.img_url FROM ") +
                      domain.baseSQLFrom().value_or(QStringLiteral("sets s")) + QStringLiteral(" WHERE ") +
                      where.whereClause + QStringLiteral(" ORDER BY s.year DESC, s.name ASC LIMIT ?");
  return rowsOn<CatalogSetResult>(lease.handle(), sql, withLimit(where.params, limit), readSetRow, OnFailure::raise);
}

QList<RebrickableCatalog::CatalogMinifigResult> RebrickableCatalog::smartCollectionMinifigs(
    const FilterDomain& domain, const QList<FilterCondition>& conditions, int limit) const {
  // The owned and wishlist sets are passed empty and no temporary table is made, since this query
  // takes no such sets from its caller.
  const FilterQueryEngine::SQLQuery where =
      FilterQueryEngine::buildSQL(domain, conditions, {}, {}, colorGroupResolver(), elementResolver());
  const QString sql = QStringLiteral("SELECT m.fig_num, m.name, m.num_parts, m.img_url FROM ") +
                      domain.baseSQLFrom().value_or(QStringLiteral("minifigs m")) + QStringLiteral(" WHERE ") +
                      where.whereClause + QStringLiteral(" ORDER BY m.name ASC LIMIT ?");
  CatalogConnectionPool::Lease lease = pool_->acquire();
  return rowsOn<CatalogMinifigResult>(lease.handle(), sql, withLimit(where.params, limit), readMinifigRow,
                                      OnFailure::raise);
}

QList<RebrickableCatalog::CatalogBrowsePartResult> RebrickableCatalog::smartCollectionParts(
    const FilterDomain& domain, const QList<FilterCondition>& conditions, int limit) const {
  CatalogConnectionPool::Lease lease = pool_->acquire();
  // One column list serves both routes, because inventory_parts and catalog_part_colors are both
  // given the alias ip. DISTINCT folds the many lines that use the same part, colour and image
  // into one row. COALESCE gives parts without a category an empty category name.
  const QString columns = QStringLiteral(
      "SELECT DISTINCT p.part_num, p.name, p.part_cat_id, COALESCE(pc.name, ''), c.id, c.name, c.rgb, c.is_trans, "
      "ip.img_url\nFROM ");
  if (usesFastPaths() && readsOnlyPartAndColour(domain)) {
    // Ties of the part name are ordered by colour name, part number, colour id
    // and image, which the plain statement leaves to the query plan.
    const PartAndColourFilter filter = partAndColourFilter(domain, conditions, colorGroupResolver(), elementResolver());
    const QString sql = columns + kDerivedPartsFrom + QStringLiteral("\nWHERE ") + filter.sql +
                        QStringLiteral(
                            "\nORDER BY ip.part_name ASC, ip.color_name ASC, ip.part_num ASC, "
                            "ip.color_id ASC, ip.img_url ASC\nLIMIT ?");
    return smartCollectionPartRows(lease.handle(), sql, withLimit(filter.params, limit));
  }
  const FilterQueryEngine::SQLQuery where =
      FilterQueryEngine::buildSQL(domain, conditions, {}, {}, colorGroupResolver(), elementResolver());
  // The domain's FROM must supply the aliases p, pc, c and ip, or the column list cannot be
  // resolved.
  const QString sql = columns + domain.baseSQLFrom().value_or(kDefaultPartsFrom) + QStringLiteral("\nWHERE ") +
                      where.whereClause + QStringLiteral("\nORDER BY p.name ASC\nLIMIT ?");
  return smartCollectionPartRows(lease.handle(), sql, withLimit(where.params, limit));
}

int RebrickableCatalog::smartCollectionCount(const FilterDomain& domain, const QList<FilterCondition>& conditions,
                                             const QSet<QString>& ownedSetNumbers,
                                             const QSet<QString>& wishlistSetNumbers) const {
  if (usesFastPaths() && readsOnlyPartAndColour(domain)) {
    // Every inventory line counts, as in the plain count: the derived rows carry
    // their number of lines.
    const PartAndColourFilter filter = partAndColourFilter(domain, conditions, colorGroupResolver(), elementResolver());
    CatalogConnectionPool::Lease lease = pool_->acquire();
    // Two matching derived rows with line counts 3 and 5 give 8, where counting the rows would
    // give 2. Categories need no join here, since rules on them sit inside the part subquery.
    return countOn(lease.handle(),
                   QStringLiteral("SELECT SUM(ip.line_count) FROM catalog_part_colors ip "
                                  "JOIN parts p ON ip.part_num = p.part_num JOIN colors c ON ip.color_id = c.id "
                                  "WHERE ") +
                       filter.sql,
                   filter.params);
  }
  CatalogConnectionPool::Lease lease = pool_->acquire();
  const TempSetTables tables(lease.handle(), conditions, ownedSetNumbers, wishlistSetNumbers);
  const FilterQueryEngine::SQLQuery where = FilterQueryEngine::buildSQL(
      domain, conditions, ownedSetNumbers, wishlistSetNumbers, colorGroupResolver(), elementResolver());
  const QString sql = QStringLiteral("SELECT COUNT(*) FROM ") +
                      domain.baseSQLFrom().value_or(QStringLiteral("sets s")) + QStringLiteral(" WHERE ") +
                      where.whereClause;
  return countOn(lease.handle(), sql, where.params);
}

// A set can have several inventory versions. With versions 1 and 2 present, only the lines of
// version 2 are read, so quantities from the older one do not mix in. The set number is bound
// twice, once for each mark.
QList<RebrickableCatalog::SubSetResult> RebrickableCatalog::subSets(const QString& setNum) const {
  const QString sql = QStringLiteral(
      "SELECT isub.set_num, isub.quantity\n"
      "FROM inventory_sets isub\n"
      "JOIN inventories i ON isub.inventory_id = i.id\n"
      "WHERE i.set_num = ?\n"
      "AND i.version = (SELECT MAX(i2.version) FROM inventories i2 WHERE i2.set_num = ?)");
  return queryRows<SubSetResult>(sql, {setNum, setNum}, readSubSetRow);
}

// Looks through all inventory versions of the parents, unlike subSets. DISTINCT folds a parent
// that lists the set with the same quantity in several versions, while rows with different
// quantities stay apart.
QList<RebrickableCatalog::SubSetResult> RebrickableCatalog::parentSets(const QString& setNum) const {
  const QString sql = QStringLiteral(
      "SELECT DISTINCT i.set_num, isub.quantity\n"
      "FROM inventory_sets isub\n"
      "JOIN inventories i ON isub.inventory_id = i.id\n"
      "WHERE isub.set_num = ?");
  return queryRows<SubSetResult>(sql, {setNum}, readSubSetRow);
}

}  // namespace pellworth
