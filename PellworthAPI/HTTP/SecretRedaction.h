#pragma once

#include "HttpTransport.h"

#include <QString>
#include <QStringList>
#include <QUrl>

namespace pellworth {

// Keeps keys, tokens, secrets and signatures out of log lines and error texts.
namespace SecretRedaction {

inline const QString kRedacted = QStringLiteral("REDACTED");

// A query parameter or header whose name says it carries a credential.
bool isSecretName(QStringView name);

// The URL as text for a log line: the values of secret query parameters and any user
// info replaced.
QString redactedURL(const QUrl& url);

// The credential values a request carries (secret query values, authorization and key
// headers), as written and as encoded, for scrubbing texts that might echo them.
QStringList secretsOf(const HttpRequest& request);

// The text with every occurrence of each secret replaced.
QString scrub(QString text, const QStringList& secrets);

}  // namespace SecretRedaction
}  // namespace pellworth
