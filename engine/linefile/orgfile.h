#ifndef KV_ENGINE_LINEFILE_ORGFILE_H
#define KV_ENGINE_LINEFILE_ORGFILE_H

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/linefile/linelimits.h"
#include "engine/linefile/precedence.h"
#include "engine/text/qmstring.h"

/// Kinds of work of an operation, a link or a workstation.
enum workkind : int8_t {
  kindmanual = 0,
  kindrobotized = 1,
  kindautomated = 2,
  kindmanualrobotized = 3,
  kindmanualautomated = 4,
  kindrobotizedautomated = 5,
  kindany = 6,
};

/// No member of a drift group.
inline constexpr uint16_t nodrift = 0xFFFF;

/// One operation row of a line file.
struct orgoptype {
  std::string name;
  std::string code;
  std::string
      positiontext; ///< attribute entries, each followed by ';', then '!' and the operator positions; empty: none
  std::string precedences;         ///< predecessor numbers, each followed by ';'
  std::string zoningrestriction;   ///< copy of the text of the operation's zone
  std::string typetext;            ///< the type as written in the file
  int32_t times[3] = {};           ///< manual, robotized, automated, in the file's unit
  int32_t bomtimes[3] = {};        ///< the same three times as used by the BOM average
  int8_t kind = 0;                 ///< `workkind`
  uint8_t fixed = 0;               ///< nonzero: the operation is fixed
  int32_t link = 0;                ///< index in the link table; -1 none
  uint8_t movable = 0;             ///< 1: may leave its station of the OPERATION STATION TABLE
  uint8_t operators = 0;           ///< operators the operation needs
  int32_t station = -1;            ///< workstation of the OPERATION STATION TABLE; -1 none
  float reliability = 0.0f;        ///< comma-separated form only
  uint32_t textline = 0;           ///< comma-separated form: its line in the text, from 1
  std::vector<uint8_t> variantset; ///< bit v of byte v / 8: belongs to variant v
  float graphx = 0.0f;             ///< PRECEDENCE GRAPH position
  float graphy = 0.0f;
  float drawx = 0.0f; ///< position scaled for the precedence-graph window
  float drawy = 0.0f;
  int32_t kindset = 0;          ///< 1 shifted left by the kind
  int32_t bomnode = 0;          ///< node in the BOM tables; -1 none
  float averageduration = 0.0f; ///< BOM percentage x 100 x (sum of the BOM times); recomputed by the conversion
  std::string linkname;         ///< the link name given in the operation table
  int32_t zone = 0;             ///< zone number
  uint16_t driftnext = 0;       ///< next member of the drift group; `nodrift` none
  uint16_t driftprevious = 0;   ///< previous member; `nodrift` none
};

/// The link table of a line: room for MAXNBLINKS links.
struct LinkProperties {
  std::array<std::string, MAXNBLINKS> names;
  std::array<int32_t, MAXNBLINKS> colors{}; ///< COLORREF, red in the low byte
  std::array<uint8_t, MAXNBLINKS> kinds{};  ///< 0 manual, 1 robotized, 2 automated
  std::array<uint8_t, MAXNBLINKS> fixed{};
  int32_t count = 0;
  std::array<float, MAXNBLINKS> linktimes{};                   ///< filled by the conversion
  std::array<std::vector<float>, MAXNBLINKS> variantlinktimes; ///< one per variant; filled by the conversion
  std::array<std::string, MAXNBLINKS> positiontexts;
};

/// The workstation table of a line: room for MAXNBWS workstations.
struct WSProperties {
  std::array<std::string, MAXNBWS> names;
  std::array<std::string, MAXNBWS> positiontexts;
  std::array<uint8_t, MAXNBWS> operators; ///< 1 by default
  std::array<int32_t, MAXNBWS> cycletimes{};
  std::array<int32_t, MAXNBWS> peaktimes{}; ///< maximum peak times
  std::array<uint8_t, MAXNBWS> kinds{};     ///< 0 manual, 1 robotized, 2 automated
  int32_t count = 0;
  std::array<int32_t, MAXNBWS> kindnumbers{}; ///< 1 manual, 2 robotized, 4 automated
  int32_t largestpeak = 0;                    ///< kept by the comma-separated form

  WSProperties() { operators.fill(1); }
};

struct orgzonetype {
  std::string name;
  std::string stations; ///< station list text, e.g. "{}" or "(1:3)(5)"
};

struct orgmodeltype {
  std::string name;
  float frequency = 0.0f;
  int32_t noptions = 0;
  std::vector<std::string> optionnames;
  std::vector<int32_t> optionnodes; ///< the BOM node of each option
  uint8_t optionlistread = 0;
};

struct bomnodeinfotype {
  int32_t number = 0;
  std::string name;
  float percentage = 0.0f;
  float secondpercentage = 0.0f;
  char nodetype = 0; ///< first character of its type column
};

