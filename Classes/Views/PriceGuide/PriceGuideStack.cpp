/*
 * Keeps a column of price cards in step with the stored credentials. The constructor and each
 * credentialsChanged signal lead to rebuild(), which works out the wanted provider IDs and leaves
 * the cards alone when they match shown_. Showing the stack asks the store to reload, and a change
 * signalled by it comes back through rebuild(). shown_ and cards_ are replaced together, in the
 * same order.
 */
#include "Views/PriceGuide/PriceGuideStack.h"
#include "Views/PriceGuide/RetireWidget.h"

#include "Services/CredentialStore.h"
#include "Services/PricingProviderRegistry.h"
#include "Views/PriceGuide/BrickLinkPriceGuideView.h"
#include "Views/PriceGuide/GenericPriceGuideView.h"

#include <QShowEvent>
#include <QVBoxLayout>

namespace pellworth {

namespace {

const QString kBrickLink = QStringLiteral("bricklink");

// Three IDs get no card even with a stored credential. An ID not named here is admitted, so a
// newly registered provider appears without a change to this function.
bool admitted(const QString& id) {
  if (id == kBrickLink || id == QStringLiteral("brickeconomy")) return true;
  return id != QStringLiteral("rapidapi") && id != QStringLiteral("ebay") && id != QStringLiteral("brickowl");
}

}  // namespace

QList<PricingProviderInfo> PriceGuideStack::configuredProviders(const QList<PricingProviderInfo>& providers,
                                                                const CredentialStore& store) {
  QList<PricingProviderInfo> shown;
  for (const PricingProviderInfo& info : providers) {
    if (admitted(info.id) && store.hasCredential(info.id)) shown.append(info);
  }
  return shown;
}

PriceGuideStack::PriceGuideStack(std::shared_ptr<CatalogSet> set, CredentialStore& store, ProviderInfos providerInfos,
                                 PriceGuideServices services, QWidget* parent)
    : QWidget(parent),
      set_(std::move(set)),
      store_(store),
      providerInfos_(std::move(providerInfos)),
      services_(std::move(services)) {
  column_ = new QVBoxLayout(this);
  column_->setContentsMargins(0, 0, 0, 0);
  column_->setSpacing(12);
  connect(&store_, &CredentialStore::credentialsChanged, this, &PriceGuideStack::rebuild);
  rebuild();
}

void PriceGuideStack::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  // Spontaneous show events come from the window system, for example when a minimised window is
  // restored, and cause no reload.
  if (!event->spontaneous() && !shown_.isEmpty()) store_.reload();
}

void PriceGuideStack::rebuild() {
  const QList<PricingProviderInfo> providers = configuredProviders(providerInfos_(), store_);
  QStringList ids;
  for (const PricingProviderInfo& info : providers) ids.append(info.id);
  // Without cards the check falls through even when both lists are empty, so a first run with no
  // provider still reaches hide() below.
  if (ids == shown_ && !cards_.isEmpty()) return;  // same cards: keep their loads and state

  for (QWidget* card : std::as_const(cards_)) retireWidget(card);
  cards_.clear();
  shown_ = ids;
  for (const PricingProviderInfo& info : providers) {
    QWidget* card = info.id == kBrickLink ? static_cast<QWidget*>(new BrickLinkPriceGuideView(set_, services_))
                                          : new GenericPriceGuideView(set_, info.id, info.displayName, services_);
    // The card is created without a parent; adding it to the column makes it a child of this
    // stack, which then owns it.
    column_->addWidget(card);
    cards_.append(card);
  }
  // Hidden explicitly, so that a layout never shows an empty section; never shown before it
  // has a parent, so that it never becomes a window of its own.
  if (cards_.isEmpty()) {
    hide();
  } else if (isHidden() && parentWidget()) {
    show();
  }
}

// The stack comes back without a parent, so the caller must place or delete it. The providers are
// passed as a function so that each rebuild asks the registry anew, and the store is held by
// reference, so it has to outlive the stack.
QWidget* makePriceGuideStack(std::shared_ptr<CatalogSet> set) {
  return new PriceGuideStack(
      std::move(set), CredentialStore::shared(), [] { return PricingProviderRegistry::shared().providerInfos(); },
      PriceGuideServices::standard());
}

}  // namespace pellworth
