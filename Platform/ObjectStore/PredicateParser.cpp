/*
 * Turns format text and its arguments into a Predicate tree. The Lexer first cuts the whole text
 * into lexemes ending with an End marker; the Parser then descends through them, one method per
 * precedence level, from OR down to single terms. Arguments are consumed in the order their
 * specifiers are parsed, and run() requires that text and arguments are both used up. Errors in
 * either stage are thrown as ObjectStoreError with the offset and the source text, and a depth
 * counter limits the recursion.
 */
#include "Decimal.h"
#include "ObjectStore/ObjectID.h"
#include "ObjectStore/ObjectStoreError.h"
#include "ObjectStore/Predicate.h"

#include <QByteArray>
#include <QDateTime>
#include <QSet>
#include <QTimeZone>
#include <QUuid>

#include <cmath>
#include <optional>

namespace pellworth {

namespace {

enum class Token { End, Word, Variable, Number, Text, Argument, Symbol };

// The position is the offset of the first character in the source and serves the Parser's error
// messages; the End lexeme carries the length of the text.
struct Lexeme {
  Token token = Token::End;
  QString text;  // word, variable name (without "$"), number text, unquoted text, argument spec, symbol
  int position = 0;
};

// Seconds between 1970-01-01 and 2001-01-01, the reference date of numeric date casts.
constexpr qint64 kReferenceDateOffsetSeconds = 978307200;
// Far deeper than any predicate the application writes; deeper text (hostile or broken) would
// otherwise run the recursive parser out of stack.
constexpr int kMaxNesting = 100;

class Lexer {
 public:
  explicit Lexer(const QString& source) : source_(source) {}

  QList<Lexeme> run() {
    QList<Lexeme> lexemes;
    for (;;) {
      skipSpace();
      if (at_ >= source_.size()) break;
      lexemes.append(next());
    }
    // The End marker guarantees that the list is never empty, which the clamping in the Parser's
    // peek() and take() relies on.
    lexemes.append({Token::End, {}, int(source_.size())});
    return lexemes;
  }

 private:
  [[noreturn]] void fail(const QString& message) const {
    throw ObjectStoreError(ObjectStoreError::Code::InvalidPredicate,
                           QStringLiteral("%1 at offset %2 in \"%3\"").arg(message).arg(at_).arg(source_));
  }

  void skipSpace() {
    while (at_ < source_.size() && source_[at_].isSpace()) ++at_;
  }

  static bool isWordStart(QChar c) { return c.isLetter() || c == u'_'; }
  static bool isWordPart(QChar c) { return c.isLetterOrNumber() || c == u'_'; }

  QString word() {
    const int start = at_;
    while (at_ < source_.size() && isWordPart(source_[at_])) ++at_;
    return source_.mid(start, at_ - start);
  }

  // Called only with at_ on a character that is not a space. Each branch either moves past at
  // least one character or throws, so the loop in run() ends.
  Lexeme next() {
    const int start = at_;
    const QChar c = source_[at_];
    if (c == u'"' || c == u'\'') return {Token::Text, quoted(c), start};
    if (c.isDigit()) return {Token::Number, number(), start};
    if (c == u'$') {
      ++at_;
      if (at_ >= source_.size() || !isWordStart(source_[at_])) fail(QStringLiteral("Expected a variable name"));
      return {Token::Variable, word(), start};
    }
    if (c == u'@') {
      ++at_;
      // The "@" stays in the text, so "@count" cannot be confused with an ordinary key named
      // "count".
      return {Token::Word, u'@' + word(), start};
    }
    if (c == u'#') {  // escapes a reserved word used as a key
      ++at_;
      const QString escaped = word();
      if (escaped.isEmpty()) fail(QStringLiteral("Expected a name after #"));
      // The "#" also stays: "#size" then matches no keyword in the Parser, and keyName() removes
      // the mark when the word is used as a key.
      return {Token::Word, u'#' + escaped, start};
    }
    if (isWordStart(c)) return {Token::Word, word(), start};
    if (c == u'%') return {Token::Argument, argument(), start};
    // Pairs are tried before single characters, otherwise "<=" would be read as "<" followed by
    // "=". Each entry must be two characters long, because a match advances by a fixed 2.
    static const QStringList symbols = {QStringLiteral("=="), QStringLiteral("!="), QStringLiteral("<>"),
                                        QStringLiteral("<="), QStringLiteral("=<"), QStringLiteral(">="),
                                        QStringLiteral("=>"), QStringLiteral("&&"), QStringLiteral("||")};
    for (const auto& symbol : symbols) {
      if (QStringView(source_).mid(at_).startsWith(symbol)) {
        at_ += 2;
        return {Token::Symbol, symbol, start};
      }
    }
    if (QStringLiteral("()[]{},.=<>!-").contains(c)) {
      ++at_;
      return {Token::Symbol, QString(c), start};
    }
    fail(QStringLiteral("Unexpected character '%1'").arg(c));
  }

