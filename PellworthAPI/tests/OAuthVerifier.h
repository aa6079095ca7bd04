/*
 * Rebuilds the signature from a received httplib request and compares it with the one in the
 * Authorization header. The header's parameters are decoded into a map, the signature is taken
 * out, and the rest is joined with the decoded query items, sorted, encoded again and hashed with
 * a key made of the two secrets. Nothing is kept between calls: the nonce and timestamp take part
 * just as signed values. The functions are inline so that several test files can include them.
 */
#pragma once

// Checks an OAuth 1.0 HMAC-SHA1 signature the way a service does, written from RFC 5849
// on plain std::string independently of the code under test.

#include <httplib.h>

#include <QByteArray>
#include <QCryptographicHash>
#include <QMessageAuthenticationCode>

#include <algorithm>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace pellworth::test {

// Works on bytes, so UTF-8 text gives one escape per byte. For the byte 0xC3 the high half is 12
// and the low half 3, which index "C" and "3" and give %C3.
inline std::string oauthEncode(const std::string& text) {
  static const char* hex = "0123456789ABCDEF";
  std::string out;
  // The bytes are read as unsigned because a negative char is not a valid argument to isalnum and
  // would give a negative index into hex.
  for (const unsigned char c : text) {
    if (std::isalnum(c) || c == '-' || c == '.' || c == '_' || c == '~') {
      out += static_cast<char>(c);
    } else {
      out += '%';
      out += hex[c >> 4];
      out += hex[c & 15];
    }
  }
  return out;
}

// Turns %XX into one byte and leaves "+" as it is, unlike form decoding, which reads it as a
// space.
inline std::string percentDecode(const std::string& text) {
  std::string out;
  for (size_t i = 0; i < text.size(); ++i) {
    // An escape needs two characters after the "%": for "%2F" the test is 2 < 3. A cut-off "%2" at
    // the end is copied as plain text. The two characters are expected to be hex digits, since
    // std::stoi throws on text such as "zz".
    if (text[i] == '%' && i + 2 < text.size()) {
      out += static_cast<char>(std::stoi(text.substr(i + 1, 2), nullptr, 16));
      i += 2;
    } else {
      out += text[i];
    }
  }
  return out;
}

// Keeps empty parts, so "a&&b" gives three and an empty text gives one empty part. The result
// therefore has at least one element.
inline std::vector<std::string> split(const std::string& text, char separator) {
  std::vector<std::string> parts;
  size_t start = 0;
  while (true) {
    const size_t end = text.find(separator, start);
    // For the last part end is npos, which makes the length huge, and substr cuts it down to the
    // rest of the text.
    parts.push_back(text.substr(start, end - start));
    if (end == std::string::npos) return parts;
    start = end + 1;
  }
}

// The parameters of an "OAuth k="v", ..." header, values decoded.
inline std::map<std::string, std::string> oauthHeaderParameters(const std::string& header) {
  std::map<std::string, std::string> parameters;
  // Searching backwards from position 0 can match only at the start, so this is a prefix test. A
  // missing header or another scheme gives an empty map.
  if (header.rfind("OAuth ", 0) != 0) return parameters;
  // Splitting on commas is possible because a comma inside a value arrives encoded as %2C.
  for (std::string item : split(header.substr(6), ',')) {
    while (!item.empty() && item.front() == ' ') item.erase(item.begin());
    const size_t equals = item.find('=');
    // The shortest item kept is name="", which is three characters longer than the position of its
    // "=". Shorter ones would make the length below wrap around.
    if (equals == std::string::npos || item.size() < equals + 3) continue;
    // Skips the "=" and opening quote in front and the closing quote behind. In a="xy" the "=" is
    // at 1 and the size is 6, so it takes 6 - 1 - 3 = 2 characters from position 3.
    parameters[item.substr(0, equals)] = percentDecode(item.substr(equals + 2, item.size() - equals - 3));
  }
  return parameters;
}

// Whether the request carries a valid signature for these secrets. `origin` is
// "http://127.0.0.1:<port>", as the client saw the URL.
inline bool hasValidOAuthSignature(const httplib::Request& request, const std::string& origin,
                                   const std::string& consumerSecret, const std::string& tokenSecret) {
  std::map<std::string, std::string> header = oauthHeaderParameters(request.get_header_value("Authorization"));
  if (!header.count("oauth_signature")) return false;
  const std::string signature = header["oauth_signature"];
  // A signature cannot cover itself, so it must leave the map before the remaining parameters are
  // collected.
  header.erase("oauth_signature");

  std::vector<std::pair<std::string, std::string>> parameters(header.begin(), header.end());
  const size_t mark = request.target.find('?');
  // The path is used still encoded, because the base string signs it in that form. Decoding it
  // first would turn a %2F inside a segment into a separator.
  const std::string path = request.target.substr(0, mark);
  if (mark != std::string::npos) {
    for (const std::string& item : split(request.target.substr(mark + 1), '&')) {
      const size_t equals = item.find('=');
      // An item without "=" becomes a name with an empty value. substr(0, npos) then takes the
      // whole item as the name.
      parameters.emplace_back(percentDecode(item.substr(0, equals)),
                              equals == std::string::npos ? std::string() : percentDecode(item.substr(equals + 1)));
    }
  }
  std::stable_sort(parameters.begin(), parameters.end(),
                   [](const auto& a, const auto& b) { return a.first < b.first; });
  std::string normalized;
  for (const auto& [name, value] : parameters) {
    if (!normalized.empty()) normalized += '&';
    normalized += oauthEncode(name) + '=' + oauthEncode(value);
  }
  // The pairs were encoded one by one above and are encoded again here as a whole, so a space in a
  // value ends up as %2520.
  const std::string base = request.method + '&' + oauthEncode(origin + path) + '&' + oauthEncode(normalized);
  // The "&" is there even when both secrets are empty, in which case the key is just "&".
  const std::string key = oauthEncode(consumerSecret) + '&' + oauthEncode(tokenSecret);
  const QByteArray expected = QMessageAuthenticationCode::hash(QByteArray::fromStdString(base),
                                                               QByteArray::fromStdString(key), QCryptographicHash::Sha1)
                                  .toBase64();
  // The header value has already been percent-decoded, so plain base64 is compared with plain
  // base64.
  return expected.toStdString() == signature;
}

}  // namespace pellworth::test
