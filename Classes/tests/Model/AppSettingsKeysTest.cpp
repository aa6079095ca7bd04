/*
 * Guards the texts under which settings are stored by pairing the key constants with literals and
 * comparing the two. A constant may be renamed in C++ without harm to stored data, while an edit
 * to its text makes the comparison fail. The table is kept by hand, so a new key is checked once a
 * row for it is added.
 */
#include "Model/AppSettingsKeys.h"

#include <gtest/gtest.h>

#include <utility>

using namespace pellworth;

// Stored profiles hold these texts: a changed one loses the user's setting.
TEST(AppSettingsKeys, KeepTheirStoredTexts) {
  using namespace AppSettingsKeys;
  // The right side holds literals because a key compared with itself would pass whatever its text.
  // They cannot be derived from the names, which follow no single pattern: kCatalogSortColumn is
  // "catalogSortColumn", but kCatalogLastBuildDate is "catalog.lastBuildDate".
  const std::pair<QString, const char*> keys[] = {
      {kHasRegisteredDefaults, "hasRegisteredDefaults"},
      {kHasSeenOnboarding, "hasSeenOnboarding"},
      {kPreferredCurrency, "preferredCurrency"},
      {kCrashReportingEndpoint, "crashReporting.endpoint"},
      {kSoftwareUpdateFeedURL, "softwareUpdate.feedURL"},
      {kInstructionsEndpoint, "instructions.endpoint"},
      {kMinifigMigrationDone, "hasRunV4MinifigMigration"},
      {kCatalogLastModifiedHeader, "catalog.lastModifiedHeader"},
      {kCatalogLastBuildDate, "catalog.lastBuildDate"},
      {kCatalogLastUpdateCheck, "catalog.lastUpdateCheck"},
      {kCatalogNewlyAddedSetNumbers, "catalog.newlyAddedSetNumbers"},
      {kCatalogNewlyAddedDetectionDate, "catalog.newlyAddedDetectionDate"},
      {kPriceAutoRefreshEnabled, "pricing.autoRefresh.enabled"},
      {kPriceRefreshLastAttempt, "PriceRefreshScheduler.lastAttemptDate"},
      {kPriceRefreshLastSuccess, "PriceRefreshScheduler.lastSuccessDate"},
      {kCollectionSortColumn, "collectionSortColumn"},
      {kCollectionSortAscending, "collectionSortAscending"},
      {kCatalogSortColumn, "catalogSortColumn"},
      {kCatalogSortAscending, "catalogSortAscending"},
      {kCollectionIsGridView, "collectionIsGridView"},
      {kMinifigCatalogIsGridView, "minifigCatalog.isGridView"},
      {kPartsBrowserIsTableView, "partsBrowser.isTableView"},
      {kPartsTabIsGridView, "partsTabIsGridView"},
      {kChecklistIsGridView, "checklistIsGridView"},
      {kInventoryStatusFilter, "inventoryStatusFilter"},
      {kSidebarLastSelectedItem, "sidebar.lastSelectedItem"},
      {kSidebarCatalogSetsExpanded, "sidebar.catalog.setsExpanded"},
      {kSidebarCatalogMinifigsExpanded, "sidebar.catalog.minifigsExpanded"},
      {kSidebarCatalogPartsExpanded, "sidebar.catalog.partsExpanded"},
      {kOpenMainWindows, "windows.main"},
      {kScenePrefix, "scene."},
      {kSceneSelectedItem, "sidebar.selectedItem"},
      {kSceneWindowGeometry, "window.geometry"},
      {kSceneWindowColumns, "window.columns"},
      {kSceneWindowColumnsPlacedByUser, "window.columnsPlacedByUser"},
      {kSceneThemeBrowserSearchText, "themeBrowser.searchText"},
  };
  // EXPECT rather than ASSERT lets the loop go on, so one run reports each key that differs.
  // Latin-1 is enough because the texts are plain ASCII.
  for (const auto& [key, text] : keys) EXPECT_EQ(key, QString::fromLatin1(text));
}
