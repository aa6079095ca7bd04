#include "Views/Inventory/TrashDetailView.h"

#include "AppLogger.h"
#include "AppSymbol.h"
#include "BrickImage.h"
#include "CollectionEnums.h"
#include "ConditionBadge.h"
#include "Localization.h"
#include "Model/BrickSet.h"
#include "Model/MinifigCollectionItem.h"
#include "ObjectStore/ManagedObjectContext.h"
#include "ObjectStore/ObjectStoreError.h"
#include "PlatformAdjustments.h"
#include "PriceLabel.h"
#include "ViewModels/Inventory/TrashClock.h"
#include "ViewModels/Inventory/TrashViewModel.h"
#include "Views/Inventory/Capsules.h"
#include "Views/Shell/ShellAlerts.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace pellworth {

namespace {

QLabel* label(const QString& text, const QFont& font, const QColor& colour = {}) {
  auto* label = new QLabel(text);
  label->setTextFormat(Qt::PlainText);
  label->setFont(font);
  label->setAlignment(Qt::AlignCenter);
  if (colour.isValid()) {
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, colour);
    label->setPalette(palette);
  }
  return label;
}

}  // namespace

TrashDetailView::TrashDetailView(ManagedObjectContext& context, const ObjectID& brickSet, QWidget* parent)
    : QWidget(parent), model_(new TrashViewModel(context, this)), brickSet_(brickSet) {
  std::shared_ptr<OwnedItem> copy;
  try {
    copy = std::dynamic_pointer_cast<OwnedItem>(context.objectIfExists(brickSet));
  } catch (const ObjectStoreError& error) {
    // The page shows no copy then; the trash list itself says whether it can be read.
    qCWarning(AppLogger::persistence(), "The trashed copy could not be read: %s", error.what());
  }
  auto* layout = new QVBoxLayout(this);
  layout->setSpacing(20);
  layout->addStretch(1);
  auto* picture = new BrickImage(copy ? trashedCopyImageURL(*copy) : std::nullopt, BrickImage::DisplaySize::hero(200),
                                 {}, BackgroundRemovalStrategy::floodFill);
  layout->addWidget(picture);
  QLabel* title = label(copy ? trashedCopyTitle(*copy) : QString(), textStyleFont(TextStyle::title2, true));
  // A minifigure's long name wraps rather than widen the column past the list beside it.
  title->setWordWrap(true);
  layout->addWidget(title);
  QFont mono = textStyleFont(TextStyle::body);
  mono.setStyleHint(QFont::Monospace);
  mono.setFamily(QStringLiteral("monospace"));
  layout->addWidget(label(copy ? trashedCopyNumber(*copy) : QString(), mono, secondaryForeground()));
  if (copy && copy->trashedDate()) {
    QLabel* trashed = label(trashedDateText(*copy), textStyleFont(TextStyle::caption), tertiaryForeground());
    trashed->setObjectName(QStringLiteral("trashedDate"));
    layout->addWidget(trashed);
    // Told again with the list beside it, from the same moment.
    TrashClock::shared().follow(trashed, [trashed, copy] {
      try {
        trashed->setText(trashedDateText(*copy));
      } catch (const ObjectStoreError&) {
        // A copy that can no longer be read keeps the text it had.
      }
    });
  }
  auto* facts = new QHBoxLayout;
  facts->setSpacing(16);
  facts->addStretch(1);
  if (copy) {
    if (const auto condition = readCase<OverallCondition>(copy->overallCondition().value_or(QString())))
      facts->addWidget(new ConditionBadge(*condition));
    if (copy->pricePaid()) facts->addWidget(new PriceLabel(copy->pricePaid(), copy->priceCurrency()));
  }
  facts->addStretch(1);
  layout->addLayout(facts);
  auto* divider = separatorLine();
  divider->setFixedWidth(200);
  layout->addWidget(divider, 0, Qt::AlignHCenter);
  restore_ = new QPushButton(localized(QStringLiteral("trash.detail.restore")));
  if (const QIcon icon = iconImage(QStringLiteral("arrow.uturn.backward")); !icon.isNull()) restore_->setIcon(icon);
  restore_->setFixedWidth(200);
  restore_->setDefault(true);
  layout->addWidget(restore_, 0, Qt::AlignHCenter);
  delete_ = new QPushButton(localized(QStringLiteral("trash.detail.deletePermanently")));
  delete_->setFlat(true);
  delete_->setFont(textStyleFont(TextStyle::caption));
  QPalette palette = delete_->palette();
  palette.setColor(QPalette::ButtonText, destructiveRed());
  delete_->setPalette(palette);
  layout->addWidget(delete_, 0, Qt::AlignHCenter);
  auto* gone = label(localized(QStringLiteral("detail.copyGone")), textStyleFont(TextStyle::body));
  gone->setObjectName(QStringLiteral("copyGoneNote"));
  gone->setWordWrap(true);
  gone->hide();
  layout->addWidget(gone);
  layout->addStretch(1);
  setWindowTitle(localized(brickSet.entityName() == MinifigCollectionItem::entityName()
                               ? QStringLiteral("trash.detail.minifigTitle")
                               : QStringLiteral("trash.detail.title")));

  connect(restore_, &QPushButton::clicked, this, &TrashDetailView::restore);
  connect(delete_, &QPushButton::clicked, this, &TrashDetailView::deletePermanently);
  // Deleted elsewhere (the trash emptied in another window, Reset Collection): said, and no
  // button acts on it any more.
  connect(&context, &ManagedObjectContext::objectsDidChange, this, [this, gone](const ObjectChanges& changes) {
    if (deleting_ || !changes.deleted.contains(brickSet_)) return;
    gone->show();
    restore_->setEnabled(false);
    delete_->setEnabled(false);
  });
}

void TrashDetailView::restore() { report(model_->restore(brickSet_)); }

void TrashDetailView::deletePermanently() {
  deleting_ = true;
  const std::optional<QString> error = model_->deletePermanently(brickSet_);
  deleting_ = false;
  report(error);
}

// Once the copy has left the trash, this page no longer acts on it: a restored copy cannot be
// deleted for good from a page that still shows it as trashed.
void TrashDetailView::report(const std::optional<QString>& error) {
  if (error) {
    showInformation(window(), localized(QStringLiteral("inventory.changeFailed.title")), *error);
    return;
  }
  restore_->setEnabled(false);
  delete_->setEnabled(false);
}

}  // namespace pellworth