  // Starts on the opening quote and leaves at_ behind the closing one. After a backslash, n, r and
  // t become control characters and any other character stands for itself, which is how a quote or
  // a backslash gets into the text. Specifiers are not looked for here, so "%@" within quotes
  // remains text.
  QString quoted(QChar quote) {
    QString text;
    ++at_;
    while (at_ < source_.size() && source_[at_] != quote) {
      QChar c = source_[at_++];
      if (c == u'\\') {
        // Text that ends right after a backslash leaves the loop with at_ at the end and is
        // reported as unterminated below.
        if (at_ >= source_.size()) break;
        const QChar escaped = source_[at_++];
        switch (escaped.unicode()) {
          case 'n': c = u'\n'; break;
          case 'r': c = u'\r'; break;
          case 't': c = u'\t'; break;
          default: c = escaped;
        }
      }
      text += c;
    }
    if (at_ >= source_.size()) fail(QStringLiteral("Unterminated text"));
    ++at_;
    return text;
  }

  QString number() {
    const int start = at_;
    while (at_ < source_.size() && source_[at_].isDigit()) ++at_;
    // The dot belongs to the number only if a digit follows; otherwise it is left to become a
    // symbol of its own.
    if (at_ + 1 < source_.size() && source_[at_] == u'.' && source_[at_ + 1].isDigit()) {
      ++at_;
      while (at_ < source_.size() && source_[at_].isDigit()) ++at_;
    }
    if (at_ < source_.size() && (source_[at_] == u'e' || source_[at_] == u'E')) {
      // Looks ahead without moving at_, so an "e" is taken only when digits follow: "2e-3" is one
      // number, while "2e" gives the number 2 and then the word "e".
      int look = at_ + 1;
      if (look < source_.size() && (source_[look] == u'+' || source_[look] == u'-')) ++look;
      if (look < source_.size() && source_[look].isDigit()) {
        at_ = look;
        while (at_ < source_.size() && source_[at_].isDigit()) ++at_;
      }
    }
    return source_.mid(start, at_ - start);
  }

  QString argument() {
    static const QStringList specs = {QStringLiteral("%lld"), QStringLiteral("%ld"), QStringLiteral("%lf"),
                                      QStringLiteral("%hd"),  QStringLiteral("%K"),  QStringLiteral("%@"),
                                      QStringLiteral("%d"),   QStringLiteral("%i"),  QStringLiteral("%f")};
    // No specifier in the list is the beginning of another, so their order does not matter. A new
    // one that extends an existing one would have to come before it.
    for (const auto& spec : specs) {
      if (QStringView(source_).mid(at_).startsWith(spec)) {
        at_ += int(spec.size());
        return spec;
      }
    }
    fail(QStringLiteral("Unsupported format specifier"));
  }

