#pragma once

#include <QtGlobal>

namespace pellworth {

// A number that names one object for the whole run of the process. Unlike the object's address it
// is never handed to an object made after this one is gone, so a late answer meant for it (a
// posted announcement, a retried save) cannot reach a successor at the same address.
quint64 newInstanceId();

}  // namespace pellworth
