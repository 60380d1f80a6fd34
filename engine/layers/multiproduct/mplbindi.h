#ifndef KV_ENGINE_LAYERS_MULTIPRODUCT_MPLBINDI_H
#define KV_ENGINE_LAYERS_MULTIPRODUCT_MPLBINDI_H

#include <cstdint>

#include "engine/framework/objectlimit.h"
#include "engine/layers/linebalancing/lbindi.h"
#include "engine/linefile/linelimits.h"

class mplbinfo;
struct slidetofrontarrays;

/// What the sliding search hands `findreplacement` for one exchange: an
/// operation R (and a companion X) of station S are to move into the
/// current station, and one to three operations of the current station
/// are sought to go to S in their place.
struct exchangerequest {
  uint16_t incoming = 0;          ///< R
  uint16_t companion = 0xFFFF;    ///< X, or 0xFFFF
  uint8_t direction = 0;          ///< 0: the pass runs along the line, 1: against it
  uint8_t pullallowed = 0;        ///< pulling into the current station is allowed
  int32_t sourcetime = 0;         ///< S's time, rounded
  int32_t currenttime = 0;        ///< G: the current station's time, rounded
  int32_t slack = 0;              ///< J: the cycle time - G
  uint16_t sourceposition = 0;    ///< S's position along the line
  int32_t lightest = -1;          ///< position of the lightest station; -1 none
  const uint16_t* positions = nullptr;  ///< per group number, its position along the line
  const uint16_t* currentops = nullptr; ///< the current station's operations, shuffled
  uint16_t currentcount = 0;
  mplbinfo* current = nullptr;    ///< the current station
  mplbinfo* source = nullptr;     ///< S
};

/// A solution of the multi-product line-balancing problem: its groups are
/// workstations holding solver operations (`mplbdata`), each with an
/// `mplbinfo`. It adds the score of the multi-product line, a mutation and
/// a cycle repair that end in the sliding local search, the order of the
/// stations along the line, the publication of a solution into the host's
/// run-time line model, the layer's user menu, and the station tests the
/// sliding search asks (which the product overrides).
///
/// The line order (`grouporder`, n entries) and the station order hold
/// group numbers, never group positions: positions move when a group
/// closes.
///
/// Overrides, in slot order: `create`, `destroy`, `evaluate`, `copydata`,
/// `initialize`, `stopcondition`, `mutate`, `strongmutate`, `printgroups`,
/// `graphdisp`, `showstatus`, `grshowwinsatstart`,
/// `grmousedn`, `grmouseup`, `savesolution`, `Postprepare`, `calluserfunc`, `grpopup`,
/// `grpopupoptcall`, `publishsolution`, `bindthreaddata`, `sharethreaddata`,
/// `afterinject`, `Localimprovement`, `wsassign`; appended, in slot order:
/// `opallowedonws`, `maymergestations`, `mayreplace`, `precedesinslide`,
/// `findreplacement`, `stationdisp`, `orderstations`, `opvarianttime`,
/// `drawstationload`. The main chart (`graphdisp`), the load label
/// (`drawstationload`), the station details (`stationdisp`), the popup
/// menus (`grpopup`, `grpopupoptcall`) and the clicks (`grmousedn`) are
/// drawn and answered by engine/graphics.
///
/// Threads: every draw comes from the individual's random state, and the
/// sliding search works in the arrays of the thread it is bound to.
class mplbindi : public lbindi {
public:
  uint8_t slideflag = 1;                   ///< the sliding search keeps to the lightest station
  // Product data, filled by the product's preparation.
  double idealtimes[MAXNBWS] = {};         ///< per station number: its ideal time
  double cycletimes[MAXNBWS] = {};         ///< per station number: its cycle time
  double peaklimits[MAXNBWS] = {};         ///< per station number: its peak limit
  double durations[MAXNBROBJ] = {};        ///< per solver operation: its duration
  int16_t selectedstation = -1;            ///< display position of the station the details show; -1 none
  uint8_t restrictedpass = 0;              ///< up during local improvement, but for its last pass
  uint16_t currentstation = 0;             ///< group the sliding search works on
  slidetofrontarrays* slidearrays = nullptr; ///< the bound thread's arrays
  float chartfigure1 = 0.0f;               ///< display figures of the main chart
  float chartfigure2 = 0.0f;
  uint16_t stationorder[MAXNBROBJ] = {};   ///< k-th entry: group number of the k-th station along the line

  mplbindi();

