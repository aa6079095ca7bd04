#pragma once

#include "StoredEnum.h"

#include <QIcon>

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

// The image for any stored icon name: an AppSymbol name gives the bundled image; any other
// name is a system symbol name, looked up in full in the desktop icon theme through its
// freedesktop equivalent. A name with no image gives a null icon.
QIcon iconImage(const QString& iconName);
QIcon image(SectionIcon section);

// The resource path of a bundled symbol image.
QString symbolResourcePath(AppSymbol symbol);
// The freedesktop theme icon names tried for a system symbol name, best first (empty for names
// with no equivalent).
QStringList themeIconNames(const QString& systemSymbolName);

}  // namespace pellworth
