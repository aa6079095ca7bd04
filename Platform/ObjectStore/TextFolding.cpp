/*
 * Folds text for comparison, returning early when no option is set or the text is plain ASCII.
 */
#include "ObjectStore/TextFolding.h"

#include "ObjectStore/Predicate.h"

namespace pellworth {

namespace {

bool isAscii(const QString& text) {
  for (QChar c : text)
    if (c.unicode() > 127) return false;
  return true;
}

}  // namespace

QString foldedText(const QString& text, int options) {
  if (options == Predicate::NoOptions) return text;
  // ASCII has no combining marks and decomposes to itself, so lower-casing alone gives what the
  // full path would.
  if (isAscii(text)) return options & Predicate::CaseInsensitive ? text.toLower() : text;
  QString folded = text.normalized(QString::NormalizationForm_D);
  if (options & Predicate::DiacriticInsensitive) {
    folded.removeIf([](QChar c) { return c.category() == QChar::Mark_NonSpacing; });
  }
  if (options & Predicate::CaseInsensitive) folded = folded.toCaseFolded();
  return folded;
}

}  // namespace pellworth
