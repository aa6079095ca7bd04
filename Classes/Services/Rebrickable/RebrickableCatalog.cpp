/*
 * Opens the catalog database, notes which optional tables it holds, and turns typed search text
 * into full-text match text or LIKE clauses. The constructor reads the version and table flags
 * once over a single lease, and they stay fixed for the life of the instance. Full-text searches
 * pass through ftsTokens() and wordTerm(), while setsLikeClauses() relies on SearchTokenizer for
 * its words. The shared instance is reached through sharedCatalog(), whichever of the static
 * accessors is called.
 */
#include "Services/Rebrickable/RebrickableCatalog.h"

#include "AppSupportDirectory.h"
#include "CatalogQueryTables.h"
#include "Concurrency/LazyShared.h"
#include "Log.h"
#include "RebrickableCDN.h"
#include "SQLite/SQLiteConnection.h"
#include "SearchTokenizer.h"
#include "SmartCollections/FilterQueryEngine.h"
#include "Services/Rebrickable/RebrickableCatalogQuery.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

namespace pellworth {
namespace {

const QLoggingCategory& catalogLog() { return logCategory("catalog"); }

bool tableExists(SQLiteConnection* db, const char* name) {
  CatalogStatement stmt(db, QStringLiteral("SELECT 1 FROM sqlite_master WHERE type='table' AND name=?"));
  if (!stmt.isValid()) return false;
  stmt.bind({QString::fromLatin1(name)});
  return stmt.step();
}

int readUserVersion(SQLiteConnection* db) {
  CatalogStatement stmt(db, QStringLiteral("PRAGMA user_version"));
  // A failed prepare also makes step() false, so an unreadable version becomes 0, which is also
  // SQLite's default for a file that never set one.
  return stmt.step() ? stmt.integer(0) : 0;
}

// Only derived tables of the layout this build writes are read; any other
// layout falls back to the plain statements.
bool hasCurrentQueryTables(SQLiteConnection* db) {
  if (!tableExists(db, "catalog_query_tables")) return false;
  CatalogStatement stmt(db, QStringLiteral("SELECT version FROM catalog_query_tables"));
  return stmt.step() && stmt.integer(0) == CatalogQueryTables::kVersion;
}

// The nine characters of the full-text query syntax that a typed search drops.
bool isFTSSyntax(QChar c) {
  switch (c.unicode()) {
    case '"':
    case '*':
    case '(':
    case ')':
    case '{':
    case '}':
    case ':':
    case '^':
    case '~': return true;
    default: return false;
  }
}

QStringList ftsTokens(const QString& query) {
  QString cleaned;
  cleaned.reserve(query.size());
  for (QChar c : query) {
    // Dropped characters join their neighbours, whereas hyphens and spaces split: a*b c-d gives
    // the tokens ab, c and d.
    if (!isFTSSyntax(c)) cleaned.append(c);
  }
  QStringList tokens;
  QString current;
  // Works on code points, so a character stored as a surrogate pair is tested and appended whole.
  for (uint scalar : cleaned.toUcs4()) {
    if (scalar == U'-' || QChar::isSpace(scalar)) {
      if (!current.isEmpty()) tokens.append(current);
      current.clear();
    } else {
      const char32_t character = scalar;
      current.append(QString::fromUcs4(&character, 1));
    }
  }
  if (!current.isEmpty()) tokens.append(current);
  return tokens;
}

// Accepts numerals of any script, and signs such as ½. Empty text counts as numeric, so callers
// pass a non-empty token or check the length themselves.
bool isAllNumeric(const QString& text) {
  for (uint scalar : text.toUcs4()) {
    if (!QChar::isDigit(scalar) && QChar::category(scalar) != QChar::Number_Letter &&
        QChar::category(scalar) != QChar::Number_Other)
      return false;
  }
  return true;
}

// Tokens go into the match text quoted, so that whatever a user types ("king's",
// "A+B", an upper-case AND) is searched as words, never read as query syntax.
QString quotedPrefixTerm(const QString& token) { return QLatin1Char('"') + token + QStringLiteral("\"*"); }

// A typed word as a full-text term: its spelling without apostrophes as a prefix, and each other
// spelling a name may hold it in as a whole phrase, so "kings" finds "King's" and "king's"
// "Kings". The tokenizer splits a name at either apostrophe, so one of them stands for both.
std::optional<QString> wordTerm(const QString& token, const QString& columns) {
  QStringList spellings = SearchTokenizer::apostropheSpellings(token);
  if (spellings.isEmpty()) return std::nullopt;
  QStringList alternatives{quotedPrefixTerm(spellings.takeFirst())};
  for (const QString& spelling : spellings) {
    // Writing both apostrophes as the straight one makes two spellings that differ only there
    // identical, and contains() then drops the second. Given the spellings kings, king's and
    // king’s, the term is ("kings"* OR "king's").
    const QString phrase = QLatin1Char('"') + QString(spelling).replace(u'\u2019', u'\'') + QLatin1Char('"');
    if (!alternatives.contains(phrase)) alternatives.append(phrase);
  }
  // The parentheses hold the alternatives together once callers join terms with AND, which binds
  // tighter than OR, and they put the whole group under the column filter.
  const QString term = alternatives.size() == 1
                           ? alternatives.first()
                           : QLatin1Char('(') + alternatives.join(QStringLiteral(" OR ")) + QLatin1Char(')');
  return columns.isEmpty() ? term : columns + QStringLiteral(": ") + term;
}

LazyShared<RebrickableCatalog>& sharedCatalog() {
  static LazyShared<RebrickableCatalog> catalog([] { return RebrickableCatalog::openDefault(); });
  return catalog;
}

}  // namespace

RebrickableCatalog::RebrickableCatalog(const QString& path) : pool_(CatalogConnectionPool::open(path)) {
  if (!pool_) throw OpenError();
  // As a local, the lease is given back before pool_ can be destroyed, even when an exception
  // unwinds the constructor.
  CatalogConnectionPool::Lease lease = pool_->acquire();
  SQLiteConnection* db = lease.handle();
  if (!db) throw OpenError();
  schemaVersion_ = readUserVersion(db);
  hasFTS_ = tableExists(db, "sets_fts");
  hasPartsFTS_ = tableExists(db, "parts_fts");
  hasMinifigsFTS_ = tableExists(db, "minifigs_fts");
  hasQueryTables_ = hasCurrentQueryTables(db);
}

// The header only forward-declares CatalogConnectionPool, and unique_ptr needs the complete type
// to delete it, so this cannot be defaulted in the header.
RebrickableCatalog::~RebrickableCatalog() = default;

QString RebrickableCatalog::defaultPath() {
  return QDir(AppSupportDirectory::url()).filePath(QStringLiteral("rebrickable.sqlite"));
}

QString RebrickableCatalog::partImagesBase() {
  static const QString base = RebrickableCDN::partsBaseURL();
  return base;
}

std::shared_ptr<RebrickableCatalog> RebrickableCatalog::openDefault() {
  // The default path is listed even when the file is absent, so the final log line names it. The
  // copy beside the executable comes second and is used only when the first is missing or does not
  // open.
  QStringList candidates{defaultPath()};
  const QString bundled = QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("rebrickable.sqlite"));
  if (QFileInfo::exists(bundled)) candidates.append(bundled);
  return openDefault(candidates);
}

