#include "ScreenshotTour.h"

#include "Concurrency/ServiceThreads.h"
#include "Images/ImageCacheService.h"
#include "TolvanMacApp.h"
#include "ViewModels/Shell/ContentViewModel.h"
#include "ViewModels/Shell/SidebarViewModel.h"
#include "Views/Sets/SetListTable.h"
#include "Views/Shell/ContentView.h"
#include "Views/Shell/MainWindow.h"

#include <QAbstractItemView>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QHeaderView>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QPalette>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSaveFile>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QStackedWidget>
#include <QTabBar>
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

// A rectangle of `window` in the pixels of its picture.
QRect inPixels(const QRect& rect, const QWidget* window) {
  const qreal scale = window->devicePixelRatioF();
  return QRectF(QPointF(rect.topLeft()) * scale, QSizeF(rect.size()) * scale).toAlignedRect();
}

QJsonObject geometryObject(const QRect& rect) {
  return {{QStringLiteral("x"), rect.x()},
          {QStringLiteral("y"), rect.y()},
          {QStringLiteral("width"), rect.width()},
          {QStringLiteral("height"), rect.height()}};
}

QJsonObject rectObject(const QRect& rect, const QString& what, bool symbol = false) {
  return {{QStringLiteral("x"), rect.x()},         {QStringLiteral("y"), rect.y()},
          {QStringLiteral("width"), rect.width()}, {QStringLiteral("height"), rect.height()},
          {QStringLiteral("what"), what},          {QStringLiteral("symbol"), symbol}};
}

// Signs alone (a glyph used as an icon, a dash for "none") are a graphic, not text.
bool isSymbol(const QString& text) {
  return std::none_of(text.cbegin(), text.cend(), [](QChar c) { return c.isLetterOrNumber(); });
}

// The part of `widget`'s `rect` that is drawn on screen, in `window`'s coordinates; none where a
// page's fold cuts its lines (their glyphs' tops alone are no text to measure).
QRect shownRect(QWidget* widget, const QRect& rect, QWidget* window) {
  const QRect visible = widget->visibleRegion().boundingRect() & rect;
  if (visible.height() < rect.height() || visible.width() < kMinimumTextHeight) return {};
  return inPixels(QRect(widget->mapTo(window, visible.topLeft()), visible.size()) & window->rect(), window);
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
        // A cell the view's edge cuts shows a sliver of its text, perhaps no background at all:
        // nothing to measure a contrast on.
        const QRect cellRect = view->visualRect(cell);
        if (!view->viewport()->rect().contains(cellRect)) continue;
        const QRect rect = shownRect(view->viewport(), cellRect, window);
        if (rect.isValid())
          texts.append(rectObject(rect, QStringLiteral("row \"%1\"").arg(cell.data().toString()),
                                  isSymbol(cell.data().toString())));
      }
      row = tree ? tree->indexBelow(row) : row.sibling(row.row() + 1, 0);
      if (!tree && n + 1 >= kRowsSampled) break;
    }
  }
}

QString describe(const QWidget* widget) {
  if (const auto* label = qobject_cast<const QLabel*>(widget))
    return QStringLiteral("label \"%1\"").arg(label->text().left(40));
  if (const auto* button = qobject_cast<const QAbstractButton*>(widget))
    return QStringLiteral("button \"%1\"").arg(button->text());
  const QString name = widget->accessibleName().isEmpty() ? widget->objectName() : widget->accessibleName();
  return QStringLiteral("%1 \"%2\"").arg(QString::fromLatin1(widget->metaObject()->className()), name);
}

// Where `widget` leaves its window: past the edge of a box that holds it, or in a page that only a
// horizontal scroll bar reaches. A page that scrolls vertically may hold it below its fold, a strip
// that only scrolls sideways (a row of cards) past its side.
QString placeCut(const QWidget* widget, const QWidget* window) {
  QRect rect = widget->rect();
  for (const QWidget* inner = widget; inner != window && inner->parentWidget(); inner = inner->parentWidget()) {
    const QWidget* outer = inner->parentWidget();
    rect.translate(inner->pos());
    const auto* scroller =
        outer->parentWidget() ? qobject_cast<const QAbstractScrollArea*>(outer->parentWidget()) : nullptr;
    if (scroller && scroller->viewport() == outer) {
      if (scroller->verticalScrollBarPolicy() == Qt::ScrollBarAlwaysOff) continue;
      if (scroller->horizontalScrollBar()->isVisible()) return QStringLiteral("behind a horizontal scroll bar");
      if (rect.left() < 0 || rect.right() > outer->width() - 1) return QStringLiteral("outside its page");
      // Scrolled into view, it stands inside the page.
      rect = QRect(rect.left(), 0, rect.width(), std::min(rect.height(), outer->height()));
    } else if (!outer->rect().contains(rect)) {
      return QStringLiteral("outside %1").arg(QString::fromLatin1(outer->metaObject()->className()));
    }
  }
  return {};
}

