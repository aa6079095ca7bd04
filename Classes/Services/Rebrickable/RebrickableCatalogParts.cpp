/*
 * Finds parts and colours in the catalogue database, for browsing with filters, for ranked text
 * search, and for lookups by part, element, set or colour. browseParts and searchParts first try
 * the text as an element number and then pass it to rankedPartsSQL, which returns a statement
 * together with its values; browseParts lists the catalogue when the text holds no words. Where
 * usesFastPaths allows it, the derived table catalog_part_colors stands in for inventory_parts.
 * Values bind by position, so a clause and its values must be added, moved or removed together.
 */
#include "Services/Rebrickable/RebrickableCatalog.h"
#include "Services/Rebrickable/RebrickableCatalogQuery.h"

#include "Identify/IdentifyPieceQueryBuilder.h"
#include "PartSearchText.h"
#include "SearchTokenizer.h"
#include "SmartCollections/FilterQueryEngine.h"

#include <QRegularExpression>

#include <algorithm>

namespace pellworth {
namespace {

// readColorRow takes the columns by position; colorsForPart selects the same four in the same
// order.
const QString kColorColumns = QStringLiteral("SELECT id, name, rgb, is_trans FROM colors");

// True only if every character is a number in Unicode's sense, so "3001" passes while "3001a",
// "2x4" and "2 4" do not. Empty text is not numeric.
bool isNumericQuery(const QString& query) {
  if (query.isEmpty()) return false;
  // Walks whole code points, because a digit outside the basic plane takes two QChars and neither
  // half has a number category.
  for (uint scalar : query.toUcs4()) {
    const QChar::Category category = QChar::category(scalar);
    if (category != QChar::Number_DecimalDigit && category != QChar::Number_Letter && category != QChar::Number_Other)
      return false;
  }
  return true;
}

// The browser's rows are the distinct (part, colour, image) triples of the
// inventory lines. The derived table holds exactly those triples with the part
// and colour names beside them, indexed in the browser's order, so the first
// rows come without sorting every inventory line.
QString browseSQL(bool fast, const QStringList& conditions) {
  // Both tables offer part_num, color_id and img_url under the alias ip, so one select serves
  // either. The conditions are added afterwards and their values come before the limit, which is
  // the last question mark.
  QString sql = QStringLiteral(
                    "SELECT DISTINCT p.part_num, p.name, p.part_cat_id, pc.name,\n"
                    "       c.id, c.name, c.rgb, c.is_trans, ip.img_url\n"
                    "FROM %1 ip\n"
                    "JOIN parts p ON ip.part_num = p.part_num\n"
                    "JOIN part_categories pc ON p.part_cat_id = pc.id\n"
                    "JOIN colors c ON ip.color_id = c.id")
                    .arg(fast ? QStringLiteral("catalog_part_colors") : QStringLiteral("inventory_parts"));
  if (!conditions.isEmpty()) sql += QStringLiteral(" WHERE ") + conditions.join(QStringLiteral(" AND "));
  sql += fast ? QStringLiteral(
                    " ORDER BY ip.part_name ASC, ip.color_name ASC, ip.part_num ASC, ip.color_id ASC, "
                    "ip.img_url ASC LIMIT ?")
              : QStringLiteral(" ORDER BY p.name ASC, c.name ASC LIMIT ?");
  return sql;
}

// The name's words between blanks, each spelled as PartSearchText::leadToken spells a typed word.
QString leadWordsSQL(const QString& column) {
  // Joins a spaced size into one word first, then drops the marks, and only then folds double
  // blanks, since a mark between two blanks leaves such a pair. The blanks added at both ends let
  // a search for " word " hit whole words at the start and end too: "Brick 2 x 4" becomes " brick
  // 2x4 ".
  QString sql = QStringLiteral("replace(lower(%1), ' x ', 'x')").arg(column);
  // An apostrophe has to be doubled inside an SQL literal, or it would end the string.
  for (const QChar mark : PartSearchText::kDroppedMarks)
    sql = QStringLiteral("replace(%1, '%2', '')").arg(sql, mark == u'\'' ? QStringLiteral("''") : QString(mark));
  return QStringLiteral("' ' || replace(%1, '  ', ' ') || ' '").arg(sql);
}

}  // namespace

QList<RebrickableCatalog::CatalogBrowsePartResult> RebrickableCatalog::browseParts(const QString& query,
                                                                                   std::optional<int> categoryID,
                                                                                   const QList<int>& colorIDs,
                                                                                   int limit) const {
  const QString trimmed = query.trimmed();
  // A known element number decides the answer by itself: if the colour or category filter excludes
  // it, the list is empty and no text search follows. A number that elementLookup does not know
  // goes on to the word search.
  if (isElementNumber(trimmed)) {
    if (const std::optional<ElementLookup> element = elementLookup(trimmed)) {
      if (!colorIDs.isEmpty() && !colorIDs.contains(element->colorID)) return {};
      const std::optional<CatalogBrowsePartResult> found = partInColor(element->partNum, element->colorID);
      if (found && (!categoryID || found->partCatID == *categoryID)) return {*found};
      return {};
    }
  }
  if (!PartSearchText::words(trimmed).isEmpty()) {
    // No statement means the words gave nothing to search for, so the result is empty and not the
    // whole catalogue.
    const std::optional<SQLWithValues> search = rankedPartsSQL(trimmed, categoryID, colorIDs, limit, false);
    return search ? queryBrowseParts(search->sql, search->values) : QList<CatalogBrowsePartResult>();
  }

  // Reached only when the text holds no words. Colours, category and limit are appended in the
  // order their question marks appear in the statement.
  QStringList conditions;
  QVariantList values;
  if (!colorIDs.isEmpty()) {
    // On the derived rows "+" leaves the colour out of the index choice: they
    // are read in name order and the colours tested, so the first page comes
    // without sorting every row of a common colour.
    const QString column = usesFastPaths() ? QStringLiteral("+ip.color_id") : QStringLiteral("ip.color_id");
    conditions.append(column + QStringLiteral(" IN (") + placeholders(colorIDs.size()) + QLatin1Char(')'));
    values += variantList(colorIDs);
  }
  if (categoryID) {
    conditions.append(QStringLiteral("p.part_cat_id = ?"));
    values.append(*categoryID);
  }
  values.append(limit);
  return queryBrowseParts(browseSQL(usesFastPaths(), conditions), values);
}

// Gives each part once, without filters. Text without words finds nothing here, whereas
// browseParts would list the catalogue.
QList<RebrickableCatalog::CatalogBrowsePartResult> RebrickableCatalog::searchParts(const QString& query,
                                                                                   int limit) const {
  const QString trimmed = query.trimmed();
  if (isElementNumber(trimmed)) {
    if (const std::optional<ElementLookup> element = elementLookup(trimmed)) {
      if (const auto found = partInColor(element->partNum, element->colorID)) return {*found};
      return {};
    }
  }
  const std::optional<SQLWithValues> search = rankedPartsSQL(trimmed, std::nullopt, {}, limit, true);
  return search ? queryBrowseParts(search->sql, search->values) : QList<CatalogBrowsePartResult>();
}

// The parts whose number or name holds every word, best first: the number typed, numbers
// that start with it (only for a text with a digit: "brick" names no part number), the name
// typed, names that start with the words, then the rest; in each, plain parts before printed
// ones, the parts the most sets hold, shorter names. The most used come before the shortest
// names so that "brick" opens with the common bricks rather than the rare short names. A part
// that no inventory holds is found too, in the colour of one of its elements (or none). With
// `onePerPart` each part comes once, in the colour the most inventory lines give it; otherwise
// once per colour.
std::optional<RebrickableCatalog::SQLWithValues> RebrickableCatalog::rankedPartsSQL(const QString& text,
                                                                                    std::optional<int> categoryID,
                                                                                    const QList<int>& colorIDs,
                                                                                    int limit, bool onePerPart) const {
  const QList<PartSearchText::Word> words = PartSearchText::words(text);
  // Callers turn the missing statement into an empty list.
  if (words.isEmpty()) return std::nullopt;
  // Selects the table for colours, and further down also how inventory lines are counted: the
  // derived table carries a line_count, while inventory_parts has one row per line.
  const bool fast = usesFastPaths();
  const QString partColors = fast ? QStringLiteral("catalog_part_colors") : QStringLiteral("inventory_parts");
  const bool numeric = isNumericQuery(text);

  QStringList conditions;
  QVariantList values;
  // Builds one match expression: the phrases for a word are joined by OR, the words by AND. It is
  // bound as a single value, whatever the number of words.
  if (hasPartsFTS_) {
    QStringList terms;
    for (const PartSearchText::Word& word : words) {
      // A size's phrases hold whole measures; a plural also finds its singular as a whole word.
      QStringList phrases;
      if (word.isSize) {
        for (const QString& spelling : PartSearchText::sizeSpellings(word))
          phrases.append(QLatin1Char('"') + spelling + QLatin1Char('"'));
      } else if (const std::optional<QString> term = ftsMatchText(word.text, numeric)) {
        phrases.append(QLatin1Char('(') + *term + QLatin1Char(')'));
        // Text made only of numbers has no plural, so singular forms are looked for only in other
        // text.
        if (!numeric) {
          for (const QString& singular : PartSearchText::singularForms(SearchTokenizer::withoutApostrophes(word.text)))
            phrases.append(QLatin1Char('"') + singular + QLatin1Char('"'));
        }
      }
      // A word that yields no phrase is left out, as an empty pair of brackets would break the
      // match expression.
      if (!phrases.isEmpty())
        terms.append(QLatin1Char('(') + phrases.join(QStringLiteral(" OR ")) + QLatin1Char(')'));
    }
    // With every word left out there is nothing to match.
    if (terms.isEmpty()) return std::nullopt;
    conditions.append(QStringLiteral("p.rowid IN (SELECT rowid FROM parts_fts WHERE parts_fts MATCH ?)"));
    values.append(terms.join(QStringLiteral(" AND ")));
  } else {
    // Without the index each word becomes its own condition on the name. Words other than sizes
    // may also occur in the part number. That pattern is appended last because its question mark
    // follows those of the name condition.
    for (const PartSearchText::Word& word : words) {
      auto [condition, texts] = PartSearchText::nameConditionSQL(word, QStringLiteral("p.name"));
      if (!word.isSize) {
        condition = QLatin1Char('(') + condition + QStringLiteral(" OR p.part_num LIKE ? ESCAPE '\\')");
        texts.append(FilterQueryEngine::likeContainsPattern(word.text));
      }
      conditions.append(condition);
      values += variantList(texts);
    }
  }
  if (categoryID) {
    conditions.append(QStringLiteral("p.part_cat_id = ?"));
    values.append(*categoryID);
  }
  const QString colorList = placeholders(colorIDs.size());
  // Tested while the parts are being found, so the limit in "ranked" is spent only on parts that
  // come in a wanted colour. Filtering after that limit could leave a short or empty page although
  // more parts fit.
  if (!colorIDs.isEmpty()) {
    conditions.append(
        QStringLiteral("EXISTS (SELECT 1 FROM %1 ipc WHERE ipc.part_num = p.part_num AND ipc.color_id IN (")
            .arg(partColors) +
        colorList + QStringLiteral("))"));
    values += variantList(colorIDs);
  }

  // No pattern (NULL) where the text holds no digit.
  const QString number = QString(text).remove(QRegularExpression(QStringLiteral("\\s")));
  const bool hasDigit = std::any_of(number.begin(), number.end(), [](QChar c) { return c.isDigit(); });
  const QVariant exactNumber = hasDigit ? QVariant(FilterQueryEngine::likeEscaped(number)) : QVariant();
  const QVariant numberPrefix =
      hasDigit ? QVariant(FilterQueryEngine::likeEscaped(number) + QLatin1Char('%')) : QVariant();
  // Has no trailing percent sign, so the tier for names needs the whole name, with ASCII case
  // ignored as LIKE does.
  const QString name = FilterQueryEngine::likeEscaped(PartSearchText::normalized(text));
  // A name starts with the words when each is one of its first words, one more than were typed:
  // "slope 2x2" finds "Slope 45° 2 x 2" there, "round brick 1x1" "Brick Round 1 x 1 Open Stud".
  // A number alone is also found as a measure of a size there: "technic beam 7" in "Technic
  // Beam 1 x 7".
  const QString leadWord = QStringLiteral(
      "COALESCE((SELECT length(h) - length(replace(h, ' ', '')) <= ?\n"
      "          FROM (SELECT substr(p.lead, 1, NULLIF(instr(p.lead, ?), 0)) AS h)), 0)");
  QStringList leading;
  QVariantList leadValues;
  for (const PartSearchText::Word& word : words) {
    const QString token = PartSearchText::leadToken(word);
    QStringList places;
    for (const QString& form : PartSearchText::leadForms(word)) places.append(QLatin1Char(' ') + form + QLatin1Char(' '));
    // For "7" this adds " 7x" and "x7 ", the first and last measure of a size. In " technic beam
    // 1x7 " the cut before "x7 " holds 3 blanks, so the size counts as the third word.
    if (!token.isEmpty() && std::all_of(token.begin(), token.end(), [](QChar c) { return c.isDigit(); }))
      places << QLatin1Char(' ') + token + QLatin1Char('x') << QLatin1Char('x') + token + QLatin1Char(' ');
    QStringList alternatives;
    // Each alternative adds its two values as it is written, so leadValues keeps the order of the
    // question marks in the joined text.
    for (const QString& place : places) {
      alternatives.append(leadWord);
      leadValues << words.size() + 1 << place;
    }
    leading.append(QLatin1Char('(') + alternatives.join(QStringLiteral(" OR ")) + QLatin1Char(')'));
  }
  // Within a tier a part whose category's name holds every word typed but sizes and numbers
  // comes first: "technic pin" opens with the Technic Pins, not the connectors more sets hold.
  QStringList inCategory;
  QVariantList categoryValues;
  for (const PartSearchText::Word& word : words) {
    QStringList alternatives;
    for (const QString& form : PartSearchText::categoryForms(word)) {
      alternatives.append(QStringLiteral("instr(p.category_words, ?) > 0"));
      categoryValues.append(QLatin1Char(' ') + form + QLatin1Char(' '));
    }
    // Words without category forms set no condition; the others must all be found.
    if (!alternatives.isEmpty())
      inCategory.append(QLatin1Char('(') + alternatives.join(QStringLiteral(" OR ")) + QLatin1Char(')'));
  }
  // With no word to test, the constant 0 makes all parts tie, and the order within a tier falls to
  // the keys after it.
  const QString offCategory = inCategory.isEmpty()
                                  ? QStringLiteral("0")
                                  : QStringLiteral("CASE WHEN ") + inCategory.join(QStringLiteral(" AND ")) +
                                        QStringLiteral(" THEN 0 ELSE 1 END");
  // A part without a known category gets empty text, in which no word is found. Otherwise the
  // blanks around the words make "pin" match only as a whole word.
  const QString categoryWords =
      QStringLiteral("COALESCE((SELECT %1 FROM part_categories pc WHERE pc.id = p.part_cat_id), '')")
          .arg(leadWordsSQL(QStringLiteral("pc.name")));
  IdentifyPieceSources sources;
  sources.partColors = partColors;
  const QString uses = IdentifyPieceQueryBuilder::partUsesSQL(sources, QStringLiteral("p.part_num"));
  // Works in three steps. "found" selects the parts and computes their lead and category words
  // once for each, "matched" gives each its tier and sorting keys, and "ranked" sorts and cuts.
  // MATERIALIZED makes SQLite keep each step's result instead of folding it into the next. The
  // size key is the number's length in tier 1 and the name's length elsewhere, so among equals
  // "3001a" precedes "3001pr01". All texts go into one arg call, so a percent sign inside an
  // inserted text is not taken for a marker.
  QString sql = QStringLiteral(
                    "WITH found AS MATERIALIZED (SELECT p.*, %5 AS lead, %6 AS category_words FROM parts p WHERE %2),\n"
                    "matched AS MATERIALIZED (\n"
                    "  SELECT p.part_num, p.name, p.part_cat_id,\n"
                    "         CASE WHEN p.part_num LIKE ? ESCAPE '\\' THEN 0\n"
                    "              WHEN p.part_num LIKE ? ESCAPE '\\' THEN 1\n"
                    "              WHEN p.name LIKE ? ESCAPE '\\' THEN 2\n"
                    "              WHEN %4 THEN 3 ELSE 4 END AS tier,\n"
                    "         %7 AS off_category,\n"
                    "         %3 AS printed,\n"
                    "         %1 AS uses\n"
                    "  FROM found p),\n"
                    "ranked AS MATERIALIZED (\n"
                    "  SELECT m.*, CASE WHEN m.tier = 1 THEN length(m.part_num) ELSE length(m.name) END AS size\n"
                    "  FROM matched m\n"
                    "  ORDER BY m.tier, m.off_category, m.printed, m.uses DESC, size, m.name, m.part_num\n"
                    "  LIMIT ?)\n")
                    .arg(uses, conditions.join(QStringLiteral("\n    AND ")), IdentifyPieceQueryBuilder::printedSQL(),
                         leading.join(QStringLiteral("\n               AND ")), leadWordsSQL(QStringLiteral("p.name")),
                         categoryWords, offCategory);
  // Follows the question marks through the statement: the conditions of "found", the three LIKE
  // patterns, the lead tests, the category tests, then the limit of "ranked".
  QVariantList all = values;
  all << exactNumber << numberPrefix << name;
  all += leadValues;
  all += categoryValues;
  all.append(limit);

  // Stands in the ON part of the join, so it selects the colours to show; the parts themselves
  // were already narrowed by the EXISTS test.
  const QString colorFilter =
      colorIDs.isEmpty() ? QString() : QStringLiteral(" AND ip.color_id IN (") + colorList + QLatin1Char(')');
  // Used when no inventory line gives a colour: the lowest colour id among the part's elements, or
  // -1 when it has none.
  const QString fallbackColor =
      QStringLiteral("COALESCE((SELECT MIN(e.color_id) FROM elements e WHERE e.part_num = r.part_num), -1)");
  // The limit in "ranked" already bounds this result, as each ranked part gets a single colour, so
  // no second limit is bound. The fallback text names the alias r, which is changed to r2 for use
  // inside the inner select. "ranked" is sorted again at the end because a join does not promise
  // to keep its order.
  if (onePerPart) {
    // The colour the most lines give the part; ties go to the lower colour id.
    sql +=
        QStringLiteral(
            "SELECT r.part_num, r.name, r.part_cat_id, COALESCE(pc.name, ''),\n"
            "       k.color_id, COALESCE(c.name, ''), COALESCE(c.rgb, ''), COALESCE(c.is_trans, 0),\n"
            "       (SELECT MIN(ip.img_url) FROM %1 ip WHERE ip.part_num = r.part_num AND ip.color_id = k.color_id)\n"
            "FROM ranked r\n"
            "JOIN (SELECT r2.part_num, COALESCE((SELECT ip.color_id FROM %1 ip WHERE ip.part_num = r2.part_num\n"
            "                                    GROUP BY ip.color_id ORDER BY %2 DESC, ip.color_id LIMIT 1),\n"
            "                                   %3) AS color_id\n"
            "      FROM ranked r2) k ON k.part_num = r.part_num\n"
            "LEFT JOIN part_categories pc ON pc.id = r.part_cat_id\n"
            "LEFT JOIN colors c ON c.id = k.color_id\n"
            "ORDER BY r.tier, r.off_category, r.printed, r.uses DESC, r.size, r.name, r.part_num")
            .arg(partColors, fast ? QStringLiteral("SUM(ip.line_count)") : QStringLiteral("COUNT(*)"),
                 QString(fallbackColor).replace(QStringLiteral("r.part_num"), QStringLiteral("r2.part_num")));
    return SQLWithValues{sql, all};
  }
  // Grouping folds a part's several images in one colour into a single row with the smallest
  // address. The left join gives every ranked part at least one row, so cutting to the limit in
  // "ranked" loses nothing, but the rows need a limit of their own: 50 parts in 10 colours each
  // would make 500. The final key, 5, is the colour id column.
  sql += QStringLiteral(
             "SELECT r.part_num, r.name, r.part_cat_id, COALESCE(pc.name, ''),\n"
             "       COALESCE(ip.color_id, %2), COALESCE(c.name, ''), COALESCE(c.rgb, ''), COALESCE(c.is_trans, 0),\n"
             "       MIN(ip.img_url)\n"
             "FROM ranked r\n"
             "LEFT JOIN %1 ip ON ip.part_num = r.part_num%3\n"
             "LEFT JOIN part_categories pc ON pc.id = r.part_cat_id\n"
             "LEFT JOIN colors c ON c.id = COALESCE(ip.color_id, %2)\n"
             "GROUP BY r.part_num, COALESCE(ip.color_id, %2)\n"
             "ORDER BY r.tier, r.off_category, r.printed, r.uses DESC, r.size, r.name, r.part_num,\n"
             "         COALESCE(c.name, ''), 5\n"
             "LIMIT ?")
             .arg(partColors, fallbackColor, colorFilter);
  // The colours are bound a second time, because the filter in this last join has question marks
  // of its own after the limit of "ranked".
  if (!colorIDs.isEmpty()) all += variantList(colorIDs);
  all.append(limit);
  return SQLWithValues{sql, all};
}

std::optional<RebrickableCatalog::ElementLookup> RebrickableCatalog::elementLookup(const QString& elementID) const {
  return queryFirst<ElementLookup>(QStringLiteral("SELECT part_num, color_id FROM elements WHERE element_id = ?"),
                                   {elementID}, [](const CatalogStatement& row) {
                                     return ElementLookup{row.text(0), row.integer(1)};
                                   });
}

// Tries an inventory line first, since that brings an image. Failing this, it pairs the part with
// the colour directly, without an image, so an element whose part and colour never share an
// inventory line still gets a result. Empty if the part or the colour is not in its table.
std::optional<RebrickableCatalog::CatalogBrowsePartResult> RebrickableCatalog::partInColor(const QString& partNum,
                                                                                           int colorID) const {
  const QString inInventory = QStringLiteral(
      "SELECT p.part_num, p.name, p.part_cat_id, pc.name,\n"
      "       c.id, c.name, c.rgb, c.is_trans, ip.img_url\n"
      "FROM inventory_parts ip\n"
      "JOIN parts p ON ip.part_num = p.part_num\n"
      "JOIN part_categories pc ON p.part_cat_id = pc.id\n"
      "JOIN colors c ON ip.color_id = c.id\n"
      "WHERE p.part_num = ? AND c.id = ?\n"
      "LIMIT 1");
  if (auto found = queryFirst<CatalogBrowsePartResult>(inInventory, {partNum, colorID}, readBrowsePart)) return found;

  const QString anyColor = QStringLiteral(
      "SELECT p.part_num, p.name, p.part_cat_id, COALESCE(pc.name, ''),\n"
      "       c.id, c.name, c.rgb, c.is_trans, NULL\n"
      "FROM parts p\n"
      "LEFT JOIN part_categories pc ON p.part_cat_id = pc.id\n"
      "JOIN colors c ON c.id = ?\n"
      "WHERE p.part_num = ?\n"
      "LIMIT 1");
  // The colour is bound first here, as its question mark stands in the join, ahead of the WHERE.
  return queryFirst<CatalogBrowsePartResult>(anyColor, {colorID, partNum}, readBrowsePart);
}

std::optional<RebrickableCatalog::CatalogPartResult> RebrickableCatalog::part(const QString& partNum) const {
  return queryFirst<CatalogPartResult>(
      QStringLiteral("SELECT part_num, name, part_cat_id FROM parts WHERE part_num = ?"), {partNum},
      [](const CatalogStatement& row) {
        return CatalogPartResult{row.text(0), row.text(1), row.integer(2)};
      });
}

// Unknown numbers are simply absent, and the result does not follow the order of the input, so
// callers need to match on the part number.
QList<RebrickableCatalog::CatalogPartResult> RebrickableCatalog::partsByNumbers(const QStringList& numbers) const {
  QStringList distinct = numbers;
  // Done before the split: a number repeated in two chunks would otherwise be returned by both
  // statements.
  distinct.removeDuplicates();
  QList<CatalogPartResult> parts;
  // Caps the values bound in one statement. If the cap were 500, then 1200 distinct numbers would
  // run as 500, 500 and 200; mid returns the shorter rest by itself.
  for (qsizetype start = 0; start < distinct.size(); start += kNumbersPerStatement) {
    const QStringList chunk = distinct.mid(start, kNumbersPerStatement);
    parts += queryRows<CatalogPartResult>(
        QStringLiteral("SELECT part_num, name, part_cat_id FROM parts WHERE part_num IN (") +
            placeholders(chunk.size()) + QLatin1Char(')'),
        variantList(chunk), [](const CatalogStatement& row) {
          return CatalogPartResult{row.text(0), row.text(1), row.integer(2)};
        });
  }
  return parts;
}

// Uses only the set's highest inventory version, which is why the set number is bound twice. Spare
// parts are included and marked by the flag in column 3.
QList<RebrickableCatalog::CatalogInventoryPartResult> RebrickableCatalog::inventoryParts(const QString& setNum) const {
  const QString sql = QStringLiteral(
      "SELECT ip.part_num, ip.color_id, ip.quantity, ip.is_spare, ip.img_url\n"
      "FROM inventory_parts ip\n"
      "JOIN inventories i ON ip.inventory_id = i.id\n"
      "WHERE i.set_num = ?\n"
      "AND i.version = (SELECT MAX(i2.version) FROM inventories i2 WHERE i2.set_num = ?)\n"
      "ORDER BY ip.part_num");
  return queryRows<CatalogInventoryPartResult>(sql, {setNum, setNum}, [](const CatalogStatement& row) {
    return CatalogInventoryPartResult{row.text(0), row.integer(1), row.integer(2), row.boolean(3),
                                      partImageURL(row.optionalText(4))};
  });
}

QList<RebrickableCatalog::CatalogPartCategoryResult> RebrickableCatalog::partCategories() const {
  return queryRows<CatalogPartCategoryResult>(QStringLiteral("SELECT id, name FROM part_categories ORDER BY name"), {},
                                              [](const CatalogStatement& row) {
                                                return CatalogPartCategoryResult{row.integer(0), row.text(1)};
                                              });
}

std::optional<QString> RebrickableCatalog::partCategoryName(int categoryID) const {
  return queryFirst<QString>(QStringLiteral("SELECT name FROM part_categories WHERE id = ?"), {categoryID},
                             [](const CatalogStatement& row) { return row.text(0); });
}

QList<RebrickableCatalog::CatalogColorResult> RebrickableCatalog::allColors() const {
  return queryRows<CatalogColorResult>(kColorColumns + QStringLiteral(" ORDER BY name"), {}, readColorRow);
}

std::optional<RebrickableCatalog::CatalogColorResult> RebrickableCatalog::color(int colorID) const {
  return queryFirst<CatalogColorResult>(kColorColumns + QStringLiteral(" WHERE id = ?"), {colorID}, readColorRow);
}

// Looks only at inventory lines, so a part known just through its elements gets an empty list
// here, even though the text search shows it in a colour. DISTINCT folds the many lines that share
// a colour.
QList<RebrickableCatalog::CatalogColorResult> RebrickableCatalog::colorsForPart(const QString& partNum) const {
  const QString sql = QStringLiteral(
      "SELECT DISTINCT c.id, c.name, c.rgb, c.is_trans\n"
      "FROM inventory_parts ip\n"
      "JOIN colors c ON ip.color_id = c.id\n"
      "WHERE ip.part_num = ?\n"
      "ORDER BY c.name");
  return queryRows<CatalogColorResult>(sql, {partNum}, readColorRow);
}

}  // namespace pellworth
