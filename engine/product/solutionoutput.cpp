// The solution output of the product.
#include "engine/product/solutionoutput.h"

#include <unistd.h>

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <limits>
#include <span>
#include <string>
#include <string_view>

#include "engine/api/channels.h"
#include "engine/framework/fitness.h"
#include "engine/layers/multiproduct/mplbindi.h"
#include "engine/layers/multiproduct/mplbtables.h"
#include "engine/linefile/csvwriter.h"
#include "engine/linefile/linelimits.h"
#include "engine/linefile/orgfile.h"
#include "engine/linefile/mplbdata.h"
#include "engine/linefile/zonetext.h"
#include "engine/product/oplists.h"
#include "engine/product/solutionwriters.h"
#include "engine/product/tavuinfo.h"
#include "engine/product/tavustationdata.h"
#include "engine/product/tavutables.h"

namespace {

bool sectioned() { return orgfile != nullptr && !orgfile->textcopy.empty() && orgfile->textcopy[0] == '<'; }

// The name of a written line, for the message when it is too long.
__attribute__((format(printf, 1, 2))) std::string linename(const char* format, ...)
{
  char name[96];
  va_list args;
  va_start(args, format);
  std::vsnprintf(name, sizeof name, format, args);
  va_end(args);
  return name;
}

// The view fits the line: one entry per line-file operation, stations
// within the run's workstations.
bool viewfits(const solutionview& solution, const orgfileclass& line)
{
  const size_t rows = static_cast<size_t>(line.nops);
  if (solution.opstations.size() != rows || solution.opoperators.size() != rows || solution.opstarts.size() != rows ||
      solution.stations > MAXNBWS || solution.operators.size() < solution.stations) {
    txtwrite(styleboldred, "The solution does not fit the line of %d operations.\n", line.nops);
    return false;
  }
  for (size_t i = 0; i < rows; ++i)
    if (solution.opstations[i] < -1 || solution.opstations[i] >= solution.stations) {
      txtwrite(styleboldred, "Operation %zu on station %d, beyond the %u stations.\n", i, solution.opstations[i],
               solution.stations);
      return false;
    }
  return true;
}

// The header, the cycle line and the operations.
void writeoperations(csvwriter& out, const solutionview& solution, const orgfileclass& line)
{
  out.add(";Kestrava output file.\n;Seed,N of Operations,Type,\n%d,%d,%d,\n", line.seed, line.nops, line.fileversion);
  out.add(";Cycle Time,Max Peak,\n%d,%d,\n", line.preferredct, line.preferredmp);
  out.add(";Num,Reliability,Position,Type,Time M,Time R,Time A,Fix,Link,Zoning Restriction,Name,Code,Precedences,"
          "Workstation,Movable,Nbr Operators,Operator List,Start Time\n");
  const bool implicit = line.implicitvariants != 0;
  for (int32_t i = 0; i < line.nops; ++i) {
    const size_t row = static_cast<size_t>(i);
    const orgoptype& op = line.ops[row];
    const int32_t* times = implicit ? op.bomtimes : op.times;
    out.nameline(op.textline != 0 ? linename("Operation %d (line %u of the line file)", i, op.textline)
                                  : linename("Operation %d", i));
    out.add("%d,%.3f,", i, static_cast<double>(op.reliability));
    out.value(op.positiontext);
    out.add(",");
    out.value(op.typetext);
    out.add(",%d,%d,%d,%s,%d,", times[0], times[1], times[2], op.fixed != 0 ? "s" : "n", op.link);
    // The reader refuses a zone naming a workstation the file does not
    // hold (the run may have fewer than the line had).
    int64_t bad = 0;
    if (zonestationsvalid(op.zoningrestriction, solution.stations, bad)) {
      out.value(op.zoningrestriction);
    } else {
      txtwrite(stylered, "Zoning '%s' of operation %d names workstation %lld, beyond the %u written: saved as {}.\n",
               op.zoningrestriction.c_str(), i, static_cast<long long>(bad), solution.stations);
      out.add("{}");
    }
    for (const std::string* text : {&op.name, &op.code, &op.precedences}) {
      out.add(",");
      out.value(*text);
    }
    out.add(",%d,%d,%d,", solution.opstations[row], op.movable, op.operators);
    for (uint8_t j : solution.opoperators[row])
      out.add("%d;", j);
    out.add(",%.0f,\n", solution.opstarts[row] * 0.01);
  }
}

// The variant table: the kept BOM lines of implicit variants, else the
// line's variants.
void writevariants(csvwriter& out, const orgfileclass& line)
{
  out.separator();
  out.add(";Number of variants,Type of variants\n");
  if (line.implicitvariants != 0) {
    out.add("%d,1,\n;Percent per variants\n%s\n%s\n", static_cast<int>(line.bomgraphlines.size()),
            line.varnamesline.c_str(), line.varpercentsline.c_str());
    out.add(";Colors Red,Green,Blue,ID,UserPerc,FinalPerc,Undetermined,Precedences,Type,flag,link,x,y\n");
    for (const std::string& graphline : line.bomgraphlines)
      out.add("%s\n", graphline.c_str());
    out.add(";Operation,Variant,AvgDuration\n");
    for (int32_t i = 0; i < line.nops; ++i) {
      const size_t row = static_cast<size_t>(i);
      const int32_t node = row < line.opbomnodes.size() ? line.opbomnodes[row] : -1;
      out.add("%d,%d,%.4f\n", i, node, static_cast<double>(line.ops[row].averageduration) * 0.0001);
    }
    return;
  }
  const bool named = line.fileversion >= 4;
  const int32_t count = static_cast<int32_t>(line.varpercents.size());
  out.add("%d,0,\n;Percent per variants\n", count);
  if (named) {
    out.nameline("The line of the variant names");
    for (size_t v = 0; v < line.varnames.size(); ++v) {
      if (v == 0)
        out.firstvalue(line.varnames[v]);
      else
        out.value(line.varnames[v]);
      out.add(",");
    }
    out.add("\n");
  }
  out.nameline("The line of the variant percentages");
  out.percents(line.varpercents);
  if (named) {
    out.add(";Color Red,Green,Blue\n");
    for (int32_t color : line.varcolors)
      out.add("%d,%d,%d,\n", color & 0xFF, color >> 8 & 0xFF, color >> 16 & 0xFF);
  }
  out.members(line.nops, count, [&line](int32_t row, int32_t v) { return line.invariant(row, v); });
}

// The workstations of the run, the parameters and the memo with this
// save's line.
void writestations(csvwriter& out, const solutionview& solution, const orgfileclass& line)
{
  out.separator();
  out.add(";Number Of Workstation\n%u\n;Num,Name,Type,Position,Merged,CycleTime,Max PeakTime,Nbr Operators\n",
          solution.stations);
  const WSProperties empty;
  const WSProperties& table = line.workstations != nullptr ? *line.workstations : empty;
  for (uint16_t g = 0; g < solution.stations; ++g) {
    out.nameline(linename("Workstation %u", g));
    out.add("%u,", g);
    out.value(table.names[g]);
    out.add(",");
    out.kind(table.kinds[g]);
    out.quoted(table.positiontexts[g]);
    out.add(",%d,%d,%d,%d,\n", table.operators[g], table.cycletimes[g], table.peaktimes[g], solution.operators[g]);
  }

  out.separator();
  out.add(";Optimization Parameters\n;Spr/Bal,Inc,Max%%OverIdealToStop,StopOnFeasible\n");
  out.add("%f,%d,%f,%d\n", static_cast<double>(line.AverageOptimization), line.IncludeSolution,
          static_cast<double>(line.MaxFitPercentage), line.StopWhenAllFits);
  out.add(";Version,Author,Memo\n");
  std::string_view memo = line.memo.text != nullptr ? std::string_view(line.memo.text) : std::string_view();
  if (memo.empty())
    out.add("1.0\nAdministrator\n");
  // The reader takes the first field of every memo line.
  for (int32_t number = 1; !memo.empty(); ++number) {
    const size_t end = std::min(memo.find('\n'), memo.size());
    out.nameline(linename("Memo line %d", number));
    out.firstvalue(memo.substr(0, end));
    out.add("\n");
    memo.remove_prefix(std::min(end + 1, memo.size()));
  }
  out.add("Optimized (cf %.3f) (s/b %.3f)\n", solution.cost, static_cast<double>(line.AverageOptimization));
  out.separator();
}

// Times a station again over all variants on the calling thread's own
// scratch: the data's bound arrays are set aside for the timing.
bool retime(tavuinfo& station)
{
  tavustationdata& data = *station.data;
  pertbodyarrays* body = data.pertbody;
  repladdarrays* lists = data.repladd;
  data.pertbody = nullptr;
  data.repladd = nullptr;
  const bool stopped = data.stationtime(station, -1, {}, {}).stopped;
  data.pertbody = body;
  data.repladd = lists;
  return !stopped;
}

// The station information of the group holding solver operation `op`;
// null when it is on none.
tavuinfo* stationof(mplbindi& x, uint16_t op)
{
  if (op >= x.n || x.groupof[op] >= x.G)
    return nullptr;
  return dynamic_cast<tavuinfo*>(x.infoof(x.groupof[op]));
}

// The writers the product instance hands its output texts with.
const bool writersinstalled = [] {
  productwriters.outputfile = static_cast<bool (*)(individual*, QMString&)>(&writeoutputfile);
  productwriters.stationtable = static_cast<bool (*)(individual*, QMString&)>(&writeopstationtable);
  return true;
}();

} // namespace

