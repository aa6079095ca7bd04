/*
 * Decides whether a managed object satisfies a predicate, and how two objects sort, from the
 * values held in memory. evaluate() walks the predicate tree; at a comparison, values() turns each
 * side into typed Values, following relationships through the context, and matches() converts,
 * folds and compares them. count() sends SUBQUERY members back into evaluate() with the member
 * bound to a variable, so the walk is recursive. Variable bindings travel as parameters, and the
 * context reference is the only member. Wrong keys and mismatched kinds throw, while a missing
 * value is an ordinary result that matches() rules on.
 */
#include "ObjectStore/PredicateEvaluator.h"

#include "Decimal.h"
#include "ObjectStore/ManagedObjectContext.h"
#include "ObjectStore/ObjectStoreError.h"
#include "ObjectStore/StorageValue.h"
#include "ObjectStore/StoreCoordinator.h"
#include "ObjectStore/TextFolding.h"

#include <QDateTime>
#include <QUuid>

namespace pellworth {

using Operator = Predicate::Operator;

// One resolved side of a comparison together with what is needed to check its kind. An invalid
// QVariant in value means missing, yet type and entity stay filled in, so a nil relationship on
// the way does not hide a kind mismatch. The entity is set only for Kind::Object.
struct PredicateEvaluator::Value {
  enum class Kind { Attribute, Object, Count, Constant };
  Kind kind = Kind::Constant;
  QVariant value;  // accessor kind; an ObjectID for objects; qint64 for counts; a normalised constant
  AttributeType type = AttributeType::String;
  const EntityDescription* entity = nullptr;
};

namespace {

[[noreturn]] void invalid(const QString& message) {
  throw ObjectStoreError(ObjectStoreError::Code::InvalidPredicate, message);
}

[[noreturn]] void unknownKeyPath(const QStringList& path, const EntityDescription& entity) {
  throw ObjectStoreError(ObjectStoreError::Code::UnknownKeyPath,
                         QStringLiteral("Unknown key path \"%1\" on entity %2").arg(path.join(u'.'), entity.name()));
}

bool isDecimal(const QVariant& v) { return v.metaType() == QMetaType::fromType<Decimal>(); }

bool isIntegral(const QVariant& v) {
  const auto t = v.typeId();
  return t == QMetaType::Bool || t == QMetaType::Int || t == QMetaType::LongLong;
}

bool isNumber(const QVariant& v) { return isIntegral(v) || v.typeId() == QMetaType::Double || isDecimal(v); }

// A double goes through Decimal::fromDouble, and the integral kinds, bool included, through
// qint64, so YES compares as 1.
Decimal decimalOf(const QVariant& v) {
  if (isDecimal(v)) return v.value<Decimal>();
  if (v.typeId() == QMetaType::Double) return Decimal::fromDouble(v.toDouble());
  return Decimal(v.toLongLong());
}

template <class T>
int order(const T& a, const T& b) {
  return a < b ? -1 : (b < a ? 1 : 0);
}

// Both values present and of kinds that go together.
int compareValues(const QVariant& a, const QVariant& b) {
  // The kind of number decides the arithmetic. One Decimal lifts both sides to Decimal, and two
  // integers stay in qint64, because double cannot tell 9007199254740993 from 9007199254740992.
  // Only the remaining mixes with a double are compared as doubles.
  if (isNumber(a) && isNumber(b)) {
    if (isDecimal(a) || isDecimal(b)) return order(decimalOf(a), decimalOf(b));
    if (isIntegral(a) && isIntegral(b)) return order(a.toLongLong(), b.toLongLong());
    return order(a.toDouble(), b.toDouble());
  }
  switch (a.typeId()) {
    case QMetaType::QString: return order(a.toString(), b.toString());
    case QMetaType::QDateTime: return order(a.toDateTime().toMSecsSinceEpoch(), b.toDateTime().toMSecsSinceEpoch());
    case QMetaType::QUuid:
      // Orders by the hexadecimal text of the UUID, character by character, instead of relying on
      // QUuid's own operator<.
      return order(a.toUuid().toString(QUuid::WithoutBraces), b.toUuid().toString(QUuid::WithoutBraces));
    case QMetaType::QByteArray: return order(a.toByteArray(), b.toByteArray());
    default: break;
  }
  if (a.metaType() == QMetaType::fromType<ObjectID>() && b.metaType() == QMetaType::fromType<ObjectID>())
    return order(a.value<ObjectID>(), b.value<ObjectID>());
  return order(a.toString(), b.toString());
}

}  // namespace

bool PredicateEvaluator::evaluate(const Predicate& predicate, const ManagedObject& object) {
  return evaluate(predicate, object, {});
}

bool PredicateEvaluator::evaluate(const Predicate& p, const ManagedObject& object, const Variables& variables) {
  // And and Or stop at the first member that settles the result, so a kind error in a later member
  // is thrown only for objects that get that far. The loops also give the results for empty
  // compounds: true for And, false for Or.
  switch (p.kind()) {
    case Predicate::Kind::True: return true;
    case Predicate::Kind::False: return false;
    case Predicate::Kind::Not: return !evaluate(p.subpredicates().first(), object, variables);
    case Predicate::Kind::And:
      for (const auto& member : p.subpredicates())
        if (!evaluate(member, object, variables)) return false;
      return true;
    case Predicate::Kind::Or:
      for (const auto& member : p.subpredicates())
        if (evaluate(member, object, variables)) return true;
      return false;
    case Predicate::Kind::Comparison: return comparison(p, object, variables);
  }
  return false;
}

bool PredicateEvaluator::comparison(const Predicate& p, const ManagedObject& object, const Variables& variables) {
  // After this step a constant can only stand on the right: "5 < x" arrives here as x, Greater, 5.
  const auto [left, right, op] = comparisonSides(p);
  const bool any = p.quantifier() == Predicate::Quantifier::Any;
  const QList<Value> lefts = values(left, object, variables, any);
  // Resolved with any = false, which yields exactly one Value or throws, so rights.first() below
  // needs no check for an empty list.
  const QList<Value> rights = values(right, object, variables, false);
  // One matching value is enough. With ANY over an empty relationship there are no values at all,
  // so the comparison is false for every operator, != included.
  for (const auto& value : lefts)
    if (matches(value, op, p.options(), rights.first())) return true;
  return false;
}

QList<PredicateEvaluator::Value> PredicateEvaluator::values(const Expression& expression, const ManagedObject& object,
                                                            const Variables& variables, bool any) {
  switch (expression.kind()) {
    case Expression::Kind::KeyPath: return pathValues(expression.keyPathComponents(), object, variables, any);
    case Expression::Kind::Constant: return {Value{Value::Kind::Constant, expression.constantValue()}};
    case Expression::Kind::Count:
      // The count is typed Int32 so that matches() converts and checks the other side as it would
      // for an integer attribute.
      return {Value{Value::Kind::Count, QVariant::fromValue(count(expression.operand(), object, variables)),
                    AttributeType::Int32}};
    case Expression::Kind::Subquery: break;
  }
  invalid(QStringLiteral("A SUBQUERY can only be counted"));
}

// The values a key path reaches: one (possibly missing), or with `any` one per member reached
// through to-many steps.
QList<PredicateEvaluator::Value> PredicateEvaluator::pathValues(const QStringList& path, const ManagedObject& object,
                                                                const Variables& variables, bool any) {
  // The walk keeps two cursors: current, the object reached, which turns null after a missing
  // relationship, and entity, its description, which moves on regardless. For
  // "catalogSet.setNumber" with no catalogSet, current is null but entity is the destination
  // entity, so setNumber is still looked up and yields a missing value of its proper type.
  const ManagedObject* current = &object;
  ObjectPtr holder;  // keeps related objects alive while the walk uses them
  int index = 0;
  if (!path.isEmpty() && path.first().startsWith(u'$')) {
    // QHash::value gives a null pointer for an unknown name, which the next line turns into an
    // error. The variable's object then replaces the evaluated object as the start of the path.
    current = variables.value(path.first().mid(1));
    if (!current) invalid(QStringLiteral("Unknown variable %1").arg(path.first()));
    index = 1;
  } else if (!path.isEmpty() && path.first() == QLatin1String("SELF")) {
    index = 1;
  }
  const EntityDescription* entity = &current->entity();
  for (; index < path.size(); ++index) {
    const QString& name = path[index];
    const bool last = index == path.size() - 1;
    if (const auto* attribute = entity->attributeNamed(name)) {
      // An attribute has nothing behind it, so a path that goes on after one is as wrong as an
      // unknown name.
      if (!last) unknownKeyPath(path, object.entity());
      return {Value{Value::Kind::Attribute, current ? current->value(name) : QVariant(), attribute->type}};
    }
    const auto* relationship = entity->relationshipNamed(name);
    if (!relationship) unknownKeyPath(path, object.entity());
    const auto* target = context_.coordinator_->model().entityNamed(relationship->destinationEntity);
    if (relationship->toMany) {
      // Without ANY the caller expects a single value, which a to-many step cannot give.
      if (!any)
        invalid(QStringLiteral("The to-many key path \"%1\" needs ANY, @count or SUBQUERY").arg(path.join(u'.')));
      QList<Value> reached;
      if (!current) return reached;
      const QStringList rest = path.mid(index + 1);
      // Each member continues with the remaining components, and the lists are joined, so several
      // to-many steps in one path flatten into one list. If nothing remains, the empty path makes
      // the recursive call return the member itself as an object.
      for (const auto& member : current->objects(name)) reached += pathValues(rest, *member, variables, true);
      return reached;
    }
    const QVariant id = current ? current->value(name) : QVariant();
    // A path ending in a to-one relationship needs only the stored ID, so the related object is
    // not looked up.
    if (last) return {Value{Value::Kind::Object, id, AttributeType::String, target}};
    // The holder must own the object before current points to it, since current is a bare pointer.
    // An ID whose object is not found leaves current null and is treated like a missing
    // relationship.
    holder = id.isValid() ? context_.objectIfExists(id.value<ObjectID>()) : nullptr;
    current = holder.get();
    entity = target;
  }
  // Reached when no component is left to follow: an empty path, "SELF" or a variable alone, such
  // as "$p". The value is the starting object itself.
  return {Value{Value::Kind::Object, current ? QVariant::fromValue(current->objectID()) : QVariant(),
                AttributeType::String, entity}};
}

qint64 PredicateEvaluator::count(const Expression& counted, const ManagedObject& object, const Variables& variables) {
  const bool isSubquery = counted.kind() == Expression::Kind::Subquery;
  // For "catalogSet.catalogSetParts" the prefix is {"catalogSet"} and the last component is the
  // relationship to count. A path of one component has an empty prefix, so the evaluated object is
  // the owner.
  const QStringList path = (isSubquery ? counted.operand() : counted).keyPathComponents();
  // Walk the to-one prefix, then count the members of the final to-many step.
  const QStringList prefix = path.mid(0, path.size() - 1);
  const ManagedObject* owner = &object;
  ObjectPtr holder;
  if (!prefix.isEmpty()) {
    const QList<Value> reached = pathValues(prefix, object, variables, false);
    if (reached.first().kind != Value::Kind::Object)
      invalid(QStringLiteral("\"%1\" is no to-many relationship").arg(path.join(u'.')));
    const QVariant id = reached.first().value;
    holder = id.isValid() ? context_.objectIfExists(id.value<ObjectID>()) : nullptr;
    owner = holder.get();
    // A missing owner has no members, so "@count == 0" holds for it.
    if (!owner) return 0;
  }
  const auto* relationship = owner->entity().relationshipNamed(path.last());
  if (!relationship || !relationship->toMany)
    invalid(QStringLiteral("\"%1\" is no to-many relationship").arg(path.join(u'.')));
  const auto members = owner->objects(path.last());
  if (!isSubquery) return members.size();
  qint64 n = 0;
  for (const auto& member : members) {
    // Each member gets its own copy of the bindings. Outer variables stay visible inside a nested
    // SUBQUERY, and an inner variable of the same name hides the outer one without changing it.
    Variables inner = variables;
    inner.insert(counted.variable(), member.get());
    // The member is also passed as the evaluated object, so a key path without a variable inside
    // the SUBQUERY starts at the member, not at the outer object.
    if (evaluate(counted.subpredicate(), *member, inner)) ++n;
  }
  return n;
}

bool PredicateEvaluator::matches(const Value& left, Operator op, int options, const Value& right) {
  const bool leftIsObject = left.kind == Value::Kind::Object;
  const AttributeType type = left.kind == Value::Kind::Count ? AttributeType::Int32 : left.type;
  if (leftIsObject && op != Operator::Equal && op != Operator::NotEqual && op != Operator::In)
    invalid(QStringLiteral("Objects can only be compared with ==, != and IN"));
  if ((op == Operator::Contains || op == Operator::BeginsWith) &&
      (left.kind != Value::Kind::Attribute || left.type != AttributeType::String))
    invalid(QStringLiteral("%1 needs a text on its left side").arg(operatorText(op)));
  // Folding applies to text attributes alone; on numbers, dates, objects and counts the options
  // have no effect.
  const bool folds =
      options != Predicate::NoOptions && left.kind == Value::Kind::Attribute && type == AttributeType::String;

  // The right side in the kind of the left one.
  auto converted = [&](const QVariant& constant) -> QVariant {
    if (!constant.isValid()) return {};
    if (leftIsObject) {
      if (constant.metaType() != QMetaType::fromType<ObjectID>())
        invalid(QStringLiteral("An object can only be compared with an object"));
      // Entity names must be equal; an ID of another entity is an error, not merely an unequal
      // value.
      if (constant.value<ObjectID>().entityName() != left.entity->name())
        invalid(QStringLiteral("A %1 cannot be compared with a %2 object")
                    .arg(left.entity->name(), constant.value<ObjectID>().entityName()));
      return constant;
    }
    // The constant takes the type of the left side, so a constant that has no form in that type is
    // reported instead of silently never matching.
    const auto value = constantToValue(constant, type);
    if (!value)
      invalid(QStringLiteral("The value %1 cannot be compared with a %2")
                  .arg(Expression::constant(constant).format(), attributeTypeName(type)));
    return folds ? QVariant(foldedText(value->toString(), options)) : *value;
  };
  const QVariant leftValue =
      folds && left.value.isValid() ? QVariant(foldedText(left.value.toString(), options)) : left.value;

  if (op == Operator::In) {
    if (right.kind != Value::Kind::Constant || right.value.typeId() != QMetaType::QVariantList)
      invalid(QStringLiteral("IN needs a list on its right side"));
    if (!leftIsObject && left.kind == Value::Kind::Attribute && left.type == AttributeType::Binary)
      invalid(QStringLiteral("IN is not supported for binary data"));
    bool found = false;
    // The loop does not stop at a match, so every member is converted and a wrongly typed one
    // throws whatever the object holds. A nil member matches nothing, and a missing left value is
    // in no list.
    for (const auto& member : right.value.toList()) {
      const QVariant candidate = converted(member);
      if (candidate.isValid() && leftValue.isValid() && compareValues(leftValue, candidate) == 0) found = true;
    }
    return found;
  }

  QVariant rightValue;
  if (right.kind == Value::Kind::Constant) {
    rightValue = converted(right.value);
  } else {
    const bool rightIsObject = right.kind == Value::Kind::Object;
    if (leftIsObject || rightIsObject) {
      // Descriptions are compared by address, so both sides must have resolved to the same
      // EntityDescription instance.
      if (leftIsObject != rightIsObject || left.entity != right.entity)
        invalid(QStringLiteral("Objects of different entities cannot be compared"));
    } else {
      const AttributeType rightType = right.kind == Value::Kind::Count ? AttributeType::Int32 : right.type;
      // Numeric types may be mixed, since compareValues() handles that: an integer against a
      // double passes. Outside the numeric types both must be the same, so a text against a number
      // throws.
      if ((isNumeric(type) || isNumeric(rightType)) ? !(isNumeric(type) && isNumeric(rightType)) : type != rightType)
        invalid(QStringLiteral("A %1 cannot be compared with a %2")
                    .arg(attributeTypeName(type), attributeTypeName(rightType)));
    }
    rightValue = folds && right.value.isValid() ? QVariant(foldedText(right.value.toString(), options)) : right.value;
  }

  const bool leftPresent = leftValue.isValid();
  const bool rightPresent = rightValue.isValid();
  switch (op) {
    case Operator::Equal:
      // With a side missing, the result depends on presence alone: nil == nil is true and nil == 5
      // is false. NotEqual below is the exact opposite, so nil != 5 is true.
      if (!leftPresent || !rightPresent) return leftPresent == rightPresent;
      return compareValues(leftValue, rightValue) == 0;
    case Operator::NotEqual:
      if (!leftPresent || !rightPresent) return leftPresent != rightPresent;
      return compareValues(leftValue, rightValue) != 0;
    case Operator::Less: return leftPresent && rightPresent && compareValues(leftValue, rightValue) < 0;
    case Operator::LessOrEqual: return leftPresent && rightPresent && compareValues(leftValue, rightValue) <= 0;
    case Operator::Greater: return leftPresent && rightPresent && compareValues(leftValue, rightValue) > 0;
    case Operator::GreaterOrEqual: return leftPresent && rightPresent && compareValues(leftValue, rightValue) >= 0;
    // Both texts were already folded above where the options ask for it, so the plain
    // case-sensitive search is right here.
    case Operator::Contains: return leftPresent && rightPresent && leftValue.toString().contains(rightValue.toString());
    case Operator::BeginsWith:
      return leftPresent && rightPresent && leftValue.toString().startsWith(rightValue.toString());
    case Operator::In: break;
  }
  return false;
}

int PredicateEvaluator::compare(const ManagedObject& a, const ManagedObject& b, const QList<SortDescriptor>& sort) {
  for (const auto& descriptor : sort) {
    // The path is parsed anew for every comparison, and a to-many step in it throws, because a
    // sort key must be one value.
    const QStringList path = Expression::keyPath(descriptor.keyPath).keyPathComponents();
    const Value va = pathValues(path, a, {}, false).first();
    const Value vb = pathValues(path, b, {}, false).first();
    if (va.kind != Value::Kind::Attribute)
      invalid(QStringLiteral("Cannot sort by \"%1\": it is no attribute").arg(descriptor.keyPath));
    int c = 0;
    // Presence counts as 1 and absence as 0: a missing against a present value gives 0 - 1 = -1,
    // so missing values come first when ascending and last when descending. Two missing values
    // give 0 and leave the decision to the next descriptor.
    if (!va.value.isValid() || !vb.value.isValid())
      c = int(va.value.isValid()) - int(vb.value.isValid());
    else
      c = compareValues(va.value, vb.value);
    if (c != 0) return descriptor.ascending ? c : -c;
  }
  // The tie-break is always ascending, whatever the descriptors say, and gives objects with equal
  // sort values a repeatable order.
  return order(a.objectID().primaryKey(), b.objectID().primaryKey());
}

}  // namespace pellworth
