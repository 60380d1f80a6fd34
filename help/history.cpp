/*
 * Keeps the visited pages and moves among them in two phases: `back` and `forward` only record a
 * step count, and `complete` later applies it or, with none recorded, appends the page. At most
 * one of the two counts is above zero, since setting one clears the other.
 */
#include "help/history.h"

#include <utility>

std::string HelpHistory::back(int k)
{
  // From entry 5, k = 3 gives 1, while k = 4 gives 0, which is refused without touching an earlier
  // mark.
  const int target = current_ - k - 1;
  if (k < 0 || target < 1)
    return {};
  backsteps_ = k + 1;
  forwardsteps_ = 0;
  return entry(target).location;
}

std::string HelpHistory::forward(int k)
{
  const int target = current_ + k + 1;
  if (k < 0 || target > count())
    return {};
  forwardsteps_ = k + 1;
  backsteps_ = 0;
  return entry(target).location;
}

void HelpHistory::cancelmove()
{
  backsteps_ = 0;
  forwardsteps_ = 0;
}

void HelpHistory::complete(const HistoryEntry& page, bool fromrequest)
{
  if (backsteps_ > 0) {
    current_ -= backsteps_;
  } else if (forwardsteps_ > 0) {
    current_ += forwardsteps_;
  } else {
    // At entry 2 of 5, a followed link cuts entries 3 to 5 and becomes entry 3; a requested page
    // becomes entry 6.
    if (!fromrequest)
      entries_.resize(static_cast<size_t>(current_));
    if (count() >= capacity)
      entries_.erase(entries_.begin());
    entries_.push_back(page);
    current_ = count();
  }
  cancelmove();
}

bool HelpHistory::replace(int index, std::vector<HistoryEntry> entries)
{
  const int read = static_cast<int>(entries.size());
  if (index < 1 || index > read || read > capacity)
    return false;
  entries_ = std::move(entries);
  current_ = index;
  cancelmove();
  return true;
}

std::string HelpHistory::label(int index) const
{
  const HistoryEntry& page = entry(index);
  return page.title == untitled ? page.requested : page.title;
}

std::vector<std::string> HelpHistory::backchoices() const
{
  std::vector<std::string> result;
  for (int index = current_ - 1; index >= 1; --index)
    result.push_back(label(index));
  return result;
}

std::vector<std::string> HelpHistory::forwardchoices() const
{
  std::vector<std::string> result;
  for (int index = current_ + 1; index <= count(); ++index)
    result.push_back(label(index));
  return result;
}

std::string HelpHistory::text() const
{
  std::string result = std::to_string(current_) + "\r";
  for (const HistoryEntry& page : entries_)
    result += page.requested + "\r" + page.title + "\r" + page.location + "\r";
  return result;
}
