#include "CatalogError.h"
#include "HTTP/PriceTransportError.h"
#include "Providers/PriceServiceError.h"
#include "RebrickableDownloader.h"

#include <gtest/gtest.h>

using namespace pellworth;

namespace {

// This binary links the catalog and the price-service packages together, as the application
// does: each package's transport failure must reach a handler of its own package's base, which
// breaks when two packages define one class name differently.
TEST(TransportErrors, EachPackagesTransportFailureIsCaughtByItsOwnBase) {
  bool caughtAsCatalogError = false;
  try {
    throw CatalogTransportError(HttpFailure::timedOut, QStringLiteral("catalog timed out"));
  } catch (const PriceServiceError&) {
    ADD_FAILURE() << "a catalog failure was taken for a price-service failure";
  } catch (const CatalogError& error) {
    caughtAsCatalogError = true;
    EXPECT_EQ(error.description(), QStringLiteral("catalog timed out"));
    EXPECT_EQ(dynamic_cast<const CatalogTransportError&>(error).failure(), HttpFailure::timedOut);
  }
  EXPECT_TRUE(caughtAsCatalogError);

  bool caughtAsPriceServiceError = false;
  try {
    throw PriceTransportError(HttpFailure::connection, QStringLiteral("no connection"));
  } catch (const CatalogError&) {
    ADD_FAILURE() << "a price-service failure was taken for a catalog failure";
  } catch (const PriceServiceError& error) {
    caughtAsPriceServiceError = true;
    EXPECT_EQ(error.localizedDescription(), QStringLiteral("no connection"));
    EXPECT_EQ(dynamic_cast<const PriceTransportError&>(error).failure(), HttpFailure::connection);
  }
  EXPECT_TRUE(caughtAsPriceServiceError);
}

}  // namespace
