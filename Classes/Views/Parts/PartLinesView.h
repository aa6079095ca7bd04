#pragma once

#include "ViewModels/Parts/PartLine.h"

#include <QAbstractScrollArea>
#include <QColor>
#include <QHash>
#include <QImage>
#include <QPixmap>
#include <QPointer>
#include <QSet>

#include <functional>
#include <optional>

namespace pellworth {

class ImageCacheService;
class ImagePreviewPopover;

// The colour of a count's text at `fraction` counted: green once whole, orange once begun, the
// secondary grey before; the status colours in a shade that reads at 4.5:1 on the window, the list
// and a complete card's green tint (the plain hues read at about 2:1 on a light palette).
QColor completionTextColour(double fraction);

// A run of lines under one header; the lines are positions in the view's list of lines.
struct PartLineSection {
  enum class Header { none, title, color, figure };
  Header header = Header::none;
  QString title;  // the title, the colour name or the figure name
  QString colorHex;
  bool isTransparent = false;
  qint64 figureCount = 0;  // a figure header shows "×n" from 2 on
  QList<qsizetype> lines;
};

// The part lines of a checklist or a parts tab, as a sectioned list or as a flowing grid whose
// headers take a cell each. Only what is on screen is laid out in detail and painted, so long
// inventories open and scroll at once. With counting set, each line carries the owned count with
// a minus and a plus button; without, its quantity. From the keyboard, one line has the focus (the
// first in view when the view takes it): it walks the lines as every grid's keys do (GridKeys), Page
// Up and Page Down besides; "-" and "+" (or "=") press its buttons and Space or Return opens its
// picture, as clicks on them do.
class PartLinesView : public QAbstractScrollArea {
  Q_OBJECT

 public:
  enum class Form { list, grid };
  struct Counting {
    std::function<qint32(const PartLine&)> owned;
    std::function<void(const PartLine&)> increment;
    std::function<void(const PartLine&)> decrement;
  };
  static constexpr int kListRowHeight = 40;
  static constexpr int kListHeaderHeight = 26;
  static constexpr int kGridSpacing = 12;
  static constexpr int kGridMinWidth = 120;
  static constexpr int kGridMaxWidth = 160;

  explicit PartLinesView(QWidget* parent = nullptr, ImageCacheService* images = nullptr);
  ~PartLinesView() override;

  void setCounting(Counting counting);
  bool isCounting() const { return bool(counting_.owned); }
  // Counts of a copy that has left the collection still show, but no button steps them.
  void setCountsLocked(bool locked);
  Form form() const { return form_; }
  void setForm(Form form);
  // The list rows leave out what the grouping already says.
  void setHiddenDetails(bool colorName, bool category);
  // Every line the sections may show, made once per inventory: a new filter, sort or grouping
  // only names positions in it. Clears the sections.
  void setLines(QList<PartLine> lines);
  const QList<PartLine>& lines() const { return lines_; }
  // New content; `fromTop` scrolls back to the top, otherwise the position stays.
  void setSections(QList<PartLineSection> sections, bool fromTop);
  const QList<PartLineSection>& sections() const { return sections_; }
  // Repaints after a count changed.
  void refreshCounts() { viewport()->update(); }

  // Where things are (viewport coordinates), for tests and the accessibility layer.
  QStringList lineIDs() const;
  QStringList headerTitles() const;
  int columnCount() const { return columns_; }
  void scrollToLine(const QString& id);
  QRect cellRect(const QString& id) const;
  QRect imageRect(const QString& id) const;
  QRect minusRect(const QString& id) const;
  QRect plusRect(const QString& id) const;
  bool isMinusEnabled(const QString& id) const;
  bool isPlusEnabled(const QString& id) const;
  QString countText(const QString& id) const;
  // Position in the flow of the grid (row, column) of a line or of a header by its title.
  QPoint gridPosition(const QString& idOrTitle) const;
  QWidget* previewPopup() const;
  // The menu entries of a line's image: (title, copied text).
  QList<std::pair<QString, QString>> imageMenu(const QString& id) const;

 signals:
  void previewShown(const QString& id);

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void contextMenuEvent(QContextMenuEvent* event) override;
  bool viewportEvent(QEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void focusInEvent(QFocusEvent* event) override;
  void focusOutEvent(QFocusEvent* event) override;

 private:
  struct Item {
    enum class Kind { header, line } kind = Kind::line;
    int section = 0;
    int line = -1;
    QRect rect;  // content coordinates
    int gridRow = 0;
    int gridColumn = 0;
  };
  enum class Part { none, image, minus, plus, count, checkmark };
  friend class PartLinesAccessible;

  void relayout();
  void layoutList();
  void layoutGrid();
  int cellHeight(const PartLine& line) const;
  int headerCellHeight(const PartLineSection& section) const;
  qsizetype positionOf(const Item& item) const { return sections_[item.section].lines[item.line]; }
  const PartLine& lineOf(const Item& item) const { return lines_[positionOf(item)]; }
  const Item* itemOf(const QString& id) const;
  QRect toViewport(const QRect& content) const;
  QRect partRect(const Item& item, Part part) const;  // content coordinates
  std::pair<const Item*, Part> hit(const QPoint& viewportPos) const;
  // The focused line's item; the first line in view when that line is not shown (or none was).
  const Item* focusedItem() const;
  // The line a page up (`step` -1) or down (1) from `from`; none at the end.
  const Item* linePageAway(const Item& from, int step) const;
  void setFocusedLine(const QString& id);
  bool minusEnabled(const PartLine& line) const;
  bool plusEnabled(const PartLine& line) const;
  bool isComplete(const PartLine& line) const;
  // What a click on a part of a line does; false when that part is disabled or inert.
  bool press(const QString& id, Part part);
  QString countTextOf(const PartLine& line) const;
  QString imageURL(const PartLine& line) const;
  QImage picture(const QString& url) const;
  void request(const QString& url) const;

  void paintHeader(QPainter& painter, const Item& item) const;
  void paintListRow(QPainter& painter, const Item& item) const;
  void paintGridCell(QPainter& painter, const Item& item) const;
  void paintCounter(QPainter& painter, const PartLine& line, const QRect& minus, const QRect& plus,
                    const QRect& text) const;
  void showPreview(const QString& id);
  // Paints a shape that many lines share (a button, a cell's ground, the checkmark) from a
  // picture made once per look and size: copying it costs far less than an antialiased path.
  // `look` names the shape and every colour it is drawn with.
  void paintShared(QPainter& painter, const QRect& rect, const QList<QRgb>& look,
                   const std::function<void(QPainter&, const QRectF&)>& draw) const;

  ImageCacheService* images_;
  Counting counting_;
  bool countsLocked_ = false;
  Form form_ = Form::list;
  bool hideColorName_ = false;
  bool hideCategory_ = false;
  QList<PartLine> lines_;
  QHash<QString, qsizetype> lineByID_;  // positions in lines_
  QList<PartLineSection> sections_;
  QList<Item> items_;
  QList<qsizetype> itemByLine_;  // the item of each position in lines_, -1 when not shown
  int contentHeight_ = 0;
  int columns_ = 1;
  int cellWidth_ = kGridMinWidth;
  QString hoveredID_;
  QString focusedID_;
  bool handCursor_ = false;
  mutable QSet<QString> pending_;
  mutable QSet<QString> failed_;
  // Closing deletes the popover; the guard then reads null.
  QPointer<ImagePreviewPopover> preview_;
};

}  // namespace pellworth
