#include "TourSteps.h"

#include "FilterChip.h"
#include "Model/BrickSet.h"
#include "Model/CatalogSet.h"
#include "Model/MinifigCollectionItem.h"
#include "Model/PersistenceController.h"
#include "ObjectStore/ManagedObjectContext.h"
#include "Services/CredentialStore.h"
#include "Services/Rebrickable/RebrickableCatalog.h"
#include "TolvanMacApp.h"
#include "TourProfile.h"
#include "ViewModels/Identify/IdentifyPieceViewModel.h"
#include "ViewModels/Identify/IdentifySetViewModel.h"
#include "ViewModels/Minifigs/MinifigListViewModel.h"
#include "ViewModels/Parts/PartContainersWindowHandle.h"
#include "ViewModels/Parts/PartsBrowserViewModel.h"
#include "ViewModels/Sets/SetListViewModel.h"
#include "ViewModels/Shell/ContentViewModel.h"
#include "ViewModels/Shell/ShellStore.h"
#include "ViewModels/SmartCollections/SmartCollectionEditorViewModel.h"
#include "Views/CollectionFiles/ExportOptionsView.h"
#include "Views/Identify/ColorGroupChipGrid.h"
#include "Views/Identify/IdentifyPickerView.h"
#include "Views/Identify/IdentifyPieceResultSheet.h"
#include "Views/Identify/IdentifyPieceView.h"
#include "Views/Identify/IdentifyPieceWindow.h"
#include "Views/Identify/IdentifyResultSheet.h"
#include "Views/Identify/IdentifySelectionChip.h"
#include "Views/Identify/IdentifyShapeChip.h"
#include "Views/Identify/IdentifyWindow.h"
#include "Views/Identify/TriStateChipRow.h"
#include "Views/Inventory/InventoryTab.h"
#include "Views/Minifigs/MinifigCollectionListView.h"
#include "Views/Minifigs/MinifigCopiesTab.h"
#include "Views/Minifigs/MinifigDetailView.h"
#include "Views/Parts/CatalogPartDetailView.h"
#include "Views/Parts/PartLinesView.h"
#include "Views/Parts/PartsChecklistWindow.h"
#include "Views/PriceGuide/ListingsWindow.h"
#include "Views/SetDetail/OverviewTab.h"
#include "Views/SetDetail/SetDetailPages.h"
#include "Views/SetDetail/SetDetailView.h"
#include "Views/Settings/APIKeysSettingsTab.h"
#include "Views/Settings/CatalogSetupView.h"
#include "Views/Settings/CatalogUpdateStatusBar.h"
#include "Views/Settings/OnboardingView.h"
#include "Views/Settings/SettingsView.h"
#include "Views/Shell/AppCommands.h"
#include "Views/Shell/ContentView.h"
#include "Views/Shell/MainWindow.h"
#include "Views/Shell/SceneWindows.h"
#include "Views/Shell/ShellViews.h"
#include "Views/Shell/WindowManager.h"
#include "Views/SmartCollections/SmartCollectionEditorView.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTabWidget>

#include <algorithm>
#include <optional>

