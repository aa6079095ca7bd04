/*
 * Finds the credentials in a request and removes them from text meant for logs or errors.
 * isSecretName decides by name alone what counts, for query items as well as headers. redactedURL
 * uses it to blank values in place, while secretsOf collects the values themselves so that scrub
 * can later replace them in other text. addSecret filters what is collected.
 */
#include "HTTP/SecretRedaction.h"

namespace pellworth::SecretRedaction {

namespace {

// Values this short are no credential and would mangle every text they were scrubbed from.
constexpr qsizetype kShortestSecret = 4;

// Stores the value and, where it differs, its percent-encoded form: ab/cd also adds ab%2Fcd. A
// value already listed is skipped.
void addSecret(QStringList& secrets, const QString& value) {
  if (value.size() < kShortestSecret || secrets.contains(value)) return;
  secrets.append(value);
  const QString encoded = QString::fromLatin1(QUrl::toPercentEncoding(value));
  if (encoded != value) secrets.append(encoded);
}

}  // namespace

bool isSecretName(QStringView name) {
  static const QStringList markers = {
      QStringLiteral("key"),       QStringLiteral("token"), QStringLiteral("secret"),    QStringLiteral("password"),
      QStringLiteral("signature"), QStringLiteral("auth"),  QStringLiteral("credential")};
  for (const QString& marker : markers) {
    // A match anywhere in the name counts, so oauth_token and X-Api-Key are both secret.
    if (name.contains(marker, Qt::CaseInsensitive)) return true;
  }
  return false;
}

QString redactedURL(const QUrl& url) {
  QUrl copy = url.adjusted(QUrl::RemoveUserInfo);
  if (copy.hasQuery()) {
    QStringList items = copy.query(QUrl::FullyEncoded).split('&');
    for (QString& item : items) {
      const qsizetype equals = item.indexOf('=');
      // The name is decoded for the test only, so %6Bey is recognised as key while the item keeps
      // its written form.
      const QString name = QUrl::fromPercentEncoding(item.left(equals < 0 ? item.size() : equals).toUtf8());
      if (equals >= 0 && isSecretName(name)) item = item.left(equals + 1) + kRedacted;
    }
    copy.setQuery(items.join('&'), QUrl::StrictMode);
  }
  return copy.toString(QUrl::FullyEncoded);
}

QStringList secretsOf(const HttpRequest& request) {
  QStringList secrets;
  if (!request.url.userInfo().isEmpty()) addSecret(secrets, request.url.password(QUrl::FullyDecoded));
  const QStringList items = request.url.query(QUrl::FullyEncoded).split('&', Qt::SkipEmptyParts);
  for (const QString& item : items) {
    const qsizetype equals = item.indexOf('=');
    if (equals < 0) continue;
    if (isSecretName(QUrl::fromPercentEncoding(item.left(equals).toUtf8()))) {
      addSecret(secrets, QUrl::fromPercentEncoding(item.mid(equals + 1).toUtf8()));
    }
  }
  for (const auto& [name, value] : request.headers) {
    if (!isSecretName(QString::fromLatin1(name))) continue;
    const QString text = QString::fromUtf8(value);
    // The whole value goes in before its parts because scrub works in list order: with a part
    // replaced first, the whole would no longer match.
    addSecret(secrets, text);
    // "Bearer <token>", "Basic <base64 of id:secret>", "OAuth name=\"value\", ...": the parts too.
    const QString scheme = text.section(' ', 0, 0);
    const QString credentials = text.section(' ', 1);
    addSecret(secrets, credentials);
    if (scheme.compare(QLatin1String("Basic"), Qt::CaseInsensitive) == 0) {
      const QString decoded = QString::fromUtf8(QByteArray::fromBase64(credentials.toLatin1()));
      for (const QString& part : decoded.split(':')) addSecret(secrets, part);
    }
    for (const QString& parameter : credentials.split(',')) {
      const QString parameterName = parameter.section('=', 0, 0).trimmed();
      const QString quoted = parameter.section('=', 1).trimmed();
      // Names ending in _method are left out: oauth_signature_method contains a marker, yet its
      // value only names an algorithm. A size above 2 means there is text between the quotes.
      if (isSecretName(parameterName) && !parameterName.endsWith(QLatin1String("_method")) && quoted.size() > 2 &&
          quoted.startsWith('"') && quoted.endsWith('"')) {
        addSecret(secrets, QUrl::fromPercentEncoding(quoted.mid(1, quoted.size() - 2).toUtf8()));
      }
    }
  }
  return secrets;
}

QString scrub(QString text, const QStringList& secrets) {
  for (const QString& secret : secrets) {
    if (secret.size() >= kShortestSecret) text.replace(secret, kRedacted);
  }
  return text;
}

}  // namespace pellworth::SecretRedaction