bool solutionviewof(individual* solution, solutionview& view)
{
  auto* x = dynamic_cast<mplbindi*>(solution);
  if (x == nullptr || x->groups == nullptr || orgfile == nullptr || nbrws > MAXNBWS) {
    txtwrite(styleboldred, "No product solution to write.\n");
    return false;
  }
  const size_t rows = static_cast<size_t>(orgfile->nops);
  view.stations = nbrws;
  view.operators.assign(wsoperators, wsoperators + nbrws);
  view.opstations.assign(rows, -1);
  view.opoperators.assign(rows, {});
  view.opstarts.assign(rows, 0.0);
  view.cost = x->fitness != nullptr ? dvalue(x->fitness) : 0.0;

  // The stations along the line, their schedules current.
  x->orderstations();
  if (pertengaged != 0)
    for (uint16_t p = 0; p < x->k; ++p) {
      auto* station = dynamic_cast<tavuinfo*>(x->infoof(x->grouplist[p].number));
      if (station != nullptr && station->data != nullptr && station->secondvalid == 0 && !retime(*station)) {
        txtwrite(styleboldred, "The timing of station %u was stopped: the solution is not written.\n",
                 station->stationnumber);
        return false;
      }
    }

  // Per line-file operation its station, and in PERT mode the
  // operators of the station's schedule that work on it and its start.
  for (size_t i = 0; i < rows; ++i) {
    const tavuinfo* station = stationof(*x, x->resolveop(static_cast<int32_t>(i)));
    if (station == nullptr || station->station() == tavunone)
      continue;
    view.opstations[i] = station->station();
    const tavustationdata* data = station->data;
    if (pertengaged == 0 || data == nullptr || station->secondvalid == 0 || i >= data->opstarts.size())
      continue;
    view.opstarts[i] = data->opstarts[i];
    const uint32_t first = data->operatorfirst[i];
    view.opoperators[i].assign(data->operatorlist.begin() + first,
                               data->operatorlist.begin() + first + data->operatorcount[i]);
  }
  return true;
}

