/*
 * Drives the picture cache through its public calls and checks what it returns, what it leaves on
 * disk and how often the network was asked. A fixture gives each test its own temporary folder, a
 * clock that moves only when the test moves it, and two local hosts that count requests. A restart
 * is played by building another service on the same folder, so that memory starts empty and only
 * files carry over. Tests about time-outs, an absent network or unresolved names put a failing
 * transport in place of the hosts and count its calls instead.
 */
#include "Concurrency/ServiceThreads.h"
#include "ImageHost.h"
#include "Images/ImageCacheService.h"
#include "Images/ImageDecoders.h"
#include "TimeBounds.h"

#include <gtest/gtest.h>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <atomic>
#include <chrono>
#include <functional>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

using namespace pellworth;
using pellworth::test::ImageHost;

namespace {

// Gives an empty array for a file that cannot be opened as well as for an empty one, so a
// comparison with non-empty bytes also proves that the file exists.
QByteArray readAll(const QString& path) {
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Replaces the whole content; the QFile destructor closes and flushes it, so a service may read
// the file as soon as this returns. A failed ASSERT leaves this helper only: the test is marked as
// failed but its body goes on.
void writeAll(const QString& path, const QByteArray& data) {
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write(data);
}

// Runs `work` on `count` threads at once and collects the results in order.
std::vector<QImage> concurrently(int count, const std::function<QImage(int)>& work) {
  // Sized before any thread starts: each thread writes its own element and the vector never
  // reallocates, so no lock is needed.
  std::vector<QImage> results(count);
  std::vector<std::thread> threads;
  // The index is captured by value because the loop goes on changing it, while the results and the
  // work are shared by reference. That is why all threads are joined before the locals go out of
  // scope.
  for (int i = 0; i < count; ++i) threads.emplace_back([&, i] { results[i] = work(i); });
  for (auto& thread : threads) thread.join();
  return results;
}

// GoogleTest builds a fresh fixture for each test, so files, request counts and clock changes do
// not leak between tests. A service's configuration refers back to the fixture, so a service must
// not outlive it; those made inside a test body are destroyed first.
class ImageCacheServiceTest : public ::testing::Test {
 protected:
  ImageCacheConfiguration configuration() {
    ImageCacheConfiguration c;
    c.applicationFolder = folder_.path();
    // Reads the clock at the time of the call, so a test can move time under a service that is
    // already running. The clock is atomic because the service may be used from several threads.
    c.now = [this] { return clock_.load(); };
    c.catalogImageHost = host_.host();
    c.fallbackImageBaseURL = fallbackHost_.baseUrl();
    return c;
  }
  // Every call gives a service with empty memory on the same folder. The earlier service may still
  // be alive, but the two share nothing except the files and the hosts.
  std::unique_ptr<ImageCacheService> makeService() { return std::make_unique<ImageCacheService>(configuration()); }

  // A failure record is named by the same key as the picture it stands for, only in another
  // folder.
  QString recordFile(const ImageCacheService& service, const QString& url) {
    return QDir(service.negativeCacheFolder()).filePath(ImageCacheService::cacheKey(url));
  }

  QTemporaryDir folder_;
  // The quarter second is exact in binary, so a time written to a record and read back can be
  // compared for equality, and a record that dropped the fraction would be noticed.
  std::atomic<double> clock_{1765000000.25};
  ImageHost host_;
  ImageHost fallbackHost_;
};

}  // namespace

// These strings name files that outlive the program, so a change to the hash or its formatting
// would orphan everything stored. The key of "aa" has 15 digits because its leading zero is not
// written.
TEST(ImageCacheKeys, FnvHashWithoutPadding) {
  EXPECT_EQ(ImageCacheService::cacheKey(""), "cbf29ce484222325");
  EXPECT_EQ(ImageCacheService::cacheKey("aa"), "89c4307b54596b7");
  EXPECT_EQ(ImageCacheService::cacheKey("a"), "af63dc4c8601ec8c");
  const QString url = "https://cdn.example/media/sets/1234-1.jpg";
  EXPECT_NE(ImageCacheService::cacheKey(url), ImageCacheService::cacheKey(url.toUpper()));
  EXPECT_NE(ImageCacheService::cacheKey(url), ImageCacheService::cacheKey(url + "/"));
  // A key is a short flat name whatever the URL holds.
  const QString key = ImageCacheService::cacheKey("../../etc/passwd/" + QString(5000, 'x'));
  // A 64-bit hash has at most 16 hexadecimal digits, however long the input is.
  EXPECT_LE(key.size(), 16);
  EXPECT_FALSE(key.contains('/'));

  // Without a strategy the thumbnail's key equals the picture's own key, so the key alone does not
  // tell the two apart. With one, a prefix is hashed together with the URL, which keeps the
  // results of different strategies separate.
  EXPECT_EQ(ImageCacheService::thumbnailKey(url, std::nullopt), ImageCacheService::cacheKey(url));
  EXPECT_EQ(ImageCacheService::thumbnailKey(url, BackgroundRemovalStrategy::floodFill),
            ImageCacheService::cacheKey("thumb:floodFill:" + url));
  EXPECT_EQ(ImageCacheService::backgroundFreeKey(url, BackgroundRemovalStrategy::vision),
            ImageCacheService::cacheKey("vision:" + url));
  // The raw values are part of the keys on disk.
  EXPECT_EQ(fromRawValue<BackgroundRemovalStrategy>(u"floodFill"), BackgroundRemovalStrategy::floodFill);
  EXPECT_EQ(fromRawValue<BackgroundRemovalStrategy>(u"vision"), BackgroundRemovalStrategy::vision);
  // Raw values match by exact case, and an unknown one gives no value instead of some default
  // strategy.
  EXPECT_EQ(fromRawValue<BackgroundRemovalStrategy>(u"Vision"), std::nullopt);
}

TEST(ImageMemoryCacheLimits, EvictsLeastRecentlyUsedByCountAndCost) {
  ImageMemoryCache cache;
  // At most three entries and a total cost of 100; passing either limit evicts.
  cache.setLimits(3, 100);
  QImage image(2, 2, QImage::Format_RGB32);
  cache.insert("a", image, 10);
  cache.insert("b", image, 10);
  cache.insert("c", image, 10);
  EXPECT_FALSE(cache.object("a").isNull());  // "a" is now the most recent
  cache.insert("d", image, 10);
  // Reading "a" left "b" as the oldest, so the fourth entry pushes out "b".
  EXPECT_TRUE(cache.object("b").isNull());
  EXPECT_EQ(cache.count(), 3);
  cache.insert("e", image, 85);  // 10 + 10 + 10 + 85 > 100: two oldest go
  // Dropping "c" brings the count back to three but leaves a cost of 105, so "a" goes as well; "d"
  // and "e" remain at 95.
  EXPECT_EQ(cache.count(), 2);
  EXPECT_LE(cache.totalCost(), 100);
  EXPECT_FALSE(cache.object("e").isNull());
  // Inserting under a held key replaces the entry and must take its old cost off first: 95 - 85 +
  // 0 = 10. Adding without subtracting would make the total drift upwards and evict too early.
  cache.insert("e", image, 0);
  EXPECT_EQ(cache.totalCost(), 10);
}

TEST_F(ImageCacheServiceTest, StartUpMakesVersionedFoldersAndRemovesOlderLayouts) {
  const QDir base(folder_.path());
  // The inner folder makes each old layout non-empty, so its removal has to be recursive.
  // "ImageCacheNoBG-v4" is created here too although it is a current folder: start-up has to
  // accept one that already exists.
  for (const char* old : {"ImageCache", "ImageCacheThumbs-v1", "ImageCache404-v2", "ImageCacheNoBG-v4"}) {
    ASSERT_TRUE(base.mkpath(QString(old) + "/inner"));
  }
  auto service = makeService();
  // Two versions of the NoBG folder are in use side by side, so a clean-up that kept a single
  // version per name would fail here.
  for (const char* current :
       {"ImageCache-v3", "ImageCache404-v3", "ImageCacheThumbs-v3", "ImageCacheNoBG-v3", "ImageCacheNoBG-v4"}) {
    EXPECT_TRUE(base.exists(current)) << current;
  }
  for (const char* old : {"ImageCache", "ImageCacheThumbs-v1", "ImageCache404-v2"}) {
    EXPECT_FALSE(base.exists(old)) << old;
  }
  EXPECT_EQ(service->diskCacheFolder(), base.filePath("ImageCache-v3"));
}

TEST_F(ImageCacheServiceTest, DownloadIsStoredByteForByteUnderItsKeyAndServedFromTheCaches) {
  const QByteArray body = test::encodedPicture({120, 90}, Qt::blue, "JPEG");
  host_.serve("/media/sets/6000-1.jpg", {200, body, "image/jpeg"});
  const QString url = host_.url("/media/sets/6000-1.jpg");
  auto service = makeService();
  const QImage first = service->image(url);
  ASSERT_FALSE(first.isNull());
  EXPECT_EQ(first.size(), QSize(120, 90));
  // The file holds the bytes as they were received, not a re-encoded picture.
  EXPECT_EQ(readAll(QDir(service->diskCacheFolder()).filePath(ImageCacheService::cacheKey(url))), body);
  // QImage::cacheKey identifies the pixel data, unlike the service's function of the same name,
  // which hashes a URL. Equal values mean that memory returned the very same image and not a
  // second decoding.
  EXPECT_EQ(service->cachedImage(url).cacheKey(), first.cacheKey());
  // The cost is the decoded size at four bytes a pixel, here 43200, not the size of the JPEG.
  EXPECT_EQ(service->memoryUse().imagesCost, 120 * 90 * 4);
  EXPECT_FALSE(service->image(url).isNull());
  EXPECT_EQ(host_.hits("/media/sets/6000-1.jpg"), 1);

  // cachedImage looks in memory only, so it finds nothing after a restart, while image goes on to
  // the disk; the unchanged hit count shows that the host was not asked.
  auto restarted = makeService();
  EXPECT_TRUE(restarted->cachedImage(url).isNull());
  EXPECT_FALSE(restarted->image(url).isNull());
  EXPECT_EQ(host_.hits("/media/sets/6000-1.jpg"), 1);

  // A truncated file is a miss until a new download replaces it.
  const QString file = QDir(service->diskCacheFolder()).filePath(ImageCacheService::cacheKey(url));
  writeAll(file, body.left(20));
  // A third service is needed because the first two still hold the picture in memory and would not
  // read the damaged file.
  auto third = makeService();
  EXPECT_FALSE(third->image(url).isNull());
  EXPECT_EQ(host_.hits("/media/sets/6000-1.jpg"), 2);
  EXPECT_EQ(readAll(file), body);
}

// The picture (or the failure) reaches the main thread through its queue, whichever pool made it:
// the future is still open once the pools are idle, and finishes when the main thread's events run.
// Work whose token was cancelled before it started never runs and finishes with no picture.
TEST_F(ImageCacheServiceTest, RunAsyncFinishesOnTheMainThreadWhicheverPoolMadeThePicture) {
  host_.servePicture("/kept.png");
  host_.servePicture("/new.png");
  host_.servePicture("/never.png");
  auto service = makeService();
  // Puts this picture into the caches before the loop, so that the first case needs no download.
  ASSERT_FALSE(service->image(host_.url("/kept.png")).isNull());
  const CancellationToken cancelled = CancellationToken::create();
  cancelled.cancel();
  enum class Ends { picture, noPicture, failure };
  const struct {
    const char* name;
    std::function<QImage()> work;
    CancellationToken token;
    Ends ends;
  } cases[] = {
      {"from the caches", [&] { return service->image(host_.url("/kept.png")); }, {}, Ends::picture},
      {"downloaded", [&] { return service->image(host_.url("/new.png")); }, {}, Ends::picture},
      {"failed", []() -> QImage { throw std::runtime_error("no picture"); }, {}, Ends::failure},
      {"cancelled", [&] { return service->image(host_.url("/never.png")); }, cancelled, Ends::noPicture},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const QFuture<QImage> picture = service->runAsync(c.work, c.token);
    // Waits until the pools are idle without running the main thread's events. The work is over by
    // then, so a future that is still open can only be waiting for the main thread.
    for (QThreadPool* pool : service->pools()) ASSERT_TRUE(waitForPool(*pool, test::timeBound(5000)));
    EXPECT_FALSE(picture.isFinished()) << "finished on a worker";
    ASSERT_TRUE(test::waitFor([&] { return picture.isFinished(); }));
    switch (c.ends) {
      // The future is const and waitForFinished is not a const member, hence the copy, which
      // shares the same state. Waiting rethrows the exception that the work ended with.
      case Ends::failure: EXPECT_THROW(QFuture<QImage>(picture).waitForFinished(), std::runtime_error); break;
      // 40 by 30 is the size of a picture served without a size of its own.
      case Ends::picture: EXPECT_EQ(picture.result().size(), QSize(40, 30)); break;
      case Ends::noPicture: EXPECT_TRUE(picture.result().isNull()); break;
    }
  }
  EXPECT_EQ(host_.hits("/new.png"), 1) << "one download, on the download pool";
  EXPECT_EQ(host_.hits("/kept.png"), 1) << "the kept picture came from the caches";
  EXPECT_EQ(host_.hits("/never.png"), 0) << "the cancelled work ran";
}

// A missing picture, a removed one and a page of HTML sent with status 200 are all held as
// permanent. The clock is not set back between cases, so each record is compared with the current
// clock and not with the starting time.
TEST_F(ImageCacheServiceTest, PermanentFailuresSurviveARestartForThirtyDays) {
  struct Case {
    std::string path;
    ImageHost::Answer answer;
  };
  const std::vector<Case> cases = {{"/gone/404.png", {404, "missing", "text/plain"}},
                                   {"/gone/410.png", {410, "gone", "text/plain"}},
                                   {"/gone/html.png", {200, "<html>sorry</html>", "text/html"}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    host_.serve(c.path, c.answer);
    const QString url = host_.url(c.path);
    auto service = makeService();
    EXPECT_TRUE(service->image(url).isNull());
    // The second request is answered from the failure just recorded, which is why the host still
    // counts one hit.
    EXPECT_TRUE(service->image(url).isNull());
    EXPECT_EQ(host_.hits(c.path), 1);
    const QByteArray record = readAll(recordFile(*service, url));
    EXPECT_EQ(record.toDouble(), clock_.load());
    // The time is written as a plain decimal number: an exponent form such as 1.765e+09 would lose
    // the seconds.
    EXPECT_FALSE(record.contains(' ') || record.contains('\n') || record.contains('e'));

    // 29 days is still inside the term, and the new service can know of the failure only from the
    // file.
    clock_ = clock_ + 29 * 86400;
    auto restarted = makeService();
    EXPECT_TRUE(restarted->image(url).isNull());
    EXPECT_EQ(host_.hits(c.path), 1);

    clock_ = clock_ + 2 * 86400;  // now 31 days after the record
    host_.servePicture(c.path);
    auto later = makeService();
    EXPECT_FALSE(later->image(url).isNull());
    EXPECT_EQ(host_.hits(c.path), 2);
    // A success after the term also removes the expired record, so the next start does not meet it
    // again.
    EXPECT_FALSE(QFile::exists(recordFile(*later, url)));
  }
}

TEST_F(ImageCacheServiceTest, TransientFailuresExpireAfterThirtySecondsAndStayInMemory) {
  host_.serve("/busy.png", {500, "oops", "text/plain"});
  const QString url = host_.url("/busy.png");
  auto service = makeService();
  EXPECT_TRUE(service->image(url).isNull());
  EXPECT_TRUE(service->image(url).isNull());
  EXPECT_EQ(host_.hits("/busy.png"), 1);
  // A server error may pass soon, so it is held in memory only and a restart forgets it.
  EXPECT_FALSE(QFile::exists(recordFile(*service, url)));

  clock_ = clock_ + 29;
  EXPECT_TRUE(service->image(url).isNull());
  EXPECT_EQ(host_.hits("/busy.png"), 1);
  // 29 + 2 = 31 seconds after the failure, just past the limit of 30.
  clock_ = clock_ + 2;
  host_.servePicture("/busy.png");
  EXPECT_FALSE(service->image(url).isNull());
  EXPECT_EQ(host_.hits("/busy.png"), 2);
}

TEST_F(ImageCacheServiceTest, UnreadableFailureRecordIsIgnoredAndLeftInPlace) {
  host_.servePicture("/p.png");
  const QString url = host_.url("/p.png");
  auto service = makeService();
  // Records are parsed strictly. Read leniently, the second and third would be failures a quarter
  // of a second old and would hold the picture back, and an infinite time would never expire.
  for (const QByteArray& junk : {QByteArray("soon"), QByteArray(" 1765000000"), QByteArray("1765000000\n"),
                                 QByteArray("inf"), QByteArray("1 2")}) {
    // Without this the picture of the previous round would come from the caches and the record
    // would not matter. It also empties the record folder, so the junk has to be written
    // afterwards.
    service->clearAll();
    writeAll(recordFile(*service, url), junk);
    EXPECT_FALSE(service->image(url).isNull()) << junk.constData();
    // The successful download leaves a record it could not read exactly as it was, unlike an
    // expired one, which is deleted.
    EXPECT_EQ(readAll(recordFile(*service, url)), junk);
  }
}

TEST_F(ImageCacheServiceTest, TenRequestsForOnePictureMakeOneDownloadAndShareTheImage) {
  host_.servePicture("/shared.png");
  const QString url = host_.url("/shared.png");
  auto service = makeService();
  // The host keeps its answers back, so the first download stays open while the other callers
  // arrive.
  host_.hold();
  // The release needs its own thread because the calling thread is blocked inside concurrently
  // until all ten requests have returned.
  std::thread releaser([&] {
    host_.waitForOpen(1);
    std::this_thread::sleep_for(std::chrono::milliseconds(200));  // let every caller join
    host_.release();
  });
  const auto images = concurrently(10, [&](int) { return service->image(url); });
  releaser.join();
  EXPECT_EQ(host_.hits("/shared.png"), 1);
  for (const QImage& image : images) {
    ASSERT_FALSE(image.isNull());
    EXPECT_EQ(image.cacheKey(), images.front().cacheKey());
  }
}

TEST_F(ImageCacheServiceTest, AtMostEightDownloadsAtOnce) {
  for (int i = 0; i < 20; ++i) host_.servePicture("/many/" + std::to_string(i) + ".png");
  auto service = makeService();
  host_.hold();
  std::thread releaser([&] {
    EXPECT_TRUE(host_.waitForOpen(8));
    // Leaves time for a ninth request to show up if the limit did not hold; checking at once would
    // pass too easily.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    EXPECT_EQ(host_.open(), 8);  // the other twelve wait for a permit
    host_.release();
  });
  const auto images =
      concurrently(20, [&](int i) { return service->image(host_.url("/many/" + std::to_string(i) + ".png")); });
  releaser.join();
  // Exactly eight: the limit was not exceeded, and it was also fully used, so downloads are not
  // run one after another.
  EXPECT_EQ(host_.peak(), 8);
  EXPECT_EQ(host_.totalHits(), 20);
  for (const QImage& image : images) EXPECT_FALSE(image.isNull());
}

TEST_F(ImageCacheServiceTest, MissingSetPictureComesFromTheFallbackHostUnderThePrimaryKey) {
  host_.serve("/media/sets/75192-1.jpg", {404, "", "text/plain"});
  fallbackHost_.servePicture("/ItemImage/SN/0/75192-1.png", {50, 40}, Qt::green);
  const QString url = host_.url("/media/sets/75192-1.jpg");
  auto service = makeService();
  // The first host answers 404, and because the path lies under /media/sets/ the service derives
  // an address on the fallback host and asks there, within the same call.
  const QImage image = service->image(url);
  ASSERT_FALSE(image.isNull());
  EXPECT_EQ(image.size(), QSize(50, 40));
  EXPECT_EQ(service->cachedImage(url).cacheKey(), image.cacheKey());
  // The first host's failure is recorded although the caller got a picture.
  EXPECT_TRUE(QFile::exists(recordFile(*service, url)));

  auto restarted = makeService();
  // That record is still in force, yet the picture comes back and neither host is asked again: a
  // picture stored under the primary key wins over a failure recorded for it.
  EXPECT_FALSE(restarted->image(url).isNull());
  EXPECT_EQ(host_.hits("/media/sets/75192-1.jpg"), 1);
  EXPECT_EQ(fallbackHost_.hits("/ItemImage/SN/0/75192-1.png"), 1);
}

TEST_F(ImageCacheServiceTest, WhenBothHostsFailTheFallbackIsAskedAgainButNotThePrimary) {
  host_.serve("/media/sets/1-1.jpg", {404, "", "text/plain"});
  const QString url = host_.url("/media/sets/1-1.jpg");
  auto service = makeService();
  EXPECT_TRUE(service->image(url).isNull());
  EXPECT_TRUE(service->image(url).isNull());
  EXPECT_EQ(host_.hits("/media/sets/1-1.jpg"), 1);
  // The fallback's 404 is not held against it, so every request for the primary tries it again,
  // while the primary's own failure is remembered.
  EXPECT_EQ(fallbackHost_.hits("/ItemImage/SN/0/1-1.png"), 2);
}

TEST_F(ImageCacheServiceTest, FallbackURLs) {
  auto service = makeService();
  const QString base = host_.host();
  const QString fallback = fallbackHost_.baseUrl() + "/ItemImage/SN/0/";
  EXPECT_EQ(service->brickLinkFallbackURL("http://" + base + "/media/sets/10497-1.jpg"), fallback + "10497-1.png");
  // Only the last path component counts, and only its last extension is replaced: the folders a
  // and b are dropped, and "71040-1.v2.webp" keeps ".v2".
  EXPECT_EQ(service->brickLinkFallbackURL("http://" + base + "/media/sets/a/b/71040-1.v2.webp"),
            fallback + "71040-1.v2.png");
  EXPECT_EQ(service->brickLinkFallbackURL("http://" + base + "/media/sets/noext"), fallback + "noext.png");
  // No address is derived when the name is missing or is nothing but an extension, when the path
  // is not under /media/sets/, or when the host is not the configured one.
  EXPECT_EQ(service->brickLinkFallbackURL("http://" + base + "/media/sets/"), std::nullopt);
  EXPECT_EQ(service->brickLinkFallbackURL("http://" + base + "/media/sets/.jpg"), std::nullopt);
  EXPECT_EQ(service->brickLinkFallbackURL("http://" + base + "/media/parts/3001.jpg"), std::nullopt);
  EXPECT_EQ(service->brickLinkFallbackURL("http://elsewhere/media/sets/1-1.jpg"), std::nullopt);

  // The public hosts are the defaults.
  ImageCacheConfiguration defaults;
  EXPECT_EQ(defaults.catalogImageHost, "cdn.rebrickable.com");
  // Start-up creates and removes folders below this one, so even a service used only to build
  // addresses must point at the temporary folder.
  defaults.applicationFolder = folder_.path();
  ImageCacheService publicHosts(defaults);
  EXPECT_EQ(publicHosts.brickLinkFallbackURL("https://cdn.rebrickable.com/media/sets/6000-1.jpg"),
            "https://img.bricklink.com/ItemImage/SN/0/6000-1.png");
}

// A picture answer is cut off once it passes the picture limit (here a small picture followed by
// 17 MiB that its decoder would ignore), and a picture address never reads a local file.
TEST_F(ImageCacheServiceTest, OversizedAnswersAndLocalFilesGiveNoPicture) {
  const QByteArray picture = test::encodedPicture({40, 30}, Qt::red, "JPEG");
  // The answer begins with a complete JPEG, so a decoder alone would accept it; only the size
  // limit can turn it away.
  host_.serve("/media/sets/huge.jpg", {200, picture + QByteArray(17 * 1024 * 1024, '\0'), "image/jpeg"});
  const QString local = folder_.filePath("local.jpg");
  // The local file is a valid picture, so a null result comes from its address and not from its
  // content.
  writeAll(local, picture);
  auto service = makeService();
  const QString huge = host_.url("/media/sets/huge.jpg");
  EXPECT_TRUE(service->image(huge).isNull());
  EXPECT_FALSE(QFile::exists(QDir(service->diskCacheFolder()).filePath(ImageCacheService::cacheKey(huge))));
  EXPECT_TRUE(service->image(QUrl::fromLocalFile(local).toString()).isNull());
}

TEST_F(ImageCacheServiceTest, InvalidURLIsNeverRecorded) {
  auto service = makeService();
  EXPECT_TRUE(service->image("not a url").isNull());
  EXPECT_TRUE(service->image("http://exa mple.com/a b.png").isNull());
  // An address that cannot be requested says nothing about a picture, so it leaves no failure
  // behind.
  EXPECT_TRUE(QDir(service->negativeCacheFolder()).isEmpty());
}

TEST_F(ImageCacheServiceTest, ImageWithFallbacks) {
  auto service = makeService();
  EXPECT_TRUE(service->imageWithFallbacks({}).isNull());
  EXPECT_TRUE(QDir(service->negativeCacheFolder()).isEmpty());

  fallbackHost_.servePicture("/second.png");
  const QString primary = host_.url("/first.png");  // unknown path: 404
  const QImage image = service->imageWithFallbacks({primary, fallbackHost_.url("/second.png")});
  ASSERT_FALSE(image.isNull());
  // The picture found at the second address is kept under the first one, so later requests for the
  // primary find it directly.
  EXPECT_EQ(service->cachedImage(primary).cacheKey(), image.cacheKey());
  EXPECT_TRUE(QFile::exists(recordFile(*service, primary)));  // the 404 of the first

  // A failed primary ends the search although a later URL would answer.
  fallbackHost_.servePicture("/third.png");
  const QString failed = host_.url("/also-missing.png");
  // Records the primary's failure before the list is tried. That is the difference from the case
  // above: a 404 met during the search leads on to the next address, while one already on record
  // ends the search at once.
  EXPECT_TRUE(service->image(failed).isNull());
  EXPECT_TRUE(service->imageWithFallbacks({failed, fallbackHost_.url("/third.png")}).isNull());
  EXPECT_EQ(fallbackHost_.hits("/third.png"), 0);
}

namespace {

// A transport that fails every exchange in one given way, after `delayMs`.
class FailingTransport : public HttpTransport {
 public:
  explicit FailingTransport(HttpFailure failure, int delayMs = 0) : failure_(failure), delayMs_(delayMs) {}
  HttpResult send(const HttpRequest&, const CancellationToken&) override {
    // Atomic because several download threads may be in here together, and the tests read it from
    // their own thread.
    ++calls;
    std::this_thread::sleep_for(std::chrono::milliseconds(delayMs_));
    HttpResult result;
    result.failure = failure_;
    result.errorText = "simulated";
    return result;
  }
  // Goes through the virtual send, so both kinds of request are counted in calls and a subclass
  // that overrides send sees them both.
  HttpResult download(const HttpRequest& request, const QString&, Progress, const CancellationToken& token) override {
    return send(request, token);
  }
  std::atomic<int> calls{0};

 private:
  HttpFailure failure_;
  int delayMs_;
};

}  // namespace

// A picture's download gives up after 15 s without a byte and after 30 s in all, however it is
// asked for: a silent or trickling host holds a download thread no longer, whatever a transport's
// own default.
TEST_F(ImageCacheServiceTest, EveryPictureDownloadIsBoundedByItsStallAndItsWholeTimeOut) {
  // Notes the two time limits of each request before failing it; the lock guards the list, since
  // requests may come from different threads.
  struct Recording : FailingTransport {
    Recording() : FailingTransport(HttpFailure::timedOut) {}
    HttpResult send(const HttpRequest& request, const CancellationToken& token) override {
      std::lock_guard lock(mutex);
      bounds.push_back({request.stallTimeoutMs, request.timeoutMs});
      return FailingTransport::send(request, token);
    }
    std::mutex mutex;
    std::vector<std::pair<int, int>> bounds;
  };
  struct Ask {
    const char* name;
    std::function<void(ImageCacheService&, const QString&)> ask;
  };
  const Ask asks[] = {
      {"image", [](ImageCacheService& s, const QString& url) { (void)s.image(url); }},
      {"thumbnail",
       [](ImageCacheService& s, const QString& url) { (void)s.thumbnail(url, BackgroundRemovalStrategy::floodFill); }},
      {"imageWithFallbacks", [](ImageCacheService& s, const QString& url) { (void)s.imageWithFallbacks({url}); }},
  };
  for (const Ask& ask : asks) {
    auto transport = std::make_shared<Recording>();
    ImageCacheConfiguration config = configuration();
    config.transport = transport;
    ImageCacheService service(config);
    ask.ask(service, QStringLiteral("http://127.0.0.1:9/%1.png").arg(QLatin1String(ask.name)));
    ASSERT_FALSE(transport->bounds.empty()) << ask.name;
    // Checks all recorded requests, so a way of asking that sends more than one must bound each of
    // them.
    for (const auto& [stallMs, wholeMs] : transport->bounds) {
      EXPECT_EQ(stallMs, ImageCacheService::kRequestTimeoutMs) << ask.name;
      EXPECT_EQ(wholeMs, ImageCacheService::kResourceTimeoutMs) << ask.name;
    }
  }
  // The loop compares with the constants only and would still pass if they changed, so their
  // values are pinned separately.
  EXPECT_EQ(ImageCacheService::kRequestTimeoutMs, 15000);
  EXPECT_EQ(ImageCacheService::kResourceTimeoutMs, 30000);
}

TEST_F(ImageCacheServiceTest, TimeoutsAreTransientFailuresAndCancellationsRecordNothing) {
  struct Case {
    HttpFailure failure;
    bool recorded;
  };
  // Each round builds a new transport and service: transient failures live in memory, and a shared
  // service would carry one round's failure into the next, which uses the same URL.
  for (const Case c :
       {Case{HttpFailure::timedOut, true}, Case{HttpFailure::connection, true}, Case{HttpFailure::cancelled, false}}) {
    auto transport = std::make_shared<FailingTransport>(c.failure);
    ImageCacheConfiguration config = configuration();
    config.transport = transport;
    ImageCacheService service(config);
    const QString url = "http://127.0.0.1:9/x.png";
    EXPECT_TRUE(service.image(url).isNull());
    EXPECT_TRUE(service.image(url).isNull());
    // A recorded failure answers the second request itself, leaving one call; a cancelled one
    // leaves nothing, so the second request goes out again.
    EXPECT_EQ(transport->calls, c.recorded ? 1 : 2) << int(c.failure);
    EXPECT_FALSE(QFile::exists(recordFile(service, url)));
  }

  // A cancelled caller of the fallback list records nothing for the primary.
  auto transport = std::make_shared<FailingTransport>(HttpFailure::timedOut);
  ImageCacheConfiguration config = configuration();
  config.transport = transport;
  ImageCacheService service(config);
  const CancellationToken token = CancellationToken::create();
  token.cancel();
  EXPECT_TRUE(service.imageWithFallbacks({"http://127.0.0.1:9/a.png", "http://127.0.0.1:9/b.png"}, token).isNull());
  EXPECT_EQ(transport->calls, 0);
  // The same primary without the cancelled token does reach the transport, which proves that the
  // cancelled call recorded nothing for it.
  EXPECT_TRUE(service.imageWithFallbacks({"http://127.0.0.1:9/a.png"}).isNull());
  EXPECT_EQ(transport->calls, 1);
}

// With no network a picture cannot arrive: it fails at once, without asking the network, and
// nothing is recorded, so it loads as soon as the network is back.
TEST_F(ImageCacheServiceTest, WhileOfflineEveryDownloadFailsAtOnceAndRecordsNothing) {
  auto transport = std::make_shared<FailingTransport>(HttpFailure::timedOut);
  // Declared before the service because the configuration keeps a reference to it, and atomic
  // because twenty threads may read it.
  std::atomic<bool> offline = true;
  ImageCacheConfiguration config = configuration();
  config.transport = transport;
  config.isOffline = [&] { return offline.load(); };
  ImageCacheService service(config);
  const QString set = "http://" + host_.host() + "/media/sets/6000-1.jpg";  // one with a stand-in

  const std::vector<QImage> pictures = concurrently(20, [&](int i) {
    return i == 0 ? service.image(set) : service.thumbnail(host_.url("/p" + std::to_string(i) + ".png"), {});
  });
  for (const QImage& picture : pictures) EXPECT_TRUE(picture.isNull());
  // The transport would have reported a time-out, which is recorded; no call at all shows that the
  // network state is checked first, also for the picture with a fallback address.
  EXPECT_EQ(transport->calls, 0);

  offline = false;
  EXPECT_TRUE(service.image(host_.url("/p1.png")).isNull());
  EXPECT_EQ(transport->calls, 1) << "the offline failure was not recorded";
}

// A host that does not resolve makes the other pictures of that host fail at once, also those
// that were waiting for a download permit, instead of each waiting out its own time-out.
TEST_F(ImageCacheServiceTest, AHostThatDoesNotResolveFailsItsOtherPicturesAtOnce) {
  // The 300 ms keep the first downloads busy while the rest queue for a permit, so the queued ones
  // have to notice the failure when their turn comes.
  auto transport = std::make_shared<FailingTransport>(HttpFailure::hostNotFound, 300);
  ImageCacheConfiguration config = configuration();
  config.transport = transport;
  ImageCacheService service(config);

  const std::vector<QImage> pictures = concurrently(3 * ImageCacheService::kFetchLimit, [&](int i) {
    return service.image(QString("http://nowhere.example/part%1.png").arg(i));
  });
  for (const QImage& picture : pictures) EXPECT_TRUE(picture.isNull());
  EXPECT_LE(transport->calls, ImageCacheService::kFetchLimit) << "only the first downloads asked the network";

  const int asked = transport->calls;
  EXPECT_TRUE(service.image("http://elsewhere.example/a.png").isNull());
  EXPECT_EQ(transport->calls, asked + 1) << "another host is still asked";
  // The path is new, so only a failure held for the host can answer here, and host names are
  // matched without regard to case.
  EXPECT_TRUE(service.image("http://NOWHERE.example/new.png").isNull());
  EXPECT_EQ(transport->calls, asked + 1);

  // A host's failure lasts as long as a picture's transient failure, and one more second puts the
  // clock past it.
  clock_ = clock_ + ImageCacheService::kTransientFailureSeconds + 1;
  EXPECT_TRUE(service.image("http://nowhere.example/later.png").isNull());
  EXPECT_EQ(transport->calls, asked + 2) << "the host is asked again once the failure has expired";
}

// A transient failure nobody asks for again is let go once its time has passed: browsing page
// after page while the hosts fail must not hold a few more each page until quit.
TEST_F(ImageCacheServiceTest, ExpiredTransientFailuresAreLetGoThoughNeverAskedForAgain) {
  const struct {
    const char* name;
    HttpFailure failure;
    const char* urlPattern;  // %1: the page
  } kinds[] = {{"timed out", HttpFailure::timedOut, "http://127.0.0.1:9/page%1.png"},
               {"host not found", HttpFailure::hostNotFound, "http://host%1.example/page.png"}};
  for (const auto& kind : kinds) {
    auto transport = std::make_shared<FailingTransport>(kind.failure);
    ImageCacheConfiguration config = configuration();
    config.transport = transport;
    ImageCacheService service(config);
    const auto url = [&](int page) { return QString::fromLatin1(kind.urlPattern).arg(page); };
    for (int page = 0; page < 50; ++page) EXPECT_TRUE(service.image(url(page)).isNull());
    EXPECT_GE(service.memoryUse().transientFailures, 50) << kind.name;

    clock_ = clock_ + ImageCacheService::kTransientFailureSeconds + 1;
    // Page 50 was not asked for in the loop, which ends at 49. Its new failure is the occasion on
    // which the fifty expired ones are dropped.
    EXPECT_TRUE(service.image(url(50)).isNull());
    EXPECT_LE(service.memoryUse().transientFailures, 2) << kind.name;
    const int asked = transport->calls;
    // Letting go of old failures must not take the one just added with it, or a failing picture
    // would be requested every time.
    EXPECT_TRUE(service.image(url(50)).isNull());
    EXPECT_EQ(transport->calls, asked) << kind.name << ": the newest failure is still held";
  }
}

// The header is given an explicit length because it contains zero bytes, which would end a plain
// string. It is split into two literals because the "f" of "ftyp" would otherwise be read as part
// of the hexadecimal escape.
TEST_F(ImageCacheServiceTest, PictureWithoutADecoderIsNotRecordedAsMissing) {
  // An AVIF header: a real picture format that no stock Qt plugin reads.
  QByteArray avif(
      "\0\0\0\x1C"
      "ftypavif",
      12);
  avif.append(QByteArray(64, '\0'));
  // Whether AVIF can be read depends on the image plugins installed, so the test applies only
  // where the decoder is lacking.
  if (!lacksDecoderFor(avif)) GTEST_SKIP() << "this machine decodes AVIF";
  host_.serve("/p.avif", {200, avif, "image/avif"});
  const QString url = host_.url("/p.avif");
  auto service = makeService();
  EXPECT_TRUE(service->image(url).isNull());
  // Unlike the HTML page, this answer is a picture that merely cannot be shown here, so no
  // thirty-day record is written and the host is asked again 31 seconds later.
  EXPECT_FALSE(QFile::exists(recordFile(*service, url)));
  clock_ = clock_ + 31;
  EXPECT_TRUE(service->image(url).isNull());
  EXPECT_EQ(host_.hits("/p.avif"), 2);
}

TEST_F(ImageCacheServiceTest, ClearAllEmptiesStoresAndFailures) {
  host_.servePicture("/a.png", {300, 200});
  host_.serve("/missing.png", {404, "", "text/plain"});
  auto service = makeService();
  ASSERT_FALSE(service->image(host_.url("/a.png")).isNull());
  // Asks for a thumbnail as well as the full picture, so that the clearing below has more than one
  // kind of picture to remove.
  ASSERT_FALSE(service->thumbnail(host_.url("/a.png"), std::nullopt).isNull());
  EXPECT_TRUE(service->image(host_.url("/missing.png")).isNull());
  const qint64 usage = service->diskUsage();
  EXPECT_GT(usage, 0);
  // Failure records never count.
  writeAll(QDir(service->negativeCacheFolder()).filePath("extra"), QByteArray(5000, '1'));
  EXPECT_EQ(service->diskUsage(), usage);

  service->clearAll();
  EXPECT_EQ(service->diskUsage(), 0);
  // The folder is emptied whatever its files are called, including "extra", which is not a key.
  EXPECT_TRUE(QDir(service->negativeCacheFolder()).isEmpty());
  EXPECT_TRUE(service->cachedImage(host_.url("/a.png")).isNull());
  host_.servePicture("/missing.png");
  // The picture can load only if both the record on disk and whatever memory held of the earlier
  // 404 are gone, since the clock has not moved.
  EXPECT_FALSE(service->image(host_.url("/missing.png")).isNull());
}
