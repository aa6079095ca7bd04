#pragma once

#include "PlatformAdjustments.h"

#include <QFont>

class QFrame;

namespace pellworth::IdentifyViewStyle {

// The text styles of the identify views that the shared styles lack, scaled from the body font.
QFont title3Font();
QFont headlineFont();
QFont calloutFont();
QFont monospacedCaptionFont(bool smaller = false);
// A caption style hinted to whole pixels: unhinted strokes of text this small never reach the
// secondary colour, and would not read.
QFont smallTextFont(TextStyle style);

// A thin horizontal line between two parts of a view.
QFrame* divider();

}  // namespace pellworth::IdentifyViewStyle
