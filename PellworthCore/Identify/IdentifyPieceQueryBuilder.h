#pragma once

#include "Identify/IdentifyPieceCriteria.h"

#include <QList>
#include <QString>
#include <optional>
#include <variant>

namespace pellworth {

// A positional parameter of an identify-a-piece statement: an integer or a text.
using IdentifyPieceBindParam = std::variant<int, QString>;

struct IdentifyPieceQuery {
  QString sql;
  QList<IdentifyPieceBindParam> params;

  friend bool operator==(const IdentifyPieceQuery&, const IdentifyPieceQuery&) = default;
};

// Where the colour and transparency criteria read (part number, colour id)
// pairs from. The default reads the inventory lines; the catalog layer may
// name a derived table holding the same distinct pairs.
struct IdentifyPieceSources {
  QString partColors = QStringLiteral("inventory_parts");
  // Fix what the plain statement leaves to the query plan (each part's image
  // comes from its earliest inventory line, parts of equal name are ordered by
  // part number), and look images up for the fetched page only.
  bool stableOrder = false;
  // A table of each part's image (part_num, img_url) to read instead of
  // searching the part's inventory lines.
  QString partImages;
  // Whenever a criterion reads the parts table, find the parts in one pass over
  // it with every criterion as a condition, instead of intersecting one
  // sub-select per criterion.
  bool singlePass = false;
};

// Turns identify-a-piece criteria into one statement that intersects one
// part-number sub-select per criterion. Pure: colour groups arrive already
// resolved to catalog colour ids.
class IdentifyPieceQueryBuilder {
 public:
  IdentifyPieceQueryBuilder() = delete;

  static const QList<int> kPlateCategoryIDs;
  static const QString kEmptyResultSQL;

  static std::optional<IdentifyPieceQuery> countQuery(const IdentifyPieceCriteria& criteria,
                                                      const QList<int>& resolvedColorIDs,
                                                      const IdentifyPieceSources& sources = {});
  static std::optional<IdentifyPieceQuery> fetchQuery(const IdentifyPieceCriteria& criteria,
                                                      const QList<int>& resolvedColorIDs, int limit,
                                                      const IdentifyPieceSources& sources = {});
  static std::optional<IdentifyPieceQuery> intersectQuery(const IdentifyPieceCriteria& criteria,
                                                          const QList<int>& resolvedColorIDs, const QString& prefix,
                                                          const QString& suffix, bool appendLimit, int limit,
                                                          const IdentifyPieceSources& sources = {});

  static int widenedLimitForDimensionFilter(int displayLimit);
  // How many sets hold the part in `partColumn` (read from the derived counts when the sources
  // are the derived tables): the measure by which the commonest parts come first.
  static QString partUsesSQL(const IdentifyPieceSources& sources, const QString& partColumn);
  // 1 for a printed or patterned part of the parts table "p", 0 for a plain one.
  static const QString& printedSQL();
};

// Keeps the fetched candidates whose name-read dimensions fit the wanted axes.
class IdentifyPieceDimensionFilter {
 public:
  IdentifyPieceDimensionFilter() = delete;

  static QList<IdentifyPieceResult> apply(const QList<IdentifyPieceResult>& rows, const QList<qint64>& axes,
                                          bool exactAxisCount, int displayLimit);
};

}  // namespace pellworth
