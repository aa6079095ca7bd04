/*
 * Exercises the catalog downloader end to end against a local HTTP server that hands out gzipped
 * fixture tables. Setup points the catalog origin setting at that server, and teardown clears it
 * again. Tests steer the replies through lastModified_, statuses_ and the files in served_, then
 * inspect out_ and the request log in methods_. Some call gunzip directly on a local file, and the
 * last ones swap the server for a file location or check only how URLs are built.
 */
#include "CatalogFixtures.h"
#include "LoopbackServer.h"
#include "RebrickableCDN.h"
#include "RebrickableDownloader.h"
#include "RebrickableKitSettingsKeys.h"
#include "UserDefaults.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include "QtPrinters.h"

#include <mutex>

#include <gtest/gtest.h>

#include <map>

using namespace pellworth;
using pellworth::test::LoopbackServer;
using DownloadError = RebrickableDownloader::DownloadError;

namespace {

using Report = std::tuple<QString, int, int>;

class RebrickableDownloaderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    test::writeCompressedCatalog(served_.path());
    // cpp-httplib also routes HEAD requests to Get handlers, so update checks arrive here and are
    // logged as "HEAD sets.csv.gz".
    loopback_.server().Get(R"(/media/downloads/([^/]+))", [this](const httplib::Request& req, httplib::Response& res) {
      const QString name = QString::fromStdString(req.matches[1]);
      {
        // The handler runs on a server thread, so appends to the shared log are serialized.
        std::lock_guard lock(mutex_);
        methods_.append(QString::fromStdString(req.method) + ' ' + name);
      }
      // A forced status returns before the file is touched, so a table that exists in served_ can
      // still fail, and the reply has no body.
      if (const auto it = statuses_.find(name); it != statuses_.end()) {
        res.status = it->second;
        return;
      }
      QFile file(QDir(served_.path()).filePath(name));
      if (!file.open(QIODevice::ReadOnly)) {
        res.status = 404;
        return;
      }
      if (lastModified_) res.set_header("Last-Modified", *lastModified_);
      res.set_content(file.readAll().toStdString(), "application/gzip");
    });
    UserDefaults::standard().set(RebrickableKitSettingsKeys::kCatalogOrigin, loopback_.baseUrl());
  }
  // The setting outlives the fixture object. Left in place, it would send later code to a port
  // that is no longer served, and the default-origin checks at the end would fail.
  void TearDown() override { UserDefaults::standard().remove(RebrickableKitSettingsKeys::kCatalogOrigin); }

  QString output(const QString& name) const { return QDir(out_.path()).filePath(name); }
  // A failed ASSERT leaves only this helper, not the calling test.
  void serve(const QString& name, const QByteArray& bytes) {
    ASSERT_TRUE(test::writeFile(QDir(served_.path()).filePath(name), bytes));
  }
  QByteArray fixture(const QString& table) const {
    return test::readFile(QDir(test::fixtureCatalogDir()).filePath(table + ".csv"));
  }

  // Hands the caught error back so that the caller can check its fields. Exceptions of other types
  // pass through and fail the test.
  template <class Call>
  DownloadError expectDownloadError(Call call) {
    try {
      call();
    } catch (const DownloadError& error) {
      return error;
    }
    // FAIL() needs a function returning void, so the failure is recorded here and a placeholder
    // error is returned.
    ADD_FAILURE() << "no DownloadError";
    return DownloadError::httpError("none", 0);
  }

  QTemporaryDir served_;
  QTemporaryDir out_;
  // Empty means the reply carries no Last-Modified header.
  std::optional<std::string> lastModified_ = "Thu, 26 Feb 2026 06:00:00 GMT";
  std::map<QString, int> statuses_;
  std::mutex mutex_;
  QStringList methods_;
  // Declared last so that it is destroyed first, while the log, mutex and status map used by its
  // handler still exist.
  LoopbackServer loopback_;
};

