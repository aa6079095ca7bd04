#pragma once

#include <QString>
#include <QVariantList>

namespace pellworth {

// The English text for a display key, from the string tables every package ships as Qt
// resources: each JSON file under ":/localization/" is a flat {"key": "text"} object. A text
// with a count carries both forms, {"one": "1 part", "other": "%lld parts"}, and "count": the
// argument (from 1, default 1) whose number picks the form in localizedFormat; localized gives
// "other". A missing key shows the key itself. Safe from any thread.
QString localized(const QString& key);

// localized(key) with "%@" (text) and "%lld"/"%ld"/"%d" (integer) placeholders filled from
// `args` in order; "%%" is a literal "%". A placeholder without an argument stays as written.
QString localizedFormat(const QString& key, const QVariantList& args);

// Fills the placeholders of an already looked-up text; localizedFormat without the lookup.
QString formatPlaceholders(const QString& text, const QVariantList& args);

}  // namespace pellworth
