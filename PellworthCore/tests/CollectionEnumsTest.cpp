/*
 * Checks how the collection's enums turn into text and back: the exact raw value, the lenient
 * reading of outside text, and the keys and labels used for display. Two templates walk allCases,
 * so a case added to a listed enum is covered without touching the tests, while a new enum needs
 * its own line in the lists. The remaining tests pin chosen values, such as the order of cases,
 * key spelling and the category numbers of shape families. No state is shared between the tests.
 */
#include "AppSymbol.h"
#include "CollectionEnums.h"
#include "ColorGroup.h"
#include "ShapeFamily.h"

#include "QtPrinters.h"

#include <gtest/gtest.h>

using namespace pellworth;

namespace {

// Every case reads back from its raw value, and every display key has an English text.
template <typename E>
void expectRoundTripAndTexts(const char* type) {
  // Gathers each raw value so that duplicates can be counted after the loop.
  QStringList raws;
  for (const E value : allCases<E>()) {
    const QString raw = rawValue(value);
    EXPECT_FALSE(raw.isEmpty()) << type;
    EXPECT_EQ(fromRawValue<E>(raw), value) << type << ' ' << raw.toStdString();
    raws << raw;
    // Decided at compile time: an enum that does not satisfy DisplayedEnum gets only the raw value
    // checks, and the display calls are not instantiated for it.
    if constexpr (DisplayedEnum<E>) {
      const QString key = displayNameKey(value);
      // A name equal to its own key is taken to mean that the text is missing.
      EXPECT_NE(displayName(value), key) << "no text for " << key.toStdString();
    }
  }
  // removeDuplicates returns how many entries it dropped, so two cases sharing one raw value would
  // give 1.
  EXPECT_EQ(raws.removeDuplicates(), 0) << type;
}

// The string passed beside each type serves only to name the enum in failure messages.
TEST(CollectionEnums, RawValuesRoundTripAndEveryDisplayKeyHasAText) {
  expectRoundTripAndTexts<AcquisitionType>("AcquisitionType");
  expectRoundTripAndTexts<BoxCondition>("BoxCondition");
  expectRoundTripAndTexts<InstructionsCondition>("InstructionsCondition");
  expectRoundTripAndTexts<BuiltStatus>("BuiltStatus");
  expectRoundTripAndTexts<StickerStatus>("StickerStatus");
  expectRoundTripAndTexts<SetCompleteness>("SetCompleteness");
  expectRoundTripAndTexts<OverallCondition>("OverallCondition");
  expectRoundTripAndTexts<PartCondition>("PartCondition");
  expectRoundTripAndTexts<DisposalType>("DisposalType");
  expectRoundTripAndTexts<MinifigSourceType>("MinifigSourceType");
  expectRoundTripAndTexts<PricingCondition>("PricingCondition");
  expectRoundTripAndTexts<PricingGuideType>("PricingGuideType");
  expectRoundTripAndTexts<ColorGroup>("ColorGroup");
  expectRoundTripAndTexts<ShapeFamily>("ShapeFamily");
  expectRoundTripAndTexts<AppSymbol>("AppSymbol");
}

TEST(CollectionEnums, ConstructionIsExactAndCaseSensitive) {
  EXPECT_EQ(fromRawValue<BuiltStatus>(u"partially_built"), BuiltStatus::partiallyBuilt);
  // The case name is not the raw value: this enum stores partially_built, while ShapeFamily below
  // stores plateOrTile in camel case. Raw values therefore cannot be derived from case names by
  // one rule.
  EXPECT_FALSE(fromRawValue<BuiltStatus>(u"partiallyBuilt"));
  EXPECT_FALSE(fromRawValue<BoxCondition>(u"Sealed"));
  EXPECT_FALSE(fromRawValue<BoxCondition>(u" sealed"));
  EXPECT_FALSE(fromRawValue<AcquisitionType>(u""));
  EXPECT_EQ(fromRawValue<OverallCondition>(u"new"), OverallCondition::new_);
  EXPECT_EQ(fromRawValue<StickerStatus>(u"no_stickers"), StickerStatus::noStickers);
  EXPECT_FALSE(fromRawValue<ShapeFamily>(u"plateortile"));
  EXPECT_EQ(fromRawValue<ShapeFamily>(u"plateOrTile"), ShapeFamily::plateOrTile);
  // Each box condition's raw value must also be one for instructions. The reverse is not required
  // by this loop.
  for (const BoxCondition box : allCases<BoxCondition>()) {
    EXPECT_TRUE(fromRawValue<InstructionsCondition>(rawValue(box)).has_value());
  }
}

// What a file written by hand or by another tool says is read as the case it names.
TEST(CollectionEnums, ReadingTakesAnyCaseSpacingOrSpellingOfACaseName) {
  // The same inputs that fromRawValue refuses above, such as "Sealed" and "partiallyBuilt", are
  // accepted by readCase. Letter case, spaces, underscores and hyphens make no difference.
  EXPECT_EQ(readCase<OverallCondition>(u"NEW"), OverallCondition::new_);
  EXPECT_EQ(readCase<BoxCondition>(u"Sealed"), BoxCondition::sealed);
  EXPECT_EQ(readCase<BuiltStatus>(u"partiallyBuilt"), BuiltStatus::partiallyBuilt);
  EXPECT_EQ(readCase<BuiltStatus>(u"Partially Built"), BuiltStatus::partiallyBuilt);
  EXPECT_EQ(readCase<BuiltStatus>(u"NEVER_BUILT"), BuiltStatus::neverBuilt);
  EXPECT_EQ(readCase<StickerStatus>(u"no-stickers"), StickerStatus::noStickers);
  EXPECT_EQ(readCase<AcquisitionType>(u"GWP"), AcquisitionType::gwp);
  // Lenient reading still needs the whole name: "partially" is a beginning of partially_built and
  // matches nothing, and blank text gives no case rather than a default.
  for (const char16_t* none : {u"mint", u"excellent", u"swap", u"", u"  ", u"partially"})
    EXPECT_EQ(readCase<BuiltStatus>(none), std::nullopt) << QString::fromUtf16(none).toStdString();
  EXPECT_EQ(readCase<OverallCondition>(u"Sealed"), std::nullopt) << "a case of another vocabulary";
}

// The label a window shows for a case ("No Box", "Gift with Purchase") reads as that case, in any
// letter case and spacing.
template <DisplayedEnum E>
void expectLabelsReadAsTheirCases() {
  for (const E value : allCases<E>()) {
    const QString label = displayName(value);
    // A label that still begins with "enum." is the key itself, so the spellings derived from it
    // would prove nothing; the assertion ends this enum's check there.
    ASSERT_FALSE(label.startsWith(u"enum.")) << label.toStdString();
    // For "No Box" this gives "No Box", "NO BOX", "no box", "NoBox" and " No  Box ". The label is
    // copied before remove and replace because both change the string in place.
    const QStringList spellings{label, label.toUpper(), label.toLower(), QString(label).remove(u' '),
                                u' ' + QString(label).replace(QStringLiteral(" "), QStringLiteral("  ")) + u' '};
    for (const QString& written : spellings)
      EXPECT_EQ(readCase<E>(written), value) << written.toStdString();
  }
}

// Covers ten of the enums listed in the round trip test; the pricing enums, ColorGroup,
// ShapeFamily and AppSymbol are not read by label here.
TEST(CollectionEnums, EveryLabelTheWindowsShowReadsAsItsCase) {
  expectLabelsReadAsTheirCases<AcquisitionType>();
  expectLabelsReadAsTheirCases<BoxCondition>();
  expectLabelsReadAsTheirCases<InstructionsCondition>();
  expectLabelsReadAsTheirCases<BuiltStatus>();
  expectLabelsReadAsTheirCases<StickerStatus>();
  expectLabelsReadAsTheirCases<SetCompleteness>();
  expectLabelsReadAsTheirCases<OverallCondition>();
  expectLabelsReadAsTheirCases<PartCondition>();
  expectLabelsReadAsTheirCases<DisposalType>();
  expectLabelsReadAsTheirCases<MinifigSourceType>();
}

// A key is "enum.", the type name with a small first letter, a dot and the case name, not the raw
// value: partiallyBuilt, not partially_built. The underscore that keeps new_ clear of the C++
// keyword is dropped.
TEST(CollectionEnums, DisplayKeysAreFormedFromTheCaseName) {
  EXPECT_EQ(displayNameKey(BuiltStatus::partiallyBuilt), "enum.builtStatus.partiallyBuilt");
  EXPECT_EQ(displayNameKey(OverallCondition::new_), "enum.overallCondition.new");
  EXPECT_EQ(displayNameKey(InstructionsCondition::none), "enum.instructionsCondition.none");
  EXPECT_EQ(displayNameKey(MinifigSourceType::external), "enum.minifigSourceType.external");
  EXPECT_EQ(colorName(OverallCondition::new_), "green");
  EXPECT_EQ(colorName(OverallCondition::used), "blue");
}

// Reordering a declaration fails here. DisposalType is compared in full, AcquisitionType by its
// two ends, and ColorGroup by its size and last case.
TEST(CollectionEnums, CasesKeepTheirDeclaredOrder) {
  EXPECT_EQ(allCases<AcquisitionType>().first(), AcquisitionType::unknown);
  EXPECT_EQ(allCases<AcquisitionType>().last(), AcquisitionType::other);
  QStringList disposal;
  for (const auto type : allCases<DisposalType>()) disposal << rawValue(type);
  EXPECT_EQ(disposal, (QStringList{"sold", "gifted", "traded", "returned", "lost", "damaged", "other"}));
  EXPECT_EQ(allCases<ColorGroup>().size(), 15);
  EXPECT_EQ(allCases<ColorGroup>().last(), ColorGroup::transparent);
}

// The loop asks for at least one category and an image name per family. The axis count is compared
// for three families, giving 3, 2 and 0.
TEST(ShapeFamily, EveryFamilyHasCategoriesAndItsAxisCount) {
  for (const ShapeFamily family : allCases<ShapeFamily>()) {
    EXPECT_FALSE(categoryIDs(family).isEmpty()) << rawValue(family).toStdString();
    EXPECT_FALSE(systemImage(family).isEmpty());
  }
  EXPECT_EQ(categoryIDs(ShapeFamily::technic).size(), 14);
  EXPECT_EQ(categoryIDs(ShapeFamily::wheelTyre), QList<int>{29});
  EXPECT_EQ(categoryIDs(ShapeFamily::brick), (QList<int>{3, 5, 6, 8, 11, 20, 37}));
  EXPECT_EQ(systemImage(ShapeFamily::windowDoor), "door.left.hand.open");
  EXPECT_EQ(dimensionAxisCount(ShapeFamily::brick), 3);
  EXPECT_EQ(dimensionAxisCount(ShapeFamily::wheelTyre), 2);
  EXPECT_EQ(dimensionAxisCount(ShapeFamily::technic), 0);
}

}  // namespace
