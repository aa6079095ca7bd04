#pragma once

#include "ObjectStore/FetchRequest.h"
#include "ObjectStore/ObjectModel.h"

#include <QList>
#include <QString>
#include <QVariantList>

namespace pellworth {

// One SQL statement with its values; every value from a predicate is a bound parameter
// (?1, ?2, ... in `bindings` order), never part of the text.
struct SqlStatementText {
  QString sql;
  QVariantList bindings;
};

// Each entity is one table named like the entity, with the primary key column "_pk", one column
// per attribute and one per to-one relationship (the related object's primary key).
QString quotedIdentifier(const QString& name);
inline constexpr const char* kPrimaryKeyColumn = "_pk";

// Turns fetch requests into SELECT statements over the store's tables. Key paths through to-one
// relationships become LEFT JOINs; ANY and SUBQUERY over to-many relationships become
// correlated sub-selects on the inverse reference; @count of a to-many key path counts them.
class SqlFetchCompiler {
 public:
  enum class Output {
    Rows,         // _pk, then the stored properties in the entity's order
    Identifiers,  // _pk only
    Count,        // COUNT(*)
  };

  explicit SqlFetchCompiler(const ObjectModel& model) : model_(model) {}

  // `excludedKeys` are primary keys left out of the result (objects whose state in a context
  // differs from the store). Throws ObjectStoreError: UnknownKeyPath for a key path the model
  // lacks, InvalidPredicate for a comparison of kinds that do not go together.
  SqlStatementText compile(const FetchRequest& request, Output output, const QList<qint64>& excludedKeys = {}) const;

 private:
  const ObjectModel& model_;
};

}  // namespace pellworth