// Dates are compared as exact text, not as points in time: the lower-case copy of the same date
// counts as an update. A date missing on either side does too, so doubt leads to a download.
TEST_F(RebrickableDownloaderTest, UpdateCheckComparesLastModified) {
  struct Case {
    std::optional<QString> remembered;
    std::optional<std::string> served;
    bool hasUpdates;
  };
  const QString date = "Thu, 26 Feb 2026 06:00:00 GMT";
  const Case cases[] = {
      {date, date.toStdString(), false},
      {std::nullopt, date.toStdString(), true},
      {"Wed, 25 Feb 2026 06:00:00 GMT", date.toStdString(), true},
      {date.toLower(), date.toStdString(), true},
      {date, std::nullopt, true},
      {std::nullopt, std::nullopt, true},
  };
  RebrickableDownloader downloader(out_.path());
  for (const Case& c : cases) {
    lastModified_ = c.served;
    const auto result = downloader.checkForUpdates(c.remembered);
    EXPECT_EQ(result.hasUpdates, c.hasUpdates) << c.remembered.value_or("none").toStdString();
    EXPECT_EQ(result.lastModified, c.served ? std::optional(QString::fromStdString(*c.served)) : std::nullopt);
  }
  EXPECT_EQ(methods_.first(), "HEAD sets.csv.gz");
  // The check asks for headers only and must not write to the output folder.
  EXPECT_TRUE(QDir(out_.path()).isEmpty());
}

TEST_F(RebrickableDownloaderTest, UpdateCheckFailures) {
  statuses_["sets.csv.gz"] = 503;
  const auto error = expectDownloadError([&] { RebrickableDownloader(out_.path()).checkForUpdates(std::nullopt); });
  EXPECT_EQ(error.kind(), DownloadError::Kind::httpError);
  EXPECT_EQ(error.statusCode(), 503);
  EXPECT_EQ(error.description(), "Failed to download sets.csv.gz: HTTP 503");

  // Taking a port from a server that is then destroyed gives an address where nothing listens. The
  // refused connection surfaces as CatalogTransportError, not as DownloadError, since there is no
  // HTTP status to report.
  int closedPort = 0;
  {
    LoopbackServer closed;
    closedPort = closed.port();
  }
  UserDefaults::standard().set(RebrickableKitSettingsKeys::kCatalogOrigin,
                               QStringLiteral("http://127.0.0.1:%1").arg(closedPort));
  try {
    RebrickableDownloader(out_.path()).checkForUpdates(std::nullopt);
    FAIL() << "no error";
  } catch (const CatalogTransportError& error) {
    EXPECT_EQ(error.failure(), HttpFailure::connection);
  }
}

TEST_F(RebrickableDownloaderTest, DownloadAllFetchesEveryTableInOrder) {
  std::vector<Report> reports;
  const QString folder = output("nested/RebrickableCSV");
  const QStringList files = RebrickableDownloader(folder).downloadAll(
      [&](const QString& name, int done, int total) { reports.emplace_back(name, done, total); });

  const QStringList& names = RebrickableDownloader::allFiles();
  ASSERT_EQ(names.size(), 12);
  EXPECT_EQ(names.first(), "themes");
  EXPECT_EQ(names.last(), "inventory_minifigs");
  // One report precedes each table with the number already done, and a final one closes the run:
  // ("themes", 0, 12) up to ("inventory_minifigs", 11, 12), then ("inventory_minifigs", 12, 12).
  ASSERT_EQ(reports.size(), 13u);
  for (int i = 0; i < 12; ++i) EXPECT_EQ(reports[size_t(i)], Report(names[i], i, 12));
  EXPECT_EQ(reports.back(), Report("inventory_minifigs", 12, 12));

  ASSERT_EQ(files.size(), 12);
  for (int i = 0; i < 12; ++i) {
    EXPECT_EQ(files[i], QDir(folder).filePath(names[i] + ".csv"));
    EXPECT_EQ(test::readFile(files[i]), fixture(names[i])) << names[i].toStdString();
  }
  // Compressed copies and partial files must be gone after success. QDir::Hidden is needed for the
  // ".*" pattern to find dot files.
  EXPECT_TRUE(QDir(folder).entryList({"*.gz", "*.part", ".*"}, QDir::Files | QDir::Hidden).isEmpty());
}

TEST_F(RebrickableDownloaderTest, AMissingTableStopsTheLoopAndKeepsEarlierTables) {
  statuses_["parts.csv.gz"] = 404;
  QStringList seen;
  const auto error = expectDownloadError([&] {
    RebrickableDownloader(out_.path()).downloadAll([&](const QString& name, int, int) { seen.append(name); });
  });
  // "parts" is listed although it failed, because progress is reported before the request is made.
  EXPECT_EQ(seen, (QStringList{"themes", "colors", "part_categories", "parts"}));
  EXPECT_EQ(error.description(), "Failed to download parts.csv.gz: HTTP 404");
  EXPECT_EQ(error.name(), "parts");
  EXPECT_TRUE(QFile::exists(output("part_categories.csv")));
  EXPECT_FALSE(QFile::exists(output("parts.csv")));
  EXPECT_FALSE(QFile::exists(output("parts.csv.gz")));
}