/// A parsed line file: operations, precedences, workstations, links, zones
/// and models or variants, as both file forms fill it. The conversion into
/// the run-time line model, the product's run set-up, the output writers
/// and the precedence graph read it.
///
/// Memory: the record owns every array, text and table it holds.
class orgfileclass {
public:
  /// A record of n zero-filled operation rows, every station -1.
  explicit orgfileclass(int32_t n);
  orgfileclass(const orgfileclass&) = delete;
  orgfileclass& operator=(const orgfileclass&) = delete;

  int32_t fileversion = 0;
  int32_t nops = 0; ///< rows in the operation table
  int32_t seed = 0;
  int32_t implicitvariants = 0;           ///< sectioned form: 1 while the variants come from the BOM tables
  uint8_t bominuse = 0;                   ///< 1 when FILE INFO VariantModel is set
  std::string varnamesline;               ///< comma-separated form with implicit variants
  std::string varpercentsline;            ///< comma-separated form with implicit variants
  std::vector<std::string> bomgraphlines; ///< comma-separated form with implicit variants
  std::vector<int32_t> opbomnodes;        ///< comma-separated form with implicit variants
  int32_t nvariants = 0;
  int32_t preferredmp = 0; ///< preferred maximum peak time
  int32_t preferredct = 0; ///< preferred cycle time
  std::vector<float> varpercents;
  std::vector<std::string> varnames;
  std::vector<int32_t> varcolors;   ///< COLORREF, red in the low byte
  std::vector<uint16_t> predbuffer; ///< output of `buildpredlist`
  int32_t predcount = 0;            ///< entries of `predbuffer`
  int32_t preddirect = 0;           ///< of them, the entries from the precedence text
  std::vector<orgoptype> ops;       ///< in operation-number order
  std::unique_ptr<LinkProperties> links;
  std::unique_ptr<WSProperties> workstations;
  QMString memo;
  float AverageOptimization = 0.0f;
  uint8_t IncludeSolution = 0;
  uint8_t StopWhenAllFits = 0;
  float MaxFitPercentage = 0.0f;
  std::vector<precedence> oppreds; ///< per row; filled by the conversion
  std::vector<precedence> opsuccs; ///< per row; filled by the conversion
  std::vector<orgzonetype> zones;  ///< the ZONE TABLE, or one default zone
  int32_t nzones = 0;              ///< zones of a ZONE TABLE; 0 with the default zone
  std::string textcopy;            ///< the whole normalised sectioned text; empty for the comma-separated form
  uint8_t VariantModel = 0;
  uint8_t IncludeSolution2 = 0; ///< FILE INFO IncludeSolution again
  int32_t nbomnodes = 0;
  std::vector<float> bomnodepercents;
  std::vector<bomnodeinfotype> bomnodes;
  std::vector<precedence> bomsuccs;
  std::vector<precedence> bompreds;
  uint8_t modellistsread = 0;
  std::vector<orgmodeltype> models;
  int32_t nmodels = 0;
  int32_t custommodels = 0; ///< 1 when variant 0 is "Custom models"

  /// Whether row `row` belongs to variant v.
  bool invariant(int32_t row, int32_t v) const;
  /// Puts row `row` into variant v (the variant set must have room).
  void setvariant(int32_t row, int32_t v);
};

/// The parsed line; holds at most one record. Set by the parser as soon as
/// the operation table was read (a failed parse leaves the partly filled
/// record), freed by the instance.
extern orgfileclass* orgfile;

/// The kind code of a type word: "M" 0, "R" 1, "A" 2, "MR" 3, "MA" 4,
/// "RA" 5, "MRA" 6; 255 (-1 as a signed byte) for any other word.
int8_t typecode(const char* text);

/// The kinds of work a kind code allows, as bits: 1 manual, 2 robotized,
/// 4 automated (kind 3, manual or robotized, is 3; kind 6 is 7); 0 for a
/// code that is no kind.
uint32_t workkindbits(int8_t kind);

/// The kind code that allows exactly the kinds of work `bits` names; -1
/// when it names none.
int8_t workkindof(uint32_t bits);

/// Number of variants v = n, with n percentages, names and colours, and for
/// every operation a zeroed variant set of n / 8 + 1 bytes.
/// @return false when memory runs out or n is negative.
bool allocvariants(orgfileclass& record, int32_t n);

/// Makes the single variant "UniqueModel" of 100 percent (colour white)
/// to which every operation belongs, for a line that names no variants.
/// @return false when memory runs out.
bool makeuniquemodel(orgfileclass& record);

/// Appends a link: name and text copied, colour red | green << 8 | blue << 16,
/// fixed when `fixedletter` is 's', kind 2 for 'A' or 'a', 1 for 'R' or 'r',
/// else 0. A full table logs "Could not add link." in bold red.
/// @return false when the table was full.
bool addlink(LinkProperties& table, const char* name, int32_t red, int32_t green, int32_t blue, char fixedletter,
             char typeletter, const char* text);

/// "Robotized" for a link of kind 1, "Automated" for 2, "Manual" otherwise,
/// also for a link number outside the table.
const char* linktypename(const LinkProperties& table, int32_t link);

#endif
