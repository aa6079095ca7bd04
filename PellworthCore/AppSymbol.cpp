#include "AppSymbol.h"

#include <QGuiApplication>
#include <QHash>
#include <QIconEngine>
#include <QPainter>
#include <QPalette>
#include <QPixmapCache>

namespace pellworth {

namespace {

// A bundled symbol drawn in the palette's text colour when it is painted, so it reads on light
// and dark themes alike (the files carry one dark stroke).
class PaletteSymbolEngine final : public QIconEngine {
 public:
  explicit PaletteSymbolEngine(QString path) : path_(std::move(path)), source_(path_) {}

  QIconEngine* clone() const override { return new PaletteSymbolEngine(path_); }
  QString key() const override { return QStringLiteral("PaletteSymbolEngine"); }

  void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State state) override {
    const qreal scale = painter->device() ? painter->device()->devicePixelRatioF() : 1.0;
    painter->drawPixmap(rect, scaledPixmap(rect.size(), mode, state, scale));
  }
  QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override {
    return scaledPixmap(size, mode, state, 1.0);
  }
  // Drawn once per size, scale, state and colour: lists paint their symbols on every repaint.
  QPixmap scaledPixmap(const QSize& size, QIcon::Mode mode, QIcon::State state, qreal scale) override {
    const QColor tintColour = colour(mode);
    const QString cacheKey = QStringLiteral("pellworth.symbol:%1:%2x%3@%4:%5:%6")
                                 .arg(path_)
                                 .arg(size.width())
                                 .arg(size.height())
                                 .arg(scale)
                                 .arg(int(state))
                                 .arg(tintColour.rgba());
    QPixmap tinted;
    if (QPixmapCache::find(cacheKey, &tinted)) return tinted;
    QImage image = source_.pixmap(size, scale, QIcon::Normal, state).toImage();
    image = image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    QPainter tint(&image);
    tint.setCompositionMode(QPainter::CompositionMode_SourceIn);
    tint.fillRect(image.rect(), tintColour);
    tint.end();
    tinted = QPixmap::fromImage(image);
    QPixmapCache::insert(cacheKey, tinted);
    return tinted;
  }

 private:
  static QColor colour(QIcon::Mode mode) {
    const QPalette palette = QGuiApplication::palette();
    switch (mode) {
      case QIcon::Selected: return palette.color(QPalette::HighlightedText);
      case QIcon::Disabled: return palette.color(QPalette::Disabled, QPalette::Text);
      default: return palette.color(QPalette::Text);
    }
  }

  QString path_;
  QIcon source_;
};

}  // namespace

QString assetName(AppSymbol symbol) { return QStringLiteral("ic.") + rawValue(symbol); }

std::optional<AppSymbol> appSymbolFromIconName(QStringView iconName) {
  if (iconName.startsWith(u"ic.")) iconName = iconName.mid(3);
  return fromRawValue<AppSymbol>(iconName);
}

QString iconName(SectionIcon section) {
  switch (section) {
    case SectionIcon::collectionSets:
    case SectionIcon::catalogSets: return QStringLiteral("books.vertical");
    case SectionIcon::minifigures: return assetName(AppSymbol::minifig);
    case SectionIcon::parts: return assetName(AppSymbol::brick);
  }
  return {};
}

QString symbolResourcePath(AppSymbol symbol) {
  return QStringLiteral(":/PellworthCore/symbols/") + rawValue(symbol) + QStringLiteral(".svg");
}

