/*
 * Compiles a fetch request into one SQLite SELECT and the list of values bound to it. The
 * compile() method sets up a Compiler and a root Scope, has the predicate and the sort keys turned
 * into SQL terms, and then puts the clauses together. Key paths add joins to a Scope while terms
 * are being compiled, so a FROM clause may be read only after the terms that belong to it. Nested
 * selects get Scopes of their own, all drawing table aliases from one counter. Names are quoted
 * into the text, while compared values travel in the bindings, whose positions match the numbered
 * placeholders.
 */
#include "ObjectStore/SqlFetchCompiler.h"

#include "ObjectStore/ObjectID.h"
#include "ObjectStore/ObjectStoreError.h"
#include "ObjectStore/StorageValue.h"
#include "ObjectStore/TextFolding.h"
#include "SqlTerms.h"

#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>

#include <memory>

namespace pellworth {

// Doubling an inner quote keeps it part of the name: a"b becomes "a""b".
QString quotedIdentifier(const QString& name) {
  QString quoted = name;
  quoted.replace(u'"', QStringLiteral("\"\""));
  return u'"' + quoted + u'"';
}

namespace {

using Operator = Predicate::Operator;

[[noreturn]] void invalid(const QString& message) {
  throw ObjectStoreError(ObjectStoreError::Code::InvalidPredicate, message);
}

// Reports the whole path and the entity of the scope in which it was used, even when a step
// further along failed.
[[noreturn]] void unknownKeyPath(const QStringList& path, const EntityDescription& entity) {
  throw ObjectStoreError(ObjectStoreError::Code::UnknownKeyPath,
                         QStringLiteral("Unknown key path \"%1\" on entity %2").arg(path.join(u'.'), entity.name()));
}

QString column(const QString& alias, const QString& name) { return alias + u'.' + quotedIdentifier(name); }
QString primaryKey(const QString& alias) { return alias + u'.' + QLatin1String(kPrimaryKeyColumn); }

// The FROM part of one SELECT: its root table and the LEFT JOINs that key paths through to-one
// relationships need, each made once. A SUBQUERY's scope names its variable; scopes chain
// outwards so that a variable of an enclosing SUBQUERY stays visible.
class Scope {
 public:
  // Takes its alias at once, so the root is t0 and later scopes and joins follow. The counter is
  // shared by reference across nested scopes, which keeps an inner alias from hiding an outer one.
  // Entity, counter and outer scope are only referred to and must outlive this object.
  Scope(const EntityDescription& entity, int& aliasCounter, Scope* outer = nullptr, QString variable = {})
      : entity_(entity),
        aliasCounter_(aliasCounter),
        outer_(outer),
        variable_(std::move(variable)),
        alias_(QStringLiteral("t%1").arg(aliasCounter++)) {}

  const EntityDescription& entity() const { return entity_; }
  const QString& alias() const { return alias_; }
  Scope* outer() const { return outer_; }
  const QString& variable() const { return variable_; }

  QString join(const QString& parentAlias, const RelationshipDescription& relationship,
               const EntityDescription& target) {
    // The parent alias is part of the key because the same relationship reached from two different
    // parents needs two joins. Sorting by "catalogSet.name" and "catalogSet.year" finds the same
    // key twice and joins the table once.
    const QString key = parentAlias + u'.' + relationship.name;
    if (const auto found = joinAliases_.constFind(key); found != joinAliases_.cend()) return *found;
    const QString alias = QStringLiteral("t%1").arg(aliasCounter_++);
    // A LEFT JOIN keeps rows whose reference is missing; their joined columns read as NULL, so
    // such rows can still be sorted or tested for nil.
    joins_.append(
        QStringLiteral(" LEFT JOIN %1 AS %2 ON %3 = %4")
            .arg(quotedIdentifier(target.name()), alias, primaryKey(alias), column(parentAlias, relationship.name)));
    joinAliases_.insert(key, alias);
    return alias;
  }

