#pragma once

namespace pellworth {

// The steps of a collection import at which a cancellation is heeded, in the order a run
// reaches them.
enum class ImportStage {
  reading,       // the first reading of the file
  lookUps,       // the store's records the rows name, fetched before the first change
  inventories,   // the catalog inventories of sets the store lacks
  rows,          // each row of the second reading
  counts,        // the owned counts, stored as rows
  committing,    // the last changes saved, the indexes built again and the commit
  figureCounts,  // the minifigure sync reading what the collection holds and calls for
  figures,       // the minifigure sync storing its records, batch by batch
};

}  // namespace pellworth
