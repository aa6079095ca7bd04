#pragma once

#include <QColor>
#include <QFont>
#include <QSplitter>
#include <QString>

class QAbstractItemView;
class QFrame;
class QScrollArea;
class QWidget;

// One place for the platform's colours, text styles, list style, cursor feedback,
// pasteboard and horizontal split view, so feature views do not pick their own.
namespace pellworth {

QColor platformControlBackground();
QColor platformTextBackground();
QColor platformSeparator();
// A one-pixel horizontal line in the separator colour. (A plain QFrame line takes the text
// colour: bright on a dark palette.)
QFrame* separatorLine();

// Hierarchical foreground styles: the window text colour at falling opacity. The secondary and
// tertiary ones are opaque greys (half and a third of the text over the window) made stronger
// until they read at 4.5:1 on the window and list backgrounds of the palette, so on most palettes
// they are alike. The quaternary one (a tenth) is for fills and lines, never for text.
QColor primaryForeground();
QColor secondaryForeground();
QColor tertiaryForeground();
QColor quaternaryForeground();
// Draws `widget`'s texts in the secondary style (its window-text and text colours).
void setSecondaryForeground(QWidget* widget);

// A page that scrolls up and down: its content as wide as the page, no frame, and no stop of the
// Tab chain (a frameless page shows no focus, so a Tab that stopped on it went unseen).
void setUpPageScroll(QScrollArea* scroll);
QColor accentColor();

// The contrast of two colours as the accessibility guidelines measure it (1 to 21).
double relativeLuminance(const QColor& colour);
double contrastRatio(const QColor& a, const QColor& b);

// The system colours of status: green, orange, blue.
QColor systemGreen();
QColor systemOrange();
QColor systemBlue();

// A status colour for text, drawn on the window or list background or, with `tintAlpha` above
// 0, on its own tint over them: the colour itself where it reads at 4.5:1 on both, otherwise
// moved toward the palette's text colour until it does.
QColor readableStatusColor(const QColor& status, double tintAlpha = 0);
// `colour` for text on `fill` laid at `fillAlpha` over the window and list backgrounds, moved
// toward the palette's text colour until it reads at 4.5:1 on both.
QColor readableOn(const QColor& colour, const QColor& fill, double fillAlpha);

enum class TextStyle { largeTitle, title2, body, caption, caption2 };
// The application font scaled for a text style (body is the application font itself), never
// below the smallest readable size.
QFont textStyleFont(TextStyle style, bool bold = false);
// `font` scaled by `ratio`, never below the smallest readable size.
QFont scaledFont(QFont font, double ratio);
// The desktop's small font size in points, and never more than the application font's: the
// floor of every smaller text.
double smallestReadablePointSize();

// A bordered list without alternating row backgrounds.
void applyPlatformBorderedListStyle(QAbstractItemView* view);

// While `enabled`, hovering `widget` shows the pointing-hand cursor; otherwise the cursor is
// left as it is.
void setPointingHandCursor(QWidget* widget, bool enabled);

class PlatformHSplitView : public QSplitter {
  Q_OBJECT
 public:
  explicit PlatformHSplitView(QWidget* parent = nullptr) : QSplitter(Qt::Horizontal, parent) {}
};

namespace PlatformPasteboard {
// Replaces everything on the clipboard with `text` as plain text.
void copy(const QString& text);
}  // namespace PlatformPasteboard

}  // namespace pellworth