  // Shows the joins made so far. Call it after everything that resolves key paths in this scope,
  // or the SQL will use aliases that its FROM part does not define.
  QString fromClause() const {
    return quotedIdentifier(entity_.name()) + QStringLiteral(" AS ") + alias_ + joins_.join(QString());
  }

 private:
  const EntityDescription& entity_;
  int& aliasCounter_;
  Scope* outer_;
  QString variable_;
  QString alias_;
  QStringList joins_;
  QHash<QString, QString> joinAliases_;
};

// What a key path leads to.
struct Resolved {
  enum class Kind { Attribute, Object, ToMany, Count };
  Kind kind = Kind::Attribute;
  QString sql;                                            // Attribute, Object (a primary key), Count
  // Keeps its String default for Object and ToMany, where it means nothing, so test the kind
  // before relying on it.
  AttributeType type = AttributeType::String;             // Attribute
  const EntityDescription* entity = nullptr;              // Object: its entity; ToMany: the destination
  const RelationshipDescription* relationship = nullptr;  // ToMany
  QString ownerAlias;                                     // ToMany
  Scope* scope = nullptr;                                 // ToMany: the scope the owner lives in
  QStringList rest;                                       // ToMany: components after the to-many step

  static Resolved make(Kind kind, QString sql, AttributeType type = AttributeType::String,
                       const EntityDescription* entity = nullptr) {
    Resolved resolved;
    resolved.kind = kind;
    resolved.sql = std::move(sql);
    resolved.type = type;
    resolved.entity = entity;
    return resolved;
  }
};

// Serves a single statement: placeholders are numbered by the length of the binding list and
// aliases by a counter that starts at 0. The methods return SQL fragments and append to the
// bindings as they go, so a fragment that is thrown away would leave its values behind.
class Compiler {
 public:
  Compiler(const ObjectModel& model, QVariantList& bindings) : model_(model), bindings_(bindings) {}

  int& aliasCounter() { return aliasCounter_; }

  // Compiles the predicate tree recursively into a condition that yields 1, 0 or NULL. A WHERE
  // clause treats NULL like 0, so only Not has to deal with it.
  QString predicate(const Predicate& p, Scope& scope) {
    switch (p.kind()) {
      case Predicate::Kind::True: return QStringLiteral("1");
      case Predicate::Kind::False: return QStringLiteral("0");
      case Predicate::Kind::Not:
        // For a row without a year, "year > 5" is NULL, and NOT NULL would be NULL again and drop
        // the row. COALESCE makes it 0 first, so NOT gives 1 and the row matches.
        return QStringLiteral("NOT COALESCE((%1), 0)").arg(predicate(p.subpredicates().first(), scope));
      case Predicate::Kind::And:
      case Predicate::Kind::Or: {
        const bool isAnd = p.kind() == Predicate::Kind::And;
        // With no members, And holds for every row and Or for none.
        if (p.subpredicates().isEmpty()) return isAnd ? QStringLiteral("1") : QStringLiteral("0");
        QStringList members;
        for (const auto& member : p.subpredicates()) members.append(u'(' + predicate(member, scope) + u')');
        return joinSqlTerms(std::move(members), isAnd ? QStringLiteral(" AND ") : QStringLiteral(" OR "));
      }
      case Predicate::Kind::Comparison: return comparison(p, scope);
    }
    return QStringLiteral("0");
  }

  // Resolving the key path may add joins to the scope. SQLite ranks NULL below all other values,
  // so missing values come first with ASC and last with DESC, as SortDescriptor promises.
  QString sortTerm(const SortDescriptor& sort, Scope& scope) {
    const Resolved resolved = resolve(Expression::keyPath(sort.keyPath).keyPathComponents(), scope);
    if (resolved.kind != Resolved::Kind::Attribute)
      invalid(QStringLiteral("Cannot sort by \"%1\": it is no attribute").arg(sort.keyPath));
    return resolved.sql + (sort.ascending ? QStringLiteral(" ASC") : QStringLiteral(" DESC"));
  }

