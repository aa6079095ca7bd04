/*
 * Checks which currency a price is shown in, comparing the inventory row with the editors' forms
 * for the same unsaved objects. A price without a currency takes the formatter's fallback code,
 * which follows the preferred currency setting; a price with a stored code shows that code tidied
 * up. The fallback is state shared by the whole process, so the test that changes it has to put it
 * back.
 */
#include "CurrencyFormatter.h"
#include "Model/AppSettingsKeys.h"
#include "Model/BrickSet.h"
#include "Model/MinifigCollectionItem.h"
#include "Model/PersistenceController.h"
#include "Model/PreferredCurrency.h"
#include "UserDefaults.h"
#include "ViewModels/Inventory/InventoryForm.h"
#include "ViewModels/Inventory/InventoryRowContent.h"
#include "ViewModels/Minifigs/MinifigInstanceForm.h"

#include <gtest/gtest.h>
#include <QTemporaryDir>

using namespace pellworth;

namespace {

// A price an older store holds without a currency shows in the preferred currency, the same in
// the copy's row and in its editor, and follows the setting when it changes.
TEST(PreferredCurrency, APriceStoredWithoutACurrencyShowsInThePreferredOneInRowAndEditor) {
  QTemporaryDir folder;
  UserDefaults defaults(folder.filePath(QStringLiteral("defaults.json")));
  PersistenceController persistence(folder.filePath(QStringLiteral("Pellworth.sqlite")));
  const auto context = persistence.newBackgroundContext();
  auto copy = context->insert<BrickSet>();
  copy->setPricePaid(Decimal(12));
  copy->setIsDisposed(true);
  copy->setDisposalPrice(Decimal(20));
  auto figure = context->insert<MinifigCollectionItem>();
  figure->setPricePaid(Decimal(3));
  // Has neither price nor currency, to show that the preferred code is filled in only beside an
  // amount.
  auto unpriced = context->insert<BrickSet>();

  // Set before following starts, so a value already present has to be picked up; the loop then
  // changes it to JPY to show that later changes are followed too.
  defaults.set(AppSettingsKeys::kPreferredCurrency, QStringLiteral("EUR"));
  followPreferredCurrency(defaults);
  const QLocale locale(QLocale::English, QLocale::UnitedStates);
  for (const QString& code : {QStringLiteral("EUR"), QStringLiteral("JPY")}) {
    SCOPED_TRACE(code.toStdString());
    defaults.set(AppSettingsKeys::kPreferredCurrency, code);
    const InventoryRowContent row = inventoryRowContent(*copy);
    // The row may leave its currency open, so the formatted texts are compared: 12 with the row's
    // currency must read like 12 with the code given outright.
    EXPECT_EQ(CurrencyFormatter::format(row.pricePaid, row.priceCurrency),
              CurrencyFormatter::format(Decimal(12), code, QLocale()));
    const InventoryForm form = InventoryForm::load(*copy, locale);
    EXPECT_EQ(form.priceCurrency, code);
    EXPECT_EQ(form.disposalCurrency, code);
    EXPECT_EQ(MinifigInstanceForm::load(*figure, locale).priceCurrency, code);
    EXPECT_EQ(InventoryForm::load(*unpriced, locale).priceCurrency, QString()) << "no price shows no currency";
  }
  // The loop leaves JPY as the fallback, which later tests in this process would otherwise
  // inherit.
  CurrencyFormatter::setFallbackCode(QStringLiteral("USD"));
}

// A currency stored in another letter case or with spaces (a file written by hand) is the code the
// row shows and the pop-up offers, in the set copy's and the figure's editors alike.
TEST(PreferredCurrency, AStoredCodeInAnyCaseIsTheCodeTheRowAndTheEditorsShow) {
  QTemporaryDir folder;
  PersistenceController persistence(folder.filePath(QStringLiteral("Pellworth.sqlite")));
  const auto context = persistence.newBackgroundContext();
  const QLocale locale(QLocale::English, QLocale::UnitedStates);
  struct Case {
    const char* stored;
    const char* shown;
  };
  // " gbp " is trimmed and raised to "GBP". "US$" is not a three-letter code and comes through
  // unchanged, so the editor still shows what was stored.
  for (const Case& c : {Case{"eur", "EUR"}, Case{" gbp ", "GBP"}, Case{"Jpy", "JPY"}, Case{"US$", "US$"}}) {
    SCOPED_TRACE(c.stored);
    auto copy = context->insert<BrickSet>();
    copy->setPricePaid(Decimal(5));
    copy->setPriceCurrency(QString::fromLatin1(c.stored));
    // Disposal has a currency of its own, so the same stored text is put there to see that both
    // fields are tidied alike.
    copy->setIsDisposed(true);
    copy->setDisposalPrice(Decimal(7));
    copy->setDisposalCurrency(QString::fromLatin1(c.stored));
    auto figure = context->insert<MinifigCollectionItem>();
    figure->setPricePaid(Decimal(3));
    figure->setPriceCurrency(QString::fromLatin1(c.stored));
    const InventoryForm form = InventoryForm::load(*copy, locale);
    EXPECT_EQ(form.priceCurrency, QLatin1String(c.shown));
    EXPECT_EQ(form.disposalCurrency, QLatin1String(c.shown));
    EXPECT_EQ(MinifigInstanceForm::load(*figure, locale).priceCurrency, QLatin1String(c.shown));
    const InventoryRowContent row = inventoryRowContent(*copy);
    // Formatting 5 with the row's currency must give the same text as formatting it with the
    // tidied code, whichever spelling the row carries.
    EXPECT_EQ(CurrencyFormatter::format(row.pricePaid, row.priceCurrency),
              CurrencyFormatter::format(Decimal(5), QString::fromLatin1(c.shown), QLocale()));
  }
}

}  // namespace
