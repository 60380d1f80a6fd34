#ifndef KV_BENCH_INSTANCEFORMS_H
#define KV_BENCH_INSTANCEFORMS_H

#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

class bpindi;
class lbindi;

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

/// Checks a bin-packing solution against the problem as read: every
/// object in exactly one bin, no bin over the capacity.
/// @return empty when valid, else what is wrong.
std::string checkbinpacking(const bpindi& solution, const benchinstance& problem);

/// Checks a line-balancing solution: every task in exactly one station, no
/// station over the cycle time, every precedence kept along the station
/// order the layer gives (`sortworkstations`).
std::string checklinebalancing(lbindi& solution, const benchinstance& problem);

#endif
