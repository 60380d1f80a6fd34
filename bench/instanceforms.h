#ifndef KV_BENCH_INSTANCEFORMS_H
#define KV_BENCH_INSTANCEFORMS_H

#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

class bpindi;
class lbindi;
class mplbindi;

/// One public benchmark instance, as read from its own file: a bin-packing
/// problem of the OR-Library or a SALBP-1 line (`.alb`).
struct benchinstance {
  std::string name;
  std::string capacitytext;            ///< the capacity (cycle time) as written
  int64_t capacity = 0;                ///< in tenths
  std::vector<std::string> sizetexts;  ///< sizes (task times) as written
  std::vector<int64_t> sizes;          ///< in tenths
  std::vector<std::pair<uint32_t, uint32_t>> arcs; ///< (i, j): i no later than j, 0-based
  uint32_t known = 0;                  ///< best-known bins or stations; 0 unknown
  uint32_t lowerbound = 0;             ///< a proven lower bound; 0 unknown
};

/// Reads every problem of an OR-Library bin-packing file.
/// @return false with `error` set when the file is not in that form.
bool readorlibrary(const std::string& path, std::vector<benchinstance>& problems, std::string& error);

/// Reads a SALBP `.alb` file (tasks, cycle time, task times, precedence
/// relations); the instance is named after the file.
bool readalb(const std::string& path, benchinstance& line, std::string& error);

/// Reads a SALBP reference CSV: file name -> (best-known stations, lower bound).
bool readknowncsv(const std::string& path, std::map<std::string, std::pair<uint32_t, uint32_t>>& known,
                  std::string& error);

/// The instance in the layer's own file form: the bin-packing file, and
/// with `precedences` the line-balancing file (one "@k" block per task,
/// then "@@"). The reference number of groups is the known value when
/// there is one.
std::string layerfiletext(const benchinstance& problem, bool precedences, long seed);

/// The SALBP-1 line as a sectioned line file: FILE INFO with the cycle
/// time as preferred cycle and peak time, one manual operation a task
/// (named and coded "T<task>"), one precedence line an arc, and a
/// workstation table of as many stations as the line needs at least: the
/// proven lower bound when one is known, else the sum of the times over
/// the cycle time, rounded up.
/// @return false with `error` set when the line does not fit the file
/// form: a time or cycle time that is no whole number, a task longer than
/// the cycle time, more tasks or stations than a line holds; `text` is
/// then unchanged.
bool sectionedlinetext(const benchinstance& line, long seed, std::string& text, std::string& error);

/// Checks a solution given as its groups, each the list of its objects
/// (0-based, in the problem's own numbering): every object in exactly one
/// group, no group over the capacity (the cycle time), every precedence
/// kept along the order of the groups (stations along the line; bins have
/// no precedences).
/// @return empty when valid, else what is wrong.
std::string checkgroups(const benchinstance& problem, const std::vector<std::vector<uint32_t>>& groups);

/// Checks a bin-packing solution against the problem as read (`checkgroups`,
/// through the layer's object order).
std::string checkbinpacking(const bpindi& solution, const benchinstance& problem);

/// Checks a line-balancing solution (`checkgroups`, the stations in the
/// order the layer gives them, `sortworkstations`).
std::string checklinebalancing(lbindi& solution, const benchinstance& problem);

/// Checks a multi-product solution of a line made by `sectionedlinetext`
/// (`checkgroups`, the stations in line order, each solver operation
/// mapped back to the row, that is the task, it came from).
std::string checkmultiproduct(mplbindi& solution, const benchinstance& problem);

#endif
