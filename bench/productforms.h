#ifndef KV_BENCH_PRODUCTFORMS_H
#define KV_BENCH_PRODUCTFORMS_H

#include <cstdint>
#include <string>
#include <vector>

class tavuindi;

/// A product line as read from its sectioned text by this reader of its
/// own (not the engine's): what the checks of a balanced line need. Rows
/// are the operations of the OPERATION TABLE in order, stations those of
/// the WORKSTATION TABLE, W at most the number of rows.
struct productline {
  struct row {
    std::string name;
    int kinds = 1;    ///< 1 manual, 2 robotized, 4 automated, or'ed
    int64_t time = 0; ///< in the line's unit
    bool fix = false; ///< alone on its station
    int operators = 1;
    std::string attributes[3]; ///< "*": none
    int zone = 0;
    std::string link;             ///< its link's name when the LINK TABLE lists it; empty: none
    std::vector<uint8_t> variants; ///< membership, one per variant
  };
  struct station {
    int kinds = 1;
    int64_t cycle = 0;
    int64_t peak = 0;
    int operators = 1;
    std::string attributes[3];
  };

  std::vector<row> rows;
  std::vector<station> stations;
  int W = 0;
  std::vector<std::pair<int, int>> precedences; ///< (row, predecessor)
  std::vector<std::string> zones;               ///< station list text by zone number; empty: no ZONE TABLE
  std::vector<std::pair<int, int>> placed;      ///< (row, station) of the rows that may not move
  std::vector<std::pair<int, int>> drifts;      ///< (member, next member) of the "_DRIFT#i of n" chains
  std::vector<double> percents;                 ///< of the variants; one of 100 without a VARIANTS TABLE
  int64_t preferredcycle = 1000;
  double weight = 0.0; ///< AverageOptimization x 0.01
  bool models = false; ///< variants by models and options (not read)

  /// Whether the row may take the station: its kinds, its zone, the
  /// station's attribute values.
  bool allows(int r, int s) const;
  /// Whether two rows name different values of one attribute group.
  bool clash(int a, int b) const;
  /// Whether `productcost` can cost the line: one operator everywhere, no
  /// linked Fix row, no models.
  bool costable() const;
  /// The first row of row r's link; r itself for a row without a link.
  int linkhead(int r) const;
};

/// Reads a line in the sectioned form.
/// @return false with `error` set when a table the checks need is missing
/// or a number is not one.
bool readproductline(const std::string& text, productline& line, std::string& error);

/// What is wrong with an assignment of the rows (station of every row, -1
/// none): a row on no station, a predecessor on a later station, a station
/// the row may not take, two clashing rows on one station, a placed row
/// off its station, drift members not on neighbouring stations. Empty
/// when valid; a Fix row sharing its station is judged by `fixshared`.
std::string checkassignment(const productline& line, const std::vector<int>& station);
bool fixshared(const productline& line, const std::vector<int>& station);

/// The cost of a valid assignment by the line's definition (a `costable`
/// line): per station its time (the percentage-weighted mean over the
/// variants of its rows' times in hundredths, a Fix row counting as the
/// line's cycle time), its ideal time (its cycle time, scaled so that the
/// ideal times sum to the rows' work), its peak (the largest variant sum)
/// against its peak limit; (1 - w) T + w P + w T n / W with T the squared
/// relative deviations plus 1000 per empty station, P the squared
/// relative peak excesses and n the stations over their limits.
double productcost(const productline& line, const std::vector<int>& station);

/// The station of every row in the product solution: each solver
/// operation's station on its first row (the engine's one link between
/// its operations and the rows), and, with the line as read, on the
/// further rows of its link. -1 for a row on no station. Without a line
/// the rows are those of a line without links.
std::vector<int> rowstations(const tavuindi& solution, const productline* line = nullptr);

/// Checks a product solution against the line as read: the assignment
/// (`checkassignment`), the feasibility it claims and, for a costable
/// line, its cost (within 1e-6 of the magnitude).
/// @return empty when valid, else what is wrong.
std::string checkproduct(const productline& line, tavuindi& solution);

/// What a generated line holds besides its operations, stations, Fix
/// operations, attribute values and drift pairs.
struct productlineshape {
  int variants = 1;   ///< 1: no VARIANTS TABLE; 2 or 3 variants sharing about half the operations
  bool kinds = true;  ///< robotized stations besides the manual ones
  bool zones = true;  ///< operations zoned to the front or the back half
  int reach = 0;      ///< 0: predecessors anywhere before; else only on the same or the `reach` stations before
};

/// A seeded line that has a solution by construction: a hidden assignment
/// of its operations in station order, each of its station's kind, in a
/// zone holding its station, agreeing with its station's colour; Fix
/// operations alone on their station; drift pairs on neighbouring stations
/// (the head alone, no precedence into them); precedences only towards
/// the same or a later station.
/// @param operations about this many operations (a drift pair may add one)
/// @param stations W, 1 to 256
/// @param shape what the line holds besides; the default gives the lines
/// of the earlier benchmarks, seed for seed
std::string productlinetext(uint32_t seed, int operations, int stations, const productlineshape& shape = {});

/// The shape of the scaling lines of `linefiles scaled` for a seed: two
/// variants for even seeds, three for odd ones; robotized stations and
/// zones on odd seeds only; precedences among neighbouring stations.
productlineshape scaledlineshape(uint32_t seed);

#endif