  // The number is the list's length after appending, so the first value is ?1. Numbered
  // placeholders let one value be used twice in the text and let fragments be put together in
  // another order than they were compiled in.
  QString parameter(const QVariant& value) {
    bindings_.append(value);
    return QStringLiteral("?%1").arg(bindings_.size());
  }

 private:
  // Walks the path one component at a time from its starting object. An attribute must be the last
  // component, a to-one step in the middle becomes a join, and a to-many step ends the walk,
  // handing the remaining components to the caller in rest.
  Resolved resolve(const QStringList& path, Scope& scope) {
    Scope* owner = &scope;
    int index = 0;
    if (!path.isEmpty() && path.first().startsWith(u'$')) {
      // Searches from the innermost scope outwards, so an inner variable hides an outer one of the
      // same name.
      const QString name = path.first().mid(1);
      while (owner && owner->variable() != name) owner = owner->outer();
      if (!owner) invalid(QStringLiteral("Unknown variable $%1").arg(name));
      index = 1;
    } else if (!path.isEmpty() && path.first() == QLatin1String("SELF")) {
      index = 1;
    }
    const EntityDescription* entity = &owner->entity();
    QString alias = owner->alias();
    for (; index < path.size(); ++index) {
      const QString& name = path[index];
      const bool last = index == path.size() - 1;
      if (const auto* attribute = entity->attributeNamed(name)) {
        if (!last) unknownKeyPath(path, scope.entity());
        return Resolved::make(Resolved::Kind::Attribute, column(alias, name), attribute->type);
      }
      const auto* relationship = entity->relationshipNamed(name);
      if (!relationship) unknownKeyPath(path, scope.entity());
      const auto* target = model_.entityNamed(relationship->destinationEntity);
      if (relationship->toMany) {
        Resolved resolved = Resolved::make(Resolved::Kind::ToMany, {}, AttributeType::String, target);
        resolved.relationship = relationship;
        resolved.ownerAlias = alias;
        resolved.scope = owner;
        resolved.rest = path.mid(index + 1);
        return resolved;
      }
      // The reference column already holds the target's primary key, so a path that ends on a
      // to-one relationship needs no join.
      if (last) {
        return Resolved::make(Resolved::Kind::Object, column(alias, name), AttributeType::String, target);
      }
      // The join goes to the scope where the path starts, which may be an enclosing one. That
      // works because the outer FROM clause is read after its inner selects have been compiled.
      alias = owner->join(alias, *relationship, *target);
      entity = target;
    }
    // Reached when no component is left to walk, as with "SELF", a bare variable, or an ANY path
    // that ends on its to-many step. The object itself is meant, so its primary key is the result.
    return Resolved::make(Resolved::Kind::Object, primaryKey(alias), AttributeType::String, entity);
  }

  // A to-many relationship is read from the other side: the member's table holds the reference to
  // its owner in the column named after the inverse. The inner select is thereby tied to the
  // current row of the outer one.
  QString correlation(const Scope& inner, const Resolved& toMany) {
    return column(inner.alias(), toMany.relationship->inverseName) + QStringLiteral(" = ") +
           primaryKey(toMany.ownerAlias);
  }

  // A value side of a comparison: key paths, @count and constants.
  Resolved operand(const Expression& expression, Scope& scope) {
    switch (expression.kind()) {
      case Expression::Kind::KeyPath: {
        Resolved resolved = resolve(expression.keyPathComponents(), scope);
        if (resolved.kind == Resolved::Kind::ToMany)
          invalid(
              QStringLiteral("The to-many key path \"%1\" needs ANY, @count or SUBQUERY").arg(expression.keyPath()));
        return resolved;
      }
      case Expression::Kind::Count:
        return Resolved::make(Resolved::Kind::Count, countSql(expression.operand(), scope), AttributeType::Int32);
      // A constant on the right side does not come this way, since compare() binds it before
      // asking for an operand.
      default: invalid(QStringLiteral("Cannot compare \"%1\"").arg(expression.format()));
    }
  }

