/*
 * Signs an HTTP request with HMAC-SHA1 and puts the result in its Authorization header. Control
 * runs from sign through authorizationHeader to signatureBaseString, which merges the protocol
 * parameters with the URL's query items into the text to be signed. The same nonce, timestamp and
 * keys go into that text and into the header, so the two lists must stay in step. The URL must be
 * final before signing, since a later change to it would no longer match the signature.
 */
#include "HTTP/OAuth1Signer.h"

#include <QDateTime>
#include <QMessageAuthenticationCode>
#include <QUuid>

#include <algorithm>

namespace pellworth {

namespace {

using Parameters = QList<QPair<QString, QString>>;

// The URL's query items in order, names and values percent-decoded ("+" stays "+").
Parameters queryItems(const QUrl& url) {
  Parameters items;
  if (!url.hasQuery()) return items;
  // Split while still encoded: a value such as a%26b holds an ampersand that must not start a new
  // item.
  for (const QString& item : url.query(QUrl::FullyEncoded).split('&')) {
    const qsizetype equals = item.indexOf('=');
    const QString name = equals < 0 ? item : item.left(equals);
    // Only the first equals sign divides, so a=b=c gives the value b=c; an item without one gets
    // an empty value.
    const QString value = equals < 0 ? QString() : item.mid(equals + 1);
    items.append({QUrl::fromPercentEncoding(name.toUtf8()), QUrl::fromPercentEncoding(value.toUtf8())});
  }
  return items;
}

QByteArray effectiveMethod(const QByteArray& method) { return method.isEmpty() ? QByteArrayLiteral("GET") : method; }

}  // namespace

QByteArray OAuth1Signer::percentEncode(const QString& text) { return QUrl::toPercentEncoding(text); }

QString OAuth1Signer::makeNonce() { return QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper().remove('-'); }

QByteArray OAuth1Signer::signatureBaseString(const QByteArray& method, const QUrl& url,
                                             const Parameters& protocolParameters) {
  Parameters parameters = protocolParameters + queryItems(url);
  // Names only: pairs of one name keep their order, so a protocol parameter stays ahead
  // of a query item of the same name.
  std::stable_sort(parameters.begin(), parameters.end(),
                   [](const auto& a, const auto& b) { return a.first < b.first; });
  QByteArrayList pairs;
  for (const auto& [name, value] : parameters) pairs.append(percentEncode(name) + '=' + percentEncode(value));
  const QString baseURL = url.toString(QUrl::RemoveQuery | QUrl::FullyEncoded);
  // The joined pairs are encoded a second time: a space in a value is %20 in its pair and %2520
  // here, and the pairs' own = and & become %3D and %26.
  return effectiveMethod(method) + '&' + percentEncode(baseURL) + '&' +
         percentEncode(QString::fromLatin1(pairs.join('&')));
}

QString OAuth1Signer::authorizationHeader(const QByteArray& method, const QUrl& url, const QString& nonce,
                                          qint64 timestamp) const {
  const QString timestampText = QString::number(timestamp);
  const Parameters protocol = {
      {QStringLiteral("oauth_consumer_key"), consumerKey},
      {QStringLiteral("oauth_nonce"), nonce},
      {QStringLiteral("oauth_signature_method"), QStringLiteral("HMAC-SHA1")},
      {QStringLiteral("oauth_timestamp"), timestampText},
      {QStringLiteral("oauth_token"), tokenValue},
      {QStringLiteral("oauth_version"), QStringLiteral("1.0")},
  };
  // The ampersand stays even when the token secret is empty.
  const QByteArray key = percentEncode(consumerSecret) + '&' + percentEncode(tokenSecret);
  const QByteArray signature =
      QMessageAuthenticationCode::hash(signatureBaseString(method, url, protocol), key, QCryptographicHash::Sha1)
          .toBase64();
  // One arg call fills all places at once. Chained calls would take the %2 of an encoded %2F for a
  // place still to be filled.
  return QStringLiteral(
             "OAuth oauth_consumer_key=\"%1\", oauth_nonce=\"%2\", oauth_signature=\"%3\", "
             "oauth_signature_method=\"HMAC-SHA1\", oauth_timestamp=\"%4\", oauth_token=\"%5\", "
             "oauth_version=\"1.0\"")
      .arg(QString::fromLatin1(percentEncode(consumerKey)), QString::fromLatin1(percentEncode(nonce)),
           QString::fromLatin1(percentEncode(QString::fromLatin1(signature))), timestampText,
           QString::fromLatin1(percentEncode(tokenValue)));
}

void OAuth1Signer::sign(HttpRequest& request) const { sign(request, makeNonce(), QDateTime::currentSecsSinceEpoch()); }

void OAuth1Signer::sign(HttpRequest& request, const QString& nonce, qint64 timestamp) const {
  if (request.url.isEmpty()) return;
  const QString header = authorizationHeader(request.method, request.url, nonce, timestamp);
  // Dropping an earlier header first, in any letter case, means that signing twice leaves one
  // Authorization header.
  request.headers.removeIf([](const auto& h) { return h.first.compare("Authorization", Qt::CaseInsensitive) == 0; });
  request.headers.append({QByteArrayLiteral("Authorization"), header.toUtf8()});
}

}  // namespace pellworth
