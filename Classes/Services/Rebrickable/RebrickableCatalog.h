#pragma once

#include "ColorGroup.h"
#include "Identify/IdentifyPieceQueryBuilder.h"
#include "SmartCollections/FilterCondition.h"
#include "SmartCollections/FilterDomain.h"
#include "SmartCollections/FilterQueryEngine.h"

#include <QHash>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QVariantList>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <utility>

namespace pellworth {

class CatalogConnectionPool;
class CatalogStatement;

// The application's read-only view of the catalog database. Queries may come
// from any thread; each borrows its own read-only connection, so a long
// statement on a worker thread never holds up the main thread. Queries do not
// throw: a statement that cannot run gives an empty list, an absent record or 0;
// only the smart-collection queries, whose empty answer would read as "nothing
// matches", throw SQLiteConnection::SQLiteError instead.
class RebrickableCatalog final : public std::enable_shared_from_this<RebrickableCatalog> {
 public:
  // ---- Result records -----------------------------------------------------

  struct CatalogSetResult {
    QString setNum;
    QString name;
    int year = 0;
    int themeID = 0;
    int numParts = 0;
    std::optional<QString> imgURL;
    const QString& id() const { return setNum; }
    friend bool operator==(const CatalogSetResult&, const CatalogSetResult&) = default;
  };

  struct CatalogMinifigResult {
    QString figNum;
    QString name;
    int numParts = 0;
    std::optional<QString> imgURL;
    const QString& id() const { return figNum; }
    friend bool operator==(const CatalogMinifigResult&, const CatalogMinifigResult&) = default;
  };

  // One part in one colour.
  struct CatalogBrowsePartResult {
    QString partNum;
    QString name;
    int partCatID = 0;
    QString categoryName;
    int colorID = 0;
    QString colorName;
    QString colorHex;
    bool isTransparent = false;
    std::optional<QString> imgURL;
    QString id() const { return partNum + QLatin1Char('-') + QString::number(colorID); }
    friend bool operator==(const CatalogBrowsePartResult&, const CatalogBrowsePartResult&) = default;
  };

  struct CatalogColorResult {
    int id = 0;
    QString name;
    QString rgb;
    bool isTransparent = false;
  };

  struct CatalogPartResult {
    QString partNum;
    QString name;
    int partCatID = 0;
  };

  struct CatalogPartCategoryResult {
    int id = 0;
    QString name;
  };

  struct CatalogInventoryPartResult {
    QString partNum;
    int colorID = 0;
    int quantity = 0;
    bool isSpare = false;
    std::optional<QString> imgURL;
  };

  struct PartMinifigOccurrence {
    QString figNum;
    QString name;
    std::optional<QString> imgURL;
    const QString& id() const { return figNum; }
  };

  struct InventoryMinifigResult {
    QString figNum;
    int quantity = 0;
  };

  struct SetMinifigDetail {
    QString figNum;
    QString name;
    int numParts = 0;
    std::optional<QString> imgURL;
    int quantity = 0;
    const QString& id() const { return figNum; }
  };

  // A set inside another set, or a set holding a minifigure, with its quantity.
  struct SubSetResult {
    QString setNum;
    int quantity = 0;
  };

  struct CatalogThemeResult {
    int id = 0;
    QString name;
    std::optional<int> parentID;
  };

  // A set's theme as a collection set keeps it: its own name and the path from the root.
  struct ThemeLine {
    std::optional<QString> name;  // the set's own theme
    QString path;                 // root first, joined with " > "
  };

  struct ThemeNode {
    int id = 0;
    QString name;
    QList<ThemeNode> children;
  };

  struct FlatThemeResult {
    int id = 0;
    QString name;
    QString path;
    int setCount = 0;
    int minYear = 0;
    int maxYear = 0;
  };

  struct YearRange {
    int first = 0;
    int last = 0;
    friend bool operator==(const YearRange&, const YearRange&) = default;
  };

  struct ElementLookup {
    QString partNum;
    int colorID = 0;
    friend bool operator==(const ElementLookup&, const ElementLookup&) = default;
  };

  // ---- Identify a set -----------------------------------------------------

