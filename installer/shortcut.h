#ifndef KV_INSTALLER_SHORTCUT_H
#define KV_INSTALLER_SHORTCUT_H

#include <optional>
#include <string>
#include <sys/types.h>

/// A value of the string type of a desktop entry: the backslash doubled.
/// No value when the text holds a control character, which no value can.
std::optional<std::string> desktopstring(const std::string& text);

/// One argument of an Exec key as it stands in the file: in double quotes
/// when it holds a reserved character, with '"', '`', '$' and '\' escaped
/// inside them, '%' doubled, and then written as a string value. No value
/// when the text holds a control character.
std::optional<std::string> desktopexecargument(const std::string& argument);

/// Creates the shortcut `linkfile`, a desktop entry of an application that
/// starts the program `target` (without arguments) in `workingfolder`, with
/// `description` as its comment and `iconfile` as its icon (both may be
/// empty), with the permission bits `mode`. The file is written under a
/// temporary name and renamed. Answers 0, or the error (an errno value;
/// EINVAL for a text that no entry can hold).
int makeshortcut(const std::string& target, const std::string& linkfile, const std::string& description,
                 const std::string& workingfolder, const std::string& iconfile, mode_t mode);

#endif
