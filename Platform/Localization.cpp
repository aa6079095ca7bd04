#include "Localization.h"

#include "Log.h"

#include <QDirIterator>
#include <QFile>
#include <QHash>
#include <QJsonDocument>
#include <QJsonObject>

namespace pellworth {

namespace {

QHash<QString, QString> loadTables() {
  QHash<QString, QString> table;
  QDirIterator files(QStringLiteral(":/localization"), {QStringLiteral("*.json")}, QDir::Files,
                     QDirIterator::Subdirectories);
  while (files.hasNext()) {
    const QString path = files.next();
    QFile file(path);
    QJsonParseError error{};
    const QJsonDocument document =
        file.open(QIODevice::ReadOnly) ? QJsonDocument::fromJson(file.readAll(), &error) : QJsonDocument();
    if (!document.isObject()) {
      qCWarning(logCategory("general")) << "Unreadable string table" << path << error.errorString();
      continue;
    }
    const QJsonObject object = document.object();
    for (auto it = object.begin(); it != object.end(); ++it) table.insert(it.key(), it.value().toString(it.key()));
  }
  return table;
}

const QHash<QString, QString>& stringTable() {
  static const QHash<QString, QString> table = loadTables();  // thread-safe one-time load
  return table;
}

}  // namespace

QString localized(const QString& key) { return stringTable().value(key, key); }

QString formatPlaceholders(const QString& text, const QVariantList& args) {
  static const QString placeholders[] = {QStringLiteral("%@"), QStringLiteral("%lld"), QStringLiteral("%ld"),
                                         QStringLiteral("%d")};
  QString result;
  result.reserve(text.size());
  qsizetype next = 0;
  for (qsizetype i = 0; i < text.size();) {
    if (text[i] != u'%') {
      result.append(text[i++]);
      continue;
    }
    if (text.mid(i, 2) == u"%%") {
      result.append(u'%');
      i += 2;
      continue;
    }
    const QString* matched = nullptr;
    for (const QString& placeholder : placeholders) {
      if (QStringView(text).mid(i).startsWith(placeholder)) {
        matched = &placeholder;
        break;
      }
    }
    if (!matched || next >= args.size()) {
      const qsizetype length = matched ? matched->size() : 1;
      result.append(text.mid(i, length));
      i += length;
      continue;
    }
    result.append(args[next++].toString());
    i += matched->size();
  }
  return result;
}

QString localizedFormat(const QString& key, const QVariantList& args) {
  return formatPlaceholders(localized(key), args);
}

}  // namespace pellworth