namespace pellworth::tour {

using Kind = SidebarItem::Kind;

std::function<QWidget*(ScreenshotTour&)> place(const SidebarItem& item, ListForm form) {
  return [item, form](ScreenshotTour& tour) -> QWidget* {
    MainWindow* window = tour.mainWindow();
    if (window == nullptr) return nullptr;
    window->contentView()->model()->listVM()->setGridView(form == ListForm::grid);
    tour.select(item);
    return window;
  };
}

namespace {

// The fixture collection, once the tour has filled the store.
TourCollection& collection() {
  static TourCollection filled;
  return filled;
}

// The main window on a smart collection of the fixture collection.
std::function<QWidget*(ScreenshotTour&)> fixturePlace(SidebarItem TourCollection::*item,
                                                      ListForm form = ListForm::list) {
  return [item, form](ScreenshotTour& tour) { return place(collection().*item, form)(tour); };
}

CatalogSetupView* setupSheet() {
  for (QWidget* widget : QApplication::topLevelWidgets()) {
    if (auto* sheet = qobject_cast<CatalogSetupView*>(widget); sheet && sheet->isVisible()) return sheet;
  }
  return nullptr;
}

// The set-up sheet that an empty profile opens by itself.
QWidget* waitForSetupSheet(ScreenshotTour& tour) {
  for (int turn = 0; turn < 100 && setupSheet() == nullptr; ++turn) tour.settle(20);
  return setupSheet();
}

QWidget* startBuild(ScreenshotTour& tour) {
  CatalogSetupView* sheet = setupSheet();
  if (sheet == nullptr) return nullptr;
  sheet->startButton()->click();
  tour.settle();
  return sheet;
}

// The build ends with the fixture catalog, the collection is filled, and the sheet closes.
QWidget* finishBuild(ScreenshotTour& tour) {
  tour.catalogService().completeWithFixtureCatalog();
  collection() = fillCollection(PersistenceController::shared().viewContext());
  CredentialStore::shared().reload();  // the price cards follow the stored credential records
  for (int turn = 0; turn < 100 && setupSheet() != nullptr; ++turn) tour.settle(20);
  return nullptr;
}

// The catalog's list with the page of the set `setNum` beside it.
std::function<QWidget*(ScreenshotTour&)> catalogSetPage(const QString& setNum) {
  return [setNum](ScreenshotTour& tour) -> QWidget* {
    QWidget* window = place(Kind::catalogAll)(tour);
    tour.settle();
    ContentViewModel* model = tour.mainWindow()->contentView()->model();
    for (const auto& row : model->listVM()->catalogResults()) {
      if (row.setNum != setNum) continue;
      model->setSelectedCatalogSet(row);
      return window;
    }
    return nullptr;
  };
}

// The fixture's set with a picture address, minifigures and a contained set. It is from 2015, so
// its page never asks for booklets and shows the link to the toy maker's page alone.
QWidget* selectedCatalogSet(ScreenshotTour& tour) { return catalogSetPage(QStringLiteral("6000-1"))(tour); }

MinifigDetailView* minifigPage(ScreenshotTour& tour) {
  return qobject_cast<MinifigDetailView*>(tour.mainWindow()->contentView()->detailPage());
}

// The catalog minifigures with the fixture's police officer on the detail page: its facts, the
// sets holding it and the buttons that add it.
QWidget* selectedMinifig(ScreenshotTour& tour) {
  QWidget* window = place(Kind::catalogMinifigs)(tour);
  tour.settle();
  ContentViewModel* model = tour.mainWindow()->contentView()->model();
  const CatalogSource& source = model->catalogSource();
  const auto catalog = source ? source() : RebrickableCatalog::shared();
  const auto figure = catalog ? catalog->minifig(QStringLiteral("fig-000001")) : std::nullopt;
  if (!figure) return nullptr;
  model->setSelectedMinifig(*figure);
  tour.settle();
  return minifigPage(tour) ? window : nullptr;
}

// The same page once two copies are owned (one bought, one a favourite in new condition).
QWidget* ownedMinifig(ScreenshotTour& tour) {
  MinifigDetailView* page = minifigPage(tour);
  if (page == nullptr) return nullptr;
  MinifigDetailViewModel* model = page->model();
  if (model->addCopy() || model->addCopy()) return nullptr;
  const auto bought = model->ownedInstances()->item(0);
  const auto favourite = model->ownedInstances()->item(1);
  if (!bought || !favourite) return nullptr;
  bought->setAcquisitionType(AcquisitionType::purchased);
  bought->setAcquisitionSource(QStringLiteral("Brick fair"));
  bought->setAcquisitionDate(QDateTime(QDate(2025, 6, 14), QTime(12, 0), Qt::UTC));
  bought->setPricePaid(Decimal::fromString(QStringLiteral("4.50")));
  bought->setPriceCurrency(QStringLiteral("EUR"));
  bought->setOverallCondition(QStringLiteral("used"));
  favourite->setIsFavorite(true);
  favourite->setOverallCondition(QStringLiteral("new"));
  PersistenceController::shared().viewContext().save();
  model->setSelectedInstanceID(bought->objectID());
  tour.settle();
  return tour.mainWindow();
}

// The same page on its copies tab, with the editor of the bought copy.
QWidget* minifigCopies(ScreenshotTour& tour) {
  MinifigDetailView* page = minifigPage(tour);
  if (page == nullptr) return nullptr;
  page->model()->setSelectedTab(MinifigDetailView::MinifigTab::inventory);
  tour.settle(MinifigCopiesTab::kEditorDelayMs + 50);
  return tour.mainWindow();
}

// The collection's list with the copy `copy` of the fixture selected.
std::function<QWidget*(ScreenshotTour&)> selectedCopy(ObjectID TourCollection::*copy) {
  return [copy](ScreenshotTour& tour) -> QWidget* {
    QWidget* window = place(Kind::allSets)(tour);
    tour.settle();
    tour.mainWindow()->contentView()->model()->setSelectedBrickSet(collection().*copy);
    return window;
  };
}

QWidget* selectedOwnedCopy(ScreenshotTour& tour) { return selectedCopy(&TourCollection::ownedCopy)(tour); }

// The main window at `size` (the screen's available area when not valid) with the copy `copy`
// selected, its page on `tab`.
std::function<QWidget*(ScreenshotTour&)> copyAt(ObjectID TourCollection::*copy, QSize size,
                                                SetDetailViewModel::DetailTab tab) {
  return [copy, size, tab](ScreenshotTour& tour) -> QWidget* {
    tour.setMainWindowSize(size);
    if (selectedCopy(copy)(tour) == nullptr) return nullptr;
    tour.settle();
    auto* page = qobject_cast<SetDetailView*>(tour.mainWindow()->contentView()->detailPage());
    if (page == nullptr) return nullptr;
    page->model()->setSelectedTab(tab);
    tour.settle(InventoryTab::kEditorDelayMs + 50);
    return tour.mainWindow();
  };
}

// The main window at `size` with the copy `copy` on its overview, scrolled to its price cards.
std::function<QWidget*(ScreenshotTour&)> priceCardsAt(ObjectID TourCollection::*copy, QSize size) {
  return [copy, size](ScreenshotTour& tour) -> QWidget* {
    QWidget* window = copyAt(copy, size, SetDetailViewModel::DetailTab::overview)(tour);
    auto* page = window ? qobject_cast<SetDetailView*>(tour.mainWindow()->contentView()->detailPage()) : nullptr;
    OverviewTab* overview = page ? page->overview() : nullptr;
    if (overview == nullptr || overview->priceGuides() == nullptr) return nullptr;
    overview->ensureWidgetVisible(overview->priceGuides(), 0, 0);
    tour.settle();
    return window;
  };
}

std::function<QWidget*(ScreenshotTour&)> ownedCopyAt(QSize size, SetDetailViewModel::DetailTab tab) {
  return copyAt(&TourCollection::ownedCopy, size, tab);
}

// The main window at `size` on a place or on a catalog set's page.
std::function<QWidget*(ScreenshotTour&)> sizedPlace(QSize size, std::function<QWidget*(ScreenshotTour&)> visit) {
  return [size, visit](ScreenshotTour& tour) {
    tour.setMainWindowSize(size);
    return visit(tour);
  };
}

QWidget* defaultSize(ScreenshotTour& tour) {
  tour.setMainWindowSize(ScreenshotTour::kMainWindowSize);
  tour.mainWindow();
  return nullptr;
}

QWidget* selectedTrashedCopy(ScreenshotTour& tour) {
  QWidget* window = place(Kind::trash)(tour);
  tour.settle();
  tour.mainWindow()->contentView()->model()->setSelectedBrickSet(collection().trashedCopy);
  return window;
}

QWidget* updateStatusBar(ScreenshotTour& tour) {
  QWidget* window = place(Kind::allSets)(tour);
  tour.catalogService().setState(
      CatalogDatabaseService::State::working(QStringLiteral("Downloading parts.csv.gz..."), 0.4));
  tour.settle(CatalogUpdateStatusBar::kAnimationMs + 100);
  return window;
}

QWidget* endUpdate(ScreenshotTour& tour) {
  tour.catalogService().setState(CatalogDatabaseService::State::idle());
  tour.settle(CatalogUpdateStatusBar::kAnimationMs + 100);
  return nullptr;
}

// The window of `group` that a menu command opens.
std::function<QWidget*(ScreenshotTour&)> commandWindow(QAction* AppCommands::*command, QString group) {
  return [command, group](ScreenshotTour& tour) -> QWidget* {
    (tour.app().commands()->*command)->trigger();
    tour.settle();
    return WindowManager::shared().windows(group).value(0);
  };
}

QWidget* exportOptionsSheet() {
  for (QWidget* widget : QApplication::topLevelWidgets()) {
    if (auto* sheet = qobject_cast<ExportOptionsView*>(widget); sheet && sheet->isVisible()) return sheet;
  }
  return nullptr;
}

// File > Export Data… over the collection, with a parts list chosen.
QWidget* exportOptions(ScreenshotTour& tour) {
  MainWindow* window = qobject_cast<MainWindow*>(place(Kind::allSets)(tour));
  const auto& exportData = ShellViews::shared().exportInventory;
  if (window == nullptr || !exportData) return nullptr;
  exportData(*window->contentView());
  tour.settle();
  ExportOptionsView* sheet = qobject_cast<ExportOptionsView*>(exportOptionsSheet());
  if (sheet == nullptr) return nullptr;
  sheet->partsModePicker()->setCurrentIndex(3);
  tour.settle();
  return sheet;
}

QWidget* closeExportOptions(ScreenshotTour& tour) {
  if (QWidget* sheet = exportOptionsSheet()) sheet->close();
  tour.settle();
  return nullptr;
}

SettingsView* settingsWindow(ScreenshotTour& tour) {
  tour.app().commands()->preferences->trigger();
  tour.settle();
  return qobject_cast<SettingsView*>(WindowManager::shared().windows(WindowGroup::kSettings).value(0));
}

// The settings window on one of its tabs.
std::function<QWidget*(ScreenshotTour&)> settingsTab(int index) {
  return [index](ScreenshotTour& tour) -> QWidget* {
    SettingsView* view = settingsWindow(tour);
    if (view == nullptr) return nullptr;
    view->tabs()->setCurrentIndex(index);
    tour.settle();
    return view;
  };
}

// The credential editor sheet the API keys tab opens for a service.
std::function<QWidget*(ScreenshotTour&)> credentialEditor(QString provider) {
  return [provider](ScreenshotTour& tour) -> QWidget* {
    SettingsView* view = settingsWindow(tour);
    if (view == nullptr) return nullptr;
    view->tabs()->setCurrentIndex(1);  // the tab is made when first chosen
    auto* tab = view->findChild<APIKeysSettingsTab*>();
    if (tab == nullptr) return nullptr;
    for (const auto& item : tab->model()->addMenuItems()) {
      if (item.target.info.id == provider) tab->openSheet(item.target);
    }
    tour.settle(300);
    return tab->sheet();
  };
}

QWidget* closeCredentialEditor(ScreenshotTour& tour) {
  for (QWidget* widget : QApplication::topLevelWidgets()) {
    if (auto* sheet = qobject_cast<QDialog*>(widget); sheet && sheet->isVisible() && sheet->parent()) sheet->reject();
  }
  tour.settle();
  return nullptr;
}

OnboardingView* onboardingSheet() {
  for (QWidget* widget : QApplication::topLevelWidgets()) {
    if (auto* sheet = qobject_cast<OnboardingView*>(widget); sheet && sheet->isVisible()) return sheet;
  }
  return nullptr;
}

// The welcome sheet of the Help menu, on page `page`.
std::function<QWidget*(ScreenshotTour&)> onboarding(int page) {
  return [page](ScreenshotTour& tour) -> QWidget* {
    if (onboardingSheet() == nullptr) {
      if (MainWindow* window = tour.mainWindow()) window->activateWindow();
      tour.app().commands()->welcome->trigger();
      tour.settle();
    }
    OnboardingView* sheet = onboardingSheet();
    if (sheet == nullptr) return nullptr;
    while (sheet->currentStep() < page) sheet->nextButton()->click();
    tour.settle(OnboardingView::kAnimationMs + 100);
    return sheet;
  };
}

QWidget* closeOnboarding(ScreenshotTour& tour) {
  if (OnboardingView* sheet = onboardingSheet()) sheet->reject();
  tour.settle();
  return nullptr;
}

// The checklist's lines not started, one partly counted and one complete, so that each colour of
// the counts (and the header's percentage between none and all) is in the pictures. The two
// counted lines are the first ones shown, in view at every size. Counted once: the counts stay in
// the store for the later stops.
void countSomeLines(ScreenshotTour& tour, PartsChecklistWindow& window) {
  PartsChecklistViewModel& model = window.viewModel();
  for (int turn = 0; turn < 100 && model.isLoading(); ++turn) tour.settle(20);
  tour.settle();
  const QList<PartLine>& items = model.items();
  if (std::any_of(items.cbegin(), items.cend(), [&](const auto& item) { return model.quantityOwned(item) > 0; }))
    return;
  std::optional<PartLine> partly, complete;
  for (const QString& id : window.linesView()->lineIDs()) {
    const auto item = std::find_if(items.cbegin(), items.cend(), [&](const auto& line) { return line.id == id; });
    if (item == items.cend()) continue;
    if (!partly && item->quantity >= 2)
      partly = *item;
    else if (!complete && item->quantity <= 20)
      complete = *item;
  }
  if (!partly || !complete) return;
  model.increment(*partly);
  for (qint64 n = 0; n < complete->quantity; ++n) model.increment(*complete);
  tour.settle();
}

QWidget* partsChecklist(ScreenshotTour& tour) {
  auto* window = qobject_cast<PartsChecklistWindow*>(SceneWindows::openPartsChecklist(collection().checklistCopy));
  if (window == nullptr) return nullptr;
  countSomeLines(tour, *window);
  return window;
}

// The same checklist in its grid form (the form stays for the checklists after it).
QWidget* partsChecklistGrid(ScreenshotTour& tour) {
  auto* window = qobject_cast<PartsChecklistWindow*>(
      WindowManager::shared().window(WindowGroup::kPartsChecklist, collection().checklistCopy.uriText()));
  if (window == nullptr) return nullptr;
  window->setGridView(true);
  tour.settle();
  return window;
}

QWidget* ownedCopyWindow(ScreenshotTour& tour) {
  QWidget* window = SetDetailWindows::open(collection().ownedCopy);
  tour.settle();
  return window;
}

// The same window scrolled to its price cards.
QWidget* ownedCopyWindowPrices(ScreenshotTour& tour) {
  auto* page = qobject_cast<SetDetailView*>(
      WindowManager::shared().window(SetDetailWindows::kGroup, collection().ownedCopy.uriText()));
  OverviewTab* overview = page ? page->overview() : nullptr;
  if (overview == nullptr || overview->priceGuides() == nullptr) return nullptr;
  overview->ensureWidgetVisible(overview->priceGuides(), 0, 0);
  tour.settle();
  return page;
}

// The same window on its owned-copies tab.
QWidget* ownedCopyWindowInventory(ScreenshotTour& tour) {
  auto* page = qobject_cast<SetDetailView*>(
      WindowManager::shared().window(SetDetailWindows::kGroup, collection().ownedCopy.uriText()));
  if (page == nullptr) return nullptr;
  page->model()->setSelectedTab(SetDetailViewModel::DetailTab::inventory);
  tour.settle(InventoryTab::kEditorDelayMs + 50);
  return page;
}

// The same window on its parts tab.
QWidget* ownedCopyWindowParts(ScreenshotTour& tour) {
  auto* page = qobject_cast<SetDetailView*>(
      WindowManager::shared().window(SetDetailWindows::kGroup, collection().ownedCopy.uriText()));
  if (page == nullptr) return nullptr;
  page->model()->setSelectedTab(SetDetailViewModel::DetailTab::parts);
  tour.settle();
  return page;
}

// The sales window of the owned set's stored BrickLink guide of new sales.
QWidget* listingsWindow(ScreenshotTour& tour) {
  ManagedObjectContext& context = PersistenceController::shared().viewContext();
  const auto copy = std::dynamic_pointer_cast<BrickSet>(context.objectIfExists(collection().ownedCopy));
  const auto set = copy ? copy->catalogSet() : nullptr;
  if (!set) return nullptr;
  QWidget* window = ListingsWindow::open({set->objectID().uriRepresentation(), QStringLiteral("new"),
                                          QStringLiteral("sold"), set->setNumber().value_or(QString())});
  tour.settle();
  return window;
}

// The parts browser on a part category, as a table or a list.
std::function<QWidget*(ScreenshotTour&)> partCategory(bool table) {
  return [table](ScreenshotTour& tour) -> QWidget* {
    MainWindow* window = tour.mainWindow();
    if (window == nullptr) return nullptr;
    window->contentView()->model()->partsBrowserVM()->setTableView(table);
    tour.select(SidebarItem::catalogPartCategory(11, QStringLiteral("Bricks")));
    tour.settle(300);
    return window;
  };
}

// The same list with one of its parts in one colour on the part page.
std::function<QWidget*(ScreenshotTour&)> partPage(QString partNum, int colorID) {
  return [partNum, colorID](ScreenshotTour& tour) -> QWidget* {
    QWidget* window = partCategory(false)(tour);
    if (window == nullptr) return nullptr;
    ContentViewModel* model = tour.mainWindow()->contentView()->model();
    for (const auto& row : model->partsBrowserVM()->filteredItems()) {
      if (row.partNum != partNum || row.colorID != colorID) continue;
      model->setSelectedCatalogPart(row);
      tour.settle(300);
      return window;
    }
    return nullptr;
  };
}

// The larger picture of the selected part, opened from its page's picture.
QWidget* partImagePreview(ScreenshotTour& tour) {
  MainWindow* window = tour.mainWindow();
  auto* page = window ? window->findChild<CatalogPartDetailView*>() : nullptr;
  if (page == nullptr) return nullptr;
  if (const auto& url = page->part().imgURL) cacheBrickPicture(*url);
  page->openImagePreview();
  tour.settle(300);
  return page->imagePreview();
}

QWidget* closePartImagePreview(ScreenshotTour& tour) {
  if (auto* page = tour.mainWindow()->findChild<CatalogPartDetailView*>()) {
    if (QWidget* preview = page->imagePreview()) preview->close();
  }
  tour.settle();
  return nullptr;
}

// All parts searched for a word, with a colour chosen.
QWidget* partsSearch(ScreenshotTour& tour) {
  QWidget* window = place(Kind::catalogParts)(tour);
  if (window == nullptr) return nullptr;
  PartsBrowserViewModel* parts = tour.mainWindow()->contentView()->model()->partsBrowserVM();
  parts->setTableView(false);
  parts->setSearchText(QStringLiteral("brick"));
  parts->loadResults();
  tour.settle(300);
  if (!parts->availableColors().isEmpty()) parts->toggleColor(parts->availableColors().first().colorID);
  tour.settle();
  return window;
}

QWidget* partContainersWindow(ScreenshotTour& tour) {
  const PartContainersWindowHandle handle{QStringLiteral("3001"), 4,
                                          QStringLiteral("Red"),  QStringLiteral("Brick 2 x 4"),
                                          std::nullopt,           PartContainersWindowHandle::Kind::sets};
  QWidget* window = SceneWindows::openPartContainers(handle.encoded());
  tour.settle(300);
  return window;
}

// A My Minifigures place as a grid or a list.
std::function<QWidget*(ScreenshotTour&)> minifigCollection(SidebarItem item, ListForm form) {
  return [item, form](ScreenshotTour& tour) -> QWidget* {
    MainWindow* window = tour.mainWindow();
    if (window == nullptr) return nullptr;
    tour.select(item);
    auto* list = qobject_cast<MinifigCollectionListView*>(
        window->contentView()->contentPlaceWidget(ContentPlace::minifigCollection));
    if (list == nullptr || list->model() == nullptr) return nullptr;
    list->model()->setGridView(form == ListForm::grid);
    tour.settle();
    return window;
  };
}

// The catalog's minifigures searched for `text`, as a grid or a table; then the first one chosen.
std::function<QWidget*(ScreenshotTour&)> minifigSearch(QString text, ListForm form, bool choose = false) {
  return [text, form, choose](ScreenshotTour& tour) -> QWidget* {
    MainWindow* window = tour.mainWindow();
    if (window == nullptr) return nullptr;
    ContentViewModel* model = window->contentView()->model();
    tour.select(SidebarItem(Kind::catalogMinifigs));
    MinifigListViewModel* minifigs = model->minifigListVM();
    minifigs->setGridView(form == ListForm::grid);
    minifigs->setSearchText(text);
    minifigs->search();
    tour.settle(300);
    if (choose && !minifigs->catalogResults().isEmpty()) {
      model->setSelectedMinifig(minifigs->catalogResults().first());
      tour.settle();
    }
    return window;
  };
}

IdentifyWindow* identifySetWindow() {
  return qobject_cast<IdentifyWindow*>(WindowManager::shared().windows(WindowGroup::kIdentifySet).value(0));
}

// The identify-a-set window with a colour, a size, a part and a minifigure chosen, and the sets
// they leave.
QWidget* identifySetMatches(ScreenshotTour& tour) {
  IdentifyWindow* window = identifySetWindow();
  if (window == nullptr) return nullptr;
  using Filter = RebrickableCatalog::IdentifyPartFilter;
  using FilterKind = Filter::KindCase;
  IdentifySetViewModel* model = window->viewModel();
  model->toggleColorGroup(ColorGroup::red);
  model->togglePieceBucket(IdentifyPieceBucket::under100);
  model->togglePieceBucket(IdentifyPieceBucket::from100to500);
  model->addPartFilter(Filter({FilterKind::specific, QStringLiteral("3001")}, QStringLiteral("Brick 2 x 4"),
                              {ColorGroup::red, ColorGroup::blue}));
  model->addPartFilter(Filter({FilterKind::minifigSearchTerm, QStringLiteral("police")}, QStringLiteral("police"), {}));
  for (int turn = 0; turn < 100 && model->isLoading(); ++turn) tour.settle(20);
  tour.settle(300);
  return window;
}

QWidget* identifyResultSheet(ScreenshotTour& tour) {
  IdentifyWindow* window = identifySetWindow();
  if (window == nullptr || window->viewModel()->candidates().isEmpty()) return nullptr;
  window->view()->previewCandidate(0);
  tour.settle(300);
  return window->view()->resultSheet();
}

QWidget* closeIdentifyResultSheet(ScreenshotTour& tour) {
  if (IdentifyWindow* window = identifySetWindow(); window && window->view()->resultSheet())
    window->view()->resultSheet()->reject();
  tour.settle();
  return nullptr;
}

IdentifyPieceView* identifyPieceForm() {
  auto* window =
      qobject_cast<IdentifyPieceWindow*>(WindowManager::shared().windows(WindowGroup::kIdentifyPiece).value(0));
  return window ? qobject_cast<IdentifyPieceView*>(window->form()) : nullptr;
}

// The identify-a-piece window with a colour, a shape and a trait chosen, and the parts they leave.
QWidget* identifyPieceMatches(ScreenshotTour& tour) {
  IdentifyPieceView* form = identifyPieceForm();
  if (form == nullptr) return nullptr;
  form->colorChips()->chip(ColorGroup::red)->click();
  form->shapeChip(ShapeFamily::brick)->click();
  form->answerRows()[4]->chip(IdentifyTriState::yes)->click();  // studs on top
  for (int turn = 0; turn < 100 && form->model()->isLoading(); ++turn) tour.settle(20);
  tour.settle(300);
  // The candidates stand under the criteria.
  if (auto* scroll = form->findChild<QScrollArea*>())
    scroll->verticalScrollBar()->setValue(scroll->verticalScrollBar()->maximum());
  tour.settle(100);
  return form->window();
}

// The preview of a found piece over the identify-a-piece window.
QWidget* identifyPieceResultSheet(ScreenshotTour& tour) {
  QWidget* window = WindowManager::shared().windows(WindowGroup::kIdentifyPiece).value(0);
  if (window == nullptr) return nullptr;
  IdentifyPieceResult part;
  part.partNum = QStringLiteral("3001");
  part.name = QStringLiteral("Brick 2 x 4");
  part.categoryName = QStringLiteral("Bricks");
  auto* sheet = new IdentifyPieceResultSheet(part, window);
  sheet->setAttribute(Qt::WA_DeleteOnClose);
  sheet->open();
  tour.settle(300);
  return sheet;
}

QWidget* closeIdentifyPieceResultSheet(ScreenshotTour& tour) {
  for (QWidget* widget : QApplication::topLevelWidgets()) {
    if (auto* sheet = qobject_cast<IdentifyPieceResultSheet*>(widget)) sheet->reject();
  }
  tour.settle();
  return nullptr;
}

// The smart-collection editor over the main window: a new collection (its domain chooser) or
// the fixture's collection over the user's sets.
QWidget* smartCollectionSheet(ScreenshotTour& tour, bool stored) {
  std::optional<ObjectID> record;
  if (stored) {
    const ObjectPtr found = ShellStore::smartCollection(PersistenceController::shared().viewContext(),
                                                        collection().collectionSmartCollection.smartCollectionID());
    if (!found) return nullptr;
    record = found->objectID();
  }
  SmartCollectionEditorView* sheet = SmartCollectionEditorView::make(tour.mainWindow(), record);
  if (sheet == nullptr) return nullptr;
  sheet->open();
  tour.settle(SmartCollectionEditorViewModel::kCountDelayMs + 200);
  return sheet;
}

QWidget* closeSmartCollectionSheets(ScreenshotTour& tour) {
  for (QWidget* widget : QApplication::topLevelWidgets()) {
    if (auto* sheet = qobject_cast<SmartCollectionEditorView*>(widget)) sheet->reject();
  }
  tour.settle();
  return nullptr;
}

// The part or minifigure picker of the open smart-collection editor, searching `text`.
std::function<QWidget*(ScreenshotTour&)> pickerSheet(bool parts, const QString& text) {
  return [parts, text](ScreenshotTour& tour) -> QWidget* {
    for (QWidget* widget : QApplication::topLevelWidgets()) {
      auto* editor = qobject_cast<SmartCollectionEditorView*>(widget);
      if (editor == nullptr || !editor->isVisible()) continue;
      (parts ? editor->addPartButton() : editor->addMinifigButton())->click();
      auto* picker = editor->findChild<IdentifyPickerView*>();
      if (picker == nullptr) return nullptr;
      picker->searchField()->setText(text);
      for (int turn = 0; turn < 100 && picker->model()->isLoading(); ++turn) tour.settle(20);
      tour.settle(300);
      return picker;
    }
    return nullptr;
  };
}

QWidget* closePickers(ScreenshotTour& tour) {
  for (QWidget* widget : QApplication::allWidgets()) {
    if (auto* picker = qobject_cast<IdentifyPickerView*>(widget)) picker->reject();
  }
  tour.settle();
  return nullptr;
}

// The main window at one size: the collection's table, the owned copy on each tab of its page, a
// catalog set's page and a part's page, each named `<place>-<name>`.
QList<TourStep> sizedSteps(const QString& name, QSize size) {
  using Tab = SetDetailViewModel::DetailTab;
  return {
      {QStringLiteral("collection-list-") + name, sizedPlace(size, place(Kind::allSets))},
      {QStringLiteral("owned-copy-%1-overview").arg(name), ownedCopyAt(size, Tab::overview)},
      {QStringLiteral("owned-copy-%1-inventory").arg(name), ownedCopyAt(size, Tab::inventory)},
      {QStringLiteral("owned-copy-%1-parts").arg(name), ownedCopyAt(size, Tab::parts)},
      {QStringLiteral("catalog-set-") + name, sizedPlace(size, selectedCatalogSet)},
      // A part whose long name wraps in the narrow detail column.
      {QStringLiteral("catalog-part-") + name, sizedPlace(size, partPage(QStringLiteral("arm1"), 71))},
      {QString(), defaultSize},
  };
}

// The stops that open the build and fill the profile.
QList<TourStep> setupSteps() {
  return {
      {QStringLiteral("catalog-setup"), waitForSetupSheet},
      {QStringLiteral("catalog-setup-building"), startBuild},
      {QString(), finishBuild},
  };
}

}  // namespace

QList<TourStep> scaledTourSteps(const QString& name) {
  QList<TourStep> steps = setupSteps();
  steps += sizedSteps(name, QSize());
  steps += QList<TourStep>{
      {QStringLiteral("owned-set-price-card-") + name, priceCardsAt(&TourCollection::longTitleCopy, QSize())},
      {QStringLiteral("owned-set-long-source-") + name,
       copyAt(&TourCollection::longTitleCopy, QSize(), SetDetailViewModel::DetailTab::inventory)},
      {QStringLiteral("settings"), commandWindow(&AppCommands::preferences, WindowGroup::kSettings)},
      {QStringLiteral("identify-set"), commandWindow(&AppCommands::identifySet, WindowGroup::kIdentifySet)},
      {QStringLiteral("identify-piece"), commandWindow(&AppCommands::identifyPiece, WindowGroup::kIdentifyPiece)},
      {QStringLiteral("parts-checklist"), partsChecklist},
      {QStringLiteral("owned-copy-window"), ownedCopyWindow},
      {QStringLiteral("listings-window"), listingsWindow},
      {QStringLiteral("part-containers-window"), partContainersWindow},
  };
  return steps;
}

QList<TourStep> framesTourSteps() {
  QList<TourStep> steps = setupSteps();
  steps += QList<TourStep>{
      {QStringLiteral("main-window"),
       [](ScreenshotTour& tour) -> QWidget* {
         tour.leaveMainWindowAsPlaced();
         return place(Kind::allSets)(tour);
       }},
      {QStringLiteral("parts-checklist"), partsChecklist},
      {QStringLiteral("identify-set"), commandWindow(&AppCommands::identifySet, WindowGroup::kIdentifySet)},
      {QStringLiteral("identify-piece"), commandWindow(&AppCommands::identifyPiece, WindowGroup::kIdentifyPiece)},
      {QStringLiteral("settings"), commandWindow(&AppCommands::preferences, WindowGroup::kSettings)},
  };
  return steps;
}

// The tour, one row per picture. To add a window or place, add one row: the picture's file name
// (without ".png") and what brings the window on screen and returns it, usually place(item, form)
// for the main window on a sidebar item, or a small function like partsChecklist above. A row
// with an empty name only prepares the rows after it. Rows after finishBuild see the fixture
// catalog and collection.
QList<TourStep> tourSteps() {
  using Tab = SetDetailViewModel::DetailTab;
  // 1178 x 820: the window as it first opens on a screen of 1400 x 900.
  QList<TourStep> steps = setupSteps() + sizedSteps(QStringLiteral("1400x900"), QSize(1400, 900)) +
                          sizedSteps(QStringLiteral("1200x800"), MainWindow::kDefaultSize) +
                          sizedSteps(QStringLiteral("1178x820"), QSize(1178, 820)) +
                          sizedSteps(QStringLiteral("1024x700"), QSize(1024, 700));
  steps += {
      // A long title over the price cards that offer to load prices, in the narrow detail column.
      {QStringLiteral("owned-set-price-card-1024x700"), priceCardsAt(&TourCollection::longTitleCopy, QSize(1024, 700))},
      // The copy's row with a long source and a price beside its editor, at the usual window size.
      {QStringLiteral("owned-set-long-source-1400x900"),
       copyAt(&TourCollection::longTitleCopy, QSize(1400, 900), Tab::inventory)},
      {QStringLiteral("smart-collection-list-1400x900"),
       sizedPlace(QSize(1400, 900), fixturePlace(&TourCollection::collectionSmartCollection))},
      {QStringLiteral("owned-set-long-source-1178x820"),
       copyAt(&TourCollection::longTitleCopy, QSize(1178, 820), Tab::inventory)},
      {QStringLiteral("smart-collection-list-1178x820"),
       sizedPlace(QSize(1178, 820), fixturePlace(&TourCollection::collectionSmartCollection))},
      {QString(), defaultSize},

      {QStringLiteral("collection-list"), place(Kind::allSets)},
      {QStringLiteral("collection-grid"), place(Kind::allSets, ListForm::grid)},
      {QStringLiteral("owned-copy-selected"), selectedOwnedCopy},
      {QStringLiteral("favorites-list"), place(Kind::favorites)},
      {QStringLiteral("favorites-grid"), place(Kind::favorites, ListForm::grid)},
      {QStringLiteral("wishlist-list"), place(Kind::wishlist)},
      {QStringLiteral("wishlist-grid"), place(Kind::wishlist, ListForm::grid)},
      {QStringLiteral("recently-added"), place(Kind::recentlyAdded)},
      {QStringLiteral("unknown-acquisition"), place(Kind::unknownAcquisition)},
      {QStringLiteral("unknown-condition"), place(Kind::unknownCondition)},
      {QStringLiteral("retired"), place(Kind::retired)},
      {QStringLiteral("no-pricing"), place(Kind::noPricing)},
      {QStringLiteral("outdated-pricing"), place(Kind::outdatedPricing)},
      {QStringLiteral("parts-in-progress"), place(Kind::partsInProgress)},
      {QStringLiteral("trash"), place(Kind::trash)},
      {QStringLiteral("trash-selected"), selectedTrashedCopy},
      {QStringLiteral("inventory"), place(Kind::inventory)},
      {QStringLiteral("minifigures"), minifigCollection(Kind::allMinifigs, ListForm::grid)},
      {QStringLiteral("minifigures-list"), minifigCollection(Kind::allMinifigs, ListForm::list)},
      {QStringLiteral("minifigures-external"), minifigCollection(Kind::externalMinifigs, ListForm::grid)},
      {QStringLiteral("minifigures-favorites"), minifigCollection(Kind::minifigFavorites, ListForm::list)},
      {QStringLiteral("minifigures-wishlist"), minifigCollection(Kind::minifigWishlist, ListForm::grid)},
      {QStringLiteral("smart-collection-list"), fixturePlace(&TourCollection::collectionSmartCollection)},
      {QStringLiteral("smart-collection-grid"),
       fixturePlace(&TourCollection::collectionSmartCollection, ListForm::grid)},
      {QStringLiteral("catalog-smart-collection-list"), fixturePlace(&TourCollection::catalogSmartCollection)},
      {QStringLiteral("catalog-smart-collection-grid"),
       fixturePlace(&TourCollection::catalogSmartCollection, ListForm::grid)},

      {QStringLiteral("smart-collection-chooser"),
       [](ScreenshotTour& tour) { return smartCollectionSheet(tour, false); }},
      {QString(), closeSmartCollectionSheets},
      {QStringLiteral("smart-collection-editor"),
       [](ScreenshotTour& tour) { return smartCollectionSheet(tour, true); }},
      {QStringLiteral("part-picker"), pickerSheet(true, QStringLiteral("brick"))},
      {QString(), closePickers},
      {QStringLiteral("minifigure-picker"), pickerSheet(false, QStringLiteral("police"))},
      {QString(), closePickers},
      {QString(), closeSmartCollectionSheets},

      {QStringLiteral("catalog-list"), place(Kind::catalogAll)},
      {QStringLiteral("catalog-grid"), place(Kind::catalogAll, ListForm::grid)},
      {QStringLiteral("catalog-set-selected"), selectedCatalogSet},
      // A set from 2016 on asks for its booklets, and the closed network makes the lookup fail.
      {QStringLiteral("catalog-set-booklets-failed"), catalogSetPage(QStringLiteral("6005-1"))},
      {QStringLiteral("catalog-recently-added"), place(Kind::catalogRecentlyAdded)},
      {QStringLiteral("catalog-themes"), place(Kind::catalogAllThemes)},
      {QStringLiteral("catalog-theme-list"), place(SidebarItem::catalogTheme(1, QStringLiteral("Town")))},
      {QStringLiteral("catalog-theme-grid"),
       place(SidebarItem::catalogTheme(1, QStringLiteral("Town")), ListForm::grid)},
      {QStringLiteral("catalog-minifigures"), place(Kind::catalogMinifigs)},
      {QStringLiteral("catalog-minifigures-search-grid"), minifigSearch(QStringLiteral("batman"), ListForm::grid)},
      {QStringLiteral("catalog-minifigures-search-table"), minifigSearch(QStringLiteral("batman"), ListForm::list)},
      {QStringLiteral("catalog-minifigures-in-set"), minifigSearch(QStringLiteral("6000"), ListForm::grid)},
      {QStringLiteral("catalog-minifigure-theme"), place(SidebarItem::catalogMinifigTheme(1, QStringLiteral("Town")))},
      {QStringLiteral("catalog-parts"), place(Kind::catalogParts)},
      {QStringLiteral("catalog-part-category"), partCategory(false)},
      {QStringLiteral("catalog-part-category-table"), partCategory(true)},
      {QStringLiteral("catalog-part-selected"), partPage(QStringLiteral("3001"), 4)},
      {QStringLiteral("catalog-part-image-preview"), partImagePreview},
      {QString(), closePartImagePreview},
      {QStringLiteral("catalog-parts-search"), partsSearch},
      {QStringLiteral("part-containers-window"), partContainersWindow},
      {QStringLiteral("minifigure-page"), selectedMinifig},
      {QStringLiteral("minifigure-page-owned"), ownedMinifig},
      {QStringLiteral("minifigure-copies"), minifigCopies},
      {QStringLiteral("minifigure-page-owned-1178x820"), sizedPlace(QSize(1178, 820), selectedMinifig)},
      {QString(), defaultSize},

      {QStringLiteral("export-options"), exportOptions},
      {QString(), closeExportOptions},

      {QStringLiteral("catalog-update-status-bar"), updateStatusBar},
      {QString(), endUpdate},

      {QStringLiteral("settings"), commandWindow(&AppCommands::preferences, WindowGroup::kSettings)},
      {QStringLiteral("settings-api-keys"), settingsTab(1)},
      {QStringLiteral("settings-cache"), settingsTab(2)},
      {QStringLiteral("settings-about"), settingsTab(3)},
      {QStringLiteral("credential-editor"), credentialEditor(QStringLiteral("brickeconomy"))},
      {QString(), closeCredentialEditor},
      {QStringLiteral("bricklink-credential-editor"), credentialEditor(QStringLiteral("bricklink"))},
      {QString(), closeCredentialEditor},
      {QStringLiteral("onboarding"), onboarding(0)},
      {QStringLiteral("onboarding-smart-collections"), onboarding(3)},
      {QStringLiteral("onboarding-get-started"), onboarding(4)},
      {QString(), closeOnboarding},
      {QStringLiteral("identify-set"), commandWindow(&AppCommands::identifySet, WindowGroup::kIdentifySet)},
      {QStringLiteral("identify-set-matches"), identifySetMatches},
      {QStringLiteral("identify-set-result-sheet"), identifyResultSheet},
      {QString(), closeIdentifyResultSheet},
      {QStringLiteral("identify-piece"), commandWindow(&AppCommands::identifyPiece, WindowGroup::kIdentifyPiece)},
      {QStringLiteral("identify-piece-matches"), identifyPieceMatches},
      {QStringLiteral("identify-piece-result-sheet"), identifyPieceResultSheet},
      {QString(), closeIdentifyPieceResultSheet},
      {QStringLiteral("parts-checklist"), partsChecklist},
      {QStringLiteral("parts-checklist-grid"), partsChecklistGrid},
      {QStringLiteral("owned-copy-window"), ownedCopyWindow},
      {QStringLiteral("owned-copy-window-prices"), ownedCopyWindowPrices},
      {QStringLiteral("listings-window"), listingsWindow},
      {QStringLiteral("owned-copy-window-inventory"), ownedCopyWindowInventory},
      {QStringLiteral("owned-copy-window-parts"), ownedCopyWindowParts},
  };
  return steps;
}

}  // namespace pellworth::tour
