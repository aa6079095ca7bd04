/*
 * Converts between part entries and their one-line text. Writing drops entries without a positive
 * quantity, sorts the rest and appends a token for each; reading splits at spaces and hands each
 * piece to readToken, which serves both the lenient and the storable readers. Token views point
 * into the text being read, so that text must outlive them. A colour left out on writing comes
 * back only if the reader gets a context that gives the same single colour for that part.
 */
#include "CollectionFiles/PartsListCodec.h"

#include "CSV/CSVText.h"
#include "CollectionFiles/CSVValues.h"

#include <algorithm>
#include <iterator>
#include <vector>

namespace pellworth::PartsListCodec {

namespace {

std::optional<int> parseInt32(QStringView text) { return CSVValues::parseInteger<int>(text); }

// Checks the form only, not the size: "2147483648" passes here while parseInt32 gives none.
// readToken relies on that difference to tell a number that is too large from text that is no
// number.
bool isDigits(QStringView text) {
  qsizetype start = (!text.isEmpty() && (text.front() == u'+' || text.front() == u'-')) ? 1 : 0;
  if (start == text.size()) return false;
  return std::all_of(text.begin() + start, text.end(), [](QChar c) { return c >= u'0' && c <= u'9'; });
}

// The one colour the context knows for the key, if it knows exactly one.
std::optional<int> onlyColor(const ColorContext* colorContext, const QString& key) {
  if (!colorContext) return std::nullopt;
  const auto found = colorContext->find(key);
  // With two or more colours there is no telling which one was meant, so the answer is none, as
  // for an unknown key.
  if (found == colorContext->end() || found->second.size() != 1) return std::nullopt;
  return *found->second.constBegin();
}

// A number's decimal text, without a heap allocation.
class Digits {
 public:
  explicit Digits(int number) {
    // Negating as unsigned avoids signed overflow for the smallest int, whose magnitude 2147483648
    // does not fit an int.
    auto magnitude = number < 0 ? 0u - unsigned(number) : unsigned(number);
    qsizetype start = std::size(text_);
    // Fills the buffer from its end, lowest digit first. The body runs at least once, so 0 becomes
    // "0" and not empty text.
    do {
      text_[--start] = char16_t(u'0' + magnitude % 10);
      magnitude /= 10;
    } while (magnitude != 0);
    if (number < 0) text_[--start] = u'-';
    start_ = start;
  }
  // The view points into this object and is valid only as long as the object lives.
  QStringView view() const { return QStringView(text_ + start_, std::size(text_) - start_); }

 private:
  // The longest text, "-2147483648", takes 11 of the 12 places.
  char16_t text_[12];
  // An offset and not a pointer, so a copied Digits views its own buffer; the sort in encode moves
  // these objects around.
  qsizetype start_ = 0;
};

// An entry with its sortKey, compared piece by piece instead of as one built text.
struct Keyed {
  // Points into the list passed to encode, which must stay unchanged while the keys are in use.
  const Entry* entry;
  std::optional<Digits> color;

  // Walks both piece lists in step, skipping pieces that are used up or empty, and decides at the
  // first differing code unit. Colours therefore order as text: ":3001:15" comes before ":3001:4"
  // because "1" is below "4".
  int compare(const Keyed& other) const {
    const QStringView colon(u":");
    const QStringView a[] = {figNum(), colon, entry->partNum, colon, colorText()};
    const QStringView b[] = {other.figNum(), colon, other.entry->partNum, colon, other.colorText()};
    constexpr qsizetype kPieces = std::size(a);
    qsizetype ia = 0, ib = 0, pa = 0, pb = 0;
    while (true) {
      while (ia < kPieces && pa == a[ia].size()) ++ia, pa = 0;
      while (ib < kPieces && pb == b[ib].size()) ++ib, pb = 0;
      if (ia == kPieces || ib == kPieces) return int(ia != kPieces) - int(ib != kPieces);  // a prefix sorts first
      const char16_t ca = a[ia][pa].unicode();
      const char16_t cb = b[ib][pb].unicode();
      if (ca != cb) return ca < cb ? -1 : 1;
      ++pa, ++pb;
    }
  }

