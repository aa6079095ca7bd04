/*
 * Checks the API usage meter in two parts. The first feeds used/limit pairs straight into the
 * value type and the bar, and compares level, fill, text and colour. The second runs the footer
 * model against a fake probe: the probe reports unusable credentials until the test flips a flag,
 * and the model has to notice this by polling and become visible.
 */
#include "EventuallyAssertions.h"
#include "Localization.h"
#include "ScopedDefaultLocale.h"
#include "Views/Shell/APIUsageFooter.h"

#include <gtest/gtest.h>
#include <QLabel>
#include <QProgressBar>
#include <QTest>

#include <atomic>

using namespace pellworth;

namespace {

// The fields are atomic so that the test can change and read them whichever thread the model polls
// from.
class FakeProbe : public APIUsageProbe {
 public:
  APIUsage usage() override {
    ++calls;
    return {used.load(), 5000};
  }
  std::optional<QString> credentialStatus() override {
    if (credentialsUsable) return std::nullopt;
    return QStringLiteral("BrickLink credentials not configured. Please add your OAuth keys in Settings.");
  }
  std::atomic<qint64> used = 0;
  std::atomic<bool> credentialsUsable = false;
  std::atomic<int> calls = 0;
};

// The count reads as a meter, in plain digits under a locale that groups them ("3749/5000").
TEST(APIUsageBar, ColourAndFillFollowTheShareOfTheLimit) {
  const test::ScopedDefaultLocale english(QLocale(QLocale::English, QLocale::UnitedStates));
  struct Case {
    qint64 used;
    qint64 limit;
    APIUsage::Level level;
    int fill;  // of 1000
  };
  // Levels follow the exact share, not the rounded fill: 3749 of 5000 is 749.8 thousandths and
  // fills 750, yet stays normal, while 3750 (75%) is a warning and 4500 (90%) critical. Use above
  // the limit caps at 1000, and a zero or negative limit gives an empty, normal bar.
  for (const Case& c :
       {Case{0, 5000, APIUsage::Level::normal, 0}, Case{3749, 5000, APIUsage::Level::normal, 750},
        Case{3750, 5000, APIUsage::Level::warning, 750}, Case{4499, 5000, APIUsage::Level::warning, 900},
        Case{4500, 5000, APIUsage::Level::critical, 900}, Case{6000, 5000, APIUsage::Level::critical, 1000},
        Case{7, 0, APIUsage::Level::normal, 0}, Case{7, -1, APIUsage::Level::normal, 0}}) {
    const APIUsage usage{c.used, c.limit};
    EXPECT_EQ(usage.level(), c.level) << c.used << "/" << c.limit;
    APIUsageBar bar;
    bar.setUsage(usage);
    EXPECT_EQ(bar.progressBar()->value(), c.fill) << c.used << "/" << c.limit;
    EXPECT_EQ(bar.countLabel()->text(), QStringLiteral("%1/%2").arg(c.used).arg(c.limit));
    EXPECT_EQ(bar.countLabel()->palette().color(QPalette::WindowText), APIUsageBar::barColor(usage));
  }
  EXPECT_NE(APIUsageBar::barColor({3750, 5000}), APIUsageBar::barColor({4500, 5000}));
  APIUsageBar bar;
  bar.setUsage({3749, 5000});
  EXPECT_EQ(bar.toolTip(), QStringLiteral("3,749 of 5,000 BrickLink API calls used today"));
}

TEST(APIUsageFooter, HiddenUntilCredentialsAreUsableThenShowsTheCount) {
  auto probe = std::make_shared<FakeProbe>();
  probe->used = 12;
  APIUsageFooterModel model([probe] { return probe; });
  model.start();
  ASSERT_EVENTUALLY(model.snapshot().has_value());
  EXPECT_FALSE(model.isVisible());
  EXPECT_TRUE(model.isPolling());

  probe->credentialsUsable = true;
  // The model learns of the change only at its next waiting poll, so the bound is one interval
  // plus slack.
  ASSERT_EVENTUALLY_WITHIN(model.isVisible(), APIUsageFooterModel::kWaitingPollIntervalMs + 2000);
  EXPECT_EQ(model.snapshot()->used, 12);
  const int calls = probe->calls;
  model.stop();
  QTest::qWait(50);
  EXPECT_EQ(probe->calls, calls);
}

TEST(APIUsageFooter, WithoutABrickLinkServiceItStaysEmptyAndNeverPolls) {
  APIUsageFooter footer([] { return std::shared_ptr<APIUsageProbe>(); });
  footer.show();
  QTest::qWait(20);
  EXPECT_FALSE(footer.model()->isPolling());
  EXPECT_FALSE(footer.bar()->isVisible());
}

}  // namespace
