#pragma once

#include "ObjectStore/FetchRequest.h"
#include "ObjectStore/ObjectChanges.h"
#include "ObjectStore/ObjectModel.h"

namespace pellworth {

class SqliteDatabase;

// Deletes the rows a fetch request selects straight in the store, with the delete rules of
// their to-many relationships: cascade deletes the related rows (and theirs), nullify clears
// the related rows' reference. Runs inside the caller's transaction; reports the deleted rows
// and the rows whose reference was cleared.
ObjectChanges batchDelete(SqliteDatabase& database, const ObjectModel& model, const QString& storeIdentifier,
                          const FetchRequest& request);

}  // namespace pellworth
