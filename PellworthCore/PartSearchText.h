#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QStringView>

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

  // The words of `text` in order, split at white space; blank text gives none.
  static QList<Word> words(QStringView text);
  // The words joined by one blank, in lower case: "Brick 2x4" → "brick 2 x 4".
  static QString normalized(QStringView text);
  // The ways a size is written in names: "2 x 4", "2x4", "2×4".
  static QStringList sizeSpellings(const Word& size);
  // The word as a name's leading words are compared: in lower case, a size's measures joined
  // ("2x4"), without the marks `kDroppedMarks`.
  static QString leadToken(const Word& word);
  // Marks that leading words are compared without ("45°", "Studs,", "[Slotted]").
  static constexpr QStringView kDroppedMarks = u"\u00B0,[]()";
  // The forms a category's name may give the word, singular or plural ("brick" is found in
  // "Bricks", "pins" in "Technic Pin"), spelled as leading words are compared; none for a size or
  // a word with a digit, which no category names.
  static QStringList categoryForms(const Word& word);
  // Whether every word is found in one of the texts (case ignored, sizes in any spelling).
  static bool allWordsIn(const QList<Word>& words, const QStringList& texts);
};

}  // namespace pellworth
