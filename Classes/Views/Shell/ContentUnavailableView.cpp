/*
 * Shows an icon, a title and a description in the middle of an otherwise empty column. The failure
 * variants choose a warning icon and localized texts, then go through setContent like ordinary
 * content, so each call replaces all three parts.
 */
#include "Views/Shell/ContentUnavailableView.h"

#include "AppSymbol.h"
#include "Localization.h"
#include "PlatformAdjustments.h"

#include <QLabel>
#include <QVBoxLayout>

namespace pellworth {

ContentUnavailableView::ContentUnavailableView(QWidget* parent)
    : QWidget(parent), icon_(new QLabel), title_(new QLabel), description_(new QLabel) {
  auto* layout = new QVBoxLayout(this);
  // Equal stretches above and below the labels keep the group centred vertically at any height.
  layout->addStretch(1);
  for (QLabel* label : {icon_, title_, description_}) {
    label->setAlignment(Qt::AlignCenter);
    layout->addWidget(label);
  }
  layout->addStretch(1);
  title_->setFont(textStyleFont(TextStyle::title2, true));
  description_->setWordWrap(true);
  QPalette palette = description_->palette();
  palette.setColor(QPalette::WindowText, secondaryForeground());
  description_->setPalette(palette);
  icon_->setPalette(palette);
}

void ContentUnavailableView::setContent(const QString& iconName, const QString& title, const QString& description) {
  const QIcon icon = iconImage(iconName);
  // A null icon gives an empty pixmap, which clears a picture left from earlier content.
  const QPixmap pixmap = icon.isNull() ? QPixmap() : icon.pixmap(48, 48);
  // The same drawn pixmap again would only lay the column out anew.
  if (pixmap.cacheKey() != icon_->pixmap().cacheKey()) icon_->setPixmap(pixmap);
  title_->setText(title);
  description_->setText(description);
}

void ContentUnavailableView::setContentOrFailure(const std::optional<QString>& failure, const QString& iconName,
                                                 const QString& title, const QString& description) {
  // An empty optional means the query ran. A failure holding an empty string still counts as one,
  // and the caller's icon and texts are then ignored.
  if (!failure) {
    setContent(iconName, title, description);
    return;
  }
  setContent(QStringLiteral("exclamationmark.triangle.fill"), localized(QStringLiteral("catalog.queryFailed.title")),
             localizedFormat(QStringLiteral("catalog.queryFailed.description.%@"), {*failure}));
}

void ContentUnavailableView::setCollectionReadFailure(const QString& message) {
  // Same icon and title as a failed query; only the description tells the two apart.
  setContent(QStringLiteral("exclamationmark.triangle.fill"), localized(QStringLiteral("catalog.queryFailed.title")),
             localizedFormat(QStringLiteral("collection.readFailed.description.%@"), {message}));
}

QString ContentUnavailableView::title() const { return title_->text(); }

}  // namespace pellworth
