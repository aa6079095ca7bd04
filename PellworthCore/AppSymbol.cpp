#include "AppSymbol.h"

#include <QFile>
#include <QGuiApplication>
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

QString symbolResourcePath(const QString& name) {
  if (const auto symbol = appSymbolFromIconName(name)) return symbolResourcePath(*symbol);
  const QString path = QStringLiteral(":/PellworthCore/symbols/") + name + QStringLiteral(".svg");
  return QFile::exists(path) ? path : QString();
}

QIcon iconImage(const QString& name) {
  const QString path = symbolResourcePath(name);
  return path.isEmpty() ? QIcon() : QIcon(new PaletteSymbolEngine(path));
}

QIcon image(SectionIcon section) { return iconImage(iconName(section)); }

QImage tinted(const QIcon& icon, int side, const QColor& colour, qreal ratio) {
  QImage image = icon.pixmap(QSize(side, side), ratio).toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied);
  QPainter painter(&image);
  painter.setCompositionMode(QPainter::CompositionMode_SourceIn);
  painter.fillRect(image.rect(), colour);
  return image;
}

}  // namespace pellworth
