#ifndef KV_ENGINE_PRODUCT_HARDRULES_H
#define KV_ENGINE_PRODUCT_HARDRULES_H

#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <vector>

/// The line's hard rules without its times, on the run tables of the set-up
/// (tavutables.h):
///
///     where      an operation goes only where its kind and attribute
///                values meet the station's, its zoning allows it, its
///                operators fit (PERT mode) and, when fixed, on its station
///     precedence a predecessor on the same station or an earlier one; an
///                earlier one when either is a Fix operation or their
///                attribute values clash
///     drift      the members of a chain on consecutive stations
///     sharing    a Fix operation alone on its station; the attribute
///                values of one station compatible
///
/// Without the sharing rules the rules have a least and a greatest
/// solution: every operation's earliest and latest station (`hardbounds`),
/// found by raising (lowering) every station until each rule holds. The
/// earliest stations fail to exist exactly when no assignment meets those
/// rules; `checkhardrules` then names the rule. A placement that also
/// keeps the sharing rules goes station by station within the bounds
/// (`hardplacement`).
///
/// Threads: the bounds are computed by the set-up on the run thread and
/// read-only during a search; a placement works in its own arrays.

/// The earliest and latest station of every solver operation, and the
/// stations closed to it: those that operations left no other station
/// take, when it cannot share a station with them.
struct hardbounds {
  std::vector<uint16_t> earliest;
  std::vector<uint16_t> latest;
  std::vector<uint8_t> closed; ///< per operation, one byte per station (operation x W + station)
};

/// The bounds of the line as set up, with the line's fixed stations
/// (`checkhardrules`); empty until then and when no assignment meets the
/// rules.
extern hardbounds linebounds;
/// Why no assignment meets the line's hard rules (`checkhardrules`): the
/// members of such a line are not built. Empty when one may.
extern std::string linebreach;

/// The bounds of the line as set up, into `linebounds`: the Fix
/// operations against the stations, then, until nothing changes, the
/// bounds, the stations that operations must share (the only station left
/// to them) and the stations that this closes to the others.
/// @return empty when every such rule can be met, else a message that
/// names the rule that cannot be met and the operations it concerns.
std::string checkhardrules();

/// What breaks a hard rule in an assignment (station of every solver
/// operation): empty when it keeps all of them.
std::string hardruleviolation(std::span<const uint16_t> stations);

/// One placement by the hard rules alone within `linebounds`, station by
/// station from the first: operations of the latest station they may take
/// first, a drift chain all at once from its head, a Fix operation alone;
/// the others drawn (weighted towards their latest stations) while the
/// running work stays below the running ideal time and the operations left
/// are more than the stations after this one, or, with `earliest`, every
/// one that may go there, the one with the nearest latest station first.
/// @param work per solver operation: its work
/// @param ideal per station: its ideal time
/// @param below a random draw in 0 to n - 1
/// @param stations out: the station of every operation
/// @param order out: the operations by station, each station in the order placed
/// @return true when every operation was placed.
bool hardplacement(std::span<const double> work, std::span<const double> ideal, bool earliest,
                   const std::function<uint32_t(uint32_t)>& below, std::span<uint16_t> stations,
                   std::span<uint16_t> order);

#endif
