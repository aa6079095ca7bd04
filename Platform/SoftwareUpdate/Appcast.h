#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringView>
#include <QUrl>

#include <optional>

namespace pellworth {

// One release offered by an update feed (an RSS "appcast": one <item> per release, its version in
// the enclosure's or the item's version attributes and elements).
struct AppcastItem {
  QString title;
  QString version;         // the version compared with the running one
  QString displayVersion;  // the version shown to the user (the short version when given)
  QUrl downloadURL;
  QUrl releaseNotesURL;
  QDateTime publicationDate;
};

// The releases of a feed in document order; none when the text is no readable RSS document.
// Items without a version are skipped.
std::optional<QList<AppcastItem>> parseAppcast(const QByteArray& xml);

// Orders two version texts by their dot- or dash-separated parts: numeric parts as numbers, the
// rest as text, a missing part as less ("1.2" < "1.2.1"). Negative, zero or positive.
int compareVersions(QStringView a, QStringView b);

// The newest item of `items`, when one is newer than `currentVersion`.
std::optional<AppcastItem> newestUpdate(const QList<AppcastItem>& items, const QString& currentVersion);

}  // namespace pellworth
