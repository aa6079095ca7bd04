/*
 * Forwards to bundleIdentifier() and hands on the reference it returns.
 */
#include "AppBundle.h"

#include "ApplicationIdentity.h"

namespace pellworth {

const QString& AppBundle::identifier() { return bundleIdentifier(); }

}  // namespace pellworth
