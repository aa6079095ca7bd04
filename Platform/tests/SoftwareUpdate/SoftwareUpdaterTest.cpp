/*
 * Checks update detection from the feed text up to the reported result. The first tests call the
 * feed parser and the version comparison directly. The fixture then serves the same feed from a
 * loopback HTTP server, and an updater fetches it through the shared transport. Each updater reads
 * its feed address from the fixture through a callback, so a test can change the address while the
 * updater lives.
 */
#include "HttpTransport.h"
#include "LoopbackServer.h"
#include "SoftwareUpdate/Appcast.h"
#include "SoftwareUpdate/SoftwareUpdater.h"
#include "TimeBounds.h"

#include <gtest/gtest.h>
#include <QSignalSpy>

using pellworth::AppcastItem;
using pellworth::compareVersions;
using pellworth::HttpTransport;
using pellworth::SoftwareUpdater;
using pellworth::UpdateCheckResult;

namespace {

// The first item has its version in enclosure attributes, the second in a child element, and the
// third has none, so two of the three are expected back. The newest version stands second, so
// taking the first item would give the wrong update.
const QByteArray kFeedXml = R"(<?xml version="1.0" encoding="utf-8"?>
<rss version="2.0" xmlns:sparkle="http://www.andymatuschak.org/xml-namespaces/sparkle">
  <channel>
    <title>Pellworth</title>
    <item>
      <title>Version 1.1</title>
      <pubDate>Mon, 02 Sep 2024 10:00:00 +0000</pubDate>
      <sparkle:releaseNotesLink>https://example.invalid/notes/1.1</sparkle:releaseNotesLink>
      <enclosure url="https://example.invalid/Pellworth-1.1.tar.gz" sparkle:version="1.1.0" sparkle:shortVersionString="1.1" length="10" type="application/octet-stream"/>
    </item>
    <item>
      <title>Version 1.10</title>
      <sparkle:version>1.10.0</sparkle:version>
      <enclosure url="https://example.invalid/Pellworth-1.10.tar.gz"/>
    </item>
    <item><title>No version</title></item>
  </channel>
</rss>)";

TEST(Appcast, ReadsItemsWithTheirVersionsFromAttributesOrElements) {
  const auto items = pellworth::parseAppcast(kFeedXml);
  ASSERT_TRUE(items);
  ASSERT_EQ(items->size(), 2);
  const AppcastItem& first = items->at(0);
  EXPECT_EQ(first.title, QStringLiteral("Version 1.1"));
  EXPECT_EQ(first.version, QStringLiteral("1.1.0"));
  EXPECT_EQ(first.displayVersion, QStringLiteral("1.1"));
  EXPECT_EQ(first.downloadURL, QUrl(QStringLiteral("https://example.invalid/Pellworth-1.1.tar.gz")));
  EXPECT_EQ(first.releaseNotesURL, QUrl(QStringLiteral("https://example.invalid/notes/1.1")));
  EXPECT_EQ(first.publicationDate, QDateTime(QDate(2024, 9, 2), QTime(10, 0), Qt::UTC));
  EXPECT_EQ(items->at(1).version, QStringLiteral("1.10.0"));
  // Without a short version string, the display version falls back to the full version.
  EXPECT_EQ(items->at(1).displayVersion, QStringLiteral("1.10.0"));
}

// Covers empty input, another root element, XML that breaks off inside an item, and JSON.
TEST(Appcast, RejectsTextThatIsNoFeed) {
  for (const QByteArray& text : {QByteArray(), QByteArray("<html><body/></html>"), QByteArray("<rss><channel><item>"),
                                 QByteArray("{\"version\": 2}")}) {
    EXPECT_FALSE(pellworth::parseAppcast(text)) << text.constData();
  }
}

TEST(Appcast, ComparesVersionsPartByPart) {
  struct Case {
    const char* a;
    const char* b;
    int expected;
  };
  // Parts compare as numbers: 10 beats 9 in "1.10" against "1.9", where a text comparison would
  // say the opposite. When one version runs out of equal parts, the longer one is greater, so
  // "1.0.0" is above "1.0" and the two are not equal.
  for (const Case& c :
       {Case{"1.10", "1.9", 1}, Case{"1.2", "1.2.1", -1}, Case{"2.0", "2.0", 0}, Case{"1.0.0", "1.0", 1},
        Case{"1.0-beta", "1.0-alpha", 1}, Case{"10", "9", 1}, Case{"1.0", "1.0.0", -1}}) {
    EXPECT_EQ(compareVersions(QString::fromLatin1(c.a), QString::fromLatin1(c.b)), c.expected) << c.a << " vs " << c.b;
  }
}

