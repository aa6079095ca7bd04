#include "ScreenshotTour.h"

#include "Concurrency/ServiceThreads.h"
#include "Images/ImageCacheService.h"
#include "TextRecorder.h"
#include "TolvanMacApp.h"
#include "ViewModels/Shell/ContentViewModel.h"
#include "ViewModels/Shell/SidebarViewModel.h"
#include "Views/Shell/ContentView.h"
#include "Views/Shell/FittedColumns.h"
#include "Views/Shell/MainWindow.h"

#include <QAbstractItemView>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateTime>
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
#include <QTableView>
#include <QThreadPool>
#include <QTimer>
#include <QTreeView>

#include <algorithm>

namespace pellworth::tour {
namespace {

constexpr int kSettleLimitMs = 5000;
constexpr int kQuietTurns = 3;
constexpr int kTurnMs = 5;
constexpr int kMinimumTextHeight = 8;
// The placement fits a window again within 50 ms of the window manager's framing it.
constexpr qint64 kFramedFitMs = 100;
// When the tour first saw a window framed.
constexpr char kFramedAt[] = "pellworth.tour.framedAt";

// A window the window manager has still to frame, or framed too short a time ago for the placement
// to have fitted it again: its place on the screen is not yet its own.
bool isBeingPlaced(QWidget* window) {
  const Qt::WindowType type = window->windowType();
  if (!window->isVisible() || (window->windowFlags() & Qt::FramelessWindowHint) ||
      !(type == Qt::Window || type == Qt::Dialog || type == Qt::Sheet))
    return false;
  if (window->frameGeometry() == window->geometry()) return true;
  const qint64 now = QDateTime::currentMSecsSinceEpoch();
  if (const QVariant framedAt = window->property(kFramedAt); framedAt.isValid())
    return now - framedAt.toLongLong() < kFramedFitMs;
  window->setProperty(kFramedAt, now);
  return true;
}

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

// Every text the window draws, where it shows: in the picture's pixels, inside the window.
QJsonArray drawnTexts(QWidget* window) {
  QJsonArray texts;
  for (const RecordedText& text : recordTexts(window)) {
    const QRect rect = inPixels(text.rect & window->rect(), window);
    if (rect.height() < kMinimumTextHeight || rect.width() < 2) continue;
    QJsonObject entry = rectObject(rect, QStringLiteral("\"%1\"").arg(text.text.left(40)), isSymbol(text.text));
    entry.insert(QStringLiteral("colour"), text.colour.name(QColor::HexArgb));
    texts.append(entry);
  }
  return texts;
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

// What of a window's tables a user could not read without scrolling sideways: a column past the
// table's edge, or one that keeps its content's width (every column but a fixed one and the names)
// drawn narrower than that. A table without a header is a list, whose lines elide.
QJsonArray tableCuts(QWidget* window) {
  QJsonArray cuts;
  for (QTableView* table : window->findChildren<QTableView*>()) {
    if (!table->isVisibleTo(window) || table->model() == nullptr) continue;
    const QHeaderView* header = table->horizontalHeader();
    const FittedColumns* fitted = FittedColumns::of(table);
    // Named by the view that holds the table.
    const QString holder = QString::fromLatin1(table->parentWidget()->metaObject()->className());
    const auto report = [&](const QString& what) { cuts.append(QStringLiteral("%1: %2").arg(holder, what)); };
    if (table->horizontalScrollBar()->isVisible()) report(QStringLiteral("a horizontal scroll bar"));
    if (header->isHidden()) continue;
    const QAbstractItemView* view = table;
    for (int section = 0; section < header->count(); ++section) {
      if (header->isSectionHidden(section)) continue;
      const QString title = table->model()->headerData(section, Qt::Horizontal).toString();
      if (header->sectionViewportPosition(section) + header->sectionSize(section) > table->viewport()->width())
        report(QStringLiteral("column \"%1\" past the table's edge").arg(title));
      if (fitted && section < fitted->columns().size()) {
        const FittedColumns::Column& column = fitted->columns()[section];
        if (!column.fixed && !column.elides && header->sectionSize(section) < fitted->contentWidth(section))
          report(QStringLiteral("column \"%1\" elided").arg(title));
      } else if (header->sectionSize(section) <
                 std::max(header->sectionSizeHint(section), view->sizeHintForColumn(section))) {
        report(QStringLiteral("column \"%1\" elided").arg(title));
      }
    }
  }
  return cuts;
}

}  // namespace

// The columns of names a window's tables draw narrower than their content (elided), each as
// "<view>: <column>".
QJsonArray elidedNames(QWidget* window) {
  QJsonArray elided;
  for (QTableView* table : window->findChildren<QTableView*>()) {
    const FittedColumns* fitted = FittedColumns::of(table);
    if (!table->isVisibleTo(window) || fitted == nullptr || table->model() == nullptr) continue;
    const QHeaderView* header = table->horizontalHeader();
    for (int section = 0; section < std::min<int>(header->count(), fitted->columns().size()); ++section) {
      if (!fitted->columns()[section].elides || header->isSectionHidden(section) ||
          header->sectionSize(section) >= fitted->contentWidth(section))
        continue;
      elided.append(QStringLiteral("%1: %2").arg(QString::fromLatin1(table->parentWidget()->metaObject()->className()),
                                                 table->model()->headerData(section, Qt::Horizontal).toString()));
    }
  }
  return elided;
}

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
  if (mainWindowAsPlaced_) return window;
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
    const QWidgetList windows = QApplication::topLevelWidgets();
    const bool working =
        std::any_of(windows.begin(), windows.end(), isBeingPlaced) || ImageCacheService::shared().isWorking() ||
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
  // Texts of controls that are turned off are inactive: no contrast is asked of them.
  QJsonArray inactive;
  for (const auto role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
    inactive.append(QApplication::palette().color(QPalette::Disabled, role).name(QColor::HexArgb));
  const QJsonObject root{
      {QStringLiteral("appearance"), appearance_},
      {QStringLiteral("inactiveText"), inactive},
      // A field's prompt reads only as well as the palette's own prompt colour on its base.
      {QStringLiteral("placeholderText"), QApplication::palette().color(QPalette::PlaceholderText).name(QColor::HexArgb)},
      {QStringLiteral("base"), QApplication::palette().color(QPalette::Base).name()},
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
  const QJsonArray texts = drawnTexts(window);
  QJsonObject entry{{QStringLiteral("file"), file},
                    {QStringLiteral("window"), window->metaObject()->className()},
                    {QStringLiteral("width"), image.width()},
                    {QStringLiteral("height"), image.height()},
                    {QStringLiteral("scale"), window->devicePixelRatioF()},
                    {QStringLiteral("frame"), geometryObject(window->frameGeometry())},
                    {QStringLiteral("screen"), geometryObject(window->screen()->availableGeometry())},
                    {QStringLiteral("texts"), texts}};
  entry.insert(QStringLiteral("tableCut"), tableCuts(window));
  entry.insert(QStringLiteral("elidedNames"), elidedNames(window));
  if (auto* main = qobject_cast<MainWindow*>(window)) entry.insert(QStringLiteral("cut"), detailColumnCuts(main));
  pictures_.append(entry);
  // Only a main window the tour sized to a picture's size may reach past the screen.
  const bool placedByTheApplication =
      !qobject_cast<MainWindow*>(window) || mainWindowAsPlaced_ || !mainWindowSize_.isValid();
  if (placedByTheApplication && !window->screen()->availableGeometry().contains(window->frameGeometry())) {
    const QRect frame = window->frameGeometry();
    qWarning("The frame of %s, %dx%d at %d,%d, reaches past the screen", qUtf8Printable(picture), frame.width(),
             frame.height(), frame.x(), frame.y());
    return false;
  }
  return true;
}

}  // namespace pellworth::tour
