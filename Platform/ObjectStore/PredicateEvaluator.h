#pragma once

#include "ObjectStore/ManagedObject.h"
#include "ObjectStore/Predicate.h"
#include "ObjectStore/SortDescriptor.h"

#include <QHash>

namespace pellworth {

class ManagedObjectContext;

// Evaluates predicates and sort orders on objects in memory, with the semantics of the SQL the
// store runs (missing values, folding, exact decimals): a context uses it for the objects whose
// pending changes the store does not know yet. Related objects come from the context, pending
// changes included. Throws ObjectStoreError as the SQL compiler does for unknown key paths and
// mismatched kinds.
class PredicateEvaluator {
 public:
  explicit PredicateEvaluator(ManagedObjectContext& context) : context_(context) {}

  bool evaluate(const Predicate& predicate, const ManagedObject& object);
  // <0, 0, >0 by the sort descriptors, then by primary key, as fetched results are ordered.
  int compare(const ManagedObject& a, const ManagedObject& b, const QList<SortDescriptor>& sort);

 private:
  struct Value;
  using Variables = QHash<QString, const ManagedObject*>;

  bool evaluate(const Predicate& predicate, const ManagedObject& object, const Variables& variables);
  bool comparison(const Predicate& predicate, const ManagedObject& object, const Variables& variables);
  QList<Value> values(const Expression& expression, const ManagedObject& object, const Variables& variables, bool any);
  QList<Value> pathValues(const QStringList& path, const ManagedObject& object, const Variables& variables, bool any);
  qint64 count(const Expression& counted, const ManagedObject& object, const Variables& variables);
  bool matches(const Value& left, Predicate::Operator op, int options, const Value& right);

  ManagedObjectContext& context_;
};

}  // namespace pellworth
