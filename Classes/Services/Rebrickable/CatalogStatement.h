#pragma once

#include "SQLite/SQLiteConnection.h"
#include "SQLite/SQLiteStatement.h"

#include <QString>
#include <QVariant>
#include <optional>

namespace pellworth {

// One prepared catalog statement, finalized when it goes out of scope. A
// statement that fails to prepare is simply invalid, and a step that fails ends
// the rows: the plain catalog reads come back empty. A read whose empty answer
// would be taken for "nothing matches" asks throwIfFailed() at its end.
class CatalogStatement {
 public:
  CatalogStatement(SQLiteConnection* connection, const QString& sql);
  ~CatalogStatement();
  CatalogStatement(const CatalogStatement&) = delete;
  CatalogStatement& operator=(const CatalogStatement&) = delete;

  bool isValid() const { return statement_.has_value(); }

  // Binds at the next positions: texts as copied text, integers as integers,
  // doubles as doubles. Any other value (a boolean among them) leaves its
  // parameter NULL but still takes its position.
  void bind(const QVariantList& values);

  // True while a row is available.
  bool step();
  // Throws the SQLite error of a failed prepare or step; does nothing after none.
  void throwIfFailed() const;
  // Ready to run again, binding from the first position.
  void reset();

  QString text(int column) const;                         // NULL reads as ""
  std::optional<QString> optionalText(int column) const;  // NULL reads as absent
  // Read at full width, then brought into int's range (a value past it reads as its end).
  int integer(int column) const;  // NULL reads as 0
  std::optional<int> optionalInteger(int column) const;
  bool boolean(int column) const;

 private:
  std::optional<SQLiteStatement> statement_;
  std::optional<SQLiteConnection::SQLiteError> failure_;
};

}  // namespace pellworth