  struct IdentifyPartFilter {
    enum class KindCase { specific, searchTerm, specificMinifig, minifigSearchTerm };
    struct Kind {
      KindCase kind = KindCase::specific;
      QString text;
      bool isMinifig() const { return kind == KindCase::specificMinifig || kind == KindCase::minifigSearchTerm; }
      friend bool operator==(const Kind&, const Kind&) = default;
    };

    IdentifyPartFilter(Kind kind, QString partName, QSet<ColorGroup> colorGroups)
        : kind(std::move(kind)), partName(std::move(partName)), colorGroups(std::move(colorGroups)) {}

    Kind kind;
    QString partName;
    QSet<ColorGroup> colorGroups;
    int minQuantity = 1;
    std::optional<int> maxQuantity;

    // Quantities are left out on purpose: the window adds and removes filters by
    // what they look for.
    friend bool operator==(const IdentifyPartFilter& a, const IdentifyPartFilter& b) {
      return a.kind == b.kind && a.partName == b.partName && a.colorGroups == b.colorGroups;
    }
  };

  struct IdentifyCriteria {
    QList<ColorGroup> colorGroups;
    QList<IdentifyPartFilter> partFilters;
    std::optional<int> minPieces;
    std::optional<int> maxPieces;
    std::optional<int> minYear;
    std::optional<int> maxYear;
    std::optional<int> minMinifigCount;
    std::optional<bool> requireStickers;
    std::optional<bool> requireAnimals;
  };

  struct SQLWithValues {
    QString sql;
    QVariantList values;
  };

  // ---- Errors and opening -------------------------------------------------

  class OpenError : public std::runtime_error {
   public:
    OpenError() : std::runtime_error("Failed to open database") {}
    static QString domain() { return QStringLiteral("RebrickableCatalog"); }
    static int code() { return 1; }
    static QString localizedDescription() { return QStringLiteral("Failed to open database"); }
  };

  // Opens the catalog file read-only; throws OpenError when it is no readable
  // database.
  explicit RebrickableCatalog(const QString& path);
  ~RebrickableCatalog();
  RebrickableCatalog(const RebrickableCatalog&) = delete;
  RebrickableCatalog& operator=(const RebrickableCatalog&) = delete;

  static QString defaultPath();
  static QString partImagesBase();
  // The first candidate file that opens, or null (failures are logged).
  static std::shared_ptr<RebrickableCatalog> openDefault();
  static std::shared_ptr<RebrickableCatalog> openDefault(const QStringList& candidates);

  // The shared catalog, opened on first use; null when none opens, and not
  // retried until the catalog service resets or replaces it. A holder keeps its
  // instance (and connections) alive across a replacement. Opened outside any
  // lock (LazyShared): a caller never waits for another thread's opening.
  static std::shared_ptr<RebrickableCatalog> shared();
  static void resetShared();
  static void replaceShared(std::shared_ptr<RebrickableCatalog> catalog);

  int schemaVersion() const { return schemaVersion_; }
  bool hasFTS() const { return hasFTS_; }
  bool hasPartsFTS() const { return hasPartsFTS_; }
  bool hasMinifigsFTS() const { return hasMinifigsFTS_; }
  // Whether the derived tables of the fast query paths are present.
  bool hasQueryTables() const { return hasQueryTables_; }

  // ---- Shared helpers -----------------------------------------------------

  int queryInt(const QString& sql, const QVariantList& values = {}) const;
  static CatalogBrowsePartResult readBrowsePart(const CatalogStatement& row);
  static std::optional<QString> ftsMatchText(const QString& query, bool partNumbersOnly);

  struct SetsFTSQuery {
    std::optional<QString> matchText;
    QList<int> years;
  };
  static SetsFTSQuery setsFTSQuery(const QString& query);

  // One clause per word, and the values the clauses bind in order.
  struct SetsLikeClauses {
    QStringList clauses;
    QVariantList values;
  };
  static SetsLikeClauses setsLikeClauses(const QString& query);

  static bool isElementNumber(const QString& text);

  // ---- Sets ---------------------------------------------------------------

  std::optional<CatalogSetResult> setByNumber(const QString& setNum) const;
  QList<CatalogSetResult> searchSets(const QString& query, int limit) const;
  YearRange yearRange() const;
  int setCount() const;
  QSet<QString> allSetNumbers() const;
  QList<CatalogSetResult> setsByNumbers(const QStringList& numbers) const;

