#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QStringView>

#include <utility>

namespace pellworth {

// The words of a part search. Sizes are read alike however they are written ("2x4", "2 x 4",
// "2×4", "2 X 4"): each becomes one word in the catalog's spelling, "2 x 4".
struct PartSearchText {
  PartSearchText() = delete;

  struct Word {
    QString text;         // a size in the catalog's spelling, or the word as typed
    bool isSize = false;  // two or three measures joined by "x"
    friend bool operator==(const Word&, const Word&) = default;
  };

  // The words of `text` in order, split at white space, without the apostrophes that open or
  // close a word ("brick 2x4'"); blank text gives none.
  static QList<Word> words(QStringView text);
  // The words joined by one blank, in lower case: "Brick 2x4" → "brick 2 x 4".
  static QString normalized(QStringView text);
  // The ways a size is written in names, its measures in any order: "2 x 4", "2x4", "2×4",
  // "4 x 2", "4x2", "4×2".
  static QStringList sizeSpellings(const Word& size);
  // The texts a name may hold the word as, in lower case: a size's spellings; a word without its
  // apostrophes and as typed ("kings", "king's" for "king's"; "kings", "king's" for "kings"),
  // and a plural's singular ("plate" for "plates").
  static QStringList nameForms(const Word& word);
  // The word as a name's leading words are compared: in lower case, a size's measures joined
  // ("2x4"), without the marks `kDroppedMarks`.
  static QString leadToken(const Word& word);
  // The lead tokens the word may stand for in a name: a size's measures in any order, a word
  // and its singular.
  static QStringList leadForms(const Word& word);
  // Marks that leading words are compared without ("45°", "Studs,", "[Slotted]", "King's").
  static constexpr QStringView kDroppedMarks = u"\u00B0,[]()'\u2019";
  // The forms a category's name may give the word, singular or plural ("brick" is found in
  // "Bricks", "pins" in "Technic Pin"), spelled as leading words are compared; none for a size or
  // a word with a digit, which no category names.
  static QStringList categoryForms(const Word& word);
  // The singulars of a plural word in lower case ("plates" → "plate", "boxes" → "box"); none for
  // a word with a digit or one that is no plural.
  static QStringList singularForms(const QString& word);
  // A condition that the name in the SQL column holds the word in one of its `nameForms`, with
  // its bound texts: a size with each measure whole, a word whatever its apostrophes.
  static std::pair<QString, QStringList> nameConditionSQL(const Word& word, const QString& column);
  // Whether every word is found in one of the texts (case and apostrophes ignored, sizes in any
  // spelling and order, each measure whole).
  static bool allWordsIn(const QList<Word>& words, const QStringList& texts);
};

}  // namespace pellworth
