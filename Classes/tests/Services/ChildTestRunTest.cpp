#include "ParameterNames.h"
#include "ServiceTestSupport.h"

#include <gtest/gtest.h>

#include <functional>
#include <ostream>

using namespace pellworth;

namespace {

// Sets the gtest shard of this process's environment, which the children inherit, while it lives.
class ShardScope {
 public:
  ShardScope(const char* index, const char* total) {
    qputenv("GTEST_SHARD_INDEX", index);
    qputenv("GTEST_TOTAL_SHARDS", total);
  }
  ~ShardScope() {
    restore("GTEST_SHARD_INDEX", index_);
    restore("GTEST_TOTAL_SHARDS", total_);
  }

 private:
  static void restore(const char* name, const QByteArray& value) {
    if (value.isNull())
      qunsetenv(name);
    else
      qputenv(name, value);
  }
  QByteArray index_ = qgetenv("GTEST_SHARD_INDEX");
  QByteArray total_ = qgetenv("GTEST_TOTAL_SHARDS");
};

struct ChildRunner {
  const char* name;
  std::function<test::ChildRun(const QString&)> run;
};
void PrintTo(const ChildRunner& runner, std::ostream* out) { *out << runner.name; }

class ChildTestRunTest : public testing::TestWithParam<ChildRunner> {};

// A test program run in gtest shards hands its shard to the child it starts for one test; the
// child must run that test whichever shard the parent is (the one test falls in the first shard).
TEST_P(ChildTestRunTest, TheChildRunsItsTestWhateverShardTheParentRuns) {
  if (test::isChildWithoutKeyring() || test::isChildWithPrivateKeyring()) return;
  const QString self = QStringLiteral("ChildRunners/ChildTestRunTest.TheChildRunsItsTestWhateverShardTheParentRuns/") +
                       QString::fromLatin1(GetParam().name);
  const ShardScope lastOfThree("2", "3");
  const auto run = GetParam().run(self);
  EXPECT_TRUE(run.passed()) << run.output.toStdString();
}

INSTANTIATE_TEST_SUITE_P(ChildRunners, ChildTestRunTest,
                         testing::Values(ChildRunner{"withoutKeyring", test::runWithoutKeyring},
                                         ChildRunner{"withPrivateKeyring", test::runWithPrivateKeyring}),
                         test::NamedCase());

}  // namespace
