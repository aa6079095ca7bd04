/*
 * Offers a fixed list of currency codes in a combo box, selects the stored one and writes each
 * later choice to the user defaults. The list order is also the order of the picker's entries, so
 * an index in one is valid in the other.
 */
#include "Views/Settings/GeneralSettingsTab.h"

#include "Localization.h"
#include "Model/AppSettingsKeys.h"
#include "Model/PreferredCurrency.h"
#include "PlatformAdjustments.h"
#include "UserDefaults.h"

#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QLabel>
#include <QVBoxLayout>

namespace pellworth {

const QStringList& GeneralSettingsTab::currencies() {
  static const QStringList codes{QStringLiteral("USD"), QStringLiteral("EUR"), QStringLiteral("GBP"),
                                 QStringLiteral("CAD"), QStringLiteral("AUD"), QStringLiteral("JPY"),
                                 QStringLiteral("CHF"), QStringLiteral("SEK"), QStringLiteral("DKK"),
                                 QStringLiteral("NOK")};
  return codes;
}

GeneralSettingsTab::GeneralSettingsTab(UserDefaults& defaults, QWidget* parent)
    : QWidget(parent), defaults_(defaults), picker_(new QComboBox) {
  auto* layout = new QVBoxLayout(this);
  auto* section = new QGroupBox(localized(QStringLiteral("settings.general.currency")));
  section->setFlat(true);
  auto* form = new QFormLayout(section);
  picker_->addItems(currencies());
  const QString stored = preferredCurrency(defaults_);
  // indexOf gives -1 for a code that is not offered, and max turns that into 0: "CHF" selects
  // entry 6, an unlisted code selects USD.
  picker_->setCurrentIndex(std::max(0, static_cast<int>(currencies().indexOf(stored))));
  form->addRow(localized(QStringLiteral("settings.general.defaultCurrency")), picker_);
  auto* hint = new QLabel(localized(QStringLiteral("settings.general.currencyHint")));
  hint->setWordWrap(true);
  hint->setFont(textStyleFont(TextStyle::caption));
  form->addRow(hint);
  layout->addWidget(section);
  layout->addStretch(1);
  // Connected after the first selection, so opening the tab writes nothing, even when it fell back
  // to the first entry.
  connect(picker_, &QComboBox::currentTextChanged, this,
          [this](const QString& code) { defaults_.set(AppSettingsKeys::kPreferredCurrency, code); });
}

}  // namespace pellworth