  const QString& source_;
  int at_ = 0;
};

// Recursive descent over the lexemes, where each parse method consumes exactly its own construct
// and leaves at_ on the lexeme after it. An instance parses one text once: at_, nextArgument_ and
// depth_ are not reset.
class Parser {
 public:
  Parser(const QString& source, const QVariantList& arguments)
      : source_(source), lexemes_(Lexer(source).run()), arguments_(arguments) {}

  Predicate run() {
    Predicate predicate = parseOr();
    // parseOr() stops quietly at the first lexeme it cannot use, so leftovers such as a second ")"
    // are caught only here.
    if (peek().token != Token::End) fail(QStringLiteral("Unexpected text"));
    if (nextArgument_ != arguments_.size())
      fail(QStringLiteral("%1 arguments given, %2 used").arg(arguments_.size()).arg(nextArgument_));
    return predicate;
  }

 private:
  [[noreturn]] void fail(const QString& message) const {
    throw ObjectStoreError(ObjectStoreError::Code::InvalidPredicate,
                           QStringLiteral("%1 at offset %2 in \"%3\"").arg(message).arg(peek().position).arg(source_));
  }

  // Beyond the end both peek() and take() keep giving the End lexeme, so no caller has to check
  // the range. The returned reference stays valid after take(), because the list does not change
  // once the Parser is built.
  const Lexeme& peek(int ahead = 0) const { return lexemes_[qMin(at_ + ahead, int(lexemes_.size()) - 1)]; }
  Lexeme take() { return lexemes_[qMin(at_++, int(lexemes_.size()) - 1)]; }

  // Keywords match in any case, so "and" works like "AND".
  bool isWord(const Lexeme& lexeme, const char* word) const {
    return lexeme.token == Token::Word && lexeme.text.compare(QLatin1String(word), Qt::CaseInsensitive) == 0;
  }
  bool isSymbol(const Lexeme& lexeme, const char* symbol) const {
    return lexeme.token == Token::Symbol && lexeme.text == QLatin1String(symbol);
  }
  void expectSymbol(const char* symbol) {
    if (!isSymbol(peek(), symbol)) fail(QStringLiteral("Expected '%1'").arg(QLatin1String(symbol)));
    take();
  }

  // The set also holds words that no rule here parses, such as LIKE, BETWEEN and SIZE. A key with
  // one of these names, in any case, has to be escaped: "#size".
  static bool isReserved(const QString& word) {
    static const QSet<QString> reserved = {"AND",     "OR",      "NOT",      "ANY",           "SOME",           "ALL",
                                           "NONE",    "IN",      "CONTAINS", "BEGINSWITH",    "ENDSWITH",       "LIKE",
                                           "MATCHES", "BETWEEN", "SUBQUERY", "NIL",           "NULL",           "YES",
                                           "NO",      "TRUE",    "FALSE",    "TRUEPREDICATE", "FALSEPREDICATE", "SELF",
                                           "CAST",    "FIRST",   "LAST",     "SIZE"};
    return reserved.contains(word.toUpper());
  }

  // Counts one level of nesting while it lives.
  struct NestingGuard {
    Parser& parser;
    explicit NestingGuard(Parser& p) : parser(p) {
      // The outermost parseOr() uses the first level, so 99 nested parentheses pass and the 100th
      // throws. When the constructor throws, the destructor does not run and depth_ stays raised,
      // which is harmless because the exception ends this Parser's work.
      if (++parser.depth_ > kMaxNesting)
        parser.fail(QStringLiteral("Nested more than %1 levels deep").arg(kMaxNesting));
    }
    ~NestingGuard() { --parser.depth_; }
  };

