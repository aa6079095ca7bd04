#pragma once

#include <QString>

#include <exception>
#include <optional>

namespace pellworth {

namespace PriceFailureTexts {

// What a failure thrown by a price service's adapter means to a collector, and what to do
// about it; `serviceName` is the service that was asked.
QString describe(const std::exception& error, const QString& serviceName);
// Whether the service refused the stored credentials (a token refused or expired, a key unknown, a
// signature it could not verify): the mend is in Settings.
bool isRefusal(const std::exception& error);
// BrickLink's refusal of the keys (an answer's own code and texts): which key, and where to renew it.
QString brickLinkRefusal(qint64 code, const QString& message, const QString& description);
// "about 3 minutes", "40 seconds", "2 hours".
QString waitText(qint64 seconds);

}  // namespace PriceFailureTexts
}  // namespace pellworth
