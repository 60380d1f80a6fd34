#ifndef KV_ENGINE_PRODUCT_OPERPOSITIONS_H
#define KV_ENGINE_PRODUCT_OPERPOSITIONS_H

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "engine/product/pertsink.h"

/// Operator positions: where an operator stands at a workstation. A
/// position text is the part of an operation's or a workstation's text
/// after its first '!': entries separated by '+', the list ended by ';' or
/// by the end of the text. An entry beginning with '*' means any position.
/// Names compare exactly (case matters).
///
/// The texts are only read: the parsers cut nothing in place.

inline constexpr uint32_t MAXOPERPOSITIONS = 16;   ///< distinct position names of a line
inline constexpr uint32_t anyposition = 0xFFFFFFFFu; ///< no restriction / an operator at any position

/// The position names of a line, the k-th name added owning the bit 1 << k.
class positiontable {
public:
  /// The bit of a name; 0 when it is not in the table.
  uint32_t bitof(std::string_view name) const;
  /// Adds a name with the next bit and answers the bit; 0 when 16 names
  /// exist already (nothing is added).
  uint32_t add(std::string_view name);
  uint32_t count() const { return static_cast<uint32_t>(names_.size()); }
  const std::string& name(uint32_t k) const { return names_[k]; }

private:
  std::vector<std::string> names_;
};

/// The position masks an operation can work with: its alternatives, the
/// list ended by 0. The parser makes one alternative; `anyposition` as the
/// first mask means no restriction, 0 as the first mask likewise.
struct oppositionrecord {
  uint32_t masks[2] = {0, 0};
};

/// Whether the position text lists a position other than '*'.
bool namesoperatorpositions(std::string_view text);

/// Adds every name of the position text that is not in the table yet.
/// @return the number of names added, or -1 after "Too many different
/// operator positions. Maximum is %u.\n" (style 255) when a 17th distinct
/// name is met; the names added before it stay.
int32_t collectpositions(std::string_view text, positiontable& table, pertsink* sink);

/// The operators' positions of workstation `ws` with `n` operators: entry i
/// of its position text places operator i. Entries beyond n are ignored
/// after "Too many operator positions for ws %u. Excess above %u
/// ignored.\n" (style 255). An entry "*" sets `mask` to `anyposition` and
/// the operator's bit to `anyposition`; a name not in the table yet is
/// added. Operators without an entry stand at any position.
/// @param mask out: the bits of the station's operators, or'ed
/// @param bits out, optional (empty): the bit of each of the n operators
/// @return the number of entries taken, or -1 (no message) when a name does
/// not fit into the table; `mask` and `bits` are then left as they were.
int32_t wspositions(std::string_view text, uint32_t ws, uint32_t n, positiontable& table, uint32_t& mask,
                    std::span<uint32_t> bits, pertsink* sink);

/// The position record of operation `op` from its text (empty for none).
/// Without a '!' the record's mask is `anyposition`; entries beginning with
/// '*' are passed over; every other name must be in the table.
/// @param opmask optional: the bits found are or'ed into it as well
/// @return 0, or -2 after the message "Unknown operator position '%s' for
/// op %u."; the record is then cleared and `opmask` unchanged.
int32_t oppositions(std::string_view text, oppositionrecord& record, uint32_t op, const positiontable& table,
                    uint32_t* opmask, pertsink* sink);

#endif