  Predicate parseOr() {
    const NestingGuard nesting(*this);
    // Members of one OR chain go into a single flat compound. AND binds tighter, as it is parsed
    // one level down: "a == 1 OR b == 2 AND c == 3" becomes OR(a == 1, AND(b == 2, c == 3)).
    QList<Predicate> members = {parseAnd()};
    while (isWord(peek(), "OR") || isSymbol(peek(), "||")) {
      take();
      members.append(parseAnd());
    }
    // A lone member is returned unwrapped, so parentheses around one comparison leave no trace in
    // the tree.
    return members.size() == 1 ? members.first() : Predicate::orPredicate(members);
  }

  Predicate parseAnd() {
    QList<Predicate> members = {parseNot()};
    while (isWord(peek(), "AND") || isSymbol(peek(), "&&")) {
      take();
      members.append(parseNot());
    }
    return members.size() == 1 ? members.first() : Predicate::andPredicate(members);
  }

  Predicate parseNot() {
    if (isWord(peek(), "NOT") || isSymbol(peek(), "!")) {
      // A chain of NOTs recurses here without passing through parseOr(), so it needs a guard of
      // its own. NOT takes only what follows directly: in "NOT a == 1 AND b == 2" it negates the
      // first comparison alone.
      const NestingGuard nesting(*this);
      take();
      return Predicate::notPredicate(parseNot());
    }
    return parsePrimary();
  }

  Predicate parsePrimary() {
    // In this position a parenthesis always opens a predicate, never a value, so "(a) == 1" is
    // rejected.
    if (isSymbol(peek(), "(")) {
      take();
      Predicate inner = parseOr();
      expectSymbol(")");
      return inner;
    }
    if (isWord(peek(), "TRUEPREDICATE")) {
      take();
      return Predicate::truePredicate();
    }
    if (isWord(peek(), "FALSEPREDICATE")) {
      take();
      return Predicate::falsePredicate();
    }
    return parseComparison();
  }

  Predicate parseComparison() {
    auto quantifier = Predicate::Quantifier::Direct;
    // SOME is accepted as another spelling of ANY.
    if (isWord(peek(), "ANY") || isWord(peek(), "SOME")) {
      take();
      quantifier = Predicate::Quantifier::Any;
    } else if (isWord(peek(), "ALL") || isWord(peek(), "NONE")) {
      fail(QStringLiteral("Unsupported quantifier"));
    }
    const Expression left = parseExpression();
    const Predicate::Operator op = parseOperator();
    const int options = parseOptions();
    const Expression right = parseExpression();
    return Predicate::comparison(left, op, right, options, quantifier);
  }

  Predicate::Operator parseOperator() {
    const Lexeme lexeme = take();
    if (lexeme.token == Token::Symbol) {
      const QString& s = lexeme.text;
      if (s == "==" || s == "=") return Predicate::Operator::Equal;
      if (s == "!=" || s == "<>") return Predicate::Operator::NotEqual;
      if (s == "<") return Predicate::Operator::Less;
      if (s == "<=" || s == "=<") return Predicate::Operator::LessOrEqual;
      if (s == ">") return Predicate::Operator::Greater;
      if (s == ">=" || s == "=>") return Predicate::Operator::GreaterOrEqual;
    }
    if (isWord(lexeme, "CONTAINS")) return Predicate::Operator::Contains;
    if (isWord(lexeme, "BEGINSWITH")) return Predicate::Operator::BeginsWith;
    if (isWord(lexeme, "IN")) return Predicate::Operator::In;
    // Steps back so that fail(), which reports the position of peek(), points at the offending
    // lexeme and not at the one after it.
    --at_;
    fail(QStringLiteral("Expected a comparison operator"));
  }

  int parseOptions() {
    if (!isSymbol(peek(), "[")) return Predicate::NoOptions;
    take();
    // The Lexer delivers "cd" as one word, so the letters are checked one by one; their order,
    // case and repetition make no difference.
    const Lexeme flags = take();
    int options = Predicate::NoOptions;
    if (flags.token != Token::Word) fail(QStringLiteral("Expected comparison options"));
    for (QChar c : flags.text) {
      if (c == u'c' || c == u'C')
        options |= Predicate::CaseInsensitive;
      else if (c == u'd' || c == u'D')
        options |= Predicate::DiacriticInsensitive;
      else
        fail(QStringLiteral("Unsupported comparison option '%1'").arg(c));
    }
    expectSymbol("]");
    return options;
  }

