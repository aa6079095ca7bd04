/*
 * Exercises a typed key-value store kept in a JSON file: values go in through `set`, and a second
 * store on the same path shows what reached the disk. Destroying a store leaves its changes in the
 * file, which is why many tests close one in an inner scope before reopening. Other tests read or
 * rewrite the file directly, to watch the background write and to play another program. The last
 * one looks at the shared standard store.
 */
#include "UserDefaults.h"

#include <gtest/gtest.h>
#include <QDeadlineTimer>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPoint>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <chrono>
#include <limits>
#include <memory>
#include <thread>
#include <vector>

using pellworth::Decimal;
using pellworth::UserDefaults;

namespace {

class UserDefaultsTest : public testing::Test {
 protected:
  QTemporaryDir dir_;
  // The "prefs" folder does not exist at first, so the store has to create it before its first
  // write.
  QString path() const { return dir_.filePath(QStringLiteral("prefs/UserDefaults.json")); }
};

TEST_F(UserDefaultsTest, EveryTypeReadsBackWithItsTypeAfterReopening) {
  const QDateTime when = QDateTime(QDate(2024, 2, 29), QTime(13, 14, 15, 678), Qt::UTC);
  const QVariantMap nested{{"count", qint64(3)}, {"name", "x"}, {"flags", QVariantList{true, 2.5}}};
  {
    UserDefaults defaults(path());
    defaults.set("bool", true);
    defaults.set("int", 42);
    // A double holds integers exactly only up to 2^53, so this value would change if it were saved
    // as a plain JSON number read as a double.
    defaults.set("big", std::numeric_limits<qint64>::max());
    defaults.set("double", 0.1);
    defaults.set("string", QStringLiteral("héllo"));
    defaults.set("list", QStringList{"a", "b"});
    defaults.set("date", when);
    // The explicit length keeps both bytes; without it the array would end at the leading zero
    // byte and be empty.
    defaults.set("data", QByteArray("\x00\xff", 2));
    defaults.set("map", nested);
    defaults.set("money", QVariant::fromValue(*Decimal::fromString(u"19.99")));
  }
  UserDefaults reopened(path());
  EXPECT_EQ(reopened.get<bool>("bool"), true);
  EXPECT_EQ(reopened.get<int>("int"), 42);
  EXPECT_EQ(reopened.get<qint64>("big"), std::numeric_limits<qint64>::max());
  EXPECT_EQ(reopened.get<double>("double"), 0.1);
  EXPECT_EQ(reopened.get<QString>("string"), QStringLiteral("héllo"));
  EXPECT_EQ(reopened.get<QStringList>("list"), (QStringList{"a", "b"}));
  EXPECT_EQ(reopened.get<QDateTime>("date"), when);
  EXPECT_EQ(reopened.get<QByteArray>("data"), QByteArray("\x00\xff", 2));
  EXPECT_EQ(reopened.get<QVariantMap>("map"), nested);
  EXPECT_EQ(reopened.get<Decimal>("money"), Decimal::fromString(u"19.99"));
  EXPECT_EQ(reopened.keys().size(), 10);
}

// A read with the wrong type gives no value instead of a converted one: a bool is not an int, and
// 7 is neither text nor a bool.
TEST_F(UserDefaultsTest, TellsAMissingKeyFromAKeyOfAnotherType) {
  UserDefaults defaults(path());
  defaults.set("flag", true);
  defaults.set("count", 7);
  defaults.set("huge", std::numeric_limits<qint64>::max());
  EXPECT_FALSE(defaults.get<bool>("missing").has_value());
  EXPECT_FALSE(defaults.contains("missing"));
  EXPECT_FALSE(defaults.value("missing").isValid());
  EXPECT_TRUE(defaults.contains("flag"));
  EXPECT_FALSE(defaults.get<int>("flag").has_value());
  EXPECT_FALSE(defaults.get<QString>("count").has_value());
  EXPECT_FALSE(defaults.get<bool>("count").has_value());
  EXPECT_EQ(defaults.get<double>("count"), 7.0);        // integers widen to double
  EXPECT_FALSE(defaults.get<int>("huge").has_value());  // never wraps
}

TEST_F(UserDefaultsTest, RegisteredDefaultsApplyOnlyWhileNothingIsStored) {
  UserDefaults defaults(path());
  defaults.registerDefaults({{"currency", "USD"}, {"limit", 5}});
  EXPECT_EQ(defaults.get<QString>("currency"), QStringLiteral("USD"));
  // A registered default answers `get` but does not count as stored, so `contains` and `keys`
  // leave it out.
  EXPECT_FALSE(defaults.contains("currency"));
  defaults.set("currency", QStringLiteral("EUR"));
  EXPECT_EQ(defaults.get<QString>("currency"), QStringLiteral("EUR"));
  defaults.remove("currency");
  EXPECT_EQ(defaults.get<QString>("currency"), QStringLiteral("USD"));
  EXPECT_EQ(defaults.get<int>("limit"), 5);
  EXPECT_FALSE(defaults.keys().contains("limit"));
}

TEST_F(UserDefaultsTest, SignalsChangesOnlyWhenTheStoredValueChanges) {
  UserDefaults defaults(path());
  QSignalSpy spy(&defaults, &UserDefaults::valueChanged);
  defaults.set("a", 1);
  defaults.set("a", 1);
  defaults.set("a", 2);
  defaults.remove("a");
  defaults.remove("a");
  defaults.set("b", QVariant());  // invalid removes, and "b" was never there
  // The three signals are for setting 1, changing it to 2 and the first removal. Repeating 1,
  // removing again and removing the absent "b" are silent.
  ASSERT_EQ(spy.count(), 3);
  EXPECT_EQ(spy.at(0).at(0).toString(), "a");
}

TEST_F(UserDefaultsTest, UnsupportedTypesAreNotStored) {
  UserDefaults defaults(path());
  defaults.set("point", QPoint(1, 2));
  EXPECT_FALSE(defaults.contains("point"));
  // One element that cannot be stored makes the whole list refused, not shortened.
  defaults.set("nested", QVariantList{QPoint(1, 2)});
  EXPECT_FALSE(defaults.contains("nested"));
}

TEST_F(UserDefaultsTest, AnUnreadableFileIsKeptAsideAndNewValuesStillSave) {
  QDir().mkpath(dir_.filePath("prefs"));
  QFile file(path());
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write("{ not json");
  file.close();
  {
    // The store opens empty over the broken file, and the end of this scope saves the new value at
    // the normal path while the old bytes stay under the ".unreadable" name.
    UserDefaults defaults(path());
    EXPECT_TRUE(defaults.keys().isEmpty());
    defaults.set("after", QStringLiteral("saved"));
  }
  EXPECT_TRUE(QFile::exists(path() + ".unreadable"));
  EXPECT_EQ(UserDefaults(path()).get<QString>("after"), QStringLiteral("saved"));
}

// The file as it stands, read without the store.
QVariant storedInFile(const QString& path, const QString& key) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) return {};
  // Each key maps to an object with "type" and "value". A missing file, broken JSON or an absent
  // key all end as an invalid QVariant, so callers can poll while the file does not exist yet.
  return QJsonDocument::fromJson(file.readAll()).object().value(key).toObject().value("value").toVariant();
}

