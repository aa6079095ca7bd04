/*
 * Lays out the sheet in its constructor: title and close button, picture, texts, then the reveal
 * button. The creator supplies the content, a ready-made facts widget and the callback that posts
 * the navigation request, so the sheet itself knows nothing of the kind of item. Closing rejects
 * the dialog and revealing accepts it, and either way finished is emitted.
 */
#include "Views/Identify/IdentifyPreviewSheet.h"

#include "AppSymbol.h"
#include "BrickImage.h"
#include "Concurrency/ServiceThreads.h"
#include "Localization.h"
#include "PlatformAdjustments.h"
#include "Views/Identify/IdentifyStyle.h"
#include "Views/Identify/IdentifyViewStyle.h"
#include "Views/Identify/RaiseMainWindow.h"

#include <QApplication>
#include <QFontDatabase>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace pellworth {

// `factsLine` may be null. Otherwise the layout makes it a child of the sheet, which then deletes
// it, so the caller must not keep it as its own.
IdentifyPreviewSheet::IdentifyPreviewSheet(const Content& content, QWidget* factsLine, std::function<void()> postReveal,
                                           QWidget* parent, ImageCacheService* images)
    : QDialog(parent),
      ownWindowIdentifier_(content.ownWindowIdentifier),
      postReveal_(std::move(postReveal)),
      facts_(factsLine) {
  setWindowModality(Qt::WindowModal);
  setWindowTitle(localized(content.titleKey));
  setMinimumSize(420, 460);
  auto* layout = new QVBoxLayout(this);
  layout->setSpacing(16);

  auto* header = new QHBoxLayout;
  auto* title = new QLabel(localized(content.titleKey));
  title->setFont(IdentifyViewStyle::title3Font());
  header->addWidget(title);
  header->addStretch();
  close_ = new QPushButton(localized(QStringLiteral("general.close")));
  // Keeps Return for the reveal button; an auto-default button would take over that key while it
  // has the focus.
  close_->setAutoDefault(false);
  connect(close_, &QPushButton::clicked, this, &QDialog::reject);
  header->addWidget(close_);
  layout->addLayout(header);

  image_ = new BrickImage(content.imageURL, BrickImage::DisplaySize::hero(260), {}, content.backgroundRemoval, nullptr,
                          images);
  layout->addWidget(image_);

  auto* texts = new QVBoxLayout;
  texts->setSpacing(4);
  name_ = new QLabel(content.name);
  name_->setFont(textStyleFont(TextStyle::title2, true));
  name_->setWordWrap(true);
  name_->setAlignment(Qt::AlignCenter);
  // Shows characters such as "<" as they are instead of reading the name as rich text.
  name_->setTextFormat(Qt::PlainText);
  texts->addWidget(name_);
  QFont numberFont = QFontDatabase::systemFont(QFontDatabase::FixedFont);
  numberFont.setPointSizeF(textStyleFont(TextStyle::body).pointSizeF());
  number_ = IdentifyStyle::secondaryLabel(content.number, numberFont);
  number_->setAlignment(Qt::AlignCenter);
  number_->setTextFormat(Qt::PlainText);
  number_->setTextInteractionFlags(Qt::TextSelectableByMouse);
  texts->addWidget(number_);
  if (facts_) texts->addWidget(facts_, 0, Qt::AlignHCenter);
  layout->addLayout(texts);
  layout->addStretch();

  reveal_ = new QPushButton(iconImage(QStringLiteral("arrow.up.right.square")), localized(content.revealKey));
  reveal_->setDefault(true);
  reveal_->setMinimumHeight(36);
  reveal_->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  connect(reveal_, &QPushButton::clicked, this, &IdentifyPreviewSheet::revealInCatalog);
  layout->addWidget(reveal_);
}

void IdentifyPreviewSheet::revealInCatalog() {
  // The test is needed because calling an empty std::function throws. The queued step below copies
  // the identifier, since a sheet that deletes itself on closing may be gone by then.
  if (postReveal_) postReveal_();
  accept();
  // Raised on the next turn, once the sheet is gone, never from within the button's own click.
  postToMainThread([identifier = ownWindowIdentifier_] { raiseMainWindow(identifier); });
}

QStringList IdentifyPreviewSheet::textLines() const {
  QStringList lines{name_->text(), number_->text()};
  if (facts_) {
    QStringList facts;
    // findChildren returns only descendants, so a facts widget that is itself a label is added
    // separately below. Labels "A", "" and "B" in one widget become the single line "A B".
    for (QLabel* label : facts_->findChildren<QLabel*>()) {
      if (!label->text().isEmpty()) facts.append(label->text());
    }
    if (QLabel* single = qobject_cast<QLabel*>(facts_)) facts.append(single->text());
    lines.append(facts.join(QLatin1Char(' ')));
  }
  return lines;
}

}  // namespace pellworth
