#pragma once

#include <QUrl>

namespace pellworth {

// Opens a web address in the user's browser; anything but http(s) is refused. True when handed on.
bool openWebLink(const QUrl& url);

}  // namespace pellworth
