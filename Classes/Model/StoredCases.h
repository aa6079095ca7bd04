#pragma once

namespace pellworth {

class ManagedObjectContext;

// Copies stored before every writer stored raw values may hold a condition, a build state or a
// kind of acquisition or disposal in another spelling ("Partially Built", "USED"). Rewrites each
// such text to the raw value of the case readCase reads it as, so that the rules' comparisons and
// every reader meet one spelling; a text that names no case stays as written. Texts already raw
// values are not fetched, so after the first opening this rewrites nothing. Saves `context`;
// throws ObjectStoreError when the read or the save fails, and then changes nothing.
void rewriteStoredCases(ManagedObjectContext& context);

}  // namespace pellworth
