/*
 * Builds filter conditions as trees of predicates and expressions and prints them back as text.
 * The factory functions check the parts they are given, throw ObjectStoreError for a malformed
 * one, and store the rest in a Data node that nothing here alters afterwards. A comparison holds
 * two expressions and a SUBQUERY expression holds a predicate, so the two format() methods recurse
 * through each other. comparisonSides() brings a comparison into one shape, whose left side is
 * never a constant.
 */
#include "ObjectStore/Predicate.h"

#include "ObjectStore/ObjectStoreError.h"
#include "ObjectStore/PredicateValue.h"

#include <QRegularExpression>

namespace pellworth {

// The kind decides which fields carry meaning. The others keep their defaults, so an accessor
// called on the wrong kind returns something empty, or a true predicate, instead of failing.
struct Expression::Data {
  Kind kind = Kind::Constant;
  QStringList components;
  QVariant constant;
  QString variable;
  std::shared_ptr<Expression> operand;   // Subquery collection, Count operand
  std::shared_ptr<Predicate> predicate;  // Subquery
};

struct Predicate::Data {
  Kind kind = Kind::True;
  QList<Predicate> subpredicates;
  Expression left;
  Expression right;
  Operator op = Operator::Equal;
  int options = NoOptions;
  Quantifier quantifier = Quantifier::Direct;
};

namespace {

[[noreturn]] void invalid(const QString& message) {
  throw ObjectStoreError(ObjectStoreError::Code::InvalidPredicate, message);
}

// The $ prefix marks a SUBQUERY variable and may only start a path: $x.name passes, name.$x does
// not.
bool isKeyPathComponent(const QString& component, bool first) {
  static const QRegularExpression identifier(QStringLiteral("^\\$?[A-Za-z_][A-Za-z0-9_]*$"));
  if (!identifier.match(component).hasMatch()) return false;
  return first || !component.startsWith(u'$');
}

}  // namespace

Expression Expression::keyPath(const QString& path) {
  auto data = std::make_shared<Data>();
  data->kind = Kind::KeyPath;
  // split() keeps empty parts, so an empty path, a..b and a trailing dot each yield an empty
  // component that the check below rejects.
  data->components = path.split(u'.');
  for (int i = 0; i < data->components.size(); ++i)
    if (!isKeyPathComponent(data->components[i], i == 0))
      invalid(QStringLiteral("Malformed key path \"%1\"").arg(path));
  Expression expression;
  expression.d_ = std::move(data);
  return expression;
}

// The value is normalised once, here, so comparison() and format() see the normalised form and not
// the caller's original type.
Expression Expression::constant(const QVariant& value) {
  auto data = std::make_shared<Data>();
  data->kind = Kind::Constant;
  data->constant = normalizedPredicateValue(value);
  Expression expression;
  expression.d_ = std::move(data);
  return expression;
}

// The variable is passed and stored without its $, which is added for the check and again in
// format(). Passing $x would test $$x and throw.
Expression Expression::subquery(const Expression& collection, const QString& variable, const Predicate& predicate) {
  if (collection.kind() != Kind::KeyPath) invalid(QStringLiteral("SUBQUERY needs a key path as its collection"));
  if (!isKeyPathComponent(QLatin1Char('$') + variable, true))
    invalid(QStringLiteral("Malformed SUBQUERY variable \"%1\"").arg(variable));
  auto data = std::make_shared<Data>();
  data->kind = Kind::Subquery;
  data->operand = std::make_shared<Expression>(collection);
  data->variable = variable;
  data->predicate = std::make_shared<Predicate>(predicate);
  Expression expression;
  expression.d_ = std::move(data);
  return expression;
}

// A constant, or an expression that is already a count, is refused.
Expression Expression::count(const Expression& of) {
  if (of.kind() != Kind::KeyPath && of.kind() != Kind::Subquery)
    invalid(QStringLiteral("@count needs a key path or a SUBQUERY"));
  auto data = std::make_shared<Data>();
  data->kind = Kind::Count;
  data->operand = std::make_shared<Expression>(of);
  Expression expression;
  expression.d_ = std::move(data);
  return expression;
}

// A default-constructed Expression has no node and reads as a constant holding an invalid
// QVariant; the accessors below fall back to shared empty values for the same case.
Expression::Kind Expression::kind() const { return d_ ? d_->kind : Kind::Constant; }

const QStringList& Expression::keyPathComponents() const {
  static const QStringList none;
  return d_ ? d_->components : none;
}

QString Expression::keyPath() const { return keyPathComponents().join(u'.'); }

const QVariant& Expression::constantValue() const {
  static const QVariant nil;
  return d_ ? d_->constant : nil;
}

const Expression& Expression::operand() const {
  static const Expression none;
  return d_ && d_->operand ? *d_->operand : none;
}

const QString& Expression::variable() const {
  static const QString none;
  return d_ ? d_->variable : none;
}

const Predicate& Expression::subpredicate() const {
  static const Predicate none;
  return d_ && d_->predicate ? *d_->predicate : none;
}

QString Expression::format() const {
  switch (kind()) {
    case Kind::KeyPath: return keyPath();
    case Kind::Constant: return predicateValueFormat(constantValue());
    case Kind::Subquery:
      // arg() with three strings substitutes them in one pass, so a %2 inside the collection or
      // predicate text is not mistaken for a placeholder.
      return QStringLiteral("SUBQUERY(%1, $%2, %3)").arg(operand().format(), variable(), subpredicate().format());
    case Kind::Count: return operand().format() + QStringLiteral(".@count");
  }
  return {};
}

// Data's default kind makes this the true predicate. Its two expressions start without nodes of
// their own, so building it does not recurse.
Predicate::Predicate() : d_(std::make_shared<Data>()) {}

Predicate Predicate::truePredicate() { return Predicate(); }

Predicate Predicate::falsePredicate() { return compound(Kind::False, {}); }

Predicate Predicate::andPredicate(const QList<Predicate>& subpredicates) { return compound(Kind::And, subpredicates); }

Predicate Predicate::orPredicate(const QList<Predicate>& subpredicates) { return compound(Kind::Or, subpredicates); }

Predicate Predicate::notPredicate(const Predicate& subpredicate) { return compound(Kind::Not, {subpredicate}); }

// Takes the members as given: an empty list is allowed for And and Or, while Not needs one member,
// which format() reads unchecked.
Predicate Predicate::compound(Kind kind, const QList<Predicate>& subpredicates) {
  auto data = std::make_shared<Data>();
  data->kind = kind;
  data->subpredicates = subpredicates;
  Predicate predicate;
  predicate.d_ = std::move(data);
  return predicate;
}

Predicate Predicate::comparison(const Expression& left, Operator op, const Expression& right, int options,
                                Quantifier quantifier) {
  // A SUBQUERY yields a collection, not a value to compare; wrapped by count() its kind is Count
  // and it passes.
  if (left.kind() == Expression::Kind::Subquery || right.kind() == Expression::Kind::Subquery)
    invalid(QStringLiteral("A SUBQUERY can only be counted"));
  if (quantifier == Quantifier::Any && left.kind() != Expression::Kind::KeyPath)
    invalid(QStringLiteral("ANY needs a key path on its left side"));
  // Only a constant can be checked for being a list at this point. A key path on the right goes
  // through, since its type is not known from the expression alone.
  if (op == Operator::In && right.kind() == Expression::Kind::Constant &&
      right.constantValue().typeId() != QMetaType::QVariantList)
    invalid(QStringLiteral("IN needs a list on its right side"));
  auto data = std::make_shared<Data>();
  data->kind = Kind::Comparison;
  data->left = left;
  data->op = op;
  data->right = right;
  // Bits other than these two are dropped without an error.
  data->options = options & (CaseInsensitive | DiacriticInsensitive);
  data->quantifier = quantifier;
  Predicate predicate;
  predicate.d_ = std::move(data);
  return predicate;
}

// Unlike Expression's, these accessors read d_ without a null check: the default constructor fills
// it, and compound() and comparison() replace it with another node.
Predicate::Kind Predicate::kind() const { return d_->kind; }
const QList<Predicate>& Predicate::subpredicates() const { return d_->subpredicates; }
const Expression& Predicate::leftExpression() const { return d_->left; }
const Expression& Predicate::rightExpression() const { return d_->right; }
Predicate::Operator Predicate::comparisonOperator() const { return d_->op; }
int Predicate::options() const { return d_->options; }
Predicate::Quantifier Predicate::quantifier() const { return d_->quantifier; }

QString operatorText(Predicate::Operator op) {
  switch (op) {
    case Predicate::Operator::Equal: return QStringLiteral("==");
    case Predicate::Operator::NotEqual: return QStringLiteral("!=");
    case Predicate::Operator::Less: return QStringLiteral("<");
    case Predicate::Operator::LessOrEqual: return QStringLiteral("<=");
    case Predicate::Operator::Greater: return QStringLiteral(">");
    case Predicate::Operator::GreaterOrEqual: return QStringLiteral(">=");
    case Predicate::Operator::Contains: return QStringLiteral("CONTAINS");
    case Predicate::Operator::BeginsWith: return QStringLiteral("BEGINSWITH");
    case Predicate::Operator::In: return QStringLiteral("IN");
  }
  return {};
}

// The operator that keeps a comparison's meaning when its sides change places. CONTAINS,
// BEGINSWITH and IN have none, as their sides play different roles.
std::optional<Predicate::Operator> mirroredOperator(Predicate::Operator op) {
  switch (op) {
    case Predicate::Operator::Less: return Predicate::Operator::Greater;
    case Predicate::Operator::LessOrEqual: return Predicate::Operator::GreaterOrEqual;
    case Predicate::Operator::Greater: return Predicate::Operator::Less;
    case Predicate::Operator::GreaterOrEqual: return Predicate::Operator::LessOrEqual;
    case Predicate::Operator::Equal:
    case Predicate::Operator::NotEqual: return op;
    default: return std::nullopt;
  }
}

// Moves a lone constant to the right and mirrors the operator, so 5 < age becomes age > 5. Two key
// paths keep their order. A constant before CONTAINS, BEGINSWITH or IN throws when the other side
// is not constant, because no mirrored operator exists.
ComparisonSides comparisonSides(const Predicate& comparison) {
  ComparisonSides sides{comparison.leftExpression(), comparison.rightExpression(), comparison.comparisonOperator()};
  if (sides.left.kind() == Expression::Kind::Constant && sides.right.kind() != Expression::Kind::Constant) {
    std::swap(sides.left, sides.right);
    const auto mirrored = mirroredOperator(sides.op);
    if (!mirrored) invalid(QStringLiteral("\"%1\" needs a key path on its left side").arg(comparison.format()));
    sides.op = *mirrored;
  }
  // After the swap, a constant on the left means that both sides are constants.
  if (sides.left.kind() == Expression::Kind::Constant)
    invalid(QStringLiteral("Cannot compare \"%1\"").arg(sides.left.format()));
  return sides;
}

namespace {

QString optionsText(int options) {
  if (options == Predicate::NoOptions) return {};
  QString text = QStringLiteral("[");
  if (options & Predicate::CaseInsensitive) text += u'c';
  if (options & Predicate::DiacriticInsensitive) text += u'd';
  return text + u']';
}

// Members of a compound are parenthesised when they print as compounds themselves, so the
// text parses back to the same tree.
QString memberFormat(const Predicate& member) {
  const auto kind = member.kind();
  const bool grouped =
      (kind == Predicate::Kind::And || kind == Predicate::Kind::Or) && member.subpredicates().size() > 1;
  return grouped ? u'(' + member.format() + u')' : member.format();
}

}  // namespace

QString Predicate::format() const {
  switch (kind()) {
    case Kind::True: return QStringLiteral("TRUEPREDICATE");
    case Kind::False: return QStringLiteral("FALSEPREDICATE");
    // The parentheses are unconditional, so the negation covers a whole compound: NOT (a AND b).
    case Kind::Not: return QStringLiteral("NOT (%1)").arg(subpredicates().first().format());
    case Kind::And:
    case Kind::Or: {
      // With no members, And holds and Or does not, the usual meaning of an empty conjunction and
      // disjunction.
      if (subpredicates().isEmpty())
        return kind() == Kind::And ? QStringLiteral("TRUEPREDICATE") : QStringLiteral("FALSEPREDICATE");
      if (subpredicates().size() == 1) return subpredicates().first().format();
      QStringList members;
      for (const auto& member : subpredicates()) members.append(memberFormat(member));
      return members.join(kind() == Kind::And ? QStringLiteral(" AND ") : QStringLiteral(" OR "));
    }
    case Kind::Comparison: {
      QString text = quantifier() == Quantifier::Any ? QStringLiteral("ANY ") : QString();
      // The options follow the operator without a space, as in CONTAINS[cd].
      return text + leftExpression().format() + u' ' + operatorText(comparisonOperator()) + optionsText(options()) +
             u' ' + rightExpression().format();
    }
  }
  return {};
}

}  // namespace pellworth