// A change reaches the file while the thread that made it keeps its event loop stopped: the write
// runs on a worker, not in that thread's time.
TEST_F(UserDefaultsTest, AChangeIsWrittenWithoutTheOwningThreadsEventLoop) {
  UserDefaults defaults(path());
  defaults.set("first", QStringLiteral("one"));
  // One limit of 20 seconds covers both waits below; the expectation after each loop tells success
  // from a time-out.
  QDeadlineTimer deadline(20000);
  while (storedInFile(path(), "first") != QVariant(QStringLiteral("one")) && !deadline.hasExpired())
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  EXPECT_EQ(storedInFile(path(), "first"), QVariant(QStringLiteral("one")));

  // Changes made after a write has started are written too, and the last one wins.
  for (int i = 0; i < 50; ++i) defaults.set("counter", i);
  defaults.remove("first");
  while (
      (storedInFile(path(), "counter") != QVariant(QStringLiteral("49")) || storedInFile(path(), "first").isValid()) &&
      !deadline.hasExpired())
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  // The file keeps integers as text, so the last value of the loop, 49, is compared as a string.
  EXPECT_EQ(storedInFile(path(), "counter"), QVariant(QStringLiteral("49")));
  EXPECT_FALSE(storedInFile(path(), "first").isValid());
}

// What another program wrote to the file is taken in at the next sync; a change this store has not
// written yet wins over it.
TEST_F(UserDefaultsTest, SyncTakesInTheFileAsAnotherProgramLeftIt) {
  UserDefaults defaults(path());
  defaults.set("mine", 1);
  defaults.set("shared", 1);
  // Gets "mine" and "shared" into the file, so they no longer count as unwritten changes when the
  // file is replaced below.
  defaults.sync();
  QFile file(path());
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write(R"({"theirs": {"type": "string", "value": "x"}, "shared": {"type": "int", "value": "2"},
                 "later": {"type": "int", "value": "5"}})");
  file.close();
  // Set after the file was replaced, so 6 is a change not yet written and wins over the 5 there.
  defaults.set("later", 6);
  defaults.sync();
  EXPECT_EQ(defaults.get<QString>("theirs"), QStringLiteral("x"));
  EXPECT_EQ(defaults.get<int>("shared"), 2);
  EXPECT_EQ(defaults.get<int>("later"), 6);
  // "mine" was already written and the other program's file lacks it, so the sync takes that as a
  // removal.
  EXPECT_FALSE(defaults.contains("mine"));
  EXPECT_EQ(UserDefaults(path()).get<int>("later"), 6);
}

// Four threads write 100 keys each, with no key shared, so 400 must survive. Each also reads the
// keys of the next thread, (t + 1) % 4, so reads overlap writes to the same entries; a key not
// written yet is fine there.
TEST_F(UserDefaultsTest, ConcurrentWritersLoseNothing) {
  auto defaults = std::make_unique<UserDefaults>(path());
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t) {
    threads.emplace_back([&defaults, t] {
      for (int i = 0; i < 100; ++i) {
        defaults->set(QStringLiteral("t%1.k%2").arg(t).arg(i), i);
        (void)defaults->value(QStringLiteral("t%1.k%2").arg((t + 1) % 4).arg(i));
      }
    });
  }
  for (std::thread& thread : threads) thread.join();
  QCoreApplication::processEvents();  // lets a queued background write run alongside
  // Destroys the store before reopening, so that the second one sees every value in the file. The
  // threads have to be joined by then, as they use the store through a reference.
  defaults.reset();
  UserDefaults reopened(path());
  EXPECT_EQ(reopened.keys().size(), 400);
  EXPECT_EQ(reopened.get<int>("t3.k99"), 99);
}

TEST(UserDefaultsStandard, WithoutAPathSetItLivesInTheDataFolderUnderTheBundleId) {
  const QString expected =
      QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + "/app.tolvan.Pellworth/UserDefaults.json";
  EXPECT_EQ(UserDefaults::standard().filePath(), expected);
  // Each call returns the same object, so changes made through one are seen through the other.
  EXPECT_EQ(&UserDefaults::standard(), &UserDefaults::standard());
}

}  // namespace
