#include "ProcessState.h"

#include "HttpTransport.h"
#include "RebrickableKitSettingsKeys.h"
#include "Services/CSVExportImportService.h"
#include "Services/KeychainService.h"
#include "Services/Rebrickable/RebrickableCatalog.h"
#include "UserDefaults.h"
#include "support/ClosedPictureHost.h"

#include <gtest/gtest.h>

namespace pellworth {
namespace {

// What quitting the application sets for the whole process, and what tests set to make servers'
// waits short.
const bool watched = test::watchProcessState({"keyring calls end as on quitting",
                                              [] { return !KeychainService::isQuitting(); },
                                              [] { KeychainService::setQuitting(false); }}) &&
    test::watchProcessState({"collection imports cancelled",
                             [] { return !CSVExportImportService::isCancellingImports(); },
                             [] { CSVExportImportService::resumeImports(); }}) &&
                     test::watchProcessState({"every HTTP exchange cancelled",
                                              [] { return !HttpTransport::isCancellingAll(); },
                                              [] { HttpTransport::resumeAll(); }}) &&
                     test::watchProcessState({"HTTP time-out scale",
                                              [] { return HttpTransport::scaledTimeout(1000) == 1000; },
                                              [] { HttpTransport::setTimeoutScale(1); }}) &&
                     test::watchProcessState({"catalog picture host", test::picturesComeFromTheClosedHost,
                                              test::useClosedPictureHost});

// The catalog's pictures come from a closed port of this machine: a window that shows parts asks
// for them, and a test that wants them answered names its own host. The base of the stored part
// pictures is fixed at its first use, so it is taken here, before any test.
class ClosedPictureHost : public testing::Environment {
  void SetUp() override {
    test::useClosedPictureHost();
    // Not a fatal failure: that would skip every test, which ctest counts as no failure.
    EXPECT_TRUE(RebrickableCatalog::partImagesBase().startsWith(test::kClosedPictureHost + u'/'))
        << "the base was taken before the test program started";
  }
};
testing::Environment* const closedPictureHost = testing::AddGlobalTestEnvironment(new ClosedPictureHost);

}  // namespace
}  // namespace pellworth
