#pragma once

#include <QString>
#include <QStringView>

namespace pellworth {

// "%text%" for `LIKE ? ESCAPE '\'`, with "\", "%" and "_" escaped so that they
// match themselves only.
QString likeContainsPattern(QStringView text);

}  // namespace pellworth