  // The path may pass through to-one steps but has to end on the to-many step. For "parts.name"
  // the rest is "name", which is refused.
  Resolved toManyPath(const Expression& keyPath, Scope& scope) {
    Resolved resolved = resolve(keyPath.keyPathComponents(), scope);
    if (resolved.kind != Resolved::Kind::ToMany || !resolved.rest.isEmpty())
      invalid(QStringLiteral("\"%1\" is no to-many relationship").arg(keyPath.keyPath()));
    return resolved;
  }

  // The body of a sub-select over the members of a to-many relationship: "FROM ... WHERE ...".
  QString memberSelect(const Expression& counted, Scope& scope) {
    if (counted.kind() == Expression::Kind::Subquery) {
      const Resolved toMany = toManyPath(counted.operand(), scope);
      Scope inner(*toMany.entity, aliasCounter_, &scope, counted.variable());
      // Compiled before inner.fromClause() is read, because key paths in the condition may add
      // joins to the inner scope. The variable is visible only in this scope and those nested in
      // it.
      const QString condition = predicate(counted.subpredicate(), inner);
      return QStringLiteral("FROM %1 WHERE %2 AND (%3)").arg(inner.fromClause(), correlation(inner, toMany), condition);
    }
    const Resolved toMany = toManyPath(counted, scope);
    Scope inner(*toMany.entity, aliasCounter_, &scope);
    return QStringLiteral("FROM %1 WHERE %2").arg(inner.fromClause(), correlation(inner, toMany));
  }

  QString countSql(const Expression& counted, Scope& scope) {
    return QStringLiteral("(SELECT COUNT(*) %1)").arg(memberSelect(counted, scope));
  }

  // "x.@count > 0" and its kin ask only whether a member exists, which SQLite answers from the
  // index on the inverse reference without counting.
  std::optional<QString> existenceTest(const Predicate& p, Scope& scope) {
    if (p.leftExpression().kind() != Expression::Kind::Count ||
        p.rightExpression().kind() != Expression::Kind::Constant)
      return std::nullopt;
    const QVariant value = p.rightExpression().constantValue();
    if (value.typeId() != QMetaType::LongLong) return std::nullopt;
    const qint64 n = value.toLongLong();
    const Operator op = p.comparisonOperator();
    // With a count that cannot be negative, "> 0", "!= 0" and ">= 1" all mean that a member
    // exists, while "== 0", "< 1" and "<= 0" mean that there is none. A test such as "> 1" still
    // needs the real count.
    const bool exists = (op == Operator::Greater && n == 0) || (op == Operator::NotEqual && n == 0) ||
                        (op == Operator::GreaterOrEqual && n == 1);
    const bool none = (op == Operator::Equal && n == 0) || (op == Operator::Less && n == 1) ||
                      (op == Operator::LessOrEqual && n == 0);
    // Has to be decided before memberSelect() runs, since that call may append bindings which no
    // placeholder would use if the result were then dropped.
    if (!exists && !none) return std::nullopt;
    const QString test = QStringLiteral("EXISTS (SELECT 1 %1)").arg(memberSelect(p.leftExpression().operand(), scope));
    return none ? QStringLiteral("NOT ") + test : test;
  }

  // Tries the special forms before the general one: ANY over a to-many path, the existence test,
  // the chain of nested selects, and last a plain comparison. ANY on a path without a to-many step
  // is treated like a comparison without it.
  QString comparison(const Predicate& p, Scope& scope) {
    if (p.quantifier() == Predicate::Quantifier::Any) {
      const Resolved resolved = resolve(p.leftExpression().keyPathComponents(), scope);
      if (resolved.kind == Resolved::Kind::ToMany) return anyMember(resolved, p, scope);
    }
    if (auto test = existenceTest(p, scope)) return *test;
    const auto [left, right, op] = comparisonSides(p);
    if (auto chained = throughToOneChain(left, op, p.options(), right, scope)) return *chained;
    return compare(operand(left, scope), op, p.options(), right, scope);
  }

