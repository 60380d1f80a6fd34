// The product solution's cost, its stop test, its summary line, the
// samples of the progress charts and the user menu.
#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>

#include "engine/api/callbacks.h"
#include "engine/api/channels.h"
#include "engine/api/grcontext.h"
#include "engine/api/hostmenu.h"
#include "engine/framework/population.h"
#include "engine/layers/multiproduct/mplbtables.h"
#include "engine/linefile/mplbdata.h"
#include "engine/linefile/orgfile.h"
#include "engine/product/progresscharts.h"
#include "engine/product/tavufitness.h"
#include "engine/product/tavuindi.h"
#include "engine/product/tavuinfo.h"
#include "engine/product/tavustationcost.h"
#include "engine/product/tavutables.h"

namespace {

// Constants of the cost.
constexpr double missingstation = 1000.0;
constexpr double noovershoot = -100.0;
constexpr uint32_t styleweight = 0x7F007F;

// Whether the decimal number of [first, last), which does not fit a
// double, is too small for one rather than too large: the place of its
// first non-zero digit, moved by its exponent, is below the units.
bool underflows(const char* first, const char* last)
{
  if (first < last && *first == '-')
    ++first;
  // The place of the first non-zero digit: 0 for the units, -1 for the
  // tenths.
  int64_t place = 0;
  bool found = false;
  bool fraction = false;
  for (; first < last && (std::isdigit(static_cast<unsigned char>(*first)) != 0 || *first == '.'); ++first) {
    if (*first == '.')
      fraction = true;
    else if (found && !fraction)
      ++place;
    else if (!found && fraction)
      --place;
    if (!found && *first != '0' && *first != '.')
      found = true;
  }
  // The exponent, held where its sign alone matters beside any place.
  constexpr int64_t farthest = 1000000000;
  int64_t exponent = 0;
  if (first < last && (*first == 'e' || *first == 'E')) {
    ++first;
    const bool negative = first < last && *first == '-';
    if (first < last && (*first == '-' || *first == '+'))
      ++first;
    for (; first < last && std::isdigit(static_cast<unsigned char>(*first)) != 0; ++first)
      exponent = std::min(exponent * 10 + (*first - '0'), farthest);
    if (negative)
      exponent = -exponent;
  }
  return place + exponent < 0;
}

} // namespace

FITTYPE* tavuindi::evaluate()
{
  tavufitness& score = cost();
  // The running costs, the largest overshoots and the stations over their
  // peak limits.
  double balance = 0.0;
  double peak = 0.0;
  double idealover = noovershoot;
  double limitover = noovershoot;
  double timesum = 0.0;
  uint32_t overpeak = 0;
  const bool pert = pertengaged != 0;
  // The stations in use.
  for (uint16_t p = 0; p < k; ++p) {
    tavuinfo& info = *stationinfo(grouplist[p].number);
    const double t = info.stationtime();
    const double I = info.idealtime();
    const double C = info.cycletime();
    const double K = info.peaklimit();
    if (I > ratiofloor) {
      idealover = std::max(idealover, (t / I - 1.0) * 100.0);
      limitover = std::max(limitover, (tavuratio(t, C) - 1.0) * 100.0);
    }
    if (pert)
      timesum += t;
    stationcostinput terms{t, I, C, peaksbyvariant() ? info.maxvarianttime : t, K, 0.0};
    if (basetotalcosted != 0) {
      const group& g = groupat(p);
      for (uint16_t j = 0; j < g.count; ++j) {
        const uint16_t op = objects[g.first + j];
        if (optionalwork[op] == 1)
          terms.base += opoperators[op] * durations[op];
      }
    }
    balance += stationtimecost(terms);
    peak += stationpeakcost(terms);
    const double stationpeak = terms.peak;
    if (stationpeak > K)
      ++overpeak;
  }
  // In PERT mode, the stations' summed times against the total duration.
  if (pert)
    meanratio = totalduration > 0.0 ? timesum / totalduration : 0.0;
  // Every station not in use adds a fixed penalty to the balance.
  const uint16_t W = nbrws;
  if (k < W)
    balance += missingstation * (W - k);
  // The parts of the cost.
  score.balancecost = balance;
  score.peakcost = peak;
  score.idealovershoot = idealover;
  score.limitovershoot = limitover;
  // Balance and peak cost weighted by the peak-time weight; the stations
  // over their peak limits add their share of the weighted balance.
  const double w = peaktimeweight;
  double total = balance * (1.0 - w) + peak * w;
  if (w > 0.0 && overpeak > 0 && W > 0)
    total += w * balance * overpeak / W;
  score.value = total;
  // A Fix operation must be alone on its station, and every operation
  // on a station.
  bool infeasible = groups == nullptr || phantom().count > 0;
  for (uint16_t p = 0; p < k && !infeasible; ++p) {
    const group& g = groupat(p);
    for (uint16_t j = 0; j < g.count && g.count > 1 && !infeasible; ++j)
      infeasible = opfixed[objects[g.first + j]] != 0;
  }
  score.infeasible = infeasible ? 1 : 0;
  // The fitness now holds the new cost.
  return fitness;
}

bool tavuindi::stopcondition()
{
  // A solution that is not complete, feasible and on W stations is no
  // result to stop on.
  if (groups == nullptr || orgfile == nullptr || phantom().count > 0 || k != nbrws)
    return false;
  peekfitness();
  if (cost().infeasible != 0)
    return false;
  // Every station within the allowed margin of its ideal time stops the run.
  const double margin = 1.0 + 0.01 * orgfile->MaxFitPercentage;
  bool nearideal = true;
  bool withincycle = true;
  for (uint16_t p = 0; p < k; ++p) {
    tavuinfo& info = *stationinfo(grouplist[p].number);
    const double t = info.stationtime();
    nearideal = nearideal && t <= margin * info.idealtime();
    withincycle = withincycle && t <= info.cycletime();
  }
  if (nearideal)
    return true;
  // Otherwise every station within its cycle time, when the line asks to
  // stop then.
  return orgfile->StopWhenAllFits != 0 && withincycle;
}

