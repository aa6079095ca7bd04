#pragma once

#include <QString>

#include <optional>
#include <utility>

namespace pellworth {

// IPv4 addresses, dotted netmasks and a.b.c.d/n ranges as text. The public operations
// trim white space and line breaks from their arguments; the helpers take text as it is.
namespace IPv4CIDR {

bool matches(const QString& address, const QString& range);
bool isValidCIDR(const QString& text);
bool isValidMask(const QString& text);
// (dotted address, dotted netmask) of a range.
std::optional<std::pair<QString, QString>> addressAndMask(const QString& range);
// "address/prefix" from an address and a netmask; an empty mask means /32.
std::optional<QString> cidr(const QString& address, const QString& mask);

std::optional<quint32> parseIPv4(const QString& text);
std::optional<std::pair<quint32, int>> parseCIDR(const QString& text);
QString formatIPv4(quint32 address);
QString maskText(int prefixLength);
std::optional<int> prefixLength(const QString& mask);

}  // namespace IPv4CIDR
}  // namespace pellworth
