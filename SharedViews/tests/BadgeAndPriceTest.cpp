/*
 * Renders condition badges off screen and samples their pixels, then reads the text that price
 * labels format. Each badge is checked twice for both conditions, once on a plain background and
 * once as it looks on a selected row, so colour, text and accessible name are tested together.
 */
#include "ConditionBadge.h"
#include "Localization.h"
#include "PlatformAdjustments.h"
#include "PriceLabel.h"
#include "RenderSupport.h"

#include <gtest/gtest.h>

using namespace pellworth;

TEST(ConditionBadgeView, ColourTextAndAccessibility) {
  struct Case {
    OverallCondition condition;
    QColor colour;
  };
  for (const Case& c : {Case{OverallCondition::new_, systemGreen()}, Case{OverallCondition::used, systemBlue()}}) {
    ConditionBadge badge(c.condition);
    EXPECT_EQ(badge.text(), displayName(c.condition));
    EXPECT_FALSE(badge.text().startsWith("enum."));
    EXPECT_EQ(badge.accessibleName(), "Condition: " + badge.text());
    const QImage image = test::rendered(badge);
    EXPECT_EQ(image.size(), badge.sizeHint());
    // A light capsule of the colour behind text of the colour, made darker or lighter where it
    // would not read at 4.5:1.
    QColor light = c.colour;
    light.setAlphaF(0.15f);
    // The point halfway across in row 1 is sampled for the bare fill, near the top edge and clear
    // of the text.
    EXPECT_TRUE(test::near(test::at(image, image.width() / 2, 1), light, 6));
    EXPECT_TRUE(test::contains(image, readableStatusColor(c.colour, 0.15), 50));
    EXPECT_EQ(test::at(image, 0, 0).alpha(), 0);  // rounded end
    // On a selected row: the selection's text colour, no status colour.
    ConditionBadge selected(c.condition, nullptr, ConditionBadge::Background::selection);
    const QImage onSelection = test::rendered(selected);
    EXPECT_TRUE(test::contains(onSelection, selected.palette().color(QPalette::HighlightedText), 50));
    // Finding the selection's colour is not enough: a badge that mixed both looks would pass the
    // check above, so the status colour must also be absent.
    EXPECT_FALSE(test::contains(onSelection, readableStatusColor(c.colour, 0.15), 50));
  }
  EXPECT_EQ(ConditionBadge(OverallCondition::new_).text(), "New");
  EXPECT_EQ(ConditionBadge(OverallCondition::used).text(), "Used");
}

TEST(PriceLabelView, FormatsOrSaysNotAvailable) {
  EXPECT_EQ(PriceLabel(std::nullopt, std::nullopt).text(), "N/A");
  // A currency without an amount still has nothing to format.
  EXPECT_EQ(PriceLabel(std::nullopt, QString("EUR")).text(), "N/A");
  const QString dollars = PriceLabel(Decimal::fromString(u"12.5"), std::nullopt).text();
  // The decimal separator depends on the locale, so both forms are accepted.
  EXPECT_TRUE(dollars.contains("12.50") || dollars.contains("12,50")) << dollars.toStdString();
  EXPECT_TRUE(dollars.contains("$")) << dollars.toStdString();
  const QString euros = PriceLabel(Decimal::fromString(u"12.5"), QString("EUR")).text();
  EXPECT_TRUE(euros.contains("€")) << euros.toStdString();
  EXPECT_NE(dollars, euros);
}