  // A comparison that no missing value satisfies, on a key path through to-one relationships
  // ("brickSet.catalogSet.setNumber == %@"), is asked from the far end inwards:
  //   t0."brickSet" IN (SELECT _pk FROM "BrickSet" WHERE "catalogSet" IN
  //                     (SELECT _pk FROM "CatalogSet" WHERE "setNumber" = ?1))
  // so SQLite starts from the few matching rows through the indexes instead of joining every
  // row first. A missing link fails the comparison either way.
  std::optional<QString> throughToOneChain(const Expression& left, Operator op, int options, const Expression& right,
                                           Scope& scope) {
    if (left.kind() != Expression::Kind::KeyPath || right.kind() != Expression::Kind::Constant) return std::nullopt;
    const QVariant constant = right.constantValue();
    // Rows with a broken link never pass the nested IN. "brickSet.name != 'a'" and "brickSet.name
    // == nil" must accept an object without a brickSet, so they are left to the joins in
    // compare(). An empty IN list needs no select either, as inList() turns it into 0.
    const bool rejectsMissing =
        op != Operator::NotEqual && constant.isValid() && !(op == Operator::In && constant.toList().isEmpty());
    if (!rejectsMissing) return std::nullopt;
    QStringList path = left.keyPathComponents();
    Scope* owner = &scope;
    if (path.first().startsWith(u'$') || path.first() == QLatin1String("SELF")) {
      if (path.first().startsWith(u'$')) {
        while (owner && owner->variable() != path.first().mid(1)) owner = owner->outer();
        // Leaves the unknown variable to resolve(), which throws the error for it.
        if (!owner) return std::nullopt;
      }
      path.removeFirst();
    }
    // A single component is a column of the owner's own table and can be compared directly.
    if (path.size() < 2) return std::nullopt;
    QList<const RelationshipDescription*> links;
    const EntityDescription* entity = &owner->entity();
    for (int i = 0; i < path.size() - 1; ++i) {
      const auto* relationship = entity->relationshipNamed(path[i]);
      // An unknown or to-many step is left to operand(), which reports it.
      if (!relationship || relationship->toMany) return std::nullopt;
      links.append(relationship);
      entity = model_.entityNamed(relationship->destinationEntity);
    }
    // The return further down for an unknown last component leaves a gap in the numbering, which
    // does no harm because aliases only have to differ.
    const QString alias = QStringLiteral("t%1").arg(aliasCounter_++);
    Resolved leaf;
    if (const auto* attribute = entity->attributeNamed(path.last())) {
      leaf = Resolved::make(Resolved::Kind::Attribute, column(alias, path.last()), attribute->type);
    } else if (const auto* relationship = entity->relationshipNamed(path.last());
               relationship && !relationship->toMany) {
      leaf = Resolved::make(Resolved::Kind::Object, column(alias, path.last()), AttributeType::String,
                            model_.entityNamed(relationship->destinationEntity));
    } else {
      return std::nullopt;  // left to compare(), which names the unknown key path
    }
    QString sql =
        QStringLiteral("SELECT %1 FROM %2 AS %3 WHERE %4")
            .arg(primaryKey(alias), quotedIdentifier(entity->name()), alias, compare(leaf, op, options, right, scope));
    // Wraps the select once for each link between the first and the last. For
    // "brickSet.catalogSet.setNumber" the leaf select reads CatalogSet; i = 1 then selects from
    // BrickSet, the destination of link 0, where its "catalogSet" is in the leaf's keys. A path of
    // two components has one link and skips the loop.
    for (qsizetype i = links.size() - 1; i > 0; --i) {
      const QString outer = QStringLiteral("t%1").arg(aliasCounter_++);
      sql = QStringLiteral("SELECT %1 FROM %2 AS %3 WHERE %4 IN (%5)")
                .arg(primaryKey(outer), quotedIdentifier(links[i - 1]->destinationEntity), outer,
                     column(outer, links[i]->name), sql);
    }
    // The first link is a column of the owner's table, so a path that starts at an outer variable
    // refers to the enclosing select.
    return QStringLiteral("%1 IN (%2)").arg(column(owner->alias(), links.first()->name), sql);
  }