TEST_F(RebrickableDownloaderTest, BrokenGzipIsADecompressionFailureNeverAShorterTable) {
  const QByteArray good = test::gzipBytes(QByteArray(200000, 'a') + "\r\nend\r\n");
  QByteArray corrupt = good;
  // Offset 20 lies beyond gzip's fixed ten-byte header, so the damage hits the compressed data.
  for (qsizetype i = 20; i < 40; ++i) corrupt[i] = char(corrupt[i] ^ 0x5a);
  QByteArray badChecksum = good;
  // A gzip stream ends with a four-byte CRC-32 and a four-byte length. Index size - 6 is the third
  // CRC byte, so the data still unpacks and only the checksum disagrees. Cutting 8 bytes removes
  // the whole trailer; cutting 3 keeps the CRC but breaks the length.
  badChecksum[badChecksum.size() - 6] = char(badChecksum[badChecksum.size() - 6] ^ 0x01);
  const std::pair<const char*, QByteArray> cases[] = {
      {"corrupt data", corrupt},
      {"wrong checksum", badChecksum},
      {"cut in the middle", good.left(good.size() / 2)},
      {"cut before the trailer", good.left(good.size() - 8)},
      {"cut inside the trailer", good.left(good.size() - 3)},
      {"not gzip at all", "<html>maintenance</html>"},
      {"empty", ""},
  };
  for (const auto& [name, bytes] : cases) {
    serve("themes.csv.gz", bytes);
    const auto error = expectDownloadError([&] { RebrickableDownloader(out_.path()).download("themes"); });
    EXPECT_EQ(error.kind(), DownloadError::Kind::decompressionFailed) << name;
    EXPECT_EQ(error.description(), "Failed to decompress themes.csv.gz") << name;
    // The compressed copy stays for inspection.
    EXPECT_EQ(test::readFile(output("themes.csv.gz")), bytes) << name;
  }
}

TEST_F(RebrickableDownloaderTest, TablesLongerThanTheLimitAreRefusedAndLeaveNoText) {
  const QString source = output("bomb.csv.gz");
  ASSERT_TRUE(test::writeFile(source, test::gzipBytes(QByteArray(3 * 1024 * 1024, 'a'))));
  try {
    RebrickableDownloader::gunzip(source, output("bomb.csv"), 1024 * 1024);
    ADD_FAILURE() << "no error";
  } catch (const DownloadError& error) {
    EXPECT_EQ(error.kind(), DownloadError::Kind::tooLarge);
    EXPECT_EQ(error.description(), "Failed to decompress bomb.csv.gz: the table is too large (more than 1 MB)");
  }
  EXPECT_FALSE(QFile::exists(output("bomb.csv")));
  // The limit is inclusive: exactly 3 MB of text passes with a 3 MB limit. The same source also
  // shows that the earlier refusal came from the limit, not from the data.
  RebrickableDownloader::gunzip(source, output("bomb.csv"), 3 * 1024 * 1024);
  EXPECT_EQ(QFileInfo(output("bomb.csv")).size(), 3 * 1024 * 1024);
}

TEST_F(RebrickableDownloaderTest, ACancelledDecompressionStopsAndLeavesNoText) {
  const QString source = output("big.csv.gz");
  ASSERT_TRUE(test::writeFile(source, test::gzipBytes(QByteArray(8 * 1024 * 1024, 'a'))));
  const CancellationToken token = CancellationToken::create();
  // Cancelled before the call, so the outcome does not depend on timing.
  token.cancel();
  EXPECT_THROW(RebrickableDownloader::gunzip(source, output("big.csv"), RebrickableDownloader::kMaxTableBytes, token),
               CancelledError);
  EXPECT_FALSE(QFile::exists(output("big.csv")));
}

