#pragma once

#include <QByteArray>
#include <QStringList>

namespace pellworth {

// The picture format that `data` announces by its leading bytes ("jpeg", "png", "gif",
// "webp", "bmp", "avif", "heif", "tiff"), or an empty text.
QByteArray sniffImageFormat(const QByteArray& data);

// True when the data announces a picture format that this build has no decoder for: the
// picture is fine, the application just cannot show it.
bool lacksDecoderFor(const QByteArray& data);

// The common web picture formats that no installed Qt image plugin reads.
QStringList missingImageDecoders();

}  // namespace pellworth