QStringList themeIconNames(const QString& name) {
  // System symbol names used by the application and their nearest freedesktop icons.
  static const QHash<QString, QStringList> table{
      {"books.vertical", {"x-office-address-book", "folder-documents", "folder"}},
      {"books.vertical.fill", {"x-office-address-book", "folder-documents", "folder"}},
      {"book.closed", {"accessories-dictionary", "x-office-document"}},
      {"folder.badge.gearshape", {"folder-saved-search", "folder"}},
      {"folder.badge.questionmark", {"folder-saved-search", "folder"}},
      {"folder.fill", {"folder"}},
      {"tray.2", {"mail-inbox", "folder"}},
      {"star.fill", {"starred", "emblem-favorite"}},
      {"star.slash", {"non-starred", "emblem-unreadable"}},
      {"heart.fill", {"emblem-favorite", "starred"}},
      {"checkmark.circle", {"emblem-ok", "emblem-default"}},
      {"checkmark.circle.fill", {"emblem-ok", "emblem-default"}},
      {"checkmark.seal", {"emblem-default", "emblem-ok"}},
      {"xmark.circle", {"window-close", "process-stop"}},
      {"xmark.circle.fill", {"window-close", "process-stop"}},
      {"plus.circle", {"list-add"}},
      {"plus.circle.fill", {"list-add"}},
      {"minus.circle.fill", {"list-remove"}},
      {"info.circle", {"dialog-information", "help-about"}},
      {"questionmark.circle", {"help-contents", "help-about"}},
      {"exclamationmark.triangle.fill", {"dialog-warning"}},
      {"clock.arrow.circlepath", {"document-open-recent", "view-refresh"}},
      {"clock.fill", {"appointment-soon", "document-open-recent"}},
      {"arrow.clockwise", {"view-refresh"}},
      {"arrow.counterclockwise", {"edit-undo"}},
      {"arrow.uturn.backward", {"edit-undo"}},
      {"arrow.up", {"go-up"}},
      {"arrow.down", {"go-down"}},
      {"arrow.down.circle", {"go-down", "document-save"}},
      {"arrow.right.circle", {"go-next"}},
      {"arrow.up.right.square", {"document-open", "go-jump"}},
      {"magnifyingglass", {"edit-find", "system-search"}},
      {"calendar", {"x-office-calendar", "appointment-new"}},
      {"square.and.arrow.up", {"document-send", "document-save-as"}},
      {"doc.on.doc", {"edit-copy"}},
      {"list.bullet", {"view-list", "view-list-symbolic"}},
      {"list.bullet.rectangle", {"view-list", "view-list-symbolic"}},
      {"square.grid.2x2", {"view-grid", "view-grid-symbolic"}},
      {"square.grid.2x2.fill", {"view-grid", "view-grid-symbolic"}},
      {"square.grid.3x3", {"view-grid", "view-grid-symbolic"}},
      {"line.3.horizontal.decrease.circle", {"view-filter", "edit-find"}},
      {"ellipsis.circle", {"view-more", "open-menu"}},
      {"person.fill", {"avatar-default", "user-info"}},
      {"person.2", {"system-users", "avatar-default"}},
      {"person.2.fill", {"system-users", "avatar-default"}},
      {"figure.stand", {"avatar-default", "user-info"}},
      {"tag.fill", {"tag", "bookmark-new"}},
      {"bookmark.fill", {"bookmark-new", "user-bookmarks"}},
      {"house.fill", {"go-home", "user-home"}},
      {"globe.americas", {"applications-internet", "network-workgroup"}},
      {"gear", {"preferences-system", "emblem-system"}},
      {"cube.box", {"package-x-generic"}},
      {"cube.fill", {"package-x-generic"}},
      {"truck.box", {"package-x-generic"}},
      {"truck.box.fill", {"package-x-generic"}},
      {"music.note", {"audio-x-generic"}},
      {"sun.max", {"weather-clear"}},
      {"moon.stars", {"weather-clear-night"}},
      {"wand.and.stars", {"tools-check-spelling", "applications-graphics"}},
      {"die.face.5", {"applications-games"}},
      {"shield.fill", {"security-high"}},
      {"flag.fill", {"flag", "emblem-important"}},
      {"bolt.fill", {"battery-full-charging", "weather-storm"}},
  };
  return table.value(name);
}

QIcon iconImage(const QString& name) {
  if (const auto symbol = appSymbolFromIconName(name))
    return QIcon(new PaletteSymbolEngine(symbolResourcePath(*symbol)));
  for (const QString& themeName : themeIconNames(name)) {
    if (QIcon::hasThemeIcon(themeName)) return QIcon::fromTheme(themeName);
  }
  return {};
}

QIcon image(SectionIcon section) { return iconImage(iconName(section)); }

}  // namespace pellworth