  // ANY over a to-many key path: some member (through further to-many steps, some member of
  // those) satisfies the comparison.
  QString anyMember(const Resolved& toMany, const Predicate& p, Scope& scope) {
    // Each to-many step opens an EXISTS of its own. For "ANY parts.color.name" the rest,
    // "color.name", is resolved inside the member's scope, so its join lands in the inner select.
    // The condition is therefore finished before that scope's FROM clause is read.
    Scope inner(*toMany.entity, aliasCounter_, &scope);
    const Resolved member = resolve(toMany.rest, inner);
    const QString condition = member.kind == Resolved::Kind::ToMany
                                  ? anyMember(member, p, inner)
                                  : compare(member, p.comparisonOperator(), p.options(), p.rightExpression(), inner);
    return QStringLiteral("EXISTS (SELECT 1 FROM %1 WHERE %2 AND (%3))")
        .arg(inner.fromClause(), correlation(inner, toMany), condition);
  }

  // Numeric attributes and counts compare with each other whatever their exact types; everything
  // else needs the same type on both sides. Objects are handled by compare() before this is asked.
  static bool comparable(const Resolved& a, const Resolved& b) {
    const bool aNumber = a.kind == Resolved::Kind::Count || isNumeric(a.type);
    const bool bNumber = b.kind == Resolved::Kind::Count || isNumeric(b.type);
    if (aNumber || bNumber) return aNumber && bNumber;
    return a.type == b.type;
  }

  // Builds the SQL for one comparison whose left side is already resolved. Mismatched types throw
  // here instead of reaching SQLite, which would compare them without complaint.
  QString compare(const Resolved& left, Operator op, int options, const Expression& right, Scope& scope) {
    // The options affect texts only; on a number, date or object they are ignored.
    const bool folds =
        options != Predicate::NoOptions && left.kind == Resolved::Kind::Attribute && left.type == AttributeType::String;
    const QString leftSql = folds ? fold(left.sql, options) : left.sql;
    if (left.kind == Resolved::Kind::Object) checkObjectOperator(op);
    if ((op == Operator::Contains || op == Operator::BeginsWith) &&
        (left.kind != Resolved::Kind::Attribute || left.type != AttributeType::String))
      invalid(QStringLiteral("%1 needs a text on its left side").arg(operatorText(op)));

    if (right.kind() == Expression::Kind::Constant) {
      const QVariant constant = right.constantValue();
      // Comes before the test for nil because a nil list reads as an empty one and gives 0.
      if (op == Operator::In) return inList(left, leftSql, constant, options);
      if (!constant.isValid()) return sqlFor(op, leftSql, {}, true, true);
      return sqlFor(op, leftSql, parameter(storedConstant(left, constant, options)), false, true);
    }
    if (op == Operator::In) invalid(QStringLiteral("IN needs a list on its right side"));
    const Resolved other = operand(right, scope);
    if (left.kind == Resolved::Kind::Object || other.kind == Resolved::Kind::Object) {
      // Entities are compared by address, which relies on both sides taking their descriptions
      // from the same model.
      if (left.kind != other.kind || left.entity != other.entity)
        invalid(QStringLiteral("Objects of different entities cannot be compared"));
    } else if (!comparable(left, other)) {
      invalid(QStringLiteral("A %1 cannot be compared with a %2")
                  .arg(attributeTypeName(left.type), attributeTypeName(other.type)));
    }
    return sqlFor(op, leftSql, folds ? fold(other.sql, options) : other.sql, false, false);
  }

  static void checkObjectOperator(Operator op) {
    if (op != Operator::Equal && op != Operator::NotEqual && op != Operator::In)
      invalid(QStringLiteral("Objects can only be compared with ==, != and IN"));
  }

  // SQLite has no built-in pw_fold, so the connection that runs the statement must register it. It
  // has to fold just like foldedText(), which treats the constants, or equal texts would not
  // match.
  static QString fold(const QString& sql, int options) {
    return QStringLiteral("pw_fold(%1, %2)").arg(sql).arg(options);
  }

