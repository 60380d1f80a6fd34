#ifndef KV_ENGINE_LAYERS_MULTIPRODUCT_WORKKINDS_H
#define KV_ENGINE_LAYERS_MULTIPRODUCT_WORKKINDS_H

#include <cstdint>

/// Kinds of work of operations and workstations:
///
///     kind  meaning                  mask
///     0     manual                   1
///     1     robotized                6
///     2     automated                6
///     3     manual or robotized      7
///     4     manual or automated      7
///     5     robotized or automated   6
///     6     any (a station: undecided) 7
///
/// Kinds 0 to 2 are also the time columns of an operation (manual,
/// robotized, automated time). Robotized and automated work may share a
/// station; manual work only a station that allows manual work.

inline constexpr uint8_t kindundecided = 6;
inline constexpr uint8_t kindcount = 7;

/// The compatibility mask of a kind; 0 for a number that is no kind.
inline uint8_t kindmask(uint8_t kind)
{
  static constexpr uint8_t masks[kindcount] = {1, 6, 6, 7, 7, 6, 7};
  return kind < kindcount ? masks[kind] : 0;
}

/// Whether an operation of kind `opkind` may work on a station of kind
/// `stationkind`: both are kinds and their masks share a bit.
inline bool kindcompatible(uint8_t opkind, uint8_t stationkind)
{
  return (kindmask(opkind) & kindmask(stationkind)) != 0;
}

/// Turns an open kind into a time column by one draw from `state`: 3 gives
/// 0 or 1, 4 gives 0 or 2, 5 gives 1 or 2, 6 the draw modulo 3; 0 to 2
/// (and numbers that are no kind) are answered unchanged.
uint8_t resolvekind(uint8_t kind, uint32_t& state);

/// The time column an operation of kind `opkind` takes on a station whose
/// column is `stationcolumn` (0 to 2): the manual time on a manual station;
/// on a robotized station the robotized time for kinds 1, 3, 5 and 6, else
/// the automated time; on an automated station the automated time for
/// kinds 2, 4, 5 and 6, else the robotized time. On a station not yet
/// decided (a column above 2) the lowest column of the operation's own
/// kind.
inline uint8_t opcolumn(uint8_t opkind, uint8_t stationcolumn)
{
  switch (stationcolumn) {
  case 0: return 0;
  case 1: return opkind == 1 || opkind == 3 || opkind == 5 || opkind == 6 ? 1 : 2;
  case 2: return opkind == 2 || opkind == 4 || opkind == 5 || opkind == 6 ? 2 : 1;
  default:
    // The lowest column of the operation's own kind.
    if (opkind <= 2)
      return opkind;
    return opkind == 5 ? 1 : 0;
  }
}

#endif
