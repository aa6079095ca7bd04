#pragma once

#include <QString>

// Every user-defaults key of the application's own layers, with the type of its value. The texts
// are those of stored profiles: never change one. The packages below keep theirs in
// RebrickableKitSettingsKeys.h, PellworthCoreSettingsKeys.h and PellworthAPISettingsKeys.h.
namespace pellworth::AppSettingsKeys {

// ---- Start and general settings -----------------------------------------------------------

// bool: the first-launch defaults were written.
inline const QString kHasRegisteredDefaults = QStringLiteral("hasRegisteredDefaults");
// bool: the onboarding sheet was seen to its end.
inline const QString kHasSeenOnboarding = QStringLiteral("hasSeenOnboarding");
// QString: the ISO code of the currency prices are shown in.
inline const QString kPreferredCurrency = QStringLiteral("preferredCurrency");
// QString: where crash and hang reports are sent; empty: nowhere.
inline const QString kCrashReportingEndpoint = QStringLiteral("crashReporting.endpoint");
// QString: the software-update feed; empty: no updates are looked for.
inline const QString kSoftwareUpdateFeedURL = QStringLiteral("softwareUpdate.feedURL");
// QString: the building-instructions service's endpoint; empty: the public one.
inline const QString kInstructionsEndpoint = QStringLiteral("instructions.endpoint");
// bool: the minifigure records were repaired once.
inline const QString kMinifigMigrationDone = QStringLiteral("hasRunV4MinifigMigration");
// bool: the trashed minifigure records that deleted copies left behind were removed once.
inline const QString kOrphanedMinifigsRemoved = QStringLiteral("hasRemovedOrphanedTrashedMinifigs");

// ---- Catalog ----------------------------------------------------------------------------------

// QString: the Last-Modified header of the tables the catalog was built from.
inline const QString kCatalogLastModifiedHeader = QStringLiteral("catalog.lastModifiedHeader");
// QDateTime: when the catalog was last built.
inline const QString kCatalogLastBuildDate = QStringLiteral("catalog.lastBuildDate");
// QDateTime: when an update of the catalog was last looked for.
inline const QString kCatalogLastUpdateCheck = QStringLiteral("catalog.lastUpdateCheck");
// QStringList: the current year's sets the last build added.
inline const QString kCatalogNewlyAddedSetNumbers = QStringLiteral("catalog.newlyAddedSetNumbers");
// QDateTime: when those sets were found.
inline const QString kCatalogNewlyAddedDetectionDate = QStringLiteral("catalog.newlyAddedDetectionDate");

// ---- Price-service credentials -----------------------------------------------------------------

// QVariantMap: per keyring service, the accounts (QStringList) of price-service secrets whose
// removal failed; the next start removes them. Account names only, never a value.
inline const QString kSecretsLeftInKeyring = QStringLiteral("credentials.secretsLeftInKeyring");

// ---- Prices -----------------------------------------------------------------------------------

// bool: stale prices are refreshed at start.
inline const QString kPriceAutoRefreshEnabled = QStringLiteral("pricing.autoRefresh.enabled");
// QDateTime each: the last refresh run started, and the last one that ended well.
inline const QString kPriceRefreshLastAttempt = QStringLiteral("PriceRefreshScheduler.lastAttemptDate");
inline const QString kPriceRefreshLastSuccess = QStringLiteral("PriceRefreshScheduler.lastSuccessDate");

// ---- Lists and windows (the whole application) ----------------------------------------------

// QString and bool: the sort column and direction of the collection's and the catalog's set lists.
inline const QString kCollectionSortColumn = QStringLiteral("collectionSortColumn");
inline const QString kCollectionSortAscending = QStringLiteral("collectionSortAscending");
inline const QString kCatalogSortColumn = QStringLiteral("catalogSortColumn");
inline const QString kCatalogSortAscending = QStringLiteral("catalogSortAscending");
// bool each: a list shown as a grid (or as a table, for the parts browser).
inline const QString kCollectionIsGridView = QStringLiteral("collectionIsGridView");
inline const QString kMinifigCatalogIsGridView = QStringLiteral("minifigCatalog.isGridView");
inline const QString kPartsBrowserIsTableView = QStringLiteral("partsBrowser.isTableView");
inline const QString kPartsTabIsGridView = QStringLiteral("partsTabIsGridView");
inline const QString kChecklistIsGridView = QStringLiteral("checklistIsGridView");
// QString: the inventory status filter of the checklists.
inline const QString kInventoryStatusFilter = QStringLiteral("inventoryStatusFilter");
// QString: the sidebar item chosen last in any window (a new window opens on it).
inline const QString kSidebarLastSelectedItem = QStringLiteral("sidebar.lastSelectedItem");
// bool each: a sidebar group is expanded.
inline const QString kSidebarCatalogSetsExpanded = QStringLiteral("sidebar.catalog.setsExpanded");
inline const QString kSidebarCatalogMinifigsExpanded = QStringLiteral("sidebar.catalog.minifigsExpanded");
inline const QString kSidebarCatalogPartsExpanded = QStringLiteral("sidebar.catalog.partsExpanded");
// QStringList: the scene ids of the main windows open at the last quit, oldest first.
inline const QString kOpenMainWindows = QStringLiteral("windows.main");
// QString: the folder of the file last chosen in an open or save panel (the next one opens there).
inline const QString kFilePanelsLastFolder = QStringLiteral("filePanels.lastFolder");

// ---- One window's state, stored as "<kScenePrefix><scene id>.<key>" -------------------------

inline const QString kScenePrefix = QStringLiteral("scene.");
// QString: the sidebar item the window shows.
inline const QString kSceneSelectedItem = QStringLiteral("sidebar.selectedItem");
// QByteArray: the window's geometry; and its column widths.
inline const QString kSceneWindowGeometry = QStringLiteral("window.geometry");
inline const QString kSceneWindowColumns = QStringLiteral("window.columns");
// bool: whether the user dragged the columns to those widths (the list then keeps its width
// beside a page instead of taking the room its table needs).
inline const QString kSceneWindowColumnsPlacedByUser = QStringLiteral("window.columnsPlacedByUser");
// QString: the theme browser's search text.
inline const QString kSceneThemeBrowserSearchText = QStringLiteral("themeBrowser.searchText");

}  // namespace pellworth::AppSettingsKeys
