/*
 * Parses the input as JSON once and tries the tree as four price-service answer types, then gives
 * the same raw bytes to the stored-rule decoder. Decoded values are dropped; a JsonDecodingError
 * from the tree's parse or decoding is an accepted outcome.
 */
#include "FuzzTargets.h"

#include "Json/JsonNode.h"
#include "PriceAdapters/RapidAPIAdapter.h"
#include "PriceRecords/BrickEconomyRecords.h"
#include "PriceRecords/BrickLinkRecords.h"
#include "PriceRecords/EBayRecords.h"
#include "SmartCollections/FilterCondition.h"

#include <QByteArray>

namespace pellworth::fuzz {

namespace {

template <typename T>
void decodeAs(const JsonNode& root) {
  // Caught per type, so an input that fails as one answer still reaches the decoders after it.
  try {
    (void)JsonDecode<T>::decode(root);
  } catch (const JsonDecodingError&) {
  }
}

}  // namespace

// Service answers as the price services decode them, and stored rules.
int json(const uint8_t* data, size_t size) {
  const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
  try {
    const JsonNode root = JsonNode::parse(bytes, JsonKeyCoding::convertFromSnakeCase);
    decodeAs<BrickLinkResponse<BrickLinkPriceGuide>>(root);
    decodeAs<EBaySearchResponse>(root);
    decodeAs<BrickEconomyResponse<BrickEconomySet>>(root);
    decodeAs<QList<RapidAPISetPrice>>(root);
  } catch (const JsonDecodingError&) {
  }
  (void)FilterCondition::decodeList(bytes);
  return 0;
}

}  // namespace pellworth::fuzz