class SoftwareUpdaterTest : public testing::Test {
 protected:
  void SetUp() override {
    server_.server().Get("/appcast.xml", [](const httplib::Request&, httplib::Response& response) {
      response.set_content(kFeedXml.toStdString(), "application/rss+xml");
    });
    server_.server().Get("/missing.xml",
                         [](const httplib::Request&, httplib::Response& response) { response.status = 404; });
  }
  // Needs a started updater with a feed set. The spy is attached before the check starts so that
  // the signal cannot be missed, and the result must not arrive within `checkForUpdates` itself,
  // since the updater has to be busy right after it.
  UpdateCheckResult runCheck(SoftwareUpdater& updater) {
    QSignalSpy finished(&updater, &SoftwareUpdater::updateCheckFinished);
    updater.checkForUpdates();
    EXPECT_FALSE(updater.canCheckForUpdates());  // a check runs
    EXPECT_TRUE(finished.wait(pellworth::test::timeBound(5000)));
    // After a time-out the spy is empty, and `first()` on an empty list is not allowed; a default
    // result lets the caller's own expectations fail instead.
    return finished.isEmpty() ? UpdateCheckResult{} : finished.first().first().value<UpdateCheckResult>();
  }
  pellworth::test::LoopbackServer server_;
  QString feed_;
};

TEST_F(SoftwareUpdaterTest, CanCheckOnlyWhenStartedWithAFeedAndNoCheckRunning) {
  SoftwareUpdater updater(HttpTransport::shared(), QStringLiteral("1.0.0"), [this] { return feed_; });
  QSignalSpy changes(&updater, &SoftwareUpdater::canCheckForUpdatesChanged);
  EXPECT_FALSE(updater.canCheckForUpdates());
  updater.startUpdater();
  EXPECT_FALSE(updater.canCheckForUpdates());  // no feed set
  updater.checkForUpdates();                   // ignored
  feed_ = server_.url(QStringLiteral("/appcast.xml")).toString();
  // The callback alone tells the updater nothing about a new address; this call makes it look
  // again.
  updater.feedChanged();
  EXPECT_TRUE(updater.canCheckForUpdates());
  // Starting without a feed left the answer at false, so the one signal comes from the feed being
  // set.
  EXPECT_EQ(changes.count(), 1);
  const UpdateCheckResult result = runCheck(updater);
  EXPECT_TRUE(updater.canCheckForUpdates());
  EXPECT_EQ(result.outcome, UpdateCheckResult::Outcome::updateAvailable);
  ASSERT_TRUE(result.update);
  EXPECT_EQ(result.update->version, QStringLiteral("1.10.0"));
}

TEST_F(SoftwareUpdaterTest, ReportsUpToDateAndFailures) {
  struct Case {
    QString version;
    QString path;
    UpdateCheckResult::Outcome outcome;
  };
  // An equal version (1.10.0) and a higher one (2.0) both count as up to date. The 404 must come
  // out as a failure, not as "no update".
  for (const Case& c : {Case{"1.10.0", "/appcast.xml", UpdateCheckResult::Outcome::upToDate},
                        Case{"2.0", "/appcast.xml", UpdateCheckResult::Outcome::upToDate},
                        Case{"1.0", "/missing.xml", UpdateCheckResult::Outcome::failed}}) {
    feed_ = server_.url(c.path).toString();
    SoftwareUpdater updater(HttpTransport::shared(), c.version, [this] { return feed_; });
    updater.startUpdater();
    const UpdateCheckResult result = runCheck(updater);
    EXPECT_EQ(result.outcome, c.outcome) << c.version.toStdString();
    if (c.outcome == UpdateCheckResult::Outcome::failed) {
      EXPECT_TRUE(result.errorText.contains(QStringLiteral("404")));
    }
  }
}

}  // namespace