void tavuindi::printsummary(int32_t highlight)
{
  const tavufitness& score = cost();
  const uint32_t style = highlight != 0 ? stylebold : 0;
  if (peaktimeweight > 0.001)
    txtwrite(style, "%f (%f,%f)", score.value, score.balancecost, score.peakcost);
  else
    txtwrite(style, "%f", score.value);
  const double u = score.limitovershoot;
  if (u > 0.0)
    txtwrite(highlight != 0 ? stylered : 0, " (u:%+.1f i:%.1f)", u, score.idealovershoot);
  else
    txtwrite(0, " (u:%+.1f, i:%.1f)", u, score.idealovershoot);
}

void tavuindi::progresssamples()
{
  std::fill_n(&statussamples[0][0], progresschartcount * 3, 0.0f);
  std::fill_n(statussampled, progresschartcount, 0);
  auto sample = [this](int chart, double a, double b, double c) {
    statussamples[chart][0] = static_cast<float>(a);
    statussamples[chart][1] = static_cast<float>(b);
    statussamples[chart][2] = static_cast<float>(c);
    statussampled[chart] = 1;
  };
  sample(chartcost, cost().value, 0.0, 0.0);
  // The costs of the built members.
  if (pop != nullptr && pop->indis != nullptr) {
    double best = 0.0, sum = 0.0, worst = 0.0;
    uint32_t count = 0;
    for (uint32_t i = 0; i < pop->P; ++i) {
      individual* m = pop->indis[i];
      if (!finishedmember(m))
        continue;
      const double value = dvalue(m->fitness);
      best = count == 0 ? value : std::min(best, value);
      worst = count == 0 ? value : std::max(worst, value);
      sum += value;
      ++count;
    }
    if (count > 0)
      sample(chartpopulation, best, sum / count, worst);
  }
  const bool variants = mplbdata.variants->nvariants > 1;
  if (variants)
    sample(chartbalance, 0.0, 0.0, 0.0);
  // The stations' times against their cycle times. Without a station to
  // count the extremes would still hold their starting values of -1e30 and
  // 1e30, which would widen the chart's scales for good: no sample then.
  double largest = -1e30, smallest = 1e30, overflow = 0.0;
  uint32_t counted = 0;
  for (uint16_t p = 0; groups != nullptr && p < k; ++p) {
    tavuinfo& info = *stationinfo(grouplist[p].number);
    const double C = info.cycletime();
    if (info.stationnumber >= nbrws || C < ratiofloor)
      continue;
    const double r = info.stationtime() / C;
    largest = std::max(largest, r);
    smallest = std::min(smallest, r);
    overflow += std::max(r, 1.0);
    ++counted;
  }
  if (counted > 0)
    sample(chartlead, largest * 100.0, 100.0 * overflow / counted, smallest * 100.0);
  // The spread of the variants is not drawn from the cost: no figure.
  if (variants)
    sample(chartspread, 0.0, 0.0, 0.0);
}

void tavuindi::showstatus(int32_t status)
{
  individual::showstatus(status);
  progresssamples();
  // The drawing on the window thread selects its windows and resets the
  // pen itself; the flag makes it draw the progress charts.
  hostcall(selectgrdevice)(progresschartspecs[chartcost].window);
  drawingtaskcurves = 1;
  hostcall(graphrequestfunc)(this, 0, 0);
  drawingtaskcurves = 0;
}

int32_t tavuindi::calluserfunc()
{
  for (;;) {
    char** menu = newmenu("Kestrava", "User Menu");
    if (menu == nullptr)
      return 0;
    addmenuitems(menu, {"Manual assign", "Peak-time Weight", "Quit"});
    const int32_t choice = showmenu(menu);
    freemenu(menu);
    if (choice == 0)
      continue;
    if (choice != 1)
      return 0;
    char answer[256] = {};
    if (hostcall(gettextfunc)("Peak-time weight [0..1]:", answer) == 0 || answer[0] == '\0')
      continue;
    // Read as a decimal number in any locale, blanks around it allowed. A
    // text that is not wholly such a number, or a weight the next set-up
    // would refuse, is refused here, where it is typed, and the weight set
    // before stays.
    const char* first = answer;
    const char* last = answer + std::strlen(answer);
    while (*first == ' ' || *first == '\t')
      ++first;
    while (last > first && (last[-1] == ' ' || last[-1] == '\t'))
      --last;
    if (*first == '+' && first + 1 < last && first[1] != '-')
      ++first;
    double weight = 0.0;
    auto [end, error] = std::from_chars(first, last, weight);
    // A number too small for a double is 0, and so is -0.
    if (error == std::errc::result_out_of_range && end == last && underflows(first, last)) {
      weight = 0.0;
      error = std::errc();
    }
    if (weight == 0.0)
      weight = 0.0;
    if (error != std::errc() || end != last || first == last || !std::isfinite(weight) || weight < 0.0 ||
        weight > 1.0) {
      showmsg(-1, "The peak-time weight %s is not a number from 0 to 1: the weight stays as it was.", answer);
      continue;
    }
    userpeaktimeweight = weight;
    peakweightbyuser = 1;
    txtwrite(styleweight, "Peak-time weight set to %f.\n", weight);
  }
}
