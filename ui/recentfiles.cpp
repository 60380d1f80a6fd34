/*
 * Keeps texts in order of use by rotating or inserting at the front; nothing here refreshes the
 * menus.
 */
#include "ui/recentfiles.h"

#include <algorithm>

#include "ui/runglobals.h"

std::vector<std::string> RecentFiles;

void AddRecentFile(const std::string& text)
{
  if (!ExternalMode.load())
    PushRecentFile(text);
}

void PushRecentFile(const std::string& text)
{
  auto found = std::find(RecentFiles.begin(), RecentFiles.end(), text);
  if (found == RecentFiles.end()) {
    if (RecentFiles.size() == recentfilecount)
      RecentFiles.pop_back();
    RecentFiles.insert(RecentFiles.begin(), text);
    return;
  }
  // Moving index 2 of a, b, c, d gives c, a, b, d.
  std::rotate(RecentFiles.begin(), found, found + 1);
}
