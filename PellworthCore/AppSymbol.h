#pragma once

#include "StoredEnum.h"

#include <QColor>
#include <QIcon>
#include <QImage>

namespace pellworth {

// The application's own symbol images (bundled SVGs). Their icon names start with "ic.".
enum class AppSymbol { minifig, minifigFill, brick, brickFill };

template <>
struct EnumTraits<AppSymbol> {
  using E = AppSymbol;
  static constexpr std::array<EnumCase<E>, 4> kCases{{
      {E::minifig, u"minifig", u"minifig"},
      {E::minifigFill, u"minifig.fill", u"minifigFill"},
      {E::brick, u"brick", u"brick"},
      {E::brickFill, u"brick.fill", u"brickFill"},
  }};
};

// "ic." + the raw value: the icon name under which the symbol is stored and offered.
QString assetName(AppSymbol symbol);
// The symbol an icon name stands for, with or without "ic." ("ic.brick", "brick"), else none.
std::optional<AppSymbol> appSymbolFromIconName(QStringView iconName);

// The four main sections of the application, each with a fixed icon name.
enum class SectionIcon { collectionSets, catalogSets, minifigures, parts };
QString iconName(SectionIcon section);

// The image for any stored icon name, drawn in the palette's text colour: every symbol the
// application shows ships with it as an SVG, so none depends on an installed icon theme. An
// AppSymbol name gives its own image; a system symbol name ("star.fill") the image of that
// name. A name with no image gives a null icon.
QIcon iconImage(const QString& iconName);
QIcon image(SectionIcon section);
// A symbol's image at `side` points in one colour, for the places that mark it in their own
// colour rather than the text colour.
QImage tinted(const QIcon& icon, int side, const QColor& colour, qreal ratio);

// The resource path of a bundled symbol image.
QString symbolResourcePath(AppSymbol symbol);
// The resource path of the image for an icon name, empty when none ships.
QString symbolResourcePath(const QString& iconName);

}  // namespace pellworth