  // ---- Parts, colours, categories -----------------------------------------

  QList<CatalogBrowsePartResult> browseParts(const QString& query, std::optional<int> categoryID,
                                             const QList<int>& colorIDs, int limit) const;
  std::optional<ElementLookup> elementLookup(const QString& elementID) const;
  // Up to `limit` parts, each once, ranked as the parts catalog ranks them.
  QList<CatalogBrowsePartResult> searchParts(const QString& query, int limit) const;
  std::optional<CatalogBrowsePartResult> partInColor(const QString& partNum, int colorID) const;
  std::optional<CatalogPartResult> part(const QString& partNum) const;
  // The parts of those numbers the catalog knows, each once, in no particular order.
  QList<CatalogPartResult> partsByNumbers(const QStringList& numbers) const;
  QList<CatalogInventoryPartResult> inventoryParts(const QString& setNum) const;
  QList<CatalogPartCategoryResult> partCategories() const;
  std::optional<QString> partCategoryName(int categoryID) const;
  QList<CatalogColorResult> allColors() const;
  std::optional<CatalogColorResult> color(int colorID) const;
  QList<CatalogColorResult> colorsForPart(const QString& partNum) const;

  // ---- Minifigures --------------------------------------------------------

  // Figures whose name or number holds every word: the exact figure number first, then numbers
  // that begin with the text, then names that begin with it, shorter names first; by name for a
  // blank text. With a year, only figures whose first year it is.
  QList<CatalogMinifigResult> searchMinifigs(const QString& query, int limit,
                                             std::optional<int> firstYear = std::nullopt) const;
  std::optional<CatalogMinifigResult> minifig(const QString& figNum) const;
  QList<InventoryMinifigResult> inventoryMinifigs(const QString& setNum) const;
  QList<SetMinifigDetail> setMinifigDetails(const QString& setNum) const;
  QList<SubSetResult> setsContainingMinifig(const QString& figNum) const;
  std::optional<int> minifigFirstYear(const QString& figNum) const;
  std::optional<YearRange> minifigYearRange(const QString& figNum) const;
  QList<CatalogMinifigResult> minifigsInTheme(int themeID, int limit) const;

  // ---- Containment --------------------------------------------------------

  int countSetsContainingPart(const QString& partNum, std::optional<int> colorID) const;
  QList<CatalogSetResult> setsContainingPart(const QString& partNum, std::optional<int> colorID, int limit) const;
  static SQLWithValues containingSetsSQL(const QString& partNum, std::optional<int> colorID, int limit, bool countOnly);
  int countMinifigsContainingPart(const QString& partNum, std::optional<int> colorID) const;
  QList<PartMinifigOccurrence> minifigsContainingPart(const QString& partNum, std::optional<int> colorID,
                                                      int limit) const;
  QStringList minifigNumbersContainingPart(const QString& value) const;

  // ---- Themes -------------------------------------------------------------

  std::optional<CatalogThemeResult> theme(int themeID) const;
  ThemeLine themeLine(int themeID) const;
  QList<int> themeAndDescendantIDs(int themeID) const;
  QList<ThemeNode> themeTree() const;
  QList<FlatThemeResult> flatThemes() const;
  QList<std::pair<QString, QString>> themePathsWithSets() const;
  QList<CatalogSetResult> setsInTheme(int themeID, const QString& search, int limit) const;

  // ---- Smart collections and contained sets -------------------------------

  // The four smart-collection queries throw SQLiteConnection::SQLiteError when a
  // statement (the temporary tables' included) cannot be prepared or run.

  QList<CatalogSetResult> smartCollectionSets(const FilterDomain& domain, const QList<FilterCondition>& conditions,
                                              const QSet<QString>& ownedSetNumbers,
                                              const QSet<QString>& wishlistSetNumbers, int limit) const;
  QList<CatalogMinifigResult> smartCollectionMinifigs(const FilterDomain& domain,
                                                      const QList<FilterCondition>& conditions, int limit) const;
  QList<CatalogBrowsePartResult> smartCollectionParts(const FilterDomain& domain,
                                                      const QList<FilterCondition>& conditions, int limit) const;
  int smartCollectionCount(const FilterDomain& domain, const QList<FilterCondition>& conditions,
                           const QSet<QString>& ownedSetNumbers, const QSet<QString>& wishlistSetNumbers) const;
  // Resolves element numbers through this catalog while it lives; nothing after.
  FilterQueryEngine::PartRefResolver elementResolver() const;
  FilterQueryEngine::ColorGroupResolver colorGroupResolver() const;
  std::optional<PartReference> resolveElementID(const QString& text) const;
  QList<SubSetResult> subSets(const QString& setNum) const;
  QList<SubSetResult> parentSets(const QString& setNum) const;