const char* solutionfilefilter()
{
  return sectioned() ? "Tab-separated values (*.tsv)|*.tsv" : "Comma-separated values (*.csv)|*.csv";
}

bool writeopstationtable(const solutionview& solution, QMString& text)
{
  if (orgfile == nullptr || !viewfits(solution, *orgfile))
    return false;
  csvwriter out(text);
  out.add("<OPERATION STATION TABLE>\n//OPERATION ID[INT]\tSTATION ID[INT]\tMOVABLE [I1]\n");
  for (int32_t i = 0; i < orgfile->nops; ++i)
    out.add("%d\t%d\t%u\n", i, solution.opstations[static_cast<size_t>(i)],
            orgfile->ops[static_cast<size_t>(i)].movable);
  out.add("</OPERATION STATION TABLE>\n%s\n\n", std::string(148, '_').c_str());
  out.add("%s", orgfile->textcopy.c_str());
  return !out.failed();
}

bool writeopstationtable(individual* solution, QMString& text)
{
  solutionview view;
  return solutionviewof(solution, view) && writeopstationtable(view, text);
}

namespace {

// Writes the comma-separated output of `solution` on `line`; false, after
// the box that says so, when the text could not grow.
bool writecsv(csvwriter& out, const solutionview& solution, const orgfileclass& line)
{
  writeoperations(out, solution, line);
  writevariants(out, line);
  out.positions(line);
  out.links(line, ";Num,Description,Red,Green,Blue,Fix,Type,WS");
  writestations(out, solution, line);
  if (out.failed()) {
    showmsg(-1, "Can't save, low memory.");
    return false;
  }
  return true;
}

} // namespace

