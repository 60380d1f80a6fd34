#ifndef KV_ENGINE_GRAPHICS_CHARTCOLOURS_H
#define KV_ENGINE_GRAPHICS_CHARTCOLOURS_H

#include <cstdint>
#include <span>

/// The colours the charts share (COLORREF words): the pen and brush of
/// each kind of work, and the colours of the line's links.

struct kindcolours {
  uint32_t pen, brush;
};
inline constexpr kindcolours manualcolours{0x7F0000, 0xFF2020};
inline constexpr kindcolours robotcolours{0x505050, 0x909090};
inline constexpr kindcolours automatcolours{0x303030, 0x707070};

/// The colours of the parts that a block of work of `kind` (`workkind`)
/// is split into, left to right: one part for one kind, two for a pair of
/// kinds, manual, automated and robotized for any kind; none for a value
/// that names no kind.
std::span<const kindcolours> kindparts(int32_t kind);

/// The colour of link `link` in the line file's link table; red for a
/// number outside the table (or without one).
uint32_t linkcolour(int64_t link);

#endif
