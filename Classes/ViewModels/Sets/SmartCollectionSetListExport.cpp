#include "ViewModels/Sets/SmartCollectionSetListExport.h"

#include "CSV/CSVText.h"

namespace pellworth::SmartCollectionSetListExport {

namespace {

QString quoted(QString text) {
  text.replace(QLatin1Char('"'), QStringLiteral("\"\""));
  return QLatin1Char('"') + text + QLatin1Char('"');
}

}  // namespace

QByteArray csvText(const QList<RebrickableCatalog::CatalogSetResult>& rows,
                   const std::function<QString(int)>& themeName) {
  QString text = QStringLiteral("Set Number,Name,Year,Theme,Pieces\n");
  for (const auto& row : rows) {
    text += CSVText::escapeField(row.setNum) + QLatin1Char(',') + quoted(row.name) + QLatin1Char(',') +
            QString::number(row.year) + QLatin1Char(',') + quoted(themeName(row.themeID)) + QLatin1Char(',') +
            QString::number(row.numParts) + QLatin1Char('\n');
  }
  return text.toUtf8();
}

QString proposedFileName(const std::optional<QString>& collectionName) {
  return collectionName.value_or(QStringLiteral("Smart Collection")) + QStringLiteral(".csv");
}

}  // namespace pellworth::SmartCollectionSetListExport
