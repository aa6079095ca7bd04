/*
 * Scans a part name once, code point by code point, for its longest chain of integers joined by
 * separators. The parse loop remembers whether the last token was a number, readNumber() consumes
 * digits, and RunCollector holds the chain being built and the best one so far. Whatever breaks a
 * chain must go through endRun(), and so must the end of the name, or a chain that closes the name
 * would be lost.
 */
#include "Identify/PartDimensionParser.h"

#include <QChar>
#include <QList>
#include <limits>

namespace pellworth {
namespace {

bool isHorizontalSpace(char32_t scalar) { return scalar == U'\t' || QChar::category(scalar) == QChar::Separator_Space; }

bool isDigit(char32_t scalar) { return scalar >= U'0' && scalar <= U'9'; }

bool isSeparator(char32_t scalar) { return scalar == U'x' || scalar == U'X' || scalar == U'\u00D7'; }

class RunCollector {
 public:
  void append(qint64 value) { current_.append(value); }

  void endRun() {
    // A lone number is dropped here, and the strict comparison keeps the earlier of two equally
    // long runs.
    if (current_.size() >= 2 && current_.size() > best_.size()) best_ = current_;
    current_.clear();
  }

  std::optional<PartDimensions> result() const {
    if (best_.isEmpty()) return std::nullopt;
    return PartDimensions{best_};
  }

 private:
  QList<qint64> current_;
  QList<qint64> best_;
};

// Reads the digits from `pos`; nullopt when the value does not fit 64 bits.
std::optional<qint64> readNumber(const QList<uint>& scalars, qsizetype& pos) {
  qint64 value = 0;
  bool overflow = false;
  while (pos < scalars.size() && isDigit(scalars[pos])) {
    const qint64 digit = scalars[pos] - U'0';
    // Tested before multiplying, since signed overflow is undefined. The remaining digits are
    // still consumed, so the scan resumes behind the whole number.
    if (value > (std::numeric_limits<qint64>::max() - digit) / 10) overflow = true;
    if (!overflow) value = value * 10 + digit;
    ++pos;
  }
  if (overflow) return std::nullopt;
  return value;
}

}  // namespace

std::optional<PartDimensions> PartDimensionParser::parse(QStringView name) {
  const QList<uint> scalars = name.toUcs4();
  RunCollector runs;
  bool afterNumber = false;
  qsizetype pos = 0;

  while (pos < scalars.size()) {
    const char32_t scalar = scalars[pos];
    if (isHorizontalSpace(scalar)) {
      ++pos;
      continue;
    }
    // Only a separator right after a number keeps the run open. Any other character ends it and is
    // then handled below, so in "2 4" the 4 starts a new run.
    if (afterNumber) {
      afterNumber = false;
      if (isSeparator(scalar)) {
        ++pos;
        continue;
      }
      runs.endRun();
    }
    if (!isDigit(scalar)) {
      runs.endRun();
      ++pos;
      continue;
    }

    const std::optional<qint64> number = readNumber(scalars, pos);
    // Checked before the number is appended: in "2/3" the 2 has already been read and must not
    // become an axis.
    const bool fraction = pos + 1 < scalars.size() && scalars[pos] == U'/' && isDigit(scalars[pos + 1]);
    if (fraction) {
      ++pos;
      while (pos < scalars.size() && isDigit(scalars[pos])) ++pos;
      runs.endRun();
    } else if (!number) {
      runs.endRun();
    } else {
      runs.append(*number);
      afterNumber = true;
    }
  }
  runs.endRun();
  return runs.result();
}

}  // namespace pellworth
