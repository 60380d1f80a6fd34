/*
 * Drives HelpHistory and parsehelprequest without a window, by playing short scripts of page
 * visits and comparing entries, current index, picker lists and published text with expected
 * values. A move takes two steps: back() or forward() answers the location to load, then
 * complete() confirms the move or cancelmove() drops it. The request tests parse a text of fields
 * separated by carriage returns, offer its index and entries to replace(), and then complete the
 * requested page. Each table row starts with a history of its own, so rows cannot influence one
 * another.
 */
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "help/helprequest.h"
#include "help/history.h"

namespace {

// A page named X: requested "X", located at "at-X", titled "Title X", or
// "Untitled Document" when its name begins with "u".
HistoryEntry page(const std::string& name)
{
  // Searching backwards from position 0 can only match at the start, so this is a prefix test:
  // "ub" is untitled, while "bu" would be "Title bu".
  return {name, name.rfind('u', 0) == 0 ? HelpHistory::untitled : "Title " + name, "at-" + name};
}

// Plays a script of words on the history: "nX" a link to the new page X
// completes, "qX" the page X arrives by a request, "bK" / "fK" a move of
// K + 1 entries back / forward whose page completes, "xK" / "yK" such a
// move that is refused (forgotten), "N*X" N new pages X1..XN. Answers the locations
// the moves asked for, in order.
std::vector<std::string> play(HelpHistory& history, const std::string& script)
{
  std::vector<std::string> asked;
  std::istringstream words(script);
  for (std::string word; words >> word;) {
    const std::string rest = word.substr(1);
    // "255*p" becomes the links p1 to p255. They complete as links, not requests, so after a move
    // back they would cut the forward entries.
    if (const size_t star = word.find('*'); star != std::string::npos) {
      const int n = std::stoi(word.substr(0, star));
      for (int i = 1; i <= n; ++i)
        history.complete(page(word.substr(star + 1) + std::to_string(i)), false);
    } else if (word[0] == 'n' || word[0] == 'q') {
      // The flag tells a request from a link: after the same moves a link drops the entries ahead,
      // while a request is put behind them.
      history.complete(page(rest), word[0] == 'q');
    } else if (word[0] == 'b' || word[0] == 'f') {
      // K counts from 0 like a picker row: on entry 4, "b1" goes back two entries to entry 2 and
      // records "at-b".
      asked.push_back(word[0] == 'b' ? history.back(std::stoi(rest)) : history.forward(std::stoi(rest)));
      // Completing a pending move only changes the current index. None of the fields of "ignored"
      // may turn up in the entries, which the expected titles and locations would show.
      history.complete(page("ignored"), false);
    } else if (word[0] == 'x' || word[0] == 'y') {
      asked.push_back(word[0] == 'x' ? history.back(std::stoi(rest)) : history.forward(std::stoi(rest)));
      // Without this the move would stay pending and the next completed page would be taken for
      // its target instead of a new entry.
      history.cancelmove();
    }
  }
  return asked;
}

std::vector<std::string> requested(const HelpHistory& history)
{
  std::vector<std::string> result;
  // Entries are numbered from 1, so the loop includes count() itself; an empty history gives an
  // empty list.
  for (int i = 1; i <= history.count(); ++i)
    result.push_back(history.entry(i).requested);
  return result;
}

using Names = std::vector<std::string>;

TEST(HelpHistoryTest, PagesMovesAndPickers)
{
  struct Case {
    const char* name;
    const char* script;
    // Counted from 1; 0 stands for an empty history.
    int current;
    Names entries;
    Names asked;
    // Nearest entry first, so a row number is the K of a move: on entry 5 of a to e the list is d,
    // c, b, a, and "b2" picks b.
    Names backchoices;
    Names forwardchoices;
  };
  // The second and third scripts differ in one letter. Both stand on entry 2 of 4 after "b1"; the
  // link "ne" drops c and d and becomes entry 3, while the request "qe" keeps them and becomes
  // entry 5.
  const std::vector<Case> cases = {
      {"nothing visited", "", 0, {}, {}, {}, {}},
      {"pages in order", "na nb nc", 3, {"a", "b", "c"}, {}, {"Title b", "Title a"}, {}},
      {"back two then a link cuts the forward entries", "na nb nc nd b1 ne", 3, {"a", "b", "e"}, {"at-b"},
       {"Title b", "Title a"}, {}},
      {"back two then a request keeps them", "na nb nc nd b1 qe", 5, {"a", "b", "c", "d", "e"}, {"at-b"},
       {"Title d", "Title c", "Title b", "Title a"}, {}},
      {"back one, forward one", "na nb nc b0 f0", 3, {"a", "b", "c"}, {"at-b", "at-c"}, {"Title b", "Title a"}, {}},
      {"the pickers go several entries at once", "na nb nc nd ne b2", 2, {"a", "b", "c", "d", "e"}, {"at-b"},
       {"Title a"}, {"Title c", "Title d", "Title e"}},
      {"forward picker from the first", "na nb nc nd b2 f2", 4, {"a", "b", "c", "d"}, {"at-a", "at-d"},
       {"Title c", "Title b", "Title a"}, {}},
      {"untitled pages are listed by their URL", "nua nb nuc b1", 1, {"ua", "b", "uc"}, {"at-ua"}, {},
       {"Title b", "uc"}},
      {"a refused move leaves the index, the next page is new", "na nb nc x0 nd", 4, {"a", "b", "c", "d"},
       {"at-b"}, {"Title c", "Title b", "Title a"}, {}},
      {"moves beyond the ends ask for nothing", "na nb x1 y0", 2, {"a", "b"}, {"", ""}, {"Title a"}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    HelpHistory history;
    const Names asked = play(history, c.script);
    EXPECT_EQ(history.current(), c.current);
    EXPECT_EQ(asked, c.asked);
    EXPECT_EQ(requested(history), c.entries);
    EXPECT_EQ(history.backchoices(), c.backchoices);
    EXPECT_EQ(history.forwardchoices(), c.forwardchoices);
    // The buttons' state has to agree with the lists: a move is possible exactly when its picker
    // has something to offer.
    EXPECT_EQ(history.canback(), !c.backchoices.empty());
    EXPECT_EQ(history.canforward(), !c.forwardchoices.empty());
  }
}

// At the limit each entry moves down by one, so entry 1 is p2 and entry 254 is p255. The new page
// takes place 255 and both count and current index stay at 255.
TEST(HelpHistoryTest, The256thPageDropsTheOldest)
{
  HelpHistory history;
  play(history, "255*p");
  EXPECT_EQ(history.count(), 255);
  play(history, "nlast");
  EXPECT_EQ(history.count(), 255);
  EXPECT_EQ(history.current(), 255);
  EXPECT_EQ(history.entry(1).requested, "p2");
  EXPECT_EQ(history.entry(254).requested, "p255");
  EXPECT_EQ(history.entry(255).requested, "last");
}

// The text is the current index followed by requested text, title and location of each entry,
// every field ended by a carriage return. Entries ahead of the current one are published too:
// after "b0" the index is 1 and "ub" still follows.
TEST(HelpHistoryTest, PublishedText)
{
  HelpHistory history;
  EXPECT_EQ(history.text(), "0\r");
  play(history, "na nub b0");
  EXPECT_EQ(history.text(), "1\ra\rTitle a\rat-a\rub\rUntitled Document\rat-ub\r");
}

// A request after the pages "a" and "b": what it holds, and the history
// once its own page "p" has completed.
TEST(HelpRequestTest, IndexAndEntries)
{
  struct Case {
    const char* name;
    std::string text;
    std::string url;
    int index; // -1: none
    // Complete entries parsed, counted even when the index turns out not to fit them.
    size_t entries;
    Names after;
    int current;
  };
  // An index is accepted from 1 up to the number of complete triples. The last location may lack
  // its carriage return, but "y\rTy" is no triple, so index 2 then has one entry and is refused.
  // When the index itself cannot be read, no entries are read either.
  const std::vector<Case> cases = {
      {"the URL alone", "p", "p", -1, 0, {"a", "b", "p"}, 3},
      {"the URL and its carriage return", "p\r", "p", -1, 0, {"a", "b", "p"}, 3},
      {"a valid index replaces the history", "p\r2\rx\rTx\rLx\ry\rTy\rLy\rz\rTz\rLz", "p", 2, 3,
       {"x", "y", "z", "p"}, 4},
      {"the index may be the last entry", "p\r1\rx\rTx\rLx\r", "p", 1, 1, {"x", "p"}, 2},
      {"an index above the entries read", "p\r3\rx\rTx\rLx\ry\rTy\rLy\r", "p", 3, 2, {"a", "b", "p"}, 3},
      {"an index counting an unended triple", "p\r2\rx\rTx\rLx\ry\rTy", "p", 2, 1, {"a", "b", "p"}, 3},
      {"index 0", "p\r0\rx\rTx\rLx\r", "p", 0, 1, {"a", "b", "p"}, 3},
      {"a negative index", "p\r-1\rx\rTx\rLx\r", "p", -1, 0, {"a", "b", "p"}, 3},
      {"an index that is no number", "p\r1x\rx\rTx\rLx\r", "p", -1, 0, {"a", "b", "p"}, 3},
      {"an index without its carriage return", "p\r1", "p", -1, 0, {"a", "b", "p"}, 3},
      {"a huge index", "p\r99999999999\rx\rTx\rLx\r", "p", -1, 0, {"a", "b", "p"}, 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const HelpRequest request = parsehelprequest(c.text);
    EXPECT_EQ(request.url, c.url);
    EXPECT_EQ(request.index.value_or(-1), c.index);
    EXPECT_EQ(request.entries.size(), c.entries);
    HelpHistory history;
    play(history, "na nb");
    // Kept to show that a refused replacement leaves the history wholly untouched, not half
    // changed.
    const std::string before = history.text();
    const bool replaced = request.index && history.replace(*request.index, request.entries);
    if (!replaced) {
      EXPECT_EQ(history.text(), before);
    }
    // The page arrives as a request, so it goes behind all entries: with x, y, z and index 2 it
    // becomes entry 4 and z survives.
    history.complete(page("p"), true);
    EXPECT_EQ(requested(history), c.after);
    EXPECT_EQ(history.current(), c.current);
  }
}

TEST(HelpRequestTest, FieldsOfTheEntries)
{
  // The second location ends with the text instead of a carriage return and still has to be
  // complete.
  const HelpRequest request = parsehelprequest("p\r1\rx\rTx\rLx\ry\rTy\rLy");
  ASSERT_EQ(request.entries.size(), 2u);
  EXPECT_EQ(request.entries[0], (HistoryEntry{"x", "Tx", "Lx"}));
  EXPECT_EQ(request.entries[1], (HistoryEntry{"y", "Ty", "Ly"}));
  // No more than the capacity is read.
  std::string many = "p\r1\r";
  // More triples than a history keeps, so the parser has to stop by itself.
  for (int i = 0; i < 300; ++i)
    many += "u\rt\rl\r";
  EXPECT_EQ(parsehelprequest(many).entries.size(), static_cast<size_t>(HelpHistory::capacity));
}

} // namespace
