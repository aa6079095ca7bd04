/*
 * Holds one list in which each entry carries its own missing flag, and converts it to and from
 * parts-list text through PartsListCodec. The present and missing lists are filtered copies made
 * on request, so changing them leaves the stored list as it was.
 */
#include "CollectionFiles/EncodablePartsList.h"

#include <algorithm>

namespace pellworth {

namespace {

// Takes the list by value, so the flags are set on a copy and the caller's entries keep theirs.
QList<PartsListCodec::Entry> marked(QList<PartsListCodec::Entry> entries, bool isMissing) {
  for (auto& entry : entries) entry.isMissing = isMissing;
  return entries;
}

}  // namespace

EncodablePartsList::EncodablePartsList(const QList<PartsListCodec::Entry>& present,
                                       const QList<PartsListCodec::Entry>& missing)
    : entries_(marked(present, false) + marked(missing, true)) {}

// Pass the context the text was encoded with, since colours left out of the text can only be
// restored from it.
EncodablePartsList::EncodablePartsList(const QString& encoded, const PartsListCodec::ColorContext* colorContext)
    : entries_(PartsListCodec::decode(encoded, colorContext)) {}

QString EncodablePartsList::encoded(const PartsListCodec::ColorContext* colorContext) const {
  return PartsListCodec::encode(entries_, colorContext);
}

QList<PartsListCodec::Entry> EncodablePartsList::presentParts() const {
  QList<PartsListCodec::Entry> parts;
  std::copy_if(entries_.begin(), entries_.end(), std::back_inserter(parts), [](const auto& e) { return !e.isMissing; });
  return parts;
}

QList<PartsListCodec::Entry> EncodablePartsList::missingParts() const {
  QList<PartsListCodec::Entry> parts;
  std::copy_if(entries_.begin(), entries_.end(), std::back_inserter(parts), [](const auto& e) { return e.isMissing; });
  return parts;
}

EncodablePartsList::Representation EncodablePartsList::representation() const {
  const auto missing = std::count_if(entries_.begin(), entries_.end(), [](const auto& e) { return e.isMissing; });
  // Tested first so that an empty list counts as present; the comparison below would call it
  // missing, as 0 == 0.
  if (missing == 0) return Representation::present;
  return missing == entries_.size() ? Representation::missing : Representation::mixed;
}

}  // namespace pellworth
