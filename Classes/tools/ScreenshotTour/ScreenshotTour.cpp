#include "ScreenshotTour.h"

#include "Concurrency/ServiceThreads.h"
#include "Images/ImageCacheService.h"
#include "TolvanMacApp.h"
#include "ViewModels/Shell/ContentViewModel.h"
#include "ViewModels/Shell/SidebarViewModel.h"
#include "Views/Shell/ContentView.h"
#include "Views/Shell/MainWindow.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QHeaderView>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QPalette>
#include <QSaveFile>
#include <QThreadPool>
#include <QTimer>
#include <QTreeView>

#include <algorithm>

namespace pellworth::tour {
namespace {

constexpr int kSettleLimitMs = 5000;
constexpr int kQuietTurns = 3;
constexpr int kTurnMs = 5;
constexpr int kRowsSampled = 6;
constexpr int kMinimumTextHeight = 8;

QJsonObject rectObject(const QRect& rect, const QString& what, bool symbol = false) {
  return {{QStringLiteral("x"), rect.x()},         {QStringLiteral("y"), rect.y()},
          {QStringLiteral("width"), rect.width()}, {QStringLiteral("height"), rect.height()},
          {QStringLiteral("what"), what},          {QStringLiteral("symbol"), symbol}};
}

// Signs alone (a glyph used as an icon, a dash for "none") are a graphic, not text.
bool isSymbol(const QString& text) {
  return std::none_of(text.cbegin(), text.cend(), [](QChar c) { return c.isLetterOrNumber(); });
}

// The part of `widget`'s `rect` that is drawn on screen, in `window`'s coordinates.
QRect shownRect(QWidget* widget, const QRect& rect, QWidget* window) {
  const QRect visible = widget->visibleRegion().boundingRect() & rect;
  if (visible.height() < kMinimumTextHeight || visible.width() < kMinimumTextHeight) return {};
  return QRect(widget->mapTo(window, visible.topLeft()), visible.size()) & window->rect();
}

void addLabels(QWidget* window, QJsonArray& texts) {
  for (QLabel* label : window->findChildren<QLabel*>()) {
    if (!label->isVisibleTo(window) || label->text().trimmed().isEmpty()) continue;
    const QRect rect = shownRect(label, label->contentsRect(), window);
    if (rect.isValid())
      texts.append(
          rectObject(rect, QStringLiteral("label \"%1\"").arg(label->text().left(40)), isSymbol(label->text())));
  }
}

// The first rows of each list and table (every column that shows text), down through open groups.
void addItemViewRows(QWidget* window, QJsonArray& texts) {
  for (QAbstractItemView* view : window->findChildren<QAbstractItemView*>()) {
    if (qobject_cast<QHeaderView*>(view) || !view->isVisibleTo(window) || view->model() == nullptr) continue;
    auto* tree = qobject_cast<QTreeView*>(view);
    QModelIndex row = view->model()->index(0, 0, view->rootIndex());
    for (int n = 0; n < kRowsSampled * 2 && row.isValid(); ++n) {
      for (int column = 0; column < view->model()->columnCount(row.parent()); ++column) {
        const QModelIndex cell = row.siblingAtColumn(column);
        if (cell.data(Qt::DisplayRole).toString().trimmed().isEmpty()) continue;
        const QRect rect = shownRect(view->viewport(), view->visualRect(cell), window);
        if (rect.isValid())
          texts.append(rectObject(rect, QStringLiteral("row \"%1\"").arg(cell.data().toString()),
                                  isSymbol(cell.data().toString())));
      }
      row = tree ? tree->indexBelow(row) : row.sibling(row.row() + 1, 0);
      if (!tree && n + 1 >= kRowsSampled) break;
    }
  }
}

}  // namespace

ScreenshotTour::ScreenshotTour(TolvanMacApp& app, TourCatalogService& catalogService, QString outputFolder,
                               QString appearance)
    : app_(app),
      catalogService_(catalogService),
      outputFolder_(std::move(outputFolder)),
      appearance_(std::move(appearance)) {}

MainWindow* ScreenshotTour::mainWindow() const {
  const QList<MainWindow*> windows = app_.mainWindows();
  if (windows.isEmpty()) return nullptr;
  MainWindow* window = windows.first();
  if (window->size() != kMainWindowSize) window->resize(kMainWindowSize);
  return window;
}

void ScreenshotTour::select(const SidebarItem& item) {
  if (MainWindow* window = mainWindow()) window->contentView()->model()->sidebarVM()->setSelectedItem(item);
}

void ScreenshotTour::settle(int minimumMs) {
  QElapsedTimer clock;
  clock.start();
  int quiet = 0;
  while (clock.elapsed() < kSettleLimitMs) {
    QEventLoop turn;
    QTimer::singleShot(kTurnMs, &turn, &QEventLoop::quit);
    turn.exec();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    const QList<QThreadPool*> pools = sharedPools();
    const bool working =
        ImageCacheService::shared().isWorking() ||
        std::any_of(pools.begin(), pools.end(), [](QThreadPool* pool) { return pool->activeThreadCount() > 0; });
    quiet = working ? 0 : quiet + 1;
    if (quiet >= kQuietTurns && clock.elapsed() >= minimumMs) return;
  }
}

bool ScreenshotTour::run(const QList<TourStep>& steps) {
  QDir().mkpath(outputFolder_);
  bool complete = true;
  for (const TourStep& step : steps) {
    QWidget* window = step.visit(*this);
    settle();
    if (step.picture.isEmpty()) continue;
    if (window == nullptr) {
      qWarning("The tour found no window for %s", qUtf8Printable(step.picture));
      complete = false;
      continue;
    }
    complete = save(step.picture, window) && complete;
  }
  QSaveFile manifest(QDir(outputFolder_).filePath(QStringLiteral("tour.json")));
  const QJsonObject root{
      {QStringLiteral("appearance"), appearance_},
      // Texts on the selection colour read only as well as the palette's own pair.
      {QStringLiteral("highlight"), QApplication::palette().color(QPalette::Highlight).name()},
      {QStringLiteral("highlightedText"), QApplication::palette().color(QPalette::HighlightedText).name()},
      {QStringLiteral("pictures"), pictures_}};
  if (!manifest.open(QIODevice::WriteOnly) || manifest.write(QJsonDocument(root).toJson()) < 0 || !manifest.commit()) {
    qWarning("The tour could not write %s", qUtf8Printable(manifest.fileName()));
    return false;
  }
  return complete;
}

bool ScreenshotTour::save(const QString& picture, QWidget* window) {
  const QImage image = window->grab().toImage();
  const QString file = picture + QStringLiteral(".png");
  if (!image.save(QDir(outputFolder_).filePath(file), "PNG")) {
    qWarning("The tour could not write %s", qUtf8Printable(file));
    return false;
  }
  QJsonArray texts;
  addLabels(window, texts);
  addItemViewRows(window, texts);
  pictures_.append(QJsonObject{{QStringLiteral("file"), file},
                               {QStringLiteral("window"), window->metaObject()->className()},
                               {QStringLiteral("width"), image.width()},
                               {QStringLiteral("height"), image.height()},
                               {QStringLiteral("texts"), texts}});
  return true;
}

}  // namespace pellworth::tour