  // A constant in the stored form of the other side.
  QVariant storedConstant(const Resolved& left, const QVariant& constant, int options) {
    if (left.kind == Resolved::Kind::Object) {
      if (constant.metaType() != QMetaType::fromType<ObjectID>())
        invalid(QStringLiteral("An object can only be compared with an object"));
      const auto id = constant.value<ObjectID>();
      // Only the primary key is bound, so the entity has to be checked here: key 7 of one entity
      // would otherwise match row 7 of another.
      if (id.entityName() != left.entity->name())
        invalid(QStringLiteral("A %1 cannot be compared with a %2 object").arg(left.entity->name(), id.entityName()));
      return QVariant::fromValue(id.primaryKey());
    }
    const AttributeType type = left.kind == Resolved::Kind::Count ? AttributeType::Int32 : left.type;
    const auto stored = constantToStorage(constant, type);
    if (!stored)
      invalid(QStringLiteral("The value %1 cannot be compared with a %2")
                  .arg(predicateValueText(constant), attributeTypeName(type)));
    // The column side goes through pw_fold with the same options, so the constant must be folded
    // as well.
    if (type == AttributeType::String && options != Predicate::NoOptions)
      return foldedText(stored->toString(), options);
    return *stored;
  }

  static QString predicateValueText(const QVariant& constant) { return Expression::constant(constant).format(); }

  QString inList(const Resolved& left, const QString& leftSql, const QVariant& list, int options) {
    // JSON, which carries the list members, has no type for bytes.
    if (left.type == AttributeType::Binary && left.kind == Resolved::Kind::Attribute)
      invalid(QStringLiteral("IN is not supported for binary data"));
    QJsonArray members;
    for (const auto& member : list.toList()) {
      // A nil member is left out, so a missing value does not match it. A list of 3, nil and 5 is
      // bound as [3,5]; a list of nil alone ends as 0.
      if (!member.isValid()) continue;
      members.append(QJsonValue::fromVariant(storedConstant(left, member, options)));
    }
    if (members.isEmpty()) return QStringLiteral("0");
    // The whole list is one parameter, so neither the SQL text nor the number of placeholders
    // grows with the list.
    const QString json = QString::fromUtf8(QJsonDocument(members).toJson(QJsonDocument::Compact));
    return QStringLiteral("%1 IN (SELECT value FROM json_each(%2))").arg(leftSql, parameter(json));
  }

  // Missing values fail every comparison but == nil and != a value; NOT turns NULL into false
  // first (see predicate()), so SQL's unknown never leaks out.
  static QString sqlFor(Operator op, const QString& left, const QString& right, bool rightIsNil, bool rightIsConstant) {
    switch (op) {
      case Operator::Equal:
        if (rightIsNil) return left + QStringLiteral(" IS NULL");
        // Between two key paths IS treats two missing values as equal, where = would give NULL. A
        // constant that gets here is not nil, so = is enough for it.
        return left + (rightIsConstant ? QStringLiteral(" = ") : QStringLiteral(" IS ")) + right;
      case Operator::NotEqual:
        if (rightIsNil) return left + QStringLiteral(" IS NOT NULL");
        // IS NOT yields 1 for a missing value against a present one, where <> would yield NULL and
        // lose the row.
        return left + QStringLiteral(" IS NOT ") + right;
      case Operator::Less:
      case Operator::LessOrEqual:
      case Operator::Greater:
      case Operator::GreaterOrEqual:
        if (rightIsNil) return QStringLiteral("0");
        return QStringLiteral("%1 %2 %3").arg(left, operatorText(op), right);
      case Operator::Contains:
        if (rightIsNil) return QStringLiteral("0");
        // Finds the text literally, whereas LIKE would read % and _ as wildcards.
        return QStringLiteral("instr(%1, %2) > 0").arg(left, right);
      case Operator::BeginsWith:
        if (rightIsNil) return QStringLiteral("0");
        // Cuts the left text to the length of the prefix: for "abc" and "ab" it compares "ab" with
        // "ab". The right side appears twice, which a numbered placeholder allows without a second
        // binding.
        return QStringLiteral("substr(%1, 1, length(%2)) = %2").arg(left, right);
      case Operator::In: break;
    }
    return QStringLiteral("0");
  }

