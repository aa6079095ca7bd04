#include "Concurrency/ServiceThreads.h"
#include "OutsideNetworkSink.h"
#include "ProcessState.h"
#include "TestEnvironment.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <QApplication>
#include <QLocale>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <string>

namespace {

// Every test program has this test. A parameterised test is named after its case, not by its
// number alone, and its parameter prints as text, not as raw bytes, so that a failure can be named
// and run again by its name.
TEST(TestNames, EveryParameterisedCaseHasAPrintableName) {
  const testing::UnitTest& program = *testing::UnitTest::GetInstance();
  for (int s = 0; s < program.total_test_suite_count(); ++s) {
    const testing::TestSuite& suite = *program.GetTestSuite(s);
    for (int t = 0; t < suite.total_test_count(); ++t) {
      const testing::TestInfo& test = *suite.GetTestInfo(t);
      if (!test.value_param()) continue;
      const std::string name = test.name();
      const std::string last = name.substr(name.rfind('/') + 1);
      const bool numberOnly =
          !last.empty() && std::all_of(last.begin(), last.end(), [](unsigned char c) { return std::isdigit(c); });
      EXPECT_FALSE(numberOnly) << suite.name() << '.' << name << " is named by its number only";
      EXPECT_EQ(std::string(test.value_param()).find("-byte object <"), std::string::npos)
          << suite.name() << '.' << name << " prints its parameter as bytes: " << test.value_param();
    }
  }
}

// Runs after each test and before its result is printed (end events reach the listeners last
// added first), so a state left changed fails the test that changed it.
class ProcessStateListener : public testing::EmptyTestEventListener {
  void OnTestEnd(const testing::TestInfo&) override { pellworth::test::checkProcessStates(); }
};

}  // namespace

int main(int argc, char** argv) {
  pellworth::test::enterTemporaryProfile();
  QApplication app(argc, argv);
  QApplication::setApplicationName("Pellworth");
  QApplication::setOrganizationDomain("tolvan.app");
  testing::InitGoogleMock(&argc, argv);
  const QLocale startingLocale;
  pellworth::test::watchProcessState({"default locale", [startingLocale] { return QLocale() == startingLocale; },
                                      [startingLocale] { QLocale::setDefault(startingLocale); }});
  pellworth::test::watchAfterEachTest([] {
    std::string requests;
    for (const std::string& line : pellworth::test::OutsideNetworkSink::shared().takeRequests())
      requests += "\n  " + line;
    if (requests.empty()) return requests;
    return "The test (or one before it whose work still runs) sent requests to hosts outside this machine; they "
           "were stopped:" +
           requests;
  });
  testing::UnitTest::GetInstance()->listeners().Append(new ProcessStateListener);
  const int result = RUN_ALL_TESTS();
  // Work a test left running (a list's read after its model went) must end before the process's
  // statics are destroyed under it, as the application drains its pools when it quits.
  if (!pellworth::drainPools(pellworth::sharedPools(), 30000)) std::fprintf(stderr, "background work still runs\n");
  return result;
}
