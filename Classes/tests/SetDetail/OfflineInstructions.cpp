#include "Model/AppSettingsKeys.h"
#include "Services/LegoInstructionsService.h"
#include "UserDefaults.h"

#include <gtest/gtest.h>

namespace pellworth {
namespace {

// Set pages shown by any test of this program ask the shared instructions service; its address
// points at a closed loopback port here, so no test reaches the public endpoint.
class OfflineInstructions : public testing::Environment {
 public:
  void SetUp() override {
    UserDefaults::standard().registerDefaults(
        {{AppSettingsKeys::kInstructionsEndpoint,
          QStringLiteral("http://127.0.0.1:9/api/graphql/getBuildingInstructionsForSet")}});
  }
};

[[maybe_unused]] testing::Environment* const kOffline = testing::AddGlobalTestEnvironment(new OfflineInstructions);

}  // namespace
}  // namespace pellworth
