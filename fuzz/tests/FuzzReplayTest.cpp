/*
 * Replays stored inputs through the fuzz targets as GoogleTest cases, one case per table row. A
 * row's name picks the directories to read and its function gets each file's raw bytes, so the two
 * must belong together.
 */
#include "FuzzTargets.h"
#include "ParameterNames.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>

#include <gtest/gtest.h>

#include <ostream>

using namespace pellworth;

namespace {

struct Target {
  const char* name;
  int (*run)(const uint8_t*, size_t);
};

// GoogleTest finds this by argument-dependent lookup and prints the name instead of the struct's
// bytes.
void PrintTo(const Target& target, std::ostream* out) { *out << target.name; }

// A target added here needs at least one file in its corpus directory or its case fails; its
// crashes directory may be empty.
const Target kTargets[] = {
    {"csv", &fuzz::csv},
    {"json", &fuzz::json},
    {"smartCollectionCodec", &fuzz::smartCollectionCodec},
    {"predicate", &fuzz::predicate},
    {"decimal", &fuzz::decimal},
    {"partDimension", &fuzz::partDimension},
    {"setNumber", &fuzz::setNumber},
};

// Every file below fuzz/<kind>/<target>/.
QStringList inputs(const char* kind, const char* target) {
  QStringList files;
  QDirIterator it(QStringLiteral(PELLWORTH_FUZZ_DIR "/%1/%2").arg(QLatin1String(kind), QLatin1String(target)),
                  QDir::Files, QDirIterator::Subdirectories);
  while (it.hasNext()) files.append(it.next());
  // QDirIterator promises no order; sorting makes each run replay the files alike.
  files.sort();
  return files;
}

class FuzzReplay : public testing::TestWithParam<Target> {};

// Each seed and each input that once crashed runs through its target again, so a fault that was
// mended stays mended; a fault crashes this test.
TEST_P(FuzzReplay, EverySeedAndPastCrashRunsClean) {
  const Target& target = GetParam();
  const QStringList seeds = inputs("corpus", target.name);
  EXPECT_FALSE(seeds.isEmpty()) << "no seed corpus for " << target.name;
  for (const QString& path : seeds + inputs("crashes", target.name)) {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << path.toStdString();
    const QByteArray bytes = file.readAll();
    SCOPED_TRACE(path.toStdString());
    EXPECT_EQ(target.run(reinterpret_cast<const uint8_t*>(bytes.constData()), size_t(bytes.size())), 0);
  }
}

INSTANTIATE_TEST_SUITE_P(Targets, FuzzReplay, testing::ValuesIn(kTargets), test::NamedCase());

}  // namespace
