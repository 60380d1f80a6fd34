#ifndef KV_ENGINE_TEXT_NUMBERTEXT_H
#define KV_ENGINE_TEXT_NUMBERTEXT_H

#include <cstdint>
#include <string_view>

/// Strict number reading for line files, independent of the locale: the
/// whole text must be the number, apart from blanks around it.

/// A whole number: an optional sign and decimal digits, within int32.
bool readwholenumber(std::string_view text, int32_t& value);

/// A finite decimal floating-point number ("12", "-0.5", "1e3").
bool readrealnumber(std::string_view text, double& value);

#endif
