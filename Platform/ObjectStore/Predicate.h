#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <memory>
#include <optional>

namespace pellworth {

class Predicate;

// One side of a comparison: a key path ("catalogSet.setNumber", "$p.catalogPart.name", "SELF"),
// a constant, a SUBQUERY over a to-many key path, or the @count of a to-many key path or of
// a SUBQUERY.
//
// Constants hold normalised values: nil (an invalid QVariant), bool, qint64, double, QString,
// QDateTime (UTC), QUuid, QByteArray, Decimal, ObjectID, or a QVariantList of these.
class Expression {
 public:
  enum class Kind { KeyPath, Constant, Subquery, Count };

  static Expression keyPath(const QString& path);     // throws ObjectStoreError on a malformed path
  static Expression constant(const QVariant& value);  // throws ObjectStoreError on an unsupported type
  static Expression subquery(const Expression& collection, const QString& variable, const Predicate& predicate);
  static Expression count(const Expression& of);

  Kind kind() const;
  // KeyPath: the components; a path through a SUBQUERY variable starts with "$name".
  const QStringList& keyPathComponents() const;
  QString keyPath() const;
  const QVariant& constantValue() const;
  // Subquery: the collection key path, the variable name (without "$") and the predicate.
  // Count: operand() is the counted expression.
  const Expression& operand() const;
  const QString& variable() const;
  const Predicate& subpredicate() const;

  QString format() const;

 private:
  struct Data;
  std::shared_ptr<const Data> d_;
};

// A predicate in the object store's format language, parsed from format text with arguments:
//
//   Predicate::fromFormat("catalogSet.setNumber == %@ AND isTrashed == NO", {setNumber})
//   Predicate::fromFormat("%K CONTAINS[cd] %@", {keyPath, text})
//   Predicate::fromFormat("SUBQUERY(catalogSet.catalogSetParts, $p, $p.catalogColor.colorID == %d).@count > 0", {5})
//
// Grammar: AND/&&, OR/||, NOT/!, parentheses; comparisons == = != <> < <= =< > >= => CONTAINS
// BEGINSWITH IN, with [c] (case-insensitive), [d] (diacritic-insensitive) or [cd] folding applied
// the same way to both sides; ANY before a key path through a to-many relationship; nil/NULL,
// YES/NO/TRUE/FALSE, numbers, quoted texts, {lists}, TRUEPREDICATE and FALSEPREDICATE.
// Arguments: %K a key path text, %@ any constant (a QVariantList, QStringList or QList<int>
// for IN), %d/%i/%ld/%lld/%hd an integer, %f/%lf a number. A %@ inside quotes stays literal.
//
// Predicates are immutable values. format() prints the canonical text, which parses back to an
// equal predicate; two predicates are equal when their canonical texts are.
//
// Evaluation treats a missing value as failing every comparison except == nil and != with a
// value (so NOT (name CONTAINS "x") holds for an object without a name), and a text contains
// and begins with the empty text.
class Predicate {
 public:
  enum class Kind { True, False, Comparison, And, Or, Not };
  enum class Operator { Equal, NotEqual, Less, LessOrEqual, Greater, GreaterOrEqual, Contains, BeginsWith, In };
  enum Option { NoOptions = 0, CaseInsensitive = 1, DiacriticInsensitive = 2 };
  enum class Quantifier { Direct, Any };

  // The constant true predicate.
  Predicate();

  // Throws ObjectStoreError (InvalidPredicate) on a syntax error, a missing or surplus
  // argument, or an argument of the wrong kind.
  static Predicate fromFormat(const QString& format, const QVariantList& arguments = {});

  static Predicate truePredicate();
  static Predicate falsePredicate();
  // Compounds keep their members as given; an empty AND is true, an empty OR false.
  static Predicate andPredicate(const QList<Predicate>& subpredicates);
  static Predicate orPredicate(const QList<Predicate>& subpredicates);
  static Predicate notPredicate(const Predicate& subpredicate);
  static Predicate comparison(const Expression& left, Operator op, const Expression& right, int options = NoOptions,
                              Quantifier quantifier = Quantifier::Direct);

  Kind kind() const;
  bool isCompound() const { return kind() == Kind::And || kind() == Kind::Or || kind() == Kind::Not; }
  const QList<Predicate>& subpredicates() const;  // And, Or, Not (one member)

  // Comparison parts.
  const Expression& leftExpression() const;
  const Expression& rightExpression() const;
  Operator comparisonOperator() const;
  int options() const;
  Quantifier quantifier() const;

  QString format() const;

  friend bool operator==(const Predicate& a, const Predicate& b) { return a.format() == b.format(); }
  friend bool operator!=(const Predicate& a, const Predicate& b) { return !(a == b); }

 private:
  struct Data;
  static Predicate compound(Kind kind, const QList<Predicate>& subpredicates);
  std::shared_ptr<const Data> d_;
};

QString operatorText(Predicate::Operator op);
// The operator that says the same with its sides swapped ("5 < x" is "x > 5"); nullopt for
// CONTAINS, BEGINSWITH and IN, which have no mirror.
std::optional<Predicate::Operator> mirroredOperator(Predicate::Operator op);

// The sides of a comparison as the evaluator and the SQL compiler read them: a constant on the
// left swaps sides with the mirrored operator, so the left side is a key path or a count.
// Throws ObjectStoreError when the operator has no mirror or both sides are constants.
struct ComparisonSides {
  Expression left;
  Expression right;
  Predicate::Operator op;
};
ComparisonSides comparisonSides(const Predicate& comparison);

}  // namespace pellworth
