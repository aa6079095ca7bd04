/*
 * Builds a heading with an optional web link above three areas: the tile grid, a loading row and a
 * failure line, which all start hidden. The owner calls setTiles, then setLoading and setFailed,
 * because the last two look at the column count that setTiles leaves behind. The shown signal
 * tells the owner when the box appears, which is its cue to look the booklets up.
 */
#include "Views/SetDetail/BookletSection.h"

#include "AppSymbol.h"
#include "BrickImage.h"
#include "PlatformAdjustments.h"
#include "Views/SetDetail/SetDetailLinks.h"
#include "Views/Shell/StackingRow.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QShowEvent>
#include <QVBoxLayout>

namespace pellworth {

namespace {

// The tile must have a pdfURL, which is dereferenced here; setTiles leaves out tiles without one.
// Cover and title let mouse events through, so a click on either reaches the button beneath.
QPushButton* makeTile(const BookletSection::Tile& tile) {
  auto* button = new QPushButton;
  button->setFlat(true);
  button->setCursor(Qt::PointingHandCursor);
  button->setToolTip(tile.pdfURL->toString());
  auto* layout = new QVBoxLayout(button);
  layout->setContentsMargins(8, 8, 8, 8);
  layout->setSpacing(6);
  auto* cover = new BrickImage(tile.coverURL, BrickImage::DisplaySize::cover(120));
  cover->setAttribute(Qt::WA_TransparentForMouseEvents);
  layout->addWidget(cover, 0, Qt::AlignHCenter);
  auto* title = new QLabel(tile.title);
  title->setFont(textStyleFont(TextStyle::caption));
  title->setAlignment(Qt::AlignCenter);
  title->setAttribute(Qt::WA_TransparentForMouseEvents);
  layout->addWidget(title);
  // A push button's own size hint comes from its text and icon, not from a layout inside it, so
  // without this minimum the tile would be too small for its cover and title.
  button->setMinimumSize(layout->sizeHint());
  QObject::connect(button, &QPushButton::clicked, button, [url = *tile.pdfURL] { openWebLink(url); });
  return button;
}

}  // namespace

BookletSection::BookletSection(const Texts& texts, const QUrl& webPage, QWidget* parent) : QGroupBox(parent) {
  auto* layout = new QVBoxLayout(this);
  layout->setSpacing(12);

  // The link goes under the heading where the column is narrow.
  auto* header = new StackingRow;
  auto* heading = new QLabel(texts.title);
  heading->setFont(textStyleFont(TextStyle::body, true));
  header->addWidget(heading);
  header->addStretch(1);
  if (webPage.isValid()) {
    link_ = new QPushButton(iconImage(QStringLiteral("safari")), texts.link);
    link_->setToolTip(webPage.toString());
    connect(link_, &QPushButton::clicked, this, [webPage] { openWebLink(webPage); });
    header->addWidget(link_);
  }
  layout->addWidget(header);

  grid_ = new QWidget;
  gridLayout_ = new QGridLayout(grid_);
  gridLayout_->setContentsMargins(0, 4, 0, 4);
  gridLayout_->setHorizontalSpacing(16);
  gridLayout_->setVerticalSpacing(16);
  grid_->hide();
  layout->addWidget(grid_);

  loading_ = new QWidget;
  auto* row = new QHBoxLayout(loading_);
  row->setContentsMargins(0, 8, 0, 8);
  row->setSpacing(6);
  row->addStretch(1);
  auto* spinner = new QProgressBar;
  spinner->setRange(0, 0);
  spinner->setMaximumWidth(60);
  spinner->setTextVisible(false);
  row->addWidget(spinner);
  auto* text = new QLabel(texts.loading);
  text->setFont(textStyleFont(TextStyle::caption));
  QPalette palette = text->palette();
  palette.setColor(QPalette::WindowText, secondaryForeground());
  text->setPalette(palette);
  row->addWidget(text);
  row->addStretch(1);
  loading_->hide();
  layout->addWidget(loading_);

  failed_ = new QLabel(texts.failed);
  failed_->setWordWrap(true);
  failed_->setAlignment(Qt::AlignCenter);
  failed_->setFont(textStyleFont(TextStyle::caption));
  failed_->setPalette(palette);
  failed_->hide();
  layout->addWidget(failed_);
}

void BookletSection::setTiles(const QList<Tile>& tiles) {
  // Deleted later rather than at once, since a click handler of one of these buttons may still be
  // running.
  for (QPushButton* button : std::as_const(tileButtons_)) button->deleteLater();
  tileButtons_.clear();
  columns_ = std::min<int>(int(tiles.size()), kMaxColumns);
  // A grid layout does not forget columns it once had, so old stretches are cleared first;
  // otherwise going from four tiles to two would leave empty columns taking their share of the
  // width.
  for (int column = 0; column < gridLayout_->columnCount(); ++column) gridLayout_->setColumnStretch(column, 0);
  for (int column = 0; column < columns_; ++column) {
    gridLayout_->setColumnStretch(column, 1);
    gridLayout_->setColumnMinimumWidth(column, 10);
  }
  int index = 0;
  for (const Tile& tile : tiles) {
    // The position advances for tiles that are left out too, so their cells stay empty. With
    // kMaxColumns 4, the tile at position 5 goes to row 1, column 1.
    const int position = index++;
    if (!tile.pdfURL || !tile.pdfURL->isValid()) continue;
    QPushButton* button = makeTile(tile);
    gridLayout_->addWidget(button, position / kMaxColumns, position % kMaxColumns, Qt::AlignHCenter);
    tileButtons_.append(button);
  }
  grid_->setVisible(!tiles.isEmpty());
  if (!tiles.isEmpty()) {
    loading_->hide();
    failed_->hide();
  }
}

void BookletSection::setLoading(bool loading) {
  // Tiles already there win over the loading row, so a repeated lookup does not disturb them.
  loading_->setVisible(loading && columns_ == 0);
  if (loading) failed_->hide();
}

void BookletSection::setFailed(bool failed) { failed_->setVisible(failed && columns_ == 0); }

// isHidden looks at the row's own flag, so the answer holds even while the whole page is not on
// screen; isVisible would then be false.
bool BookletSection::isLoadingShown() const { return !loading_->isHidden(); }

void BookletSection::showEvent(QShowEvent* event) {
  QGroupBox::showEvent(event);
  // Spontaneous show events come from the window system, such as a minimized window being
  // restored, and do not count as the box appearing.
  if (!event->spontaneous()) emit shown();
}

}  // namespace pellworth