  Expression parseExpression() {
    Expression expression = parseTerm();
    while (isSymbol(peek(), ".")) {
      take();
      const Lexeme member = take();
      if (member.token == Token::Word && member.text.compare(QLatin1String("@count"), Qt::CaseInsensitive) == 0) {
        expression = Expression::count(expression);
        // Nothing may follow @count, so a further "." is left in place and fails in the caller.
        break;
      }
      // Only a key path can be extended by a key, while @count, handled above, may also follow a
      // SUBQUERY. A path from %K can grow here too: "%K.name" with "catalogPart" gives
      // "catalogPart.name".
      if (member.token != Token::Word || member.text.startsWith(u'@') || expression.kind() != Expression::Kind::KeyPath)
        fail(QStringLiteral("Expected a key"));
      expression = Expression::keyPath(expression.keyPath() + u'.' + keyName(member));
    }
    return expression;
  }

  QString keyName(const Lexeme& lexeme) {
    if (lexeme.text.startsWith(u'#')) return lexeme.text.mid(1);
    if (isReserved(lexeme.text)) fail(QStringLiteral("Reserved word \"%1\" used as a key").arg(lexeme.text));
    return lexeme.text;
  }

  Expression parseTerm() {
    const Lexeme& lexeme = peek();
    switch (lexeme.token) {
      case Token::Text: return Expression::constant(take().text);
      case Token::Number: return Expression::constant(numberValue(take().text, false));
      // The Lexer dropped the "$"; it is put back because a leading "$" is what marks the first
      // component as a variable.
      case Token::Variable: return Expression::keyPath(u'$' + take().text);
      case Token::Argument: return argumentExpression(take().text);
      case Token::Symbol:
        // The minus is only the sign of a number literal, since the grammar has no arithmetic;
        // before anything else it is an error.
        if (isSymbol(lexeme, "-") && peek(1).token == Token::Number) {
          take();
          return Expression::constant(numberValue(take().text, true));
        }
        if (isSymbol(lexeme, "{")) return Expression::constant(parseList());
        break;
      case Token::Word: return parseWordTerm();
      case Token::End: break;
    }
    fail(QStringLiteral("Expected a value or key path"));
  }

  Expression parseWordTerm() {
    const Lexeme& lexeme = peek();
    if (isWord(lexeme, "nil") || isWord(lexeme, "NULL")) {
      take();
      return Expression::constant(QVariant());
    }
    if (isWord(lexeme, "YES") || isWord(lexeme, "TRUE")) {
      take();
      return Expression::constant(true);
    }
    if (isWord(lexeme, "NO") || isWord(lexeme, "FALSE")) {
      take();
      return Expression::constant(false);
    }
    if (isWord(lexeme, "SELF")) {
      take();
      return Expression::keyPath(QStringLiteral("SELF"));
    }
    if (isWord(lexeme, "SUBQUERY")) return parseSubquery();
    if (isWord(lexeme, "CAST")) return Expression::constant(parseCast());
    // Reserved words with no meaning in this place end up here and are refused by keyName(), while
    // an escaped word passes all the keyword tests above and arrives as a key.
    return Expression::keyPath(keyName(take()));
  }

  Expression parseSubquery() {
    // Its collection is an expression, which may be another SUBQUERY.
    const NestingGuard nesting(*this);
    take();
    expectSymbol("(");
    const Expression collection = parseExpression();
    if (collection.kind() != Expression::Kind::KeyPath) fail(QStringLiteral("SUBQUERY needs a key path"));
    expectSymbol(",");
    if (peek().token != Token::Variable) fail(QStringLiteral("Expected a SUBQUERY variable"));
    const QString variable = take().text;
    expectSymbol(",");
    // A complete predicate, parsed from the OR level, so it may contain further SUBQUERYs; each of
    // them adds to the nesting depth.
    const Predicate predicate = parseOr();
    expectSymbol(")");
    return Expression::subquery(collection, variable, predicate);
  }

