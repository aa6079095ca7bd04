/*
 * Pins down the text form of a parts list in both directions: encode turns entries into
 * space-separated tokens in sort key order, and decode, forEachToken and forEachStorableToken read
 * them back, the last one more strictly. A token runs from the missing mark through count, figure
 * and part number to colour, as in !2xfig-1>973pr1/15. Later tests add a colour context, which
 * writing and reading must share, and EncodablePartsList, which splits entries into present and
 * missing and gives the same text.
 */
#include "CollectionFiles/EncodablePartsList.h"
#include "CollectionFiles/PartsListCodec.h"

#include "QtPrinters.h"

#include <gtest/gtest.h>

namespace pellworth {

namespace PartsListCodec {
// gtest finds this by argument-dependent lookup, so it has to stand in the namespace of Entry. The
// count is printed even when it is 1, and an absent colour as a dash: 1x3001/- where encode writes
// just 3001.
void PrintTo(const Entry& e, std::ostream* os) {
  *os << (e.isMissing ? "!" : "") << e.quantity << "x" << (e.figNum ? e.figNum->toStdString() + ">" : "")
      << e.partNum.toStdString() << "/" << (e.colorID ? std::to_string(*e.colorID) : "-");
}
}  // namespace PartsListCodec

namespace {

using PartsListCodec::Entry;
using Entries = QList<Entry>;

Entry part(const QString& number, std::optional<int> color, int quantity = 1, bool missing = false,
           std::optional<QString> fig = std::nullopt) {
  // Entry takes the figure before the quantity, while the parameters put it last so that most
  // calls can leave it out.
  return Entry{number, color, fig, quantity, missing};
}

struct EncodeCase {
  const char* name;
  Entries entries;
  const char* text;
};

TEST(PartsListCodec, EncodesTokensInKeyOrder) {
  // Key order is not the order of the finished tokens: '/' sorts before '0', so sorting the tokens
  // would put 3001/4 before 30010/4, yet 30010/4 must come first. Colours compare as text too, so
  // 15 precedes 4.
  const EncodeCase cases[] = {
      {"empty", {}, ""},
      {"only zero and negative counts", {part("3001", 4, 0), part("3002", 4, -2)}, ""},
      {"one piece has no count", {part("3023", 1)}, "3023/1"},
      {"twelve pieces", {part("3001", 4, 12)}, "12x3001/4"},
      {"missing figure part", {part("973pr1", 15, 2, true, "fig-000001")}, "!2xfig-000001>973pr1/15"},
      {"colour compared as text", {part("3001", 4), part("3001", 15)}, "3001/15 3001/4"},
      {"part numbers compared as text", {part("3001", 4), part("30010", 4)}, "30010/4 3001/4"},
      {"set parts before figure parts", {part("1", 1, 1, false, "fig-1"), part("3001", 4)}, "3001/4 fig-1>1/1"},
      {"equal entries stay two tokens", {part("3001", 4, 2), part("3001", 4, 2)}, "2x3001/4 2x3001/4"},
      {"no colour", {part("3002", std::nullopt)}, "3002"},
  };
  for (const auto& c : cases) EXPECT_EQ(PartsListCodec::encode(c.entries), QString(c.text)) << c.name;
}

// The order is that of the sortKey texts, whatever the pieces: numbers that are prefixes of
// others, colours compared as text, figure parts, absent colours, negative and large numbers.
TEST(PartsListCodec, EncodesInSortKeyOrderForEveryMixOfPieces) {
  // An empty figure number is a value of its own, distinct from no figure. Five figures, seven
  // numbers and nine colours give 315 combinations.
  const QList<std::optional<QString>> figs = {std::nullopt, QString(""), QString("fig-1"), QString("fig-10"),
                                              QString("fig")};
  // These sit at the edges of character order: ':' directly follows '9', the space precedes '0',
  // and é lies outside ASCII.
  const QStringList parts = {"3001", "30010", "3001a", "3001:", "300", "3001 ", "é1"};
  // The smallest int is written as a subtraction because the literal 2147483648 does not fit an
  // int.
  const QList<std::optional<int>> colors = {std::nullopt, 0, 1, 15, 4, -1, 2147483647, -2147483647 - 1, 150};
  Entries entries;
  int n = 0;
  for (const auto& fig : figs)
    for (const auto& number : parts)
      for (const auto& color : colors) entries.append(part(number, color, 1 + (n++ % 3), false, fig));
  // A fixed shuffle, so that stable order among equal keys is checked too.
  for (qsizetype i = 0; i < entries.size(); ++i) std::swap(entries[i], entries[(i * 7919) % entries.size()]);
  // Twenty entries occur a second time, far from their first place, which makes 335 entries with
  // repeated keys.
  entries += entries.mid(0, 20);

  Entries expected = entries;
  // The reference order comes from comparing the sortKey texts themselves, so encode must agree
  // with sortKey however it sorts.
  std::stable_sort(expected.begin(), expected.end(), [](const Entry& a, const Entry& b) {
    return PartsListCodec::sortKey(a) < PartsListCodec::sortKey(b);
  });
  QStringList tokens;
  // A lone entry leaves nothing to order. Counts here run from 1 to 3, so no token is empty and
  // the join gives single spaces.
  for (const Entry& entry : expected) tokens.append(PartsListCodec::encode({entry}));
  EXPECT_EQ(PartsListCodec::encode(entries), tokens.join(' '));
}

// A reader that stores counts refuses a number it would otherwise misread as part of the part
// number, or as no colour, and hands every refused piece back.
TEST(PartsListCodec, StorableTokensRefuseNumbersNoCountOrColourHolds) {
  const struct {
    const char* piece;
    // The limit is that of int: 2147483647 is taken, 2147483648 refused. Of the negative colours
    // tried, -1 passes and -4 does not. A colour that is no number at all, as in 3001/abc, reads
    // as absent instead of being refused.
    std::optional<Entry> token;  // none: refused
  } cases[] = {
      {"99999999999x3001/4", std::nullopt},
      {"2147483648x3003/4", std::nullopt},
      {"-3x3001/4", std::nullopt},
      {"0x3001/4", std::nullopt},
      {"3001/-4", std::nullopt},
      {"3001/99999999999", std::nullopt},
      {"/4", std::nullopt},
      {"!", std::nullopt},
      {"2147483647x3001/4", part("3001", 4, 2147483647)},
      {"+2x3001/0", part("3001", 0, 2)},
      {"78c12/-1", part("78c12", -1)},  // the catalog's unknown colour
      {"3001/abc", part("3001", std::nullopt)},
      {"x3001", part("x3001", std::nullopt)},
      {"!2xfig-000001>973pr1/15", part("973pr1", 15, 2, true, "fig-000001")},
  };
  for (const auto& c : cases) {
    Entries read;
    QStringList refused;
    PartsListCodec::forEachStorableToken(
        QString::fromUtf8(c.piece),
        [&](const PartsListCodec::TokenView& token) {
          // The token's views point into text that lives only until this call ends, so the entry
          // takes copies.
          read.append({token.partNum.toString(), token.colorID,
                       token.figNum ? std::optional<QString>(token.figNum->toString()) : std::nullopt, token.quantity,
                       token.isMissing});
        },
        [&](QStringView piece) { refused.append(piece.toString()); });
    // Each piece must reach exactly one of the two callbacks, so both lists are compared, the
    // empty one included.
    EXPECT_EQ(read, c.token ? Entries{*c.token} : Entries{}) << c.piece;
    EXPECT_EQ(refused, c.token ? QStringList{} : QStringList{c.piece}) << c.piece;
  }
}

TEST(PartsListCodec, DecodesTokens) {
  // A token without a part number vanishes, whatever else it holds. A zero is no count, so 0x3001
  // stays whole as a part number, and the last slash starts the colour: a/b/4 is part a/b in
  // colour 4. A leading > gives an empty figure number, not an absent one.
  const struct {
    const char* text;
    Entries entries;
  } cases[] = {
      {"", {}},
      {" \t ", {}},
      {"  2x3001/4   3002  ", {part("3001", 4, 2), part("3002", std::nullopt)}},
      {"!", {}},
      {"/4", {}},
      {"3x", {}},
      {"fig-000001>", {}},
      {"x3001", {part("x3001", std::nullopt)}},
      {"0x3001", {part("0x3001", std::nullopt)}},
      {"2x3001/abc", {part("3001", std::nullopt, 2)}},
      {"3001/", {part("3001", std::nullopt)}},
      {"a/b/4", {part("a/b", 4)}},
      {">3001", {part("3001", std::nullopt, 1, false, "")}},
      {"!2xfig-000001>973pr1/15", {part("973pr1", 15, 2, true, "fig-000001")}},
      // A count or colour beyond 32 bits cannot be stored: the token is dropped, the colour absent.
      {"99999999999x3001/4 3002/99999999999", {part("3002", std::nullopt)}},
      {"3001/4\t3002", {part("3001", std::nullopt)}},  // only the space separates: "4\t3002" is no colour
  };
  for (const auto& c : cases) {
    EXPECT_EQ(PartsListCodec::decode(c.text), c.entries) << c.text;
    // Read as views, the tokens are the same.
    const QString text = QString::fromUtf8(c.text);
    Entries viewed;
    PartsListCodec::forEachToken(text, [&](const PartsListCodec::TokenView& token) {
      viewed.append({token.partNum.toString(), token.colorID,
                     token.figNum ? std::optional<QString>(token.figNum->toString()) : std::nullopt, token.quantity,
                     token.isMissing});
    });
    EXPECT_EQ(viewed, c.entries) << c.text;
  }
}

TEST(PartsListCodec, ColourContextLeavesOutOnlyTheColourReadingGivesBack) {
  // The context collects the colours seen for each part number: 3001 has only 4, 3023 has both 1
  // and 7, and 3004, seen without a colour, gets no entry.
  const auto context = PartsListCodec::buildColorContext(
      {part("3001", 4), part("3001", 4, 3), part("3023", 1), part("3023", 7), part("3004", std::nullopt)});
  EXPECT_EQ(context.at("3001"), QSet<int>{4});
  EXPECT_EQ(context.at("3023"), (QSet<int>{1, 7}));
  EXPECT_FALSE(context.contains("3004"));

  const Entries entries{part("3001", 4, 2), part("3023", 7), part("3001", 5)};
  // Only 3001 in colour 4 can drop its colour. 3023 has two candidates, so leaving out the 7 would
  // make it unreadable.
  const QString text = PartsListCodec::encode(entries, &context);
  // 3001 in colour 5 is not the context's only colour, so it keeps its colour.
  EXPECT_EQ(text, "2x3001 3001/5 3023/7");
  // Reading fills the 4 back in for the bare 3001. The entries return in key order, not in the
  // order they were given.
  EXPECT_EQ(PartsListCodec::decode(text, &context), (Entries{part("3001", 4, 2), part("3001", 5), part("3023", 7)}));
}

TEST(PartsListCodec, FigurePartsNeverTakeASetPartsColour) {
  const auto context = PartsListCodec::buildColorContext({part("973pr1", 15)});
  EXPECT_EQ(PartsListCodec::encode({part("973pr1", 15, 1, false, "fig-1")}, &context), "fig-1>973pr1/15");
  // The context knows 973pr1 as a set part in 15, but under a figure the missing colour stays
  // absent, which is why encode wrote it out above.
  EXPECT_EQ(PartsListCodec::decode("fig-1>973pr1", &context),
            (Entries{part("973pr1", std::nullopt, 1, false, "fig-1")}));
  EXPECT_EQ(PartsListCodec::decode("973pr1", &context), (Entries{part("973pr1", 15)}));
  // A view gives the colour only as written.
  PartsListCodec::forEachToken(u"973pr1",
                               [](const PartsListCodec::TokenView& token) { EXPECT_EQ(token.colorID, std::nullopt); });
}

TEST(EncodablePartsList, RepresentationAndCounts) {
  EXPECT_EQ(EncodablePartsList().representation(), EncodablePartsList::Representation::present);
  EXPECT_TRUE(EncodablePartsList().isEmpty());
  const auto missing = EncodablePartsList::fromMissing({part("3001", 4)});
  EXPECT_EQ(missing.representation(), EncodablePartsList::Representation::missing);
  EXPECT_TRUE(missing.entries().first().isMissing);
  // The list an entry is passed in decides whether it is missing, not its own flag: the 3001
  // marked missing comes back present, the unmarked 3002 missing.
  const EncodablePartsList mixed({part("3001", 4, 2, true)}, {part("3002", 1)});
  EXPECT_EQ(mixed.representation(), EncodablePartsList::Representation::mixed);
  EXPECT_EQ(mixed.presentParts(), Entries{part("3001", 4, 2)});
  EXPECT_EQ(mixed.missingParts(), Entries{part("3002", 1, 1, true)});

  const EncodablePartsList withZero({part("3001", 4, 0), part("3002", 1, 3)}, {});
  // count() is the number of entries, not of pieces, and includes the one with quantity 0. That
  // entry disappears only in the encoded text.
  EXPECT_EQ(withZero.count(), 2);
  EXPECT_EQ(withZero.encoded(), "3x3002/1");
  EXPECT_EQ(mixed.encoded(), "2x3001/4 !3002/1");
  EXPECT_EQ(EncodablePartsList(mixed.encoded(), nullptr), mixed);
}

}  // namespace
}  // namespace pellworth
