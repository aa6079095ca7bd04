/*
 * Builds the picture, number, name and facts row once from a kept copy of the given facts; later
 * changes of theme or year alter that copy and rewrite only the facts row. A left-button release
 * on the picture arrives through an event filter and opens the preview over it. The preview is
 * held by a guarded pointer, so one that has been destroyed counts as closed and a new one can be
 * opened.
 */
#include "Views/SetDetail/SetHeroHeader.h"

#include "BrickImage.h"
#include "ImagePreviewPopover.h"
#include "PlatformAdjustments.h"
#include "WrappedLabel.h"

#include <QEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QVBoxLayout>

#include <algorithm>

namespace pellworth {

namespace {

constexpr int kHeroHeight = 300;

QLabel* styledLabel(const QString& text, QFont font, const QColor& colour) {
  auto* label = new WrappedLabel(text);
  label->setFont(font);
  label->setAlignment(Qt::AlignCenter);
  // Plain text: a selectable label lays its text out as a document at every width the page's
  // layout asks about.
  label->setTextFormat(Qt::PlainText);
  QPalette palette = label->palette();
  palette.setColor(QPalette::WindowText, colour);
  label->setPalette(palette);
  return label;
}

}  // namespace

SetHeroHeader::SetHeroHeader(const Facts& facts, QWidget* parent) : QWidget(parent), values_(facts) {
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(20);

  hero_ = new BrickImage(facts.imageURL, BrickImage::DisplaySize::hero(kHeroHeight), {}, facts.backgroundRemoval);
  hero_->setAccessibleName(facts.accessibleName);
  hero_->installEventFilter(this);
  setPointingHandCursor(hero_, facts.imageURL.has_value());
  layout->addWidget(hero_);

  auto* block = new QVBoxLayout;
  block->setSpacing(8);
  QFont number = textStyleFont(TextStyle::title2);
  number.setStyleHint(QFont::Monospace);
  number.setFamily(QStringLiteral("monospace"));
  block->addWidget(styledLabel(facts.setNumber, number, secondaryForeground()));
  block->addWidget(styledLabel(facts.name, textStyleFont(TextStyle::largeTitle, true), primaryForeground()));
  // Starts empty and is filled by updateFacts(), which needs this label to exist and so runs last.
  facts_ = styledLabel(QString(), textStyleFont(TextStyle::body), secondaryForeground());
  block->addWidget(facts_);
  layout->addLayout(block);
  updateFacts();
}

void SetHeroHeader::setTheme(const std::optional<QString>& theme) {
  values_.theme = theme;
  updateFacts();
}

void SetHeroHeader::setYear(const QString& year) {
  values_.year = year;
  updateFacts();
}

// Joins year, pieces and theme in that order. Qt compares null and empty strings as equal, so
// removeAll() drops both: year "1999", no pieces and theme "Space" give the two words with one gap
// between them.
void SetHeroHeader::updateFacts() {
  QStringList parts{values_.year, values_.pieces};
  if (values_.theme) parts.append(*values_.theme);
  parts.removeAll(QString());
  facts_->setText(parts.join(QStringLiteral("    ")));
}

bool SetHeroHeader::isPreviewOpen() const { return preview_ && preview_->isVisible(); }

void SetHeroHeader::openPreview() {
  if (!values_.imageURL || isPreviewOpen()) return;
  // The picture is centred in the header, at most its hero width across.
  const int width = std::min(hero_->width(), kHeroHeight);
  // A picture widget 500 wide gives a width of 300 starting at x = 100; one 200 wide gives its
  // full 200 starting at 0.
  preview_ = ImagePreviewPopover::open(hero_, QRect((hero_->width() - width) / 2, 0, width, hero_->height()),
                                       *values_.imageURL, values_.backgroundRemoval);
}

bool SetHeroHeader::eventFilter(QObject* watched, QEvent* event) {
  if (watched == hero_ && event->type() == QEvent::MouseButtonRelease &&
      static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
    // Returning true ends the release here, even when there is no picture to preview; the picture
    // widget does not receive it.
    openPreview();
    return true;
  }
  return QWidget::eventFilter(watched, event);
}

}  // namespace pellworth
