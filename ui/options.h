#ifndef KV_UI_OPTIONS_H
#define KV_UI_OPTIONS_H

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

/// The reading of the command-line style arguments handed over by the host.
///
/// An argument that begins with "-" and a letter is an option; its value is
/// the rest of the argument from the third character, at most
/// `maxoptionvalue` characters. Options end at the first argument that is
/// exactly "@"; the arguments after it are GA parameter strings. Argument 0
/// is the caller's name and never an option.

/// The longest value of an option; a longer one is cut.
constexpr size_t maxoptionvalue = 128;

struct Option {
  char letter;
  std::string value;
};

/// The option that `argument` is; no value when it is none.
std::optional<Option> readoption(const std::string& argument);

/// A numeric option value: a decimal integer with an optional sign that fits
/// 32 bits; anything else (empty, trailing characters, out of range) is 0.
int32_t optionnumber(const std::string& value);

/// The index of the first argument that is exactly "@", or the count of
/// `arguments` when there is none.
size_t optionsend(const std::vector<std::string>& arguments);

#endif
