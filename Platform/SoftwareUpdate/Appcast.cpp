/*
 * Reads an update feed in XML into items and picks the newest one above a given version.
 * parseAppcast walks the rss, channel and item elements and has readItem fill each item;
 * newestUpdate ranks such items with compareVersions, going by version and not by displayVersion.
 */
#include "SoftwareUpdate/Appcast.h"

#include <QRegularExpression>
#include <QXmlStreamReader>

namespace pellworth {

namespace {

bool isVersionName(QStringView name) { return name == u"version"; }
bool isShortVersionName(QStringView name) { return name == u"shortVersionString"; }

void readEnclosure(const QXmlStreamAttributes& attributes, AppcastItem& item) {
  item.downloadURL = QUrl(attributes.value(QLatin1String("url")).toString());
  // Attributes are matched by local name, whatever their namespace prefix.
  for (const QXmlStreamAttribute& attribute : attributes) {
    if (isVersionName(attribute.name())) item.version = attribute.value().toString().trimmed();
    if (isShortVersionName(attribute.name())) item.displayVersion = attribute.value().toString().trimmed();
  }
}

// Each branch must consume its element to the end, or the loop would step into its children. When
// a version stands both on the enclosure and in an element of its own, the later one in the
// document wins.
AppcastItem readItem(QXmlStreamReader& reader) {
  AppcastItem item;
  while (reader.readNextStartElement()) {
    const QStringView name = reader.name();
    if (name == u"enclosure") {
      readEnclosure(reader.attributes(), item);
      reader.skipCurrentElement();
    } else if (name == u"title" && reader.namespaceUri().isEmpty()) {
      item.title = reader.readElementText().trimmed();
    } else if (name == u"pubDate") {
      item.publicationDate = QDateTime::fromString(reader.readElementText().trimmed(), Qt::RFC2822Date);
    } else if (name == u"releaseNotesLink") {
      item.releaseNotesURL = QUrl(reader.readElementText().trimmed());
    } else if (isVersionName(name) && !reader.namespaceUri().isEmpty()) {
      item.version = reader.readElementText().trimmed();
    } else if (isShortVersionName(name)) {
      item.displayVersion = reader.readElementText().trimmed();
    } else {
      reader.skipCurrentElement();
    }
  }
  if (item.displayVersion.isEmpty()) item.displayVersion = item.version;
  return item;
}

}  // namespace

std::optional<QList<AppcastItem>> parseAppcast(const QByteArray& xml) {
  QXmlStreamReader reader(xml);
  if (!reader.readNextStartElement() || reader.name() != u"rss") return std::nullopt;
  QList<AppcastItem> items;
  while (reader.readNextStartElement()) {
    if (reader.name() != u"channel") {
      reader.skipCurrentElement();
      continue;
    }
    while (reader.readNextStartElement()) {
      if (reader.name() != u"item") {
        reader.skipCurrentElement();
        continue;
      }
      AppcastItem item = readItem(reader);
      // Without a version an item cannot be ranked, so it is left out.
      if (!item.version.isEmpty()) items.append(item);
    }
  }
  // readNextStartElement also returns false on malformed XML, so the loops end as usual; items
  // read before the error are dropped.
  if (reader.hasError()) return std::nullopt;
  return items;
}

int compareVersions(QStringView a, QStringView b) {
  static const QRegularExpression separators(QStringLiteral("[.\\-]"));
  const QList<QStringView> left = a.split(separators);
  const QList<QStringView> right = b.split(separators);
  for (qsizetype i = 0; i < std::max(left.size(), right.size()); ++i) {
    if (i >= left.size()) return -1;
    if (i >= right.size()) return 1;
    bool leftNumeric = false;
    bool rightNumeric = false;
    const qulonglong l = left[i].toULongLong(&leftNumeric);
    const qulonglong r = right[i].toULongLong(&rightNumeric);
    if (leftNumeric && rightNumeric) {
      if (l != r) return l < r ? -1 : 1;
    } else if (const int text = left[i].compare(right[i]); text != 0) {
      return text < 0 ? -1 : 1;
    }
  }
  return 0;
}

std::optional<AppcastItem> newestUpdate(const QList<AppcastItem>& items, const QString& currentVersion) {
  std::optional<AppcastItem> newest;
  for (const AppcastItem& item : items) {
    if (compareVersions(item.version, currentVersion) <= 0) continue;
    // Strictly greater, so of equal versions the first in the list stays.
    if (!newest || compareVersions(item.version, newest->version) > 0) newest = item;
  }
  return newest;
}

}  // namespace pellworth
