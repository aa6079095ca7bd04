/*
 * Represents a set of service capabilities as bits in one 64-bit integer, with set operations
 * mapped to bitwise ones. Named factories supply the members, which callers combine through the
 * initializer list, united or insert and test with contains. United, intersection and their kin
 * return a new set, while insert and remove change the object in place. The operations are
 * constexpr, so sets can be built at compile time.
 */
#pragma once

#include <QtGlobal>

#include <initializer_list>

namespace pellworth {

// What a price service declares that it delivers, as bits. Only bulkLookup changes
// behaviour anywhere; the other members label the bits the descriptors set.
struct PricingCapability {
  qint64 rawValue = 0;

  constexpr PricingCapability() = default;
  // explicit keeps a bare integer from turning into a set unnoticed.
  constexpr explicit PricingCapability(qint64 raw) : rawValue(raw) {}
  // ORs the members together, so duplicates do no harm: newPrices and bulkLookup give 1 | 128 =
  // 129.
  constexpr PricingCapability(std::initializer_list<PricingCapability> members) {
    for (const PricingCapability member : members) rawValue |= member.rawValue;
  }

  // Single members use distinct powers of two, so they combine without overlap; a new one needs an
  // unused bit.
  static constexpr PricingCapability newPrices() { return PricingCapability(1); }
  static constexpr PricingCapability usedPrices() { return PricingCapability(2); }
  static constexpr PricingCapability soldPrices() { return PricingCapability(4); }
  static constexpr PricingCapability listingPrices() { return PricingCapability(8); }
  static constexpr PricingCapability priceRange() { return PricingCapability(16); }
  static constexpr PricingCapability averagePrice() { return PricingCapability(32); }
  static constexpr PricingCapability salesVolume() { return PricingCapability(64); }
  static constexpr PricingCapability bulkLookup() { return PricingCapability(128); }
  // The seven price members together; not bulkLookup.
  static constexpr PricingCapability allPriceData() { return PricingCapability(127); }

  constexpr bool operator==(const PricingCapability&) const = default;

  constexpr PricingCapability united(PricingCapability other) const {
    return PricingCapability(rawValue | other.rawValue);
  }
  constexpr PricingCapability intersection(PricingCapability other) const {
    return PricingCapability(rawValue & other.rawValue);
  }
  constexpr PricingCapability symmetricDifference(PricingCapability other) const {
    return PricingCapability(rawValue ^ other.rawValue);
  }
  constexpr PricingCapability subtracting(PricingCapability other) const {
    return PricingCapability(rawValue & ~other.rawValue);
  }
  constexpr void insert(PricingCapability member) { rawValue |= member.rawValue; }
  constexpr void remove(PricingCapability member) { rawValue &= ~member.rawValue; }

  // Needs the whole of member: 3 does not contain 5, although they share the bit of value 1. An
  // empty member is contained in any set.
  constexpr bool contains(PricingCapability member) const { return (rawValue & member.rawValue) == member.rawValue; }
  constexpr bool isSubsetOf(PricingCapability other) const { return other.contains(*this); }
  constexpr bool isSupersetOf(PricingCapability other) const { return contains(other); }
  // The empty set is disjoint with any set, itself included.
  constexpr bool isDisjointWith(PricingCapability other) const { return (rawValue & other.rawValue) == 0; }
  constexpr bool isEmpty() const { return rawValue == 0; }
};

}  // namespace pellworth