  QVariant parseCast() {
    take();
    expectSymbol("(");
    const Lexeme value = take();
    bool negative = false;
    // value keeps the first lexeme and number the digits after a possible minus. A negative number
    // therefore leaves "-" in value, which none of the text casts below accepts.
    Lexeme number = value;
    if (isSymbol(value, "-") && peek().token == Token::Number) {
      negative = true;
      number = take();
    }
    expectSymbol(",");
    const Lexeme type = take();
    expectSymbol(")");
    if (type.token != Token::Text) fail(QStringLiteral("Expected a type name in CAST"));
    if (type.text == QLatin1String("NSDate")) {
      if (number.token == Token::Number) {
        const double seconds = numberValue(number.text, negative).toDouble();
        // Moves from the 2001 to the 1970 epoch and then to milliseconds: CAST(1.5, "NSDate")
        // gives (1.5 + 978307200) * 1000 = 978307201500. Rounding keeps a product that falls just
        // below a whole millisecond from losing one in the integer conversion.
        const double msecs = std::round((seconds + double(kReferenceDateOffsetSeconds)) * 1000.0);
        // QDateTime keeps milliseconds in 64 bits; stay well inside that range.
        if (!std::isfinite(msecs) || std::fabs(msecs) > 9.0e18) fail(QStringLiteral("Date out of range in CAST"));
        const QDateTime date = QDateTime::fromMSecsSinceEpoch(qint64(msecs), Qt::UTC);
        if (!date.isValid()) fail(QStringLiteral("Date out of range in CAST"));
        return date;
      }
      const auto date = QDateTime::fromString(value.text, Qt::ISODateWithMs);
      // Converted to UTC because date constants are held in UTC, whatever offset the text had.
      if (value.token == Token::Text && date.isValid()) return date.toUTC();
    } else if (value.token == Token::Text) {
      if (type.text == QLatin1String("UUID")) {
        const QUuid uuid(value.text);
        // A null QUuid is how Qt reports text it could not parse; like the other failed
        // conversions, it falls through to the error at the end.
        if (!uuid.isNull()) return uuid;
      } else if (type.text == QLatin1String("NSData")) {
        // Strict decoding: by default Qt skips characters outside the Base64 alphabet, which would
        // turn damaged text into different bytes without an error.
        auto decoded = QByteArray::fromBase64Encoding(value.text.toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
        if (decoded) return *decoded;
      } else if (type.text == QLatin1String("NSDecimalNumber")) {
        // The decimal is read from quoted text, so its digits do not pass through a double. An
        // unquoted number is accepted for dates only.
        const auto decimal = Decimal::fromString(value.text);
        if (decimal) return QVariant::fromValue(*decimal);
      } else if (type.text == QLatin1String("ObjectID")) {
        const auto id = ObjectID::fromUriText(value.text);
        if (!id.isNull()) return QVariant::fromValue(id);
      }
    }
    fail(QStringLiteral("Unsupported CAST"));
  }

  QVariant parseList() {
    // An inner list is parsed in full before it is refused below, so a run of opening braces would
    // recurse without limit if this level were not counted.
    const NestingGuard nesting(*this);
    expectSymbol("{");
    QVariantList members;
    if (!isSymbol(peek(), "}")) {
      for (;;) {
        // Takes a term and not a full expression, so no dotted path can occur. A %@ argument is
        // fine as long as it is not itself a list. After a comma a member is required, which makes
        // "{1,}" an error, while "{}" gives an empty list.
        const Expression member = parseTerm();
        if (member.kind() != Expression::Kind::Constant || member.constantValue().typeId() == QMetaType::QVariantList)
          fail(QStringLiteral("A list holds constants only"));
        members.append(member.constantValue());
        if (!isSymbol(peek(), ",")) break;
        take();
      }
    }
    expectSymbol("}");
    return members;
  }

  QVariant numberValue(const QString& text, bool negative) {
    // The sign is joined on before the conversion, because -9223372036854775808 fits in a qint64
    // although its digits alone do not.
    const QString signedText = negative ? u'-' + text : text;
    bool ok = false;
    if (!text.contains(u'.') && !text.contains(u'e') && !text.contains(u'E')) {
      const qint64 integer = signedText.toLongLong(&ok);
      // An integer too large for qint64 falls through and becomes a double, so 9223372036854775808
      // is accepted with a double's precision. A number beyond the range of double fails below.
      if (ok) return QVariant::fromValue(integer);
    }
    const double number = signedText.toDouble(&ok);
    if (!ok) fail(QStringLiteral("Malformed number"));
    return number;
  }

  // Hands out the arguments strictly in sequence, each one once; an argument needed in two places
  // has to be passed twice.
  QVariant nextArgumentValue() {
    if (nextArgument_ >= arguments_.size()) fail(QStringLiteral("Missing argument"));
    return arguments_[nextArgument_++];
  }

  Expression argumentExpression(const QString& spec) {
    const QVariant value = nextArgumentValue();
    if (spec == QLatin1String("%K")) {
      if (value.typeId() != QMetaType::QString) fail(QStringLiteral("%K needs a key path text"));
      return keyPathArgument(value.toString());
    }
    if (spec == QLatin1String("%@")) return Expression::constant(value);
    if (spec == QLatin1String("%f") || spec == QLatin1String("%lf")) {
      bool ok = false;
      const double number = value.toDouble(&ok);
      // QVariant would also convert a text such as "5" to a double, so texts are refused
      // explicitly.
      if (!ok || value.typeId() == QMetaType::QString) fail(QStringLiteral("%f needs a number"));
      return Expression::constant(number);
    }
    // Going through Expression::constant() first brings the integer types to qint64, so a single
    // type check is enough. A bool is let through and becomes 0 or 1; a double is refused even
    // when it is whole.
    const auto normalized = Expression::constant(value).constantValue();
    if (normalized.typeId() != QMetaType::LongLong && normalized.typeId() != QMetaType::Bool)
      fail(QStringLiteral("%1 needs an integer").arg(spec));
    return Expression::constant(QVariant::fromValue(normalized.toLongLong()));
  }

  // A %K argument may end in ".@count" ("partInventoryEntries.@count").
  Expression keyPathArgument(const QString& path) {
    static const QString countSuffix = QStringLiteral(".@count");
    // Cuts off the suffix and wraps what is left: "partInventoryEntries.@count" becomes the count
    // of the key path "partInventoryEntries".
    if (path.endsWith(countSuffix)) return Expression::count(keyPathArgument(path.chopped(countSuffix.size())));
    // Every component is checked against the reserved words, so "SELF" cannot be passed through
    // %K.
    for (const auto& component : path.split(u'.'))
      if (isReserved(component)) fail(QStringLiteral("Reserved word \"%1\" used as a key").arg(component));
    return Expression::keyPath(path);
  }

  // This and arguments_ are references, so both must outlive the Parser; fromFormat() ensures that
  // by using it within a single expression.
  const QString& source_;
  QList<Lexeme> lexemes_;
  const QVariantList& arguments_;
  int at_ = 0;
  int nextArgument_ = 0;
  int depth_ = 0;
};

}  // namespace

// Lexing happens in the Parser's constructor, so a bad character anywhere in the text is reported
// before any syntax or argument error.
Predicate Predicate::fromFormat(const QString& format, const QVariantList& arguments) {
  return Parser(format, arguments).run();
}

}  // namespace pellworth
