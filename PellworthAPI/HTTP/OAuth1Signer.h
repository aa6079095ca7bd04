#pragma once

#include "HttpTransport.h"

#include <QByteArray>
#include <QString>
#include <QUrl>

namespace pellworth {

// Adds an OAuth 1.0 (HMAC-SHA1) Authorization header to a complete request. The
// signature covers the method, the URL as it is sent (percent-encoded path included)
// and the URL's query items; the body is never read.
struct OAuth1Signer {
  QString consumerKey;
  QString consumerSecret;
  QString tokenValue;
  QString tokenSecret;

  // Signs with a fresh nonce and the current time. A request without a URL is left as it is.
  void sign(HttpRequest& request) const;
  // Signs with the given nonce and timestamp (whole seconds since 1970, UTC).
  void sign(HttpRequest& request, const QString& nonce, qint64 timestamp) const;

  // The "OAuth ..." header value for a method and URL.
  QString authorizationHeader(const QByteArray& method, const QUrl& url, const QString& nonce, qint64 timestamp) const;
  // The text that is signed.
  static QByteArray signatureBaseString(const QByteArray& method, const QUrl& url,
                                        const QList<QPair<QString, QString>>& protocolParameters);

  // RFC 5849 encoding: unreserved ASCII stays, every other UTF-8 byte becomes %XX.
  static QByteArray percentEncode(const QString& text);
  // 32 upper-case hexadecimal characters from a random UUID.
  static QString makeNonce();
};

}  // namespace pellworth
