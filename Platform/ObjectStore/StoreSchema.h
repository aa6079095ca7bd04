#pragma once

#include "ObjectStore/ObjectModel.h"

#include <QString>

namespace pellworth {

class SqliteDatabase;

// Brings a store file to the model, in one transaction: a new file gets every table; a file
// written by an older model gets the entities and attributes it lacks (rows keep their values,
// new scalars read 0, other new attributes absent). Tables and columns the model no longer has
// stay untouched. An attribute whose type changed cannot be migrated: ObjectStoreError
// (Migration), and the file is left as it was. Returns the store's identifier (made once, kept
// in the file).
QString prepareStoreSchema(SqliteDatabase& database, const ObjectModel& model);

}  // namespace pellworth
