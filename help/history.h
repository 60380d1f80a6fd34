#ifndef KV_HELP_HISTORY_H
#define KV_HELP_HISTORY_H

#include <string>
#include <vector>

/// One visited page: the URL that was asked for, the title the page gave
/// and the address the view reports once the page is complete.
struct HistoryEntry {
  std::string requested;
  std::string title;
  std::string location;
  friend bool operator==(const HistoryEntry&, const HistoryEntry&) = default;
};

/// The help browser's own history of visited pages, with Back, Forward and
/// the pickers. Entries are numbered from 1; index 0 means none is current.
///
/// A move (Back, Forward, a picker) only marks its steps and answers the
/// address to go to: the current index changes when that page completes,
/// so a move whose page never arrives leaves the history as it was.
class HelpHistory {
public:
  static constexpr int capacity = 255;
  /// A page with this title is listed by its requested URL in the pickers.
  static constexpr const char* untitled = "Untitled Document";

  int count() const { return static_cast<int>(entries_.size()); }
  int current() const { return current_; }
  /// Entry `index` (1 to count).
  const HistoryEntry& entry(int index) const { return entries_.at(static_cast<size_t>(index - 1)); }

  bool canback() const { return current_ >= 2; }
  bool canforward() const { return current_ < count(); }

  /// Marks a move of k + 1 entries back (k = 0: the previous page) and
  /// answers the location of that entry; empty when there is none.
  std::string back(int k = 0);
  /// The same forward.
  std::string forward(int k = 0);
  /// Forgets a marked move (its navigation was refused or replaced).
  void cancelmove();

  /// A page has completed. After a marked move the current index moves by
  /// its steps. Otherwise the page is a new entry: unless it came by a
  /// request, the entries after the current one are cut first; at the
  /// capacity the oldest entry is dropped. The new entry becomes current.
  void complete(const HistoryEntry& page, bool fromrequest);

  /// Replaces the whole history with `entries` and `index`, when
  /// 1 <= index <= the number of entries (at most the capacity); answers
  /// false and changes nothing otherwise. Any marked move is forgotten.
  bool replace(int index, std::vector<HistoryEntry> entries);

  /// The labels of the back picker, nearest first (current - 1 down to 1),
  /// and of the forward picker (current + 1 up to count).
  std::vector<std::string> backchoices() const;
  std::vector<std::string> forwardchoices() const;

  /// The published form: the current index in decimal and a carriage
  /// return, then for each entry its requested URL, title and location,
  /// each followed by a carriage return.
  std::string text() const;

private:
  std::string label(int index) const;

  std::vector<HistoryEntry> entries_;
  int current_ = 0;
  int backsteps_ = 0;
  int forwardsteps_ = 0;
};

#endif
