/*
 * Parses, formats and compares IPv4 addresses, netmasks and ranges held as text. The text is
 * parsed into a 32-bit number with the first octet in the highest byte, so a prefix of n covers
 * the top n bits and matching is a masked comparison. Malformed text yields an empty optional,
 * which the yes/no checks report as false.
 */
#include "PublicIP/IPv4CIDR.h"

#include <QStringList>

#include <bit>

namespace pellworth::IPv4CIDR {

namespace {

// Prefix 24 shifts out 8 bits and gives 255.255.255.0. Prefix 0 needs its own branch because
// shifting a 32-bit value by 32 is undefined.
quint32 maskValue(int prefix) { return prefix <= 0 ? 0 : ~quint32(0) << (32 - prefix); }

// A decimal 0–255 written in its plain form: no sign, no leading zero, ASCII digits only.
std::optional<quint32> parseOctet(const QString& piece) {
  // Three digits at most keep the value at 999 or below, so the sum cannot overflow before the
  // range check.
  if (piece.isEmpty() || piece.size() > 3) return std::nullopt;
  if (piece.size() > 1 && piece[0] == '0') return std::nullopt;
  quint32 value = 0;
  for (const QChar c : piece) {
    if (c < '0' || c > '9') return std::nullopt;
    value = value * 10 + (c.unicode() - '0');
  }
  return value <= 255 ? std::optional(value) : std::nullopt;
}

// A prefix length: optional sign, then ASCII digits (leading zeros allowed), 0–32.
std::optional<int> parsePrefix(const QString& text) {
  qsizetype i = 0;
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
  if (i == text.size()) return std::nullopt;
  int value = 0;
  for (; i < text.size(); ++i) {
    if (text[i] < '0' || text[i] > '9') return std::nullopt;
    // Capping at 1000 keeps a long run of digits from overflowing int, and the capped value still
    // fails the check against 32.
    value = std::min(value * 10 + (text[i].unicode() - '0'), 1000);
  }
  if (negative) value = -value;
  return value >= 0 && value <= 32 ? std::optional(value) : std::nullopt;
}

}  // namespace

// Exactly four octets: an empty piece (a doubled, leading or trailing dot) refuses the text.
std::optional<quint32> parseIPv4(const QString& text) {
  const QStringList pieces = text.split('.');
  if (pieces.size() != 4) return std::nullopt;
  quint32 address = 0;
  for (const QString& piece : pieces) {
    const auto octet = parseOctet(piece);
    if (!octet) return std::nullopt;
    address = (address << 8) | *octet;
  }
  return address;
}

std::optional<std::pair<quint32, int>> parseCIDR(const QString& text) {
  const qsizetype slash = text.indexOf('/');
  // A bare address is a range of one host, the same as /32.
  if (slash < 0) {
    const auto address = parseIPv4(text);
    return address ? std::optional(std::pair(*address, 32)) : std::nullopt;
  }
  const std::optional<int> prefix = parsePrefix(text.mid(slash + 1));
  if (!prefix) return std::nullopt;
  const auto address = parseIPv4(text.left(slash));
  return address ? std::optional(std::pair(*address, *prefix)) : std::nullopt;
}

QString formatIPv4(quint32 address) {
  return QStringLiteral("%1.%2.%3.%4")
      .arg(QString::number(address >> 24), QString::number((address >> 16) & 0xFF),
           QString::number((address >> 8) & 0xFF), QString::number(address & 0xFF));
}

QString maskText(int prefixLength) { return formatIPv4(maskValue(prefixLength)); }

std::optional<int> prefixLength(const QString& mask) {
  const auto value = parseIPv4(mask);
  if (!value) return std::nullopt;
  const int ones = std::countl_one(*value);
  return *value == maskValue(ones) ? std::optional(ones) : std::nullopt;
}

bool matches(const QString& address, const QString& range) {
  const auto parsedRange = parseCIDR(range.trimmed());
  if (!parsedRange) return false;
  const auto parsedAddress = parseIPv4(address.trimmed());
  if (!parsedAddress) return false;
  const quint32 mask = maskValue(parsedRange->second);
  return (*parsedAddress & mask) == (parsedRange->first & mask);
}

bool isValidCIDR(const QString& text) { return parseCIDR(text.trimmed()).has_value(); }

bool isValidMask(const QString& text) { return prefixLength(text.trimmed()).has_value(); }

std::optional<std::pair<QString, QString>> addressAndMask(const QString& range) {
  const auto parsed = parseCIDR(range.trimmed());
  if (!parsed) return std::nullopt;
  return std::pair(formatIPv4(parsed->first), maskText(parsed->second));
}

std::optional<QString> cidr(const QString& address, const QString& mask) {
  const QString trimmedAddress = address.trimmed();
  const QString trimmedMask = mask.trimmed();
  if (!parseIPv4(trimmedAddress)) return std::nullopt;
  // Only a blank mask falls back to 32; a malformed one still refuses the whole input.
  const std::optional<int> prefix = trimmedMask.isEmpty() ? std::optional(32) : prefixLength(trimmedMask);
  if (!prefix) return std::nullopt;
  return trimmedAddress + '/' + QString::number(*prefix);
}

}  // namespace pellworth::IPv4CIDR
