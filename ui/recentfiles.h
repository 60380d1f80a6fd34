#ifndef KV_UI_RECENTFILES_H
#define KV_UI_RECENTFILES_H

#include <cstddef>
#include <string>
#include <vector>

/// The recent files: entry 1 (the newest) first, at most `recentfilecount`.
/// An entry's text is a path, or a path tagged ".POP " (a population file)
/// or ".DTA " (a data file) in front, as bytes in the encoding of file
/// names, kept whole. The File menu and the wizard's popup show them.
///
/// Thread: window thread.

inline constexpr size_t recentfilecount = 9;

extern std::vector<std::string> RecentFiles;

/// Puts `text` at the top of the recent files: an entry of the same text
/// (compared exactly) moves up to it, the others one place down; with
/// every entry in use the oldest is dropped. Nothing in external mode,
/// where the file commands are gone.
void AddRecentFile(const std::string& text);

/// The same without the external-mode test: the list the layout file
/// keeps survives a session in external mode.
void PushRecentFile(const std::string& text);

#endif