  // ---- Identify -----------------------------------------------------------

  QList<int> colorIDs(ColorGroup group) const;
  QList<int> colorIDsForGroups(const QList<ColorGroup>& groups) const;
  SQLWithValues identifySetSQL(const IdentifyCriteria& criteria, const QString& prefix, const QString& suffix,
                               bool appendLimit, int limit) const;
  QList<CatalogSetResult> identifySets(const IdentifyCriteria& criteria, int limit) const;
  // The sets holding a part or minifigure, for the four "contains" rule fields;
  // empty for any other field.
  QStringList setNumbersContainingPart(FilterFieldID field, const QString& identifier,
                                       const QStringList& colorGroupRawValues) const;
  int identifySetCount(const IdentifyCriteria& criteria) const;
  QList<IdentifyPieceResult> identifyPieces(const IdentifyPieceCriteria& criteria, int limit) const;
  int identifyPieceCount(const IdentifyPieceCriteria& criteria) const;
  static QVariantList anyBindValues(const QList<IdentifyPieceBindParam>& params);

  // The statements of the fast paths are built for a catalog with the derived
  // tables; the plain statements remain for catalogs without them. Tests and
  // the benchmark switch the fast paths off to compare the two.
  void setFastPathsEnabled(bool enabled) { fastPaths_ = enabled; }
  bool usesFastPaths() const { return fastPaths_ && hasQueryTables_; }
  // Up to how many candidate sets a part-name search of identify-a-set is
  // checked set by set rather than over all lines of the named parts.
  void setPerCandidateSearchLimit(int limit) { perCandidateSearchLimit_ = limit; }

 private:
  template <typename Row, typename Map>
  QList<Row> queryRows(const QString& sql, const QVariantList& values, Map map) const;
  template <typename Row, typename Map>
  std::optional<Row> queryFirst(const QString& sql, const QVariantList& values, Map map) const;

  QList<CatalogSetResult> querySets(const QString& sql, const QVariantList& values) const;
  QList<CatalogSetResult> searchSetsWithin(const std::optional<QList<int>>& themeIDs, const QString& query,
                                           int limit) const;
  QList<CatalogBrowsePartResult> queryBrowseParts(const QString& sql, const QVariantList& values) const;
  std::optional<SQLWithValues> rankedPartsSQL(const QString& text, std::optional<int> categoryID,
                                              const QList<int>& colorIDs, int limit, bool onePerPart) const;
  std::optional<ThemeNode> buildThemeNode(const CatalogThemeResult& theme,
                                          const QHash<int, QList<CatalogThemeResult>>& children,
                                          const QSet<int>& withSets, QSet<int>& visiting) const;
  std::optional<SQLWithValues> setsDrivenIdentifySQL(const IdentifyCriteria& criteria) const;
  bool colorGroupTableMatches(ColorGroup group, const QList<int>& ids) const;
  bool colorGroupTablesMatch(const QList<ColorGroup>& groups) const;
  SQLWithValues identifySetOrder(const IdentifyCriteria& criteria) const;

  std::unique_ptr<CatalogConnectionPool> pool_;
  int schemaVersion_ = 0;
  bool hasFTS_ = false;
  bool hasPartsFTS_ = false;
  bool hasMinifigsFTS_ = false;
  bool hasQueryTables_ = false;
  bool fastPaths_ = true;
  int perCandidateSearchLimit_ = 2000;

  // Colour ids per colour group, filled on first demand from this catalog's
  // colours; a rebuilt catalog is a new instance and starts empty.
  mutable std::mutex colorCacheMutex_;
  mutable QHash<ColorGroup, QList<int>> colorCache_;
  mutable QHash<ColorGroup, bool> colorGroupTableMatch_;
};

}  // namespace pellworth