bool writeoutputfile(const solutionview& solution, QMString& text)
{
  if (sectioned())
    return writeopstationtable(solution, text);
  if (orgfile == nullptr || !viewfits(solution, *orgfile))
    return false;
  const orgfileclass& line = *orgfile;
  csvwriter out(text);
  if (!writecsv(out, solution, line))
    return false;
  return out.linesfit();
}

namespace {

// The latest start a schedule of the line can give an operation: the
// timing starts none later than the end of the work booked before it, so
// the sum of the longest duration each operation takes in any variant
// bounds every start, over the line's rows and over the solver operations
// alike. A little is added for the rounding of the starts kept.
double lateststart()
{
  const auto longest = [](double duration, const std::vector<std::vector<double>>& variants, size_t at) {
    for (const std::vector<double>& table : variants)
      if (at < table.size())
        duration = std::max(duration, table[at]);
    return duration;
  };
  double rows = 0.0;
  for (size_t r = 0; r < lineopduration.size(); ++r)
    rows += longest(lineopduration[r], lineopvariantdurations, r);
  double ops = 0.0;
  for (uint32_t s = 0; s < mplbdata.nops && s < MAXNBROBJ; ++s)
    ops += longest(opoperduration[s], opvariantdurations, s);
  return std::max(rows, ops) * (1.0 + 1e-6) + 1.0;
}

} // namespace

bool outputfitsline()
{
  if (sectioned() || orgfile == nullptr || nbrws == 0 || nbrws > MAXNBWS)
    return true;
  const orgfileclass& line = *orgfile;
  const size_t rows = static_cast<size_t>(line.nops);
  solutionview widest;
  widest.stations = nbrws;
  widest.operators.assign(wsoperators, wsoperators + nbrws);
  // Every operation on the station of the longest number ("-1", none,
  // below ten stations).
  widest.opstations.assign(rows, nbrws > 10 ? nbrws - 1 : -1);
  widest.opoperators.assign(rows, {});
  widest.opstarts.assign(rows, 0.0);
  widest.cost = -std::numeric_limits<double>::max();
  if (pertengaged != 0) {
    // As many operators as can work on it, each of the largest number, and
    // the latest start a schedule holds.
    const double latest = lateststart();
    const uint8_t most = *std::max_element(widest.operators.begin(), widest.operators.end());
    std::vector<uint16_t> members(rows);
    for (uint16_t s = 0; s < mplbdata.nops; ++s) {
      const uint32_t count = expandops(members, std::span<const uint16_t>(&s, 1));
      for (uint32_t m = 0; m < count; ++m) {
        const uint16_t r = members[m];
        if (r >= rows)
          continue;
        const uint8_t room = std::max(r < lineopoperators.size() ? lineopoperators[r] : uint8_t{1}, opoperators[s]);
        widest.opoperators[r].assign(std::min(room, most), static_cast<uint8_t>(most - 1));
        widest.opstarts[r] = latest;
      }
    }
  }
  if (!viewfits(widest, line))
    return false;
  QMString text;
  csvwriter out(text);
  if (!writecsv(out, widest, line))
    return false;
  const csvwriter::longline found = out.toolong();
  if (found.number == 0)
    return true;
  const std::string name = !found.name.empty() ? found.name : linename("Line %u of the output", found.number);
  showmsg(-1, "%s cannot be written back with the solution: its line would hold %zu characters, more than the %zu a line may hold.",
          name.c_str(), found.length, csvwriter::lineroom);
  return false;
}

bool savesolutiontext(const solutionview& solution, std::FILE* file)
{
  QMString text;
  if (file == nullptr || !writeoutputfile(solution, text))
    return false;
  // The station table begins the file in place of the result header; a
  // stream that cannot be rewound (a pipe) keeps the header before it.
  if (sectioned() && std::fflush(file) == 0 && std::fseek(file, 0, SEEK_SET) == 0 && ::ftruncate(fileno(file), 0) != 0)
    return false;
  return writetextfile(file, text);
}

bool writeoutputfile(individual* solution, QMString& text)
{
  solutionview view;
  return solutionviewof(solution, view) && writeoutputfile(view, text);
}

bool savesolutiontext(individual* solution, std::FILE* file)
{
  solutionview view;
  return solutionviewof(solution, view) && savesolutiontext(view, file);
}