  individual* create() override;
  void destroy() override;
  /// The mean over the stations of (`stationtime` / cycle time) squared; 0
  /// without stations.
  FITTYPE* evaluate() override;
  /// The station order and the chart figures.
  void copydata(individual* source) override;
  /// Member 0 first checks the line by a trial placement (cycles among the
  /// operations fail it). Every member: the line-balancing start, then
  /// `Localimprovement`.
  bool initialize(int32_t member) override;
  /// False: the search stops by its limits.
  bool stopcondition() override;
  /// Empties a random station, refills, improves; nothing while a stop is
  /// asked for.
  void mutate() override;
  /// `initialize`(-1).
  void strongmutate() override;
  /// Per station in group order its number and kind, then its operations.
  void printgroups() override;
  /// The main line chart in window 0 and the precedence graph in window 2
  /// (engine/graphics/mainchart.cpp); "Seeking a feasible solution..." in
  /// window 3 while the solution is not built; the progress charts in
  /// window 3, repainted, while `drawingtaskcurves` is raised. `index` and
  /// `flag` are not used; 0.
  int32_t graphdisp(int32_t index, int32_t flag) override;
  void showstatus(int32_t status) override;
  bool grshowwinsatstart() override;
  /// A click on the charts of the solution that the main chart shows (the
  /// call goes to it): in the main chart a station opens its details (the
  /// point is kept in `chartclickx`, `chartclicky`) and the variant
  /// buttons step the shown variant; in the details the variant buttons
  /// likewise, and a segment of the column selects its operation, shown
  /// in the precedence graph and, with its direct neighbours, in the main
  /// chart (engine/graphics/chartmouse.cpp). 0.
  int32_t grmousedn(int32_t x, int32_t y, int32_t window) override;
  int32_t grmouseup(int32_t x, int32_t y, int32_t window) override;
  /// The final size of the station details (window 1) or the precedence
  /// graph (window 2) redraws it for the solution that the main chart
  /// shows, laid out to that size (engine/graphics/chartmouse.cpp). 0.
  int32_t grsetwinsize(int32_t width, int32_t height, int32_t window, uint8_t flag) override;
  /// Writes the solution as a comma-separated line file (file version 3,
  /// see mplbsave.cpp) that reads back as the same line with every
  /// operation on the position of its station along the line (-1 when on
  /// none); zoning restrictions become "{}" and the stations are named by
  /// their position.
  /// @return false, with nothing written, when the text cannot be built or
  /// would not read back (a line over the reader's room, more stations than
  /// a line holds); false when the file write fails.
  bool savesolution(std::FILE* file) override;
  /// The host menu "MPLB"; its first item logs the layer's information.
  int32_t calluserfunc() override;
  /// The texts of the popup menu of window 0 (the main chart), 1 (the
  /// station details) or 2 (the precedence graph), null-ended; none for
  /// another window; true (engine/graphics/chartpopups.cpp).
  bool grpopup(int32_t x, int32_t y, int32_t window, char** items) override;
  /// Carries out item `item` of the window's popup menu, opened at (x, y),
  /// on the solution that the main chart shows; 0.
  int32_t grpopupoptcall(int32_t x, int32_t y, int32_t window, int32_t item) override;
  /// Writes the solution into the host's run-time line model (a
  /// `DataInOut`): its stations in line order, each with its run-time
  /// operations in precedence order and their kinds on the station.
  void publishsolution(void* data) override;
  /// No station picked in the chart; the durations default to the
  /// operations' average times (the product sets its own).
  bool Postprepare(instance* inst) override;
  void bindthreaddata(threaddatatype* record) override;
  void sharethreaddata(individual* other) override;
  /// Breaks cycles between stations (stations that did not come from the
  /// injection first), refills, improves.
  void afterinject(groupoide* donor, groupoide* receiving) override;
  /// The sliding local search (see slidetofront.cpp); `flag` is not used.
  /// Nothing happens to an individual bound to no thread's work arrays.
  void Localimprovement(int32_t flag) override;
  /// Numbers the stations along the line as the line-balancing layer does
  /// and keeps the numbers in their information; true when every station
  /// got one.
  bool wsassign(int32_t* table) override;

  // Appended operations, in slot order.

  /// True at this layer.
  virtual bool opallowedonws(uint16_t object, uint16_t station);
  /// True at this layer: neighbouring stations may merge.
  virtual bool maymergestations();
  /// True when `time` is below the cycle time.
  virtual bool mayreplace(int32_t time);
  /// With `flag`, a < b; else b < a.
  virtual bool precedesinslide(bool flag, int32_t a, int32_t b);
  /// Up to three operations of the current station to send to S for R
  /// (and X), ended by 0xFFFF, in the thread's arrays; null for none.
  virtual const uint16_t* findreplacement(const exchangerequest& request);
  /// Draws the station details (window 1) for the station of the main
  /// chart under the point (x, y), with the text block of the operation at
  /// place `selection` of the station enlarged (-1 none), then the
  /// precedence graph with that station ringed; the solution that the
  /// main chart shows draws them. A point on no station leaves window 1
  /// empty and no station shown (engine/graphics/stationdetails.cpp).
  virtual void stationdisp(int32_t x, int32_t y, int32_t selection);
  /// Fills `stationorder` with the stations in an order along the line;
  /// stations that cannot be ordered follow in group order.
  virtual void orderstations();
  /// The sum of the operation's three times when it belongs to variant v,
  /// else 0.
  virtual float opvarianttime(uint16_t object, int32_t v);
  /// The load label of a station whose bar starts at x with its top at y:
  /// the load (time / cycle time) above the bar, "(1.0)" in green when it
  /// is 1 within 0.001, red from 1 on (engine/graphics).
  virtual void drawstationload(int32_t x, int32_t y, float load);

  // Helpers.

  /// The solver operation of line-file operation `row`: by its row, else
  /// by its link; 0xFFFF after "Error of resolving number op %d." when none.
  uint16_t resolveop(int32_t row);
  /// Orders `count` run-time operations by precedence (each pass takes,
  /// in list order, every one whose listed predecessors are taken).
  void orderstationops(uint16_t* list, uint16_t count);
  /// One sliding pass over the line order in direction `direction`;
  /// whether anything moved.
  bool slidetofront(uint16_t stations, uint8_t direction);
  /// Moves the stations between S and the current one in `order` (group
  /// numbers along the line, positions in `positions`) so that S's block
  /// lies next to the current station; the number of stations moved.
  uint16_t reorderstations(uint16_t current, uint16_t source, uint8_t direction, uint16_t* order,
                           uint16_t* positions);
  /// The information of group `number`.
  mplbinfo* infoof(uint16_t number) const;

private:
  /// The trial placement of member 0 and the check for cycles among the
  /// operations' precedences.
  bool checkline();
};

#endif
