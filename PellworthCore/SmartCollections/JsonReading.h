#pragma once

#include <QJsonObject>
#include <QJsonValue>
#include <QString>
#include <QStringList>

#include <optional>

// Strict typed reads of JSON members: none when the key is missing or holds another JSON type.
namespace pellworth::json {

std::optional<QString> string(const QJsonObject& object, const QString& key);
std::optional<bool> boolean(const QJsonObject& object, const QString& key);
std::optional<double> number(const QJsonObject& object, const QString& key);
// A number with an exact signed 64-bit integer value.
std::optional<qint64> integer(const QJsonValue& value);
std::optional<qint64> integer(const QJsonObject& object, const QString& key);
std::optional<QStringList> stringList(const QJsonValue& value);

}  // namespace pellworth::json
