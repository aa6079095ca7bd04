/*
 * Exercises the OAuth 1.0 signer at its separate layers: percent-encoding, the signature base
 * string, and the finished Authorization header that sign() puts on a request. Tests that pass a
 * fixed nonce and timestamp to sign() can compare whole headers or signatures, because the same
 * inputs give the same hash. Tests that leave both out can check just the shape of the header and
 * that two signings differ. The two helpers read the header back from the request and pick single
 * values out of it, still in percent-encoded form.
 */
#include "HTTP/OAuth1Signer.h"

#include <gtest/gtest.h>

#include <QMessageAuthenticationCode>
#include <QRegularExpression>

namespace pellworth {
namespace {

// Matches the header name without regard to case, as HTTP does, and records a failure if a request
// carries more than one. With no such header it returns an empty string, so the caller's own
// comparison fails.
QString authorization(const HttpRequest& request) {
  QString value;
  int count = 0;
  for (const auto& [name, headerValue] : request.headers) {
    if (name.compare("Authorization", Qt::CaseInsensitive) == 0) {
      value = QString::fromUtf8(headerValue);
      ++count;
    }
  }
  EXPECT_LE(count, 1);
  return value;
}

// Captures the text between the quotes after name=, without decoding it. The "=" in the pattern
// keeps oauth_signature from matching oauth_signature_method. A name that is not found gives an
// empty string. The name goes into the pattern unescaped, so it must hold no regex characters.
QString headerParameter(const QString& header, const QString& name) {
  const QRegularExpression pattern(name + QStringLiteral("=\"([^\"]*)\""));
  return pattern.match(header).captured(1);
}

// The worked example that OAuth 1.0 publishes with its signing rules (Appendix A.5).
TEST(OAuth1SignerTest, MatchesThePublishedKnownVector) {
  // The order is consumer key, consumer secret, token, token secret. The secrets go into the HMAC
  // key and do not appear in the header.
  const OAuth1Signer signer{"dpf43f3p2l4k3l03", "kd94hf93k423kf44", "nnpp935s01sl7vtp", "pfkkdhi9sl3r4s00"};
  HttpRequest request;
  request.url = QUrl("http://photos.example.net/photos?file=vacation.jpg&size=original");
  signer.sign(request, "kllo9940pd9333jh", 1191242096);
  // The signature is base64 and then percent-encoded like other values, so "+", "/" and "=" show
  // up as %2B, %2F and %3D. The query items file and size are signed but not listed here.
  EXPECT_EQ(authorization(request),
            "OAuth oauth_consumer_key=\"dpf43f3p2l4k3l03\", oauth_nonce=\"kllo9940pd9333jh\", "
            "oauth_signature=\"tR3%2BTy81lMeYAr%2FFid0kMTYa%2FWM%3D\", oauth_signature_method=\"HMAC-SHA1\", "
            "oauth_timestamp=\"1191242096\", oauth_token=\"nnpp935s01sl7vtp\", oauth_version=\"1.0\"");
}

// Computed independently (Python's hmac and urllib.parse.quote with safe="-._~"): an
// encoded path segment is signed in its encoded form, "+" and spaces in the query are
// decoded then encoded again, an item without "=" signs as empty, and a query item
// named like a protocol parameter sorts after it.
TEST(OAuth1SignerTest, SignsTheEncodedURLAndDecodedQueryItems) {
  // Each value holds characters that break a signer which skips a step: a space and a two-byte
  // UTF-8 letter in the key, and an "&" in the consumer secret. That "&" must be encoded before
  // the secrets are joined, or it would look like the separator between them.
  const OAuth1Signer signer{QStringLiteral("ck ü"), "cs&secret", "tv/+=", "ts"};
  const QUrl url(
      "http://127.0.0.1:8080/api/store/v1/items/SET/10179%2F1%20x-1/price"
      "?new_or_used=N&guide_type=sold&currency_code=EUR&q=a%2Bb%20c&empty&oauth_token=query-side");
  // Parameter values are encoded twice in the base string, once as name=value pairs and once more
  // as a whole. The query's a%2Bb%20c is read as "a+b c", becomes a%2Bb%20c again and ends as
  // a%252Bb%2520c. The path is encoded once on top of its existing escapes, so %2F becomes %252F.
  // Port 8080 stays in because it is not the default for http.
  EXPECT_EQ(
      OAuth1Signer::signatureBaseString("GET", url,
                                        {{"oauth_consumer_key", QStringLiteral("ck ü")},
                                         {"oauth_nonce", "0123456789ABCDEF0123456789ABCDEF"},
                                         {"oauth_signature_method", "HMAC-SHA1"},
                                         {"oauth_timestamp", "1700000000"},
                                         {"oauth_token", "tv/+="},
                                         {"oauth_version", "1.0"}}),
      QByteArray("GET&http%3A%2F%2F127.0.0.1%3A8080%2Fapi%2Fstore%2Fv1%2Fitems%2FSET%2F10179%252F1%2520x-1%2Fprice&"
                 "currency_code%3DEUR%26empty%3D%26guide_type%3Dsold%26new_or_used%3DN%26oauth_consumer_key%3Dck%"
                 "2520%25C3%25BC%26oauth_nonce%3D0123456789ABCDEF0123456789ABCDEF%26oauth_signature_method%3DHMAC-"
                 "SHA1%26oauth_timestamp%3D1700000000%26oauth_token%3Dtv%252F%252B%253D%26oauth_token%3Dquery-"
                 "side%26oauth_version%3D1.0%26q%3Da%252Bb%2520c"));
  // Takes the same URL, nonce and timestamp as the base string above, so if the signature differs
  // while that string is right, the key or the hashing is at fault.
  const QString header = signer.authorizationHeader("GET", url, "0123456789ABCDEF0123456789ABCDEF", 1700000000);
  EXPECT_EQ(headerParameter(header, "oauth_signature"), "6FzyVssamwWxvrl53q6CIskRpDU%3D");
  EXPECT_EQ(headerParameter(header, "oauth_consumer_key"), "ck%20%C3%BC");
  EXPECT_EQ(headerParameter(header, "oauth_token"), "tv%2F%2B%3D");
}

TEST(OAuth1SignerTest, HeaderListsExactlySevenParametersInOrder) {
  const OAuth1Signer signer{"key", "secret", "token", "tokensecret"};
  HttpRequest request;
  request.url = QUrl("https://api.example.com/api/store/v1/orders?direction=in");
  signer.sign(request);
  const QString header = authorization(request);
  // The pattern is anchored at both ends, so an extra, missing or reordered parameter fails. The
  // nonce, signature and timestamp are matched by form alone because this call to sign() picks its
  // own nonce and time.
  static const QRegularExpression shape(
      "^OAuth oauth_consumer_key=\"key\", oauth_nonce=\"[0-9A-F]{32}\", oauth_signature=\"[^\"]+\", "
      "oauth_signature_method=\"HMAC-SHA1\", oauth_timestamp=\"[0-9]+\", oauth_token=\"token\", "
      "oauth_version=\"1.0\"$");
  EXPECT_TRUE(shape.match(header).hasMatch()) << header.toStdString();
  EXPECT_FALSE(header.contains("direction"));
  // Covers both secrets at once, since "tokensecret" contains "secret".
  EXPECT_FALSE(header.contains("secret"));
}

TEST(OAuth1SignerTest, EverySigningHasItsOwnNonceAndSignature) {
  const OAuth1Signer signer{"key", "secret", "token", "tokensecret"};
  HttpRequest first;
  first.url = QUrl("https://api.example.com/x");
  // The two requests are identical and are signed one right after the other, so their timestamps
  // may well be equal. The nonce then has to make the signatures differ.
  HttpRequest second = first;
  signer.sign(first);
  signer.sign(second);
  const QString a = authorization(first);
  const QString b = authorization(second);
  EXPECT_NE(headerParameter(a, "oauth_nonce"), headerParameter(b, "oauth_nonce"));
  EXPECT_NE(headerParameter(a, "oauth_signature"), headerParameter(b, "oauth_signature"));
  EXPECT_TRUE(QRegularExpression("^[0-9A-F]{32}$").match(OAuth1Signer::makeNonce()).hasMatch());
}

TEST(OAuth1SignerTest, ReplacesAnExistingHeaderAndDefaultsTheMethod) {
  const OAuth1Signer signer{"key", "", "token", ""};
  HttpRequest request;
  request.method = "";
  request.url = QUrl("https://api.example.com/x");
  request.headers = {{"authorization", "stale"}, {"Accept", "application/json"}};
  signer.sign(request, "N", 1);
  // The lower-case "authorization" entry must be replaced and Accept kept. Appending a second
  // header would give 3 entries.
  EXPECT_EQ(request.headers.size(), 2);
  // The copy already carries the first signature, so this also signs over a header that sign()
  // itself wrote. With the same nonce and timestamp the two headers can be equal only if an empty
  // method is signed as GET.
  HttpRequest get = request;
  get.method = "GET";
  signer.sign(get, "N", 1);
  EXPECT_EQ(authorization(request), authorization(get));
  // Empty secrets sign with the key "&".
  const QByteArray base = OAuth1Signer::signatureBaseString("GET", request.url,
                                                            {{"oauth_consumer_key", "key"},
                                                             {"oauth_nonce", "N"},
                                                             {"oauth_signature_method", "HMAC-SHA1"},
                                                             {"oauth_timestamp", "1"},
                                                             {"oauth_token", "token"},
                                                             {"oauth_version", "1.0"}});
  // toPercentEncoding leaves letters, digits and "-._~" alone and escapes the rest, which turns
  // the base64 text into the form that headerParameter returns.
  const QByteArray expected = QUrl::toPercentEncoding(
      QString::fromLatin1(QMessageAuthenticationCode::hash(base, "&", QCryptographicHash::Sha1).toBase64()));
  EXPECT_EQ(headerParameter(authorization(request), "oauth_signature").toLatin1(), expected);
}

// A default request has an empty URL and so nothing to sign: sign() must return without adding a
// header and without throwing.
TEST(OAuth1SignerTest, RequestWithoutURLIsLeftAlone) {
  HttpRequest request;
  OAuth1Signer{"a", "b", "c", "d"}.sign(request);
  EXPECT_TRUE(request.headers.isEmpty());
}

// Letters, digits and "-._~" pass through, a space becomes %20 and not "+", and other characters
// are escaped byte by byte from UTF-8 with upper-case hex digits. The letter é is two bytes, hence
// %C3%A9.
TEST(OAuth1SignerTest, PercentEncodingIsRFC5849) {
  EXPECT_EQ(OAuth1Signer::percentEncode(QStringLiteral("Az09-._~ +/=%&é")),
            QByteArray("Az09-._~%20%2B%2F%3D%25%26%C3%A9"));
}

}  // namespace
}  // namespace pellworth
