/*
 * Maps a selection of piece-count buckets to one numeric range. The raw values serve as array
 * index, sort key and neighbour test, so they must stay consecutive from 0. toggled keeps a
 * contiguous selection contiguous, which lets pieceRange look at just the first and last bucket.
 */
#include "IdentifyPieceBucket.h"

#include "Localization.h"

#include <algorithm>

namespace pellworth {

namespace {

QList<int> sortedRawValues(const QSet<IdentifyPieceBucket>& buckets) {
  QList<int> raws;
  for (IdentifyPieceBucket bucket : buckets) raws.append(static_cast<int>(bucket));
  std::sort(raws.begin(), raws.end());
  return raws;
}

}  // namespace

QList<IdentifyPieceBucket> allIdentifyPieceBuckets() {
  return {IdentifyPieceBucket::under100, IdentifyPieceBucket::from100to500, IdentifyPieceBucket::from500to1000,
          IdentifyPieceBucket::from1000to2000, IdentifyPieceBucket::over2000};
}

std::optional<IdentifyPieceBucket> identifyPieceBucketFromRaw(int raw) {
  // The limit 4 is the raw value of the top bucket and must grow with the enum, as must kLower.
  if (raw < 0 || raw > 4) return std::nullopt;
  return static_cast<IdentifyPieceBucket>(raw);
}

int lowerBound(IdentifyPieceBucket bucket) {
  static constexpr int kLower[] = {0, 100, 500, 1000, 2000};
  return kLower[static_cast<int>(bucket)];
}

std::optional<int> upperBound(IdentifyPieceBucket bucket) {
  if (bucket == IdentifyPieceBucket::over2000) return std::nullopt;
  // One below the next bucket's start, so ranges cannot overlap: from100to500 ends at 500 - 1 =
  // 499. The top bucket has no next one and must return before this.
  return lowerBound(static_cast<IdentifyPieceBucket>(static_cast<int>(bucket) + 1)) - 1;
}

QString label(IdentifyPieceBucket bucket) {
  switch (bucket) {
    case IdentifyPieceBucket::under100: return localizedFormat(QStringLiteral("identify.range.lessThan %lld"), {100});
    case IdentifyPieceBucket::over2000: return localizedFormat(QStringLiteral("identify.range.atLeast %lld"), {2000});
    default:
      return localizedFormat(QStringLiteral("identify.range.between %lld %lld"),
                             {lowerBound(bucket), *upperBound(bucket)});
  }
}

bool isContiguous(const QSet<IdentifyPieceBucket>& buckets) {
  const QList<int> raws = sortedRawValues(buckets);
  // A set has no duplicates, so the count equals the span only without gaps: {1, 2, 3} gives 3 = 3
  // - 1 + 1, {0, 2} gives 2 against 3.
  return raws.isEmpty() || raws.size() == raws.last() - raws.first() + 1;
}

QSet<IdentifyPieceBucket> toggled(const QSet<IdentifyPieceBucket>& selection, IdentifyPieceBucket bucket) {
  QSet<IdentifyPieceBucket> next = selection;
  if (!next.remove(bucket)) next.insert(bucket);
  if (next.isEmpty() || isContiguous(next)) return next;
  // Also reached when a middle bucket is switched off: removing 1 from {0, 1, 2} would leave {0,
  // 2}, so 1 alone stays selected.
  return {bucket};
}

PieceRange pieceRange(const QSet<IdentifyPieceBucket>& buckets) {
  const QList<int> raws = sortedRawValues(buckets);
  if (raws.isEmpty()) return {};
  return {lowerBound(static_cast<IdentifyPieceBucket>(raws.first())),
          upperBound(static_cast<IdentifyPieceBucket>(raws.last()))};
}

}  // namespace pellworth