std::shared_ptr<RebrickableCatalog> RebrickableCatalog::openDefault(const QStringList& candidates) {
  for (const QString& path : candidates) {
    if (!QFileInfo::exists(path)) continue;
    try {
      auto catalog = std::make_shared<RebrickableCatalog>(path);
      qCInfo(catalogLog(), "Rebrickable catalog loaded from: %s", qUtf8Printable(path));
      return catalog;
    } catch (const OpenError&) {
      qCCritical(catalogLog(), "Failed to open catalog at %s: %s", qUtf8Printable(path),
                 qUtf8Printable(OpenError::localizedDescription()));
    }
  }
  qCCritical(catalogLog(), "Rebrickable catalog database not found. Searched: %s",
             qUtf8Printable(candidates.join(QStringLiteral(", "))));
  return nullptr;
}

std::shared_ptr<RebrickableCatalog> RebrickableCatalog::shared() { return sharedCatalog().get(); }

void RebrickableCatalog::resetShared() { sharedCatalog().reset(); }

void RebrickableCatalog::replaceShared(std::shared_ptr<RebrickableCatalog> catalog) {
  sharedCatalog().replace(std::move(catalog));
}

int RebrickableCatalog::queryInt(const QString& sql, const QVariantList& values) const {
  return queryFirst<int>(sql, values, [](const CatalogStatement& row) { return row.integer(0); }).value_or(0);
}

