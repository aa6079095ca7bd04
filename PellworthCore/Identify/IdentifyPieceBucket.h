#pragma once

#include <QList>
#include <QSet>
#include <QString>

#include <optional>

namespace pellworth {

// Consecutive, non-overlapping ranges of set sizes in pieces. The raw values ascend with size,
// so a selection is one unbroken run exactly when its raw values are consecutive.
enum class IdentifyPieceBucket { under100 = 0, from100to500 = 1, from500to1000 = 2, from1000to2000 = 3, over2000 = 4 };

QList<IdentifyPieceBucket> allIdentifyPieceBuckets();
std::optional<IdentifyPieceBucket> identifyPieceBucketFromRaw(int raw);
int lowerBound(IdentifyPieceBucket bucket);
// Inclusive; none for the open-ended top bucket.
std::optional<int> upperBound(IdentifyPieceBucket bucket);
// Names the inclusive bounds ("100–499").
QString label(IdentifyPieceBucket bucket);

// Whether the buckets form one unbroken run; an empty set does.
bool isContiguous(const QSet<IdentifyPieceBucket>& buckets);
// Toggles `bucket`; a toggle that would leave a gap leaves only `bucket` selected.
QSet<IdentifyPieceBucket> toggled(const QSet<IdentifyPieceBucket>& selection, IdentifyPieceBucket bucket);

// The piece-count range a selection covers: none and none when nothing is selected.
struct PieceRange {
  std::optional<int> minPieces;
  std::optional<int> maxPieces;
  friend bool operator==(const PieceRange&, const PieceRange&) = default;
};
PieceRange pieceRange(const QSet<IdentifyPieceBucket>& buckets);

}  // namespace pellworth
