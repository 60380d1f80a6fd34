#ifndef KV_HELP_HELPREQUEST_H
#define KV_HELP_HELPREQUEST_H

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "help/history.h"

/// A request to the help browser, as its text reads:
///
///     url [CR index CR [requested CR title CR location CR]...]
///
/// the URL ended by a carriage return or the end of the text; then
/// optionally the current history index in decimal and up to 255 entries
/// of three fields each (the last field may end with the text instead).
struct HelpRequest {
  std::string url;
  /// The index as it was sent, when there was one: a number of decimal
  /// digits ended by a carriage return. Any other text after the URL
  /// gives no index.
  std::optional<int> index;
  /// The entries read; a triple whose first or second field is not ended
  /// by a carriage return is not among them.
  std::vector<HistoryEntry> entries;
};

HelpRequest parsehelprequest(std::string_view text);

#endif
