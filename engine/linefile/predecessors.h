#ifndef KV_ENGINE_LINEFILE_PREDECESSORS_H
#define KV_ENGINE_LINEFILE_PREDECESSORS_H

#include <cstdint>
#include <string_view>
#include <vector>

class orgfileclass;

/// Reads a precedence text (numbers, each followed by ';') into a sorted
/// list without repeated numbers. Blanks around a number and empty pieces
/// are passed over.
/// @return false when a piece is no operation number below `nops`; the
/// list then holds what was read before it.
bool readprecedencetext(std::string_view text, int32_t nops, std::vector<uint16_t>& list);

/// Fills the record's predecessor list area (`predbuffer`, `predcount`,
/// `preddirect`) for operation n of the line file: the sorted numbers of
/// its precedence text (the direct count), then, for a fixed operation
/// placed on a station by the OPERATION STATION TABLE that has no
/// predecessor on its own station, the fixed operations of the nearest
/// lower station that holds any operation.
/// @return false when the precedence text holds a number that is no
/// operation of the record.
bool buildpredlist(orgfileclass& record, int32_t n);

/// The same list for operation n into `list`, with the count of the
/// entries from the precedence text in `direct`; the record is only read.
bool predecessorsof(const orgfileclass& record, int32_t n, std::vector<uint16_t>& list, int32_t& direct);

/// Looks for fixed stations that contradict the precedences: a cycle of the
/// lists above that runs through an entry added for a fixed station, while
/// the precedence texts alone hold no cycle. Such an entry puts `earlier`,
/// fixed on a lower station, before `later`, fixed on a higher one, and
/// the precedences lead from `later` back to `earlier`.
/// @return true with the two operations of the first such entry on the
/// cycle found; false when there is none (no cycle, a cycle of the
/// precedence texts' own, or a text that names no operation).
bool fixedstationconflict(const orgfileclass& record, int32_t& earlier, int32_t& later);

#endif