TEST_F(RebrickableDownloaderTest, AnEarlierTableFileIsReplacedNotAppendedTo) {
  // Any of these bytes surviving, before or after the new text, would break the comparison with
  // the fixture.
  ASSERT_TRUE(test::writeFile(output("colors.csv"), QByteArray(100000, 'z')));
  EXPECT_EQ(RebrickableDownloader(out_.path()).download("colors"), output("colors.csv"));
  EXPECT_EQ(test::readFile(output("colors.csv")), fixture("colors"));
}

TEST_F(RebrickableDownloaderTest, CancellationStopsBeforeTheNextTable) {
  const CancellationToken token = CancellationToken::create();
  QStringList seen;
  EXPECT_THROW(RebrickableDownloader(out_.path())
                   .downloadAll(
                       [&](const QString& name, int done, int) {
                         seen.append(name);
                         // done == 2 is the report announcing part_categories. The token is
                         // checked after that callback and before the request, so the server sees
                         // just the two earlier downloads, and their tables stay on disk.
                         if (done == 2) token.cancel();
                       },
                       token),
               CancelledError);
  EXPECT_EQ(seen, (QStringList{"themes", "colors", "part_categories"}));
  EXPECT_TRUE(QFile::exists(output("colors.csv")));
  EXPECT_FALSE(QFile::exists(output("part_categories.csv")));
  EXPECT_EQ(methods_.size(), 2);
}

TEST(RebrickableDownloaderFiles, AFileLocationServesTheSameTables) {
  QTemporaryDir origin;
  QTemporaryDir out;
  // The subfolder mirrors the path that download URLs append to the origin.
  test::writeCompressedCatalog(QDir(origin.path()).filePath("media/downloads"));
  UserDefaults::standard().set(RebrickableKitSettingsKeys::kCatalogOrigin,
                               QUrl::fromLocalFile(origin.path()).toString());
  RebrickableDownloader downloader(out.path());

  const auto check = downloader.checkForUpdates(QStringLiteral("Mon, 01 Jan 2024 00:00:00 GMT"));
  EXPECT_TRUE(check.hasUpdates);
  ASSERT_TRUE(check.lastModified.has_value());
  // Feeding the reported date straight back must give no update, so the value for an unchanged
  // file has to be stable.
  EXPECT_EQ(downloader.checkForUpdates(check.lastModified).hasUpdates, false);

  EXPECT_EQ(downloader.downloadAll().size(), 12);
  EXPECT_EQ(test::readFile(QDir(out.path()).filePath("sets.csv")),
            test::readFile(QDir(test::fixtureCatalogDir()).filePath("sets.csv")));

  // An absent file is reported as HTTP 404, so callers handle both kinds of origin alike.
  QFile::remove(QDir(origin.path()).filePath("media/downloads/elements.csv.gz"));
  try {
    downloader.download("elements");
    FAIL() << "no error";
  } catch (const DownloadError& error) {
    EXPECT_EQ(error.description(), "Failed to download elements.csv.gz: HTTP 404");
  }
  UserDefaults::standard().remove(RebrickableKitSettingsKeys::kCatalogOrigin);
}

TEST(RebrickableCDN, UrlsShareTheConfiguredOrigin) {
  EXPECT_EQ(RebrickableCDN::origin(), "https://cdn.rebrickable.com");
  EXPECT_EQ(RebrickableCDN::partsBaseURL(), "https://cdn.rebrickable.com/media/parts/");
  EXPECT_EQ(RebrickableCDN::downloadsBaseURL(), "https://cdn.rebrickable.com/media/downloads");
  EXPECT_EQ(RebrickableCDN::partImageURL("3001", 4), "https://cdn.rebrickable.com/media/parts/ldraw/4/3001.png");
  // The part number goes in as it is: the space is not percent-encoded.
  EXPECT_EQ(RebrickableCDN::partImageURL("30 01", 4), "https://cdn.rebrickable.com/media/parts/ldraw/4/30 01.png");

  // The trailing slash must be dropped, or the joined URL would contain "//media". The origin is
  // read on each call, so the change takes effect at once.
  UserDefaults::standard().set(RebrickableKitSettingsKeys::kCatalogOrigin, QStringLiteral("http://mirror.test:8080/"));
  EXPECT_EQ(RebrickableCDN::downloadsBaseURL(), "http://mirror.test:8080/media/downloads");
  UserDefaults::standard().remove(RebrickableKitSettingsKeys::kCatalogOrigin);
}

}  // namespace
