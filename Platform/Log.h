#pragma once

#include <QLoggingCategory>

namespace pellworth {

// The logging category "<bundle id>.<category>", created on first use and kept for the life of
// the process; safe from any thread. Info and above are on by default; QT_LOGGING_RULES (for
// example "app.tolvan.Pellworth.*.debug=true") turns debug output on.
//   qCWarning(pellworth::logCategory("catalog")) << "...";
// Never log a secret: keys, tokens, signatures and passwords are redacted first.
const QLoggingCategory& logCategory(const char* category);

}  // namespace pellworth