// Reads by position: a statement mapped with this must select part number, name, category id,
// category name, colour id, colour name, colour hex, transparency and image, in that order.
RebrickableCatalog::CatalogBrowsePartResult RebrickableCatalog::readBrowsePart(const CatalogStatement& row) {
  return {row.text(0), row.text(1),    row.integer(2),
          row.text(3), row.integer(4), row.text(5),
          row.text(6), row.boolean(7), partImageURL(row.optionalText(8))};
}

// Every word must match, each as its own term joined with AND. The column filter is repeated for
// each term because it governs only the phrase or group right after it. Null means no term was
// left, as for blank text or text made only of dropped characters.
std::optional<QString> RebrickableCatalog::ftsMatchText(const QString& query, bool partNumbersOnly) {
  QStringList terms;
  for (const QString& token : ftsTokens(query)) {
    if (const std::optional<QString> term = wordTerm(token, partNumbersOnly ? QStringLiteral("{part_num}") : QString()))
      terms.append(*term);
  }
  if (terms.isEmpty()) return std::nullopt;
  return terms.join(QStringLiteral(" AND "));
}

// Sorts tokens three ways: words search number and name, years go to a separate list, and other
// numbers search only the set number as a prefix. If 375 is not taken for a year, "castle 375"
// becomes {set_num name}: "castle"* AND {set_num}: "375"*. A search for just a year leaves
// matchText empty and years filled, so callers must look at both.
RebrickableCatalog::SetsFTSQuery RebrickableCatalog::setsFTSQuery(const QString& query) {
  SetsFTSQuery result;
  QStringList terms;
  for (const QString& token : ftsTokens(query)) {
    if (!isAllNumeric(token)) {
      if (const std::optional<QString> term = wordTerm(token, QStringLiteral("{set_num name}"))) terms.append(*term);
      continue;
    }
    if (const std::optional<int> year = SearchTokenizer::yearOf(token)) {
      result.years.append(*year);
    } else {
      terms.append(QStringLiteral("{set_num}: ") + quotedPrefixTerm(token));
    }
  }
  if (!terms.isEmpty()) result.matchText = terms.join(QStringLiteral(" AND "));
  return result;
}

RebrickableCatalog::SetsLikeClauses RebrickableCatalog::setsLikeClauses(const QString& query) {
  SetsLikeClauses result;
  // Apostrophes are removed from the name here and from the word below, so the two sides compare
  // alike. In SQL the escape character is a single backslash.
  const QString clause = SearchTokenizer::withoutApostrophesSQL(QStringLiteral("name")) +
                         QStringLiteral(" LIKE ? ESCAPE '\\' OR set_num LIKE ? ESCAPE '\\'");
  for (const SearchTokenizer::Token& token : SearchTokenizer::tokenize(query)) {
    const QString plain = SearchTokenizer::withoutApostrophes(token.text);
    // Nothing is left of a token made only of apostrophes; skipping it before either list grows
    // keeps clauses and values matched.
    if (plain.isEmpty()) continue;
    const QString pattern = FilterQueryEngine::likeContainsPattern(plain);
    // Values follow the order of the placeholders: name, set number, then the year if there is
    // one. A word with a year therefore adds three values, any other word two.
    result.values << pattern << pattern;
    // Unlike in setsFTSQuery(), a year is still searched as text too, so 1999 finds sets of that
    // year as well as sets with 1999 in their name or number.
    if (token.year) {
      result.clauses.append(QLatin1Char('(') + clause + QStringLiteral(" OR year = ?)"));
      result.values << *token.year;
    } else {
      result.clauses.append(QLatin1Char('(') + clause + QLatin1Char(')'));
    }
  }
  return result;
}

// Judges the form only, without looking in the catalog: 300121 passes, 3001 is too short and
// 30012a is not all numeric. Spaces around the text are ignored.
bool RebrickableCatalog::isElementNumber(const QString& text) {
  const QString trimmed = text.trimmed();
  const qsizetype length = trimmed.toUcs4().size();
  return length >= 6 && length <= 8 && isAllNumeric(trimmed);
}

QList<RebrickableCatalog::CatalogSetResult> RebrickableCatalog::querySets(const QString& sql,
                                                                          const QVariantList& values) const {
  return queryRows<CatalogSetResult>(sql, values, readSetRow);
}

QList<RebrickableCatalog::CatalogBrowsePartResult> RebrickableCatalog::queryBrowseParts(
    const QString& sql, const QVariantList& values) const {
  return queryRows<CatalogBrowsePartResult>(sql, values, readBrowsePart);
}

}  // namespace pellworth
