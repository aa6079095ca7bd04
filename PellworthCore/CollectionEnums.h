/*
 * Defines the enums that describe owned copies and price requests, and for each an EnumTraits
 * table that ties its enumerators to their texts. A table row holds the enumerator, the raw value
 * that is stored, and the case name. The tables are chosen by enum type, so one raw text such as
 * "new" or "damaged" can stand in several enums without clashing. A new case has to be added in
 * two places, the enum and its table, and the table's element count has to grow with it.
 */
#pragma once

#include "StoredEnum.h"

// The closed vocabularies of owned copies and price-guide requests. Their raw values are a
// stored format (collection store, CSV files) and never change. Cases that clash with C++
// keywords carry a trailing underscore (`new_`); their raw value and case name stay "new".

namespace pellworth {

// "unknown" is a stored answer of its own; a copy for which nothing was entered holds an empty
// optional instead, which the CSV codec writes as an empty field.
enum class AcquisitionType { unknown, purchased, gift, gwp, traded, won, found, inherited, other };
enum class BoxCondition { sealed, good, fair, poor, none };
enum class InstructionsCondition { sealed, good, fair, poor, none };
enum class BuiltStatus { built, disassembled, partiallyBuilt, neverBuilt };
enum class StickerStatus { applied, unapplied, partiallyApplied, noStickers };
enum class SetCompleteness { complete, incomplete, unknown };
enum class OverallCondition { new_, used };
enum class PartCondition { new_, good, worn, damaged, missing };
enum class DisposalType { sold, gifted, traded, returned, lost, damaged, other };
enum class MinifigSourceType { set, external };
enum class PricingCondition { new_, used };
enum class PricingGuideType { sold, stock };

// The colour in which a condition is marked: "green" for new, "blue" for used.
QString colorName(OverallCondition condition);
// The display name of a copy's overall condition, "Not Set" (as its editor reads) when it holds none.
QString overallConditionName(std::optional<OverallCondition> condition);

template <>
struct EnumTraits<AcquisitionType> {
  using E = AcquisitionType;
  // The enums with display names carry this key; the two price-guide ones at the end have none.
  static constexpr const char16_t* kTypeKey = u"acquisitionType";
  // The count is written by hand. One that is too small does not compile, but one that is too
  // large can leave blank entries at the end of the table.
  static constexpr std::array<EnumCase<E>, 9> kCases{{
      {E::unknown, u"unknown", u"unknown"},
      {E::purchased, u"purchased", u"purchased"},
      {E::gift, u"gift", u"gift"},
      {E::gwp, u"gwp", u"gwp"},
      {E::traded, u"traded", u"traded"},
      {E::won, u"won", u"won"},
      {E::found, u"found", u"found"},
      {E::inherited, u"inherited", u"inherited"},
      {E::other, u"other", u"other"},
  }};
};

// One table for both paper items, built anew for whichever enum is given. E must have the
// enumerators sealed, good, fair, poor and none, or the instantiation fails. Box and instructions
// stay separate types, so one cannot be passed where the other is meant, yet a changed row here
// changes the stored text of both.
template <typename E>
struct PaperConditionCases {
  static constexpr std::array<EnumCase<E>, 5> kCases{{
      {E::sealed, u"sealed", u"sealed"},
      {E::good, u"good", u"good"},
      {E::fair, u"fair", u"fair"},
      {E::poor, u"poor", u"poor"},
      {E::none, u"none", u"none"},
  }};
};

template <>
struct EnumTraits<BoxCondition> : PaperConditionCases<BoxCondition> {
  // kCases is inherited, so the key is all that tells this table from the one for instructions.
  static constexpr const char16_t* kTypeKey = u"boxCondition";
};

template <>
struct EnumTraits<InstructionsCondition> : PaperConditionCases<InstructionsCondition> {
  static constexpr const char16_t* kTypeKey = u"instructionsCondition";
};

template <>
struct EnumTraits<BuiltStatus> {
  using E = BuiltStatus;
  static constexpr const char16_t* kTypeKey = u"builtStatus";
  // Here the raw value and the case name differ: partiallyBuilt is stored as "partially_built".
  // Reading a file has to match the second column, not the third.
  static constexpr std::array<EnumCase<E>, 4> kCases{{
      {E::built, u"built", u"built"},
      {E::disassembled, u"disassembled", u"disassembled"},
      {E::partiallyBuilt, u"partially_built", u"partiallyBuilt"},
      {E::neverBuilt, u"never_built", u"neverBuilt"},
  }};
};

template <>
struct EnumTraits<StickerStatus> {
  using E = StickerStatus;
  static constexpr const char16_t* kTypeKey = u"stickerStatus";
  // "no_stickers" says that there are none to apply, which is not the same as a sticker status
  // left unset.
  static constexpr std::array<EnumCase<E>, 4> kCases{{
      {E::applied, u"applied", u"applied"},
      {E::unapplied, u"unapplied", u"unapplied"},
      {E::partiallyApplied, u"partially_applied", u"partiallyApplied"},
      {E::noStickers, u"no_stickers", u"noStickers"},
  }};
};

template <>
struct EnumTraits<SetCompleteness> {
  using E = SetCompleteness;
  static constexpr const char16_t* kTypeKey = u"setCompleteness";
  static constexpr std::array<EnumCase<E>, 3> kCases{{
      {E::complete, u"complete", u"complete"},
      {E::incomplete, u"incomplete", u"incomplete"},
      {E::unknown, u"unknown", u"unknown"},
  }};
};

template <>
struct EnumTraits<OverallCondition> {
  using E = OverallCondition;
  static constexpr const char16_t* kTypeKey = u"overallCondition";
  // The underscore belongs to the C++ name alone; both texts are plain "new", so a CSV field reads
  // new and not new_.
  static constexpr std::array<EnumCase<E>, 2> kCases{{
      {E::new_, u"new", u"new"},
      {E::used, u"used", u"used"},
  }};
};

template <>
struct EnumTraits<PartCondition> {
  using E = PartCondition;
  static constexpr const char16_t* kTypeKey = u"partCondition";
  static constexpr std::array<EnumCase<E>, 5> kCases{{
      {E::new_, u"new", u"new"},
      {E::good, u"good", u"good"},
      {E::worn, u"worn", u"worn"},
      {E::damaged, u"damaged", u"damaged"},
      {E::missing, u"missing", u"missing"},
  }};
};

template <>
struct EnumTraits<DisposalType> {
  using E = DisposalType;
  static constexpr const char16_t* kTypeKey = u"disposalType";
  // "traded" and "other" are also acquisition types, and "damaged" is also a part condition, so a
  // raw value means something only together with its enum type.
  static constexpr std::array<EnumCase<E>, 7> kCases{{
      {E::sold, u"sold", u"sold"},
      {E::gifted, u"gifted", u"gifted"},
      {E::traded, u"traded", u"traded"},
      {E::returned, u"returned", u"returned"},
      {E::lost, u"lost", u"lost"},
      {E::damaged, u"damaged", u"damaged"},
      {E::other, u"other", u"other"},
  }};
};

template <>
struct EnumTraits<MinifigSourceType> {
  using E = MinifigSourceType;
  static constexpr const char16_t* kTypeKey = u"minifigSourceType";
  static constexpr std::array<EnumCase<E>, 2> kCases{{
      {E::set, u"set", u"set"},
      {E::external, u"external", u"external"},
  }};
};

// The two price-guide vocabularies have raw values only, no display names.
template <>
struct EnumTraits<PricingCondition> {
  using E = PricingCondition;
  // Without a kTypeKey, generic code that reads that key does not compile for this enum or the
  // next one.
  static constexpr std::array<EnumCase<E>, 2> kCases{{
      {E::new_, u"new", u"new"},
      {E::used, u"used", u"used"},
  }};
};

template <>
struct EnumTraits<PricingGuideType> {
  using E = PricingGuideType;
  static constexpr std::array<EnumCase<E>, 2> kCases{{
      {E::sold, u"sold", u"sold"},
      {E::stock, u"stock", u"stock"},
  }};
};

}  // namespace pellworth
