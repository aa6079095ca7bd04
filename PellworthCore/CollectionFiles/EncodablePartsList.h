#pragma once

#include "CollectionFiles/PartsListCodec.h"

namespace pellworth {

// A parts list with its present and missing entries, carried as parts-list text.
class EncodablePartsList {
 public:
  enum class Representation { present, missing, mixed };

  explicit EncodablePartsList(QList<PartsListCodec::Entry> entries = {}) : entries_(std::move(entries)) {}
  // The present entries (marked present), then the missing ones (marked missing), in order.
  EncodablePartsList(const QList<PartsListCodec::Entry>& present, const QList<PartsListCodec::Entry>& missing);
  EncodablePartsList(const QString& encoded, const PartsListCodec::ColorContext* colorContext);

  static EncodablePartsList fromPresent(const QList<PartsListCodec::Entry>& entries) { return {entries, {}}; }
  static EncodablePartsList fromMissing(const QList<PartsListCodec::Entry>& entries) { return {{}, entries}; }

  const QList<PartsListCodec::Entry>& entries() const { return entries_; }
  QString encoded(const PartsListCodec::ColorContext* colorContext = nullptr) const;
  QList<PartsListCodec::Entry> presentParts() const;
  QList<PartsListCodec::Entry> missingParts() const;
  Representation representation() const;
  bool isEmpty() const { return entries_.isEmpty(); }
  qsizetype count() const { return entries_.size(); }

  bool operator==(const EncodablePartsList&) const = default;

 private:
  QList<PartsListCodec::Entry> entries_;
};

}  // namespace pellworth
