#include "AppSymbol.h"

#include <QFile>
#include <QGuiApplication>
#include <QHash>
#include <QIconEngine>
#include <QPainter>
#include <QPalette>
#include <QThread>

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
  // Drawn once per size, scale, state and colour and kept by the icon: lists paint their symbols on
  // every repaint, and one icon is shared per name.
  QPixmap scaledPixmap(const QSize& size, QIcon::Mode mode, QIcon::State state, qreal scale) override {
    const QRgb tint = colour(mode).rgba();
    for (const Drawn& drawn : drawn_) {
      if (drawn.size == size && drawn.scale == scale && drawn.state == state && drawn.tint == tint) return drawn.pixmap;
    }
    QImage image = source_.pixmap(size, scale, QIcon::Normal, state).toImage();
    image = image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    QPainter painter(&image);
    painter.setCompositionMode(QPainter::CompositionMode_SourceIn);
    painter.fillRect(image.rect(), QColor::fromRgba(tint));
    painter.end();
    const QPixmap tinted = QPixmap::fromImage(image);
    if (drawn_.size() >= kDrawnLimit) drawn_.removeFirst();
    drawn_.append({size, scale, state, tint, tinted});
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

  struct Drawn {
    QSize size;
    qreal scale;
    QIcon::State state;
    QRgb tint;
    QPixmap pixmap;
  };
  // An icon is drawn at a few sizes in a few colours; more are drawn again as needed.
  static constexpr qsizetype kDrawnLimit = 16;

  QString path_;
  QIcon source_;
  QList<Drawn> drawn_;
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
  const auto make = [&name] {
    const QString path = symbolResourcePath(name);
    return path.isEmpty() ? QIcon() : QIcon(new PaletteSymbolEngine(path));
  };
  // One icon per name on the main thread: making one reads and parses its SVG, and the sidebar,
  // placeholders and sheets ask for the same few names again and again. The icon still draws in
  // the palette's colour of the moment. Kept for the process's life, so no icon is freed after the
  // application object.
  const QCoreApplication* application = QCoreApplication::instance();
  if (!application || QThread::currentThread() != application->thread()) return make();
  static auto* const made = new QHash<QString, QIcon>;
  auto found = made->constFind(name);
  if (found == made->cend()) found = made->insert(name, make());
  return *found;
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