  const ObjectModel& model_;
  QVariantList& bindings_;
  int aliasCounter_ = 0;
};

QString selectList(const EntityDescription& entity, SqlFetchCompiler::Output output, const QString& alias) {
  switch (output) {
    case SqlFetchCompiler::Output::Count: return QStringLiteral("COUNT(*)");
    case SqlFetchCompiler::Output::Identifiers: return primaryKey(alias);
    case SqlFetchCompiler::Output::Rows: break;
  }
  // The primary key comes first, so stored property i is found in result column i + 1. Code that
  // reads the rows depends on this order.
  QStringList columns = {primaryKey(alias)};
  for (int i = 0; i < entity.storedPropertyCount(); ++i) columns.append(column(alias, entity.storedPropertyName(i)));
  return columns.join(QStringLiteral(", "));
}

}  // namespace

// Compiles the predicate, the excluded keys and the sort terms before reading the root's FROM
// clause, as the predicate and the sort terms may add joins to it. An unknown entity throws before
// anything is compiled.
SqlStatementText SqlFetchCompiler::compile(const FetchRequest& request, Output output,
                                           const QList<qint64>& excludedKeys) const {
  const auto* entity = model_.entityNamed(request.entityName);
  if (!entity)
    throw ObjectStoreError(ObjectStoreError::Code::UnknownKeyPath,
                           QStringLiteral("Unknown entity \"%1\"").arg(request.entityName));
  SqlStatementText statement;
  Compiler compiler(model_, statement.bindings);
  Scope root(*entity, compiler.aliasCounter());
  // The parentheses added around this text below matter when it holds an OR, because AND binds
  // more tightly.
  QString where = compiler.predicate(request.predicate, root);
  if (!excludedKeys.isEmpty()) {
    QJsonArray keys;
    for (qint64 key : excludedKeys) keys.append(key);
    const QString json = QString::fromUtf8(QJsonDocument(keys).toJson(QJsonDocument::Compact));
    where = QStringLiteral("(%1) AND %2 NOT IN (SELECT value FROM json_each(%3))")
                .arg(where, primaryKey(root.alias()), compiler.parameter(json));
  }
  QStringList order;
  if (output != Output::Count) {
    for (const auto& sort : request.sortDescriptors) order.append(compiler.sortTerm(sort, root));
    // The primary key breaks ties, so equal sort values keep a fixed order and successive pages of
    // a limited fetch neither repeat nor skip rows of unchanged data.
    order.append(primaryKey(root.alias()));
  }
  QString sql = QStringLiteral("SELECT %1 FROM %2").arg(selectList(*entity, output, root.alias()), root.fromClause());
  // A bare "1" comes from a predicate that is always true and needs no WHERE.
  if (where != QLatin1String("1")) sql += QStringLiteral(" WHERE ") + where;
  if (!order.isEmpty()) sql += QStringLiteral(" ORDER BY ") + order.join(QStringLiteral(", "));
  // Counting ignores limit and offset: COUNT(*) returns a single row, which an offset would skip.
  if (output != Output::Count && (request.fetchLimit > 0 || request.fetchOffset > 0)) {
    // SQLite accepts OFFSET only after LIMIT and takes a negative limit as none. A fetchLimit of 0
    // with an offset of 20 becomes LIMIT -1 OFFSET 20.
    const QString limit =
        compiler.parameter(QVariant::fromValue(qint64(request.fetchLimit > 0 ? request.fetchLimit : -1)));
    const QString offset = compiler.parameter(QVariant::fromValue(qint64(request.fetchOffset)));
    sql += QStringLiteral(" LIMIT %1 OFFSET %2").arg(limit, offset);
  }
  statement.sql = sql;
  return statement;
}

}  // namespace pellworth
