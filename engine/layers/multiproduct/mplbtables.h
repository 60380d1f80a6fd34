#ifndef KV_ENGINE_LAYERS_MULTIPRODUCT_MPLBTABLES_H
#define KV_ENGINE_LAYERS_MULTIPRODUCT_MPLBTABLES_H

#include <cstdint>
#include <vector>

#include "engine/framework/objectlimit.h"
#include "engine/linefile/linelimits.h"

/// The per-operation tables of a multi-product line, one entry per solver
/// operation. The multi-product instance fills the first three when a line
/// is loaded and prepared; the product's run set-up fills the others, and
/// without it they keep their neutral values (no zoning, no drift, no
/// sort weight, no timing of its own). Written on the run thread while no
/// search runs; read-only during a search.

extern uint8_t opoperators[MAXNBROBJ]; ///< operators the operation needs (its line-file row)
extern int8_t opfixed[MAXNBROBJ];      ///< the fixed flag of its line-file row: it never moves
extern uint32_t addlimit;              ///< candidates examined per pull round of the sliding search

/// Per operation, one byte per workstation number: non-zero where the
/// operation may go. An empty entry allows every workstation.
extern std::vector<uint8_t> zonewsok4op[MAXNBROBJ];
/// Drift role of an operation: 0 none, 3 first, 2 middle, 1 last of a chain.
extern uint8_t driftrole[MAXNBROBJ];
/// The order in which the sliding search tries candidates: descending.
extern double opsortweight[MAXNBROBJ];
/// Base work 1, optional work -1, neither 0.
extern int8_t optionalwork[MAXNBROBJ];
/// The work a run counts: 0 all, 1 base work only, -1 optional work only.
extern int8_t workmode;
/// Station times come from the product's timing, not from weighted times.
extern uint8_t pertengaged;
/// Base work and total balance are both costed.
extern uint8_t basetotalcosted;

/// Whether the run counts the work of `object`: every operation's, or,
/// when the run keeps base or optional work alone, only the operations
/// of that work; the others take no time on any station.
inline bool workcounted(uint16_t object) { return workmode == 0 || optionalwork[object] == workmode; }

/// Per operation, the workstation numbers below MAXNBWS that its zoning
/// closes, bit s % 64 of word s / 64: `zonewsok4op` as the search reads it,
/// one word in the cache instead of an entry and its bytes.
extern uint64_t zoneclosed[MAXNBROBJ][MAXNBWS / 64];

/// Whether the zoning of `object` allows the workstation numbered `station`:
/// always without a zoning entry, else only where its byte is set (a number
/// outside the entry is no workstation of the zoning).
inline bool zoningallows(uint16_t object, uint32_t station)
{
  if (station < static_cast<uint32_t>(MAXNBWS))
    return (zoneclosed[object][station / 64u] >> (station % 64u) & 1u) == 0;
  return zonewsok4op[object].empty();
}

/// Makes `zoneclosed` again from `zonewsok4op`: every change of the
/// zonings ends with it.
void refreshzoning();

/// Frees every entry of `zonewsok4op`.
void freezoning();

#endif
