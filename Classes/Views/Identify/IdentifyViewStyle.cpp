/*
 * Builds the fonts and the separator line of the identify views on top of the shared text styles,
 * so a change to those styles carries through to them.
 */
#include "Views/Identify/IdentifyViewStyle.h"

#include "PlatformAdjustments.h"

#include <QFontDatabase>
#include <QFrame>

namespace pellworth::IdentifyViewStyle {

namespace {
// The wanted size becomes a factor of a 13-point body: 15 gives about 1.15, 13 leaves the body's
// size alone and 12 gives about 0.92.
QFont scaledBody(double points, bool bold) { return scaledFont(textStyleFont(TextStyle::body, bold), points / 13.0); }
}  // namespace

QFont title3Font() { return scaledBody(15, true); }
QFont headlineFont() { return scaledBody(13, true); }
QFont calloutFont() { return scaledBody(12, false); }

QFont monospacedCaptionFont(bool smaller) {
  QFont font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
  font.setPointSizeF(textStyleFont(smaller ? TextStyle::caption2 : TextStyle::caption).pointSizeF());
  return font;
}

QFont smallTextFont(TextStyle style) {
  QFont font = textStyleFont(style);
  font.setHintingPreference(QFont::PreferFullHinting);
  return font;
}

QFrame* divider() { return separatorLine(); }

}  // namespace pellworth::IdentifyViewStyle