// Whether `widget` is drawn smaller than what it holds: a label narrower than its line or
// shorter than its wrapped lines, a field narrower than it can be.
QString sizeCut(const QWidget* widget) {
  if (const auto* label = qobject_cast<const QLabel*>(widget)) {
    if (label->wordWrap() && label->height() < label->heightForWidth(label->width()))
      return QStringLiteral("wrapped text cut");
    if (!label->wordWrap() && label->width() < label->minimumSizeHint().width()) return QStringLiteral("text cut");
    return {};
  }
  if (widget->width() < widget->minimumSizeHint().width()) return QStringLiteral("narrower than it can be");
  return {};
}

bool isFormWidget(const QWidget* widget) {
  if (qobject_cast<const QTabBar*>(widget->parentWidget()) ||
      qobject_cast<const QAbstractSpinBox*>(widget->parentWidget()) ||
      qobject_cast<const QComboBox*>(widget->parentWidget()))
    return false;
  if (const auto* label = qobject_cast<const QLabel*>(widget)) return !label->text().trimmed().isEmpty();
  return qobject_cast<const QLineEdit*>(widget) || qobject_cast<const QComboBox*>(widget) ||
         qobject_cast<const QAbstractSpinBox*>(widget) || qobject_cast<const QCheckBox*>(widget) ||
         qobject_cast<const QPlainTextEdit*>(widget) || qobject_cast<const QPushButton*>(widget) ||
         qobject_cast<const QTabBar*>(widget);
}

// What of the main window's detail column a user could not read or reach.
QJsonArray detailColumnCuts(MainWindow* window) {
  QJsonArray cuts;
  QWidget* detail = window->contentView()->detailColumn();
  const auto report = [&](const QString& what, const QString& problem) {
    cuts.append(QStringLiteral("%1: %2").arg(what, problem));
  };
  if (QWidget* page = window->contentView()->detailPage(); page && page->width() < page->minimumSizeHint().width())
    report(QStringLiteral("the detail page"), QStringLiteral("narrower than it can be"));
  for (QWidget* widget : detail->findChildren<QWidget*>()) {
    if (!widget->isVisibleTo(window) || !isFormWidget(widget)) continue;
    QString problem = placeCut(widget, window);
    if (problem.isEmpty()) problem = sizeCut(widget);
    if (!problem.isEmpty()) report(describe(widget), problem);
    // Tabs squeezed below their size elide their titles or scroll.
    if (const auto* tabs = qobject_cast<const QTabBar*>(widget); tabs && tabs->sizeHint().width() > tabs->width())
      report(QStringLiteral("the tabs \"%1\"").arg(tabs->tabText(0)), QStringLiteral("cut"));
  }
  return cuts;
}

// What of the main window's set tables a user could not read without scrolling sideways: a column
// past the table's edge, or one that keeps its content's width drawn narrower than that.
QJsonArray setTableCuts(MainWindow* window) {
  QJsonArray cuts;
  for (SetListTable* table : window->contentView()->contentColumn()->findChildren<SetListTable*>()) {
    if (!table->isVisibleTo(window)) continue;
    const QHeaderView* header = table->horizontalHeader();
    if (table->horizontalScrollBar()->isVisible()) cuts.append(QStringLiteral("a horizontal scroll bar"));
    for (int section = 0; section < std::min<int>(int(table->columns().size()), header->count()); ++section) {
      if (header->isSectionHidden(section)) continue;
      const QString title = table->model()->headerData(section, Qt::Horizontal).toString();
      if (header->sectionViewportPosition(section) + header->sectionSize(section) > table->viewport()->width())
        cuts.append(QStringLiteral("column \"%1\" past the table's edge").arg(title));
      const SetListTable::Column& column = table->columns()[section];
      if (!column.fixed && !column.elides && header->sectionSize(section) < table->contentWidth(section))
        cuts.append(QStringLiteral("column \"%1\" elided").arg(title));
    }
  }
  return cuts;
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
  const QRect available = window->screen()->availableGeometry();
  // As large as the screen: the frame too.
  const QSize size = mainWindowSize_.isValid()
                         ? mainWindowSize_
                         : available.size() - (window->frameGeometry().size() - window->geometry().size());
  if (window->size() != size) window->resize(size);
  if (!available.contains(window->frameGeometry())) window->move(available.topLeft());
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
  QJsonObject entry{{QStringLiteral("file"), file},
                    {QStringLiteral("window"), window->metaObject()->className()},
                    {QStringLiteral("width"), image.width()},
                    {QStringLiteral("height"), image.height()},
                    {QStringLiteral("scale"), window->devicePixelRatioF()},
                    {QStringLiteral("frame"), geometryObject(window->frameGeometry())},
                    {QStringLiteral("screen"), geometryObject(window->screen()->availableGeometry())},
                    {QStringLiteral("texts"), texts}};
  if (auto* main = qobject_cast<MainWindow*>(window)) {
    entry.insert(QStringLiteral("cut"), detailColumnCuts(main));
    entry.insert(QStringLiteral("tableCut"), setTableCuts(main));
  }
  pictures_.append(entry);
  return true;
}

}  // namespace pellworth::tour
