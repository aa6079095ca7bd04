#include "LaidOutTexts.h"

#include <gtest/gtest.h>
#include <QFontMetrics>

using namespace pellworth;

// A text cut when the kept texts are full (so they start afresh while it is made) is the text cut
// at that room, and so is every cut text after it.
TEST(LaidOutTexts, ATextCutAsTheKeptTextsStartAfreshIsTheCutText) {
  LaidOutTexts texts;
  const QFont font;
  const QFontMetrics metrics(font);
  const QString name = QStringLiteral("Brick, Modified 1 x 2 with Studs on One Side and a Long Name");
  const int room = metrics.horizontalAdvance(name) / 2;
  const QString cut = metrics.elidedText(name, Qt::ElideRight, room);
  for (qsizetype i = 0; i < LaidOutTexts::kMostTexts - 1; ++i) (void)texts.text(QString::number(i), font);
  EXPECT_EQ(texts.fitted(name, font, room).text(), cut);
  EXPECT_EQ(texts.fitted(name, font, room).text(), cut);
  EXPECT_EQ(texts.text(name, font).text(), name);
}
