#ifndef KV_BRIDGE_TEXTNUMBERS_H
#define KV_BRIDGE_TEXTNUMBERS_H

#include <cstdint>
#include <string_view>

/// Numbers at the start of a request text, read the way atoi and atof read
/// them but without regard to the locale (the Java process may have set one
/// whose decimal mark is a comma) and without undefined results. Leading
/// white space is passed over, as they pass over it.

/// An optional sign and decimal digits; 0 without digits. A number beyond
/// the int32 range becomes the nearest int32 limit.
int32_t leadinginteger(std::string_view text);

/// Whether the text begins with a number `leadinginteger` reads: digits,
/// or a sign and digits.
bool beginswithinteger(std::string_view text);

/// Whether the word at the start of the text (up to the first white space
/// or the end) is, whole, an optional sign and decimal digits. A field of
/// blank-separated words holds an integer when this holds for it; "3x",
/// "x" and an empty word hold none.
bool wordisinteger(std::string_view text);

/// Whether the word at the start of the text is, whole, a number that
/// `leadingdecimal` reads.
bool wordisdecimal(std::string_view text);

/// An optional sign and a decimal number ("12", "1.5", "2e3", "inf",
/// "nan"); 0 without one, NaN when it lies beyond the range of a double.
double leadingdecimal(std::string_view text);

/// The double as a float, an infinity of its sign beyond the float range
/// (where a plain conversion is undefined); NaN stays NaN.
float narrowed(double value);

#endif