 private:
  QStringView figNum() const { return entry->figNum ? QStringView(*entry->figNum) : QStringView(); }
  QStringView colorText() const { return color ? color->view() : QStringView(); }
};

// The order of the pieces must match the order in which readToken strips them. A missing entry
// with quantity 3, figure "fig-1", part "973" and colour 15 becomes "!3xfig-1>973/15".
void appendToken(QString& text, const Entry& entry, const ColorContext* colorContext) {
  if (entry.isMissing) text += u'!';
  if (entry.quantity > 1) {
    // The temporary Digits lives until the end of this statement, so its view is still valid while
    // being appended.
    text += Digits(entry.quantity).view();
    text += u'x';
  }
  if (entry.figNum) {
    text += *entry.figNum;
    text += u'>';
  }
  text += entry.partNum;
  // Left out only when reading it back gives this very colour.
  if (entry.colorID && (!colorContext || onlyColor(colorContext, partKey(entry)) != entry.colorID)) {
    text += u'/';
    text += Digits(*entry.colorID).view();
  }
}

// Storable: see forEachStorableToken.
std::optional<TokenView> readToken(QStringView token, bool storable) {
  TokenView entry;
  QStringView rest = token;
  if (rest.startsWith(u'!')) {
    entry.isMissing = true;
    rest = rest.mid(1);
  }
  // An "x" counts as the quantity mark only after a number: in "3001px5" the text before it is
  // "3001p", so the whole piece stays a part number.
  if (const qsizetype x = rest.indexOf(u'x'); x > 0 && isDigits(rest.left(x))) {
    const std::optional<int> quantity = parseInt32(rest.left(x));
    if (!quantity) return std::nullopt;  // a count beyond 32 bits cannot be stored
    // In lenient reading a count of zero or less is not stripped, so "0x3001" becomes one part
    // with the number "0x3001".
    if (*quantity > 0) {
      entry.quantity = *quantity;
      rest = rest.mid(x + 1);
    } else if (storable) {
      return std::nullopt;
    }
  }
  if (const qsizetype arrow = rest.indexOf(u'>'); arrow >= 0) {
    entry.figNum = rest.left(arrow);
    rest = rest.mid(arrow + 1);
  }
  // The last slash separates the colour, so "a/b/4" is part "a/b" in colour 4.
  if (const qsizetype slash = rest.lastIndexOf(u'/'); slash >= 0) {
    entry.partNum = rest.left(slash);
    const QStringView color = rest.mid(slash + 1);
    entry.colorID = parseInt32(color);
    // A number too large for an int has no colorID, and the -2 stands in to have it refused. "/-1"
    // passes, and "/abc" is not a number, so it passes without a colour.
    if (storable && isDigits(color) && entry.colorID.value_or(-2) < -1) return std::nullopt;
  } else {
    entry.partNum = rest;
  }
  // Pieces such as "!", "2x" or "/4" end up here with nothing left for the part number.
  if (entry.partNum.isEmpty()) return std::nullopt;
  return entry;
}

}  // namespace

QString partKey(const Entry& entry) { return entry.figNum ? *entry.figNum + u':' + entry.partNum : entry.partNum; }

QString sortKey(const Entry& entry) {
  return entry.figNum.value_or(QString()) + u':' + entry.partNum + u':' +
         (entry.colorID ? QString::number(*entry.colorID) : QString());
}

ColorContext buildColorContext(const QList<Entry>& entries) {
  ColorContext context;
  // Entries without a colour add no key, so they never make a part's colour ambiguous.
  for (const Entry& entry : entries)
    if (entry.colorID) context[partKey(entry)].insert(*entry.colorID);
  return context;
}

QString encode(const QList<Entry>& entries, const ColorContext* colorContext) {
  std::vector<Keyed> kept;
  kept.reserve(size_t(entries.size()));
  // The sort works on these small keys and leaves the caller's list in its own order. Quantity and
  // the missing flag are not compared, so a present and a missing entry of the same part and
  // colour keep their relative order.
  for (const Entry& entry : entries)
    if (entry.quantity > 0)
      kept.push_back({&entry, entry.colorID ? std::optional<Digits>(Digits(*entry.colorID)) : std::nullopt});
  // By code unit, as QString's operator< compares sortKey texts: for catalog numbers that is
  // code-point order.
  std::stable_sort(kept.begin(), kept.end(), [](const Keyed& a, const Keyed& b) { return a.compare(b) < 0; });
  QString text;
  text.reserve(qsizetype(kept.size()) * 12);
  for (const Keyed& keyed : kept) {
    if (!text.isEmpty()) text += u' ';
    appendToken(text, *keyed.entry, colorContext);
  }
  return text;
}

QList<Entry> decode(const QString& text, const ColorContext* colorContext) {
  QList<Entry> entries;
  forEachToken(text, [&](const TokenView& token) {
    Entry entry{token.partNum.toString(), token.colorID,
                token.figNum ? std::optional<QString>(token.figNum->toString()) : std::nullopt, token.quantity,
                token.isMissing};
    // A colour written in the token wins; the context is asked only when none was read.
    if (!entry.colorID) entry.colorID = onlyColor(colorContext, partKey(entry));
    entries.append(std::move(entry));
  });
  return entries;
}

std::optional<Entry> parseToken(QStringView token, const ColorContext* colorContext) {
  const auto view = parseTokenView(token);
  if (!view) return std::nullopt;
  Entry entry{view->partNum.toString(), view->colorID,
              view->figNum ? std::optional<QString>(view->figNum->toString()) : std::nullopt, view->quantity,
              view->isMissing};
  if (!entry.colorID) entry.colorID = onlyColor(colorContext, partKey(entry));
  return entry;
}

void forEachToken(QStringView text, const std::function<void(const TokenView&)>& visit) {
  // Runs of spaces give no empty pieces, so extra spaces between tokens do no harm.
  for (const QStringView piece : CSVText::trimHorizontalSpace(text).tokenize(u' ', Qt::SkipEmptyParts))
    if (const auto token = parseTokenView(piece)) visit(*token);
}

void forEachStorableToken(QStringView text, const std::function<void(const TokenView&)>& visit,
                          const std::function<void(QStringView piece)>& refused) {
  // Each piece reaches exactly one of the two callbacks, in text order, so a caller can account
  // for the whole line.
  for (const QStringView piece : CSVText::trimHorizontalSpace(text).tokenize(u' ', Qt::SkipEmptyParts)) {
    if (const auto token = readToken(piece, true))
      visit(*token);
    else
      refused(piece);
  }
}

std::optional<TokenView> parseTokenView(QStringView token) { return readToken(token, false); }

}  // namespace pellworth::PartsListCodec
