#include "Localization.h"
#include "ScopedDefaultLocale.h"
#include "Services/CSVExportImportService.h"
#include "TestPaths.h"
#include "UserDefaults.h"
#include "ViewModels/Shell/SidebarRows.h"
#include "ViewModels/Shell/SidebarViewModel.h"
#include "Views/CollectionFiles/CollectionFileCommands.h"
#include "Views/SetDetail/RelatedItemCard.h"
#include "Views/Shell/SidebarView.h"

#include <gtest/gtest.h>
#include <QDirIterator>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QStringList>
#include <QTemporaryDir>

using namespace pellworth;

namespace {

// Whether `text` puts a number before a plural noun ("%lld matching sets", "in %lld days"): a word
// of three letters or more ending in "s" among the two words after an integer placeholder. A
// number that names a line ("line %lld holds …") is a place in a file, not a count.
bool countsSomething(const QString& text) {
  static const QRegularExpression counted(QStringLiteral(R"((\w*)\s*%l{0,2}d((?:\s+[A-Za-z]+){1,2}))"));
  for (auto match = counted.globalMatch(text); match.hasNext();) {
    const QRegularExpressionMatch found = match.next();
    if (found.captured(1).compare(QLatin1String("line"), Qt::CaseInsensitive) == 0) continue;
    const QStringList words = found.captured(2).split(QLatin1Char(' '), Qt::SkipEmptyParts);
    for (const QString& word : words) {
      if (word.size() >= 3 && word.endsWith(QLatin1Char('s'))) return true;
    }
  }
  return false;
}

// Every string table the application ships: a text with a count has its singular form, so that
// no window says "1 matching sets" or "1 collections will be imported".
TEST(StringTables, EveryTextWithACountHasItsSingularForm) {
  QStringList missing;
  int tables = 0;
  int counted = 0;
  QDirIterator files(QStringLiteral(":/localization"), {QStringLiteral("*.json")}, QDir::Files,
                     QDirIterator::Subdirectories);
  while (files.hasNext()) {
    QFile file(files.next());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << file.fileName().toStdString();
    const QJsonObject table = QJsonDocument::fromJson(file.readAll()).object();
    ++tables;
    for (auto it = table.begin(); it != table.end(); ++it) {
      const QJsonObject forms = it.value().toObject();
      const QString text = it.value().isObject() ? forms.value(QStringLiteral("other")).toString() : it.value().toString();
      if (!countsSomething(text)) continue;
      ++counted;
      if (!forms.contains(QStringLiteral("one"))) missing << QStringLiteral("%1: \"%2\"").arg(it.key(), text);
    }
  }
  EXPECT_GE(tables, 15);
  EXPECT_GE(counted, 30);
  EXPECT_TRUE(missing.isEmpty()) << missing.join('\n').toStdString();
}

// The sources' places where a number is put before a text of the string tables ("1 " + "sets
// added"): the table check cannot see that such a text follows a count, so none may. A counted
// text carries its number ("%lld sets added") and with it its singular form.
QStringList numbersBeforeTexts() {
  static const QRegularExpression numberThenText(QStringLiteral(
      R"re((?:QString::number|(?:\blocale|QLocale\(\))\.toString)\([^;]{0,80}?\)\s*\+\s*)re"
      R"re((?:(?:u' '|QLatin1Char\(' '\)|QChar\(' '\)|QStringLiteral\(" "\))\s*\+\s*)?localized\()re"));
  QStringList found;
  for (const char* package : {"Classes", "SharedViews", "PellworthCore", "PellworthAPI", "RebrickableKit", "Platform"}) {
    QDirIterator files(QStringLiteral(PELLWORTH_SOURCE_DIR "/") + QLatin1String(package), {QStringLiteral("*.cpp")},
                       QDir::Files, QDirIterator::Subdirectories);
    while (files.hasNext()) {
      const QString path = files.next();
      if (path.contains(QStringLiteral("/tests/")) || path.contains(QStringLiteral("/tools/"))) continue;
      QFile file(path);
      if (!file.open(QIODevice::ReadOnly)) continue;
      const QString text = QString::fromUtf8(file.readAll());
      for (auto match = numberThenText.globalMatch(text); match.hasNext();)
        found << QStringLiteral("%1: %2").arg(path.section(QLatin1Char('/'), -2), match.next().captured(0));
    }
  }
  return found;
}

TEST(StringTables, NoNumberIsPutBeforeATextThatCannotSayItsSingular) {
  const QStringList found = numbersBeforeTexts();
  EXPECT_TRUE(found.isEmpty()) << found.join('\n').toStdString();
}

TEST(StringTables, OneThingIsCountedInTheSingular) {
  struct Case {
    const char* key;
    QVariant count;
    const char* expected;
  };
  for (const Case& c : {
           Case{"smartCollection.editor.matchCount %lld", qint64(1), "1 matching set"},
           Case{"smartCollection.editor.matchCount %lld", qint64(2), "2 matching sets"},
           Case{"smartCollection.editor.matchCount.parts %lld", qint64(1), "1 matching part"},
           Case{"smartCollection.import.preview.willImport %lld", qint64(1), "1 collection will be imported."},
           Case{"smartCollection.import.preview.alreadyExist %lld", qint64(1),
                "1 collection of the file already exists."},
           Case{"relativeDate.past.day %lld", qint64(1), "1 day ago"},
           Case{"relativeDate.past.day %lld", qint64(3), "3 days ago"},
           Case{"detail.parts.minifigPieces.%lld", QStringLiteral("1,067"), "1,067 minifigure pieces"},
           Case{"import.result.wishes %lld", qint64(1), "1 wish"},
           Case{"import.result.copiesUpdated %lld", qint64(1), "1 copy updated"},
           Case{"import.result.minifigsAdded %lld", qint64(1), "1 minifigure added"},
           Case{"import.result.rowsSkipped %lld", qint64(1), "1 row skipped"},
           Case{"import.result.rowsSkipped %lld", qint64(2), "2 rows skipped"},
       }) {
    EXPECT_EQ(localizedFormat(QString::fromLatin1(c.key), {c.count}), QString::fromUtf8(c.expected)) << c.key;
  }
}

// Identify a Set said "1093 found" under de_DE while the set list said "1.134": every count a
// window shows groups its digits as the locale does, whichever way it is made.
TEST(Counts, EveryCountGroupsItsDigitsAsTheLocaleDoes) {
  const test::ScopedDefaultLocale german(QLocale(QLocale::German, QLocale::Germany));
  CSVExportImportService::ImportResult imported;
  imported.created = 1093;
  imported.setsOfCreated = 1093;
  QTemporaryDir folder;
  UserDefaults defaults(folder.filePath(QStringLiteral("UserDefaults.json")));
  SidebarViewModel sidebarModel(defaults, {});
  SidebarView sidebar(&sidebarModel, defaults, nullptr);
  SidebarContent content;
  content.counts.trash = 1093;
  sidebar.setContent(content);
  struct Case {
    const char* what;
    QString shown;
    const char* expected;
  };
  for (const Case& c : {
           Case{"a count in a sentence", localizedFormat(QStringLiteral("identify.candidates.count %lld"), {1093}),
                "1.093 found"},
           Case{"two counts", localizedFormat(QStringLiteral("detail.parts.ownedOfRequired.%d.%d"), {1093, 2213}),
                "1.093/2.213"},
           Case{"the import's summary", importSummaryText(imported), "1.093 copies of 1.093 sets added."},
           Case{"a card's quantity", RelatedItemCard::badgeText(1093), "1.093x"},
           Case{"a sidebar badge", sidebar.badgeText(SidebarItem::Kind::trash), "1.093"},
       }) {
    EXPECT_EQ(c.shown, QString::fromUtf8(c.expected)) << c.what;
  }
}

}  // namespace
