// Public benchmark instances: readers, conversion into the layers' file
// forms, and the checks of a solution.
#include "bench/instanceforms.h"

#include <algorithm>
#include <charconv>
#include <climits>
#include <cmath>
#include <fstream>
#include <sstream>

#include "engine/framework/groupinstance.h"
#include "engine/layers/binpacking/bpindi.h"
#include "engine/layers/linebalancing/lbindi.h"
#include "engine/layers/multiproduct/mplbindi.h"
#include "engine/linefile/mplbdata.h"
#include "engine/linefile/linelimits.h"

namespace {

// A decimal number in tenths ("150" -> 1500, "36.6" -> 366); false when it
// is no number or has a finer part.
bool tenths(const std::string& text, int64_t& value)
{
  double number = 0.0;
  auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), number, std::chars_format::fixed);
  if (error != std::errc() || end != text.data() + text.size() || text.empty())
    return false;
  // Tenths are exact integers, so fills can be summed and compared with no rounding error. "36.6"
  // scales to about 366, rounds to 366 and passes the tolerance; "0.25" scales to 2.5, rounds to 3
  // and is refused. `value` is written even when the answer is false.
  double scaled = number * 10.0;
  value = std::llround(scaled);
  return std::fabs(scaled - static_cast<double>(value)) < 1e-6 && value >= 0;
}

// The whole text must be digits: a sign, a blank, a trailing character or a number beyond 32 bits
// gives false. "12x" still leaves 12 in `value`, so use it only after true.
bool whole(const std::string& text, uint32_t& value)
{
  auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  return error == std::errc() && end == text.data() + text.size() && !text.empty();
}

// The instance name made here is also the key kvbench looks up in the reference CSV, so it keeps
// the extension.
std::string basename(const std::string& path)
{
  size_t slash = path.find_last_of('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// Dropping a trailing carriage return lets files with either line ending read alike. Text of
// blanks only becomes empty.
std::string trimmed(std::string text)
{
  while (!text.empty() && (text.back() == '\r' || text.back() == ' ' || text.back() == '\t'))
    text.pop_back();
  size_t start = text.find_first_not_of(" \t");
  return start == std::string::npos ? std::string() : text.substr(start);
}

// The objects of the group at position p, as the solution numbers them.
std::vector<uint32_t> groupobjects(const groupoide& x, uint16_t p)
{
  const group& g = x.groupat(p);
  // A copy, so that callers may renumber the objects without touching the solution;
  // `checkmultiproduct` does so in place.
  return std::vector<uint32_t>(x.objects + g.first, x.objects + g.first + g.count);
}

} // namespace

// Appends to `problems` without clearing it, so several files can be gathered in one vector. After
// a failure the problems completed before the bad one are still in it.
bool readorlibrary(const std::string& path, std::vector<benchinstance>& problems, std::string& error)
{
  std::ifstream file(path);
  if (!file) {
    error = "cannot open " + path;
    return false;
  }
  // Token by token: the published files vary in their blanks.
  uint32_t count = 0;
  std::string token;
  if (!(file >> token) || !whole(token, count)) {
    error = path + ": no problem count";
    return false;
  }
  for (uint32_t p = 0; p < count; ++p) {
    benchinstance problem;
    std::string items, best;
    // A problem's header is its name, capacity, item count and best-known bins, in that order;
    // exactly the counted number of sizes must follow, or the next header would be read from the
    // wrong token.
    if (!(file >> problem.name >> problem.capacitytext >> items >> best)) {
      error = path + ": problem " + std::to_string(p) + " is cut short";
      return false;
    }
    uint32_t n = 0;
    if (!tenths(problem.capacitytext, problem.capacity) || problem.capacity <= 0 || !whole(items, n) ||
        !whole(best, problem.known)) {
      error = path + ": bad header of " + problem.name;
      return false;
    }
    for (uint32_t i = 0; i < n; ++i) {
      int64_t size = 0;
      if (!(file >> token) || !tenths(token, size)) {
        error = path + ": bad size " + std::to_string(i) + " of " + problem.name;
        return false;
      }
      // Both forms are kept: `layerfiletext` writes the text as it was published, while
      // `checkgroups` adds up the tenths.
      problem.sizetexts.push_back(token);
      problem.sizes.push_back(size);
    }
    problems.push_back(std::move(problem));
  }
  return true;
}

// A small state machine: a line starting with '<' names the section, and the lines after it are
// read by that section's rule. Lines under other headings are ignored. The number of tasks must
// come before times and precedences, because until then `tasks` is 0 and each task number is out
// of range.
bool readalb(const std::string& path, benchinstance& line, std::string& error)
{
  std::ifstream file(path);
  if (!file) {
    error = "cannot open " + path;
    return false;
  }
  line = benchinstance();
  line.name = basename(path);
  std::string section, text;
  uint32_t tasks = 0;
  std::vector<bool> seen;
  while (std::getline(file, text)) {
    text = trimmed(text);
    if (text.empty())
      continue;
    if (text.front() == '<') {
      section = text;
      continue;
    }
    if (section == "<number of tasks>") {
      if (!whole(text, tasks) || tasks == 0) {
        error = path + ": bad number of tasks";
        return false;
      }
      // The -1 marks a time not read yet; the check of `seen` after the loop makes sure none is
      // left in an accepted line.
      line.sizes.assign(tasks, -1);
      line.sizetexts.assign(tasks, "");
      seen.assign(tasks, false);
    } else if (section == "<cycle time>") {
      line.capacitytext = text;
      if (!tenths(text, line.capacity) || line.capacity <= 0) {
        error = path + ": bad cycle time";
        return false;
      }
    } else if (section == "<task times>") {
      std::istringstream fields(text);
      std::string id, time;
      uint32_t task = 0;
      int64_t size = 0;
      // The order of the tests matters: the task number is proven to lie in 1 to `tasks` before it
      // indexes `seen`, which refuses a second time for the same task.
      if (!(fields >> id >> time) || !whole(id, task) || task < 1 || task > tasks || !tenths(time, size) ||
          seen[task - 1]) {
        error = path + ": bad task time line '" + text + "'";
        return false;
      }
      seen[task - 1] = true;
      line.sizes[task - 1] = size;
      line.sizetexts[task - 1] = time;
    } else if (section == "<precedence relations>") {
      size_t comma = text.find(',');
      uint32_t i = 0, j = 0;
      // `whole` takes no blanks, so "3,7" is accepted and "3, 7" is refused.
      if (comma == std::string::npos || !whole(text.substr(0, comma), i) || !whole(text.substr(comma + 1), j) ||
          i < 1 || j < 1 || i > tasks || j > tasks) {
        error = path + ": bad precedence line '" + text + "'";
        return false;
      }
      // The file counts tasks from 1 and the instance from 0: "3,7" becomes the arc (2, 6).
      line.arcs.emplace_back(i - 1, j - 1);
    }
  }
  if (tasks == 0 || line.capacity <= 0) {
    error = path + ": no tasks or no cycle time";
    return false;
  }
  for (uint32_t t = 0; t < tasks; ++t)
    if (!seen[t]) {
      error = path + ": task " + std::to_string(t + 1) + " has no time";
      return false;
    }
  return true;
}

// Uses the first, third and fourth columns: file name, best-known stations, lower bound. Other
// columns are not looked at, and a later row replaces an earlier one of the same name.
bool readknowncsv(const std::string& path, std::map<std::string, std::pair<uint32_t, uint32_t>>& known,
                  std::string& error)
{
  std::ifstream file(path);
  if (!file) {
    error = "cannot open " + path;
    return false;
  }
  std::string text;
  std::getline(file, text); // the header
  while (std::getline(file, text)) {
    std::vector<std::string> fields;
    std::istringstream row(trimmed(text));
    // An empty field in the middle still counts, so "a.alb,,12,11" gives four fields and the
    // columns keep their places.
    for (std::string field; std::getline(row, field, ',');)
      fields.push_back(field);
    if (fields.empty())
      continue;
    uint32_t best = 0, lower = 0;
    if (fields.size() < 4 || !whole(fields[2], best) || !whole(fields[3], lower)) {
      error = path + ": bad row '" + text + "'";
      return false;
    }
    known[fields[0]] = {best, lower};
  }
  return true;
}

// The first line holds seed, capacity, number of objects and, only if known, the reference number
// of groups: seed 7, cycle time 150, three tasks and a known 2 give "7 150 3 2".
std::string layerfiletext(const benchinstance& problem, bool precedences, long seed)
{
  std::string text = std::to_string(seed) + " " + problem.capacitytext + " " + std::to_string(problem.sizes.size());
  if (problem.known != 0)
    text += " " + std::to_string(problem.known);
  text += "\n";
  // Without a unit line the sizes are kept in tenths, which every public
  // size here is exact in.
  for (uint32_t i = 0; i < problem.sizes.size(); ++i) {
    text += problem.sizetexts[i];
    if (precedences)
      text += " T" + std::to_string(i + 1);
    text += "\n";
  }
  if (!precedences)
    return text;
  // Arcs run from predecessor to successor, but the file wants each task's predecessors, so they
  // are turned round first. With three tasks and the single arc (0, 2) the blocks are "@0", "@0",
  // then "@1" followed by 0.
  std::vector<std::vector<uint32_t>> predecessors(problem.sizes.size());
  for (auto [i, j] : problem.arcs)
    predecessors[j].push_back(i);
  for (const auto& list : predecessors) {
    text += "@" + std::to_string(list.size()) + "\n";
    for (uint32_t p : list)
      text += std::to_string(p) + "\n";
  }
  text += "@@\n";
  return text;
}

bool sectionedlinetext(const benchinstance& line, long seed, std::string& text, std::string& error)
{
  // A line file holds whole times and no more operations and workstations
  // than a line's limits; the conversion scales times to hundredths in 32
  // bits.
  size_t n = line.sizes.size();
  if (n == 0 || n > MAXNBROBJ) {
    error = line.name + ": " + std::to_string(n) + " tasks, a line file holds 1 to " + std::to_string(MAXNBROBJ);
    return false;
  }
  // The capacity is in tenths, so a remainder by 10 means a fraction. The upper limit keeps the
  // cycle time times 100 within 32 bits; as no task may exceed the cycle time, the task times fit
  // as well.
  if (line.capacity <= 0 || line.capacity % 10 != 0 || line.capacity / 10 > INT32_MAX / 100) {
    error = line.name + ": the cycle time " + line.capacitytext + " is no whole number a line file holds";
    return false;
  }
  int64_t sum = 0;
  for (size_t t = 0; t < n; ++t) {
    if (line.sizes[t] < 0 || line.sizes[t] % 10 != 0 || line.sizes[t] > line.capacity) {
      error = line.name + ": the time " + line.sizetexts[t] + " of task " + std::to_string(t + 1) +
              " is no whole number within the cycle time";
      return false;
    }
    sum += line.sizes[t];
  }
  // Without a proven bound the division rounds up: times of 2450 tenths on a cycle of 1000 give
  // (2450 + 999) / 1000 = 3 stations. At least one is written even if all times are zero.
  int64_t stations = line.lowerbound;
  if (stations == 0)
    stations = std::max<int64_t>(1, (sum + line.capacity - 1) / line.capacity);
  if (stations > MAXNBWS) {
    error = line.name + ": " + std::to_string(stations) + " stations, a line file holds at most " +
            std::to_string(MAXNBWS);
    return false;
  }

  std::string cycle = std::to_string(line.capacity / 10);
  std::string file = "<FILE INFO>\nFileVersion\t6\nSeed\t" + std::to_string(seed) + "\nPreferredCT\t" + cycle +
                     "\nPreferredMP\t" + cycle + "\n</FILE INFO>\n";
  file += "<OPERATION TABLE>\n"
          "//OPERATION ID[INT]\tNAME\tCODE\tTYPE\tTIME[INT]\tLINK NAME\tFIXED[I1]\tOPERATORS[I1]\n";
  for (size_t t = 0; t < n; ++t) {
    std::string name = "T" + std::to_string(t + 1);
    // Rows are numbered from 0 and written in task order, while names count from 1.
    // `checkmultiproduct` relies on this order, taking a row number as the task number.
    file += std::to_string(t) + "\t" + name + "\t" + name + "\tM\t" + std::to_string(line.sizes[t] / 10) + "\t\t0\t1\n";
  }
  file += "</OPERATION TABLE>\n<PRECEDENCE CONSTRAINTS>\n//OPERATION ID[INT]\tPREDECESSOR ID[INT]\n";
  // The successor comes first: the arc (0, 2) is written as 2, then 0.
  for (auto [i, j] : line.arcs)
    file += std::to_string(j) + "\t" + std::to_string(i) + "\n";
  file += "</PRECEDENCE CONSTRAINTS>\n<WORKSTATION TABLE>\n"
          "//WORKSTATION ID[INT]\tNAME\tTYPE\tUNUSED\tCYCLE TIME[INT]\tMAX PEAK TIME[INT]\tOPERATORS[I1]\n";
  for (int64_t w = 0; w < stations; ++w)
    file += std::to_string(w) + "\tS" + std::to_string(w + 1) + "\tM\t0\t" + cycle + "\t" + cycle + "\t1\n";
  file += "</WORKSTATION TABLE>\n";
  // `text` is assigned only here, after all refusals, which keeps it unchanged on failure.
  text = std::move(file);
  return true;
}

std::string checkgroups(const benchinstance& problem, const std::vector<std::vector<uint32_t>>& groups)
{
  size_t n = problem.sizes.size();
  // `position` holds each object's group and doubles as the mark for "not placed yet", which
  // exposes both duplicates and missing objects. The first fault found is the one returned.
  std::vector<uint32_t> position(n, UINT32_MAX);
  for (uint32_t p = 0; p < groups.size(); ++p) {
    int64_t fill = 0;
    for (uint32_t o : groups[p]) {
      if (o >= n)
        return "object " + std::to_string(o) + " is not in the problem's " + std::to_string(n);
      if (position[o] != UINT32_MAX)
        return "object " + std::to_string(o) + " appears twice";
      position[o] = p;
      fill += problem.sizes[o];
    }
    if (fill > problem.capacity)
      return "group " + std::to_string(p) + " holds " + std::to_string(fill) + " tenths, over the capacity of " +
             std::to_string(problem.capacity);
  }
  for (uint32_t o = 0; o < n; ++o)
    if (position[o] == UINT32_MAX)
      return "object " + std::to_string(o) + " is in no group";
  // Runs after the check for missing objects, so both positions are real group numbers. Equal
  // positions pass, since a task may share a station with its predecessor.
  for (auto [i, j] : problem.arcs)
    if (position[i] > position[j])
      return "task " + std::to_string(i + 1) + " (station " + std::to_string(position[i] + 1) + ") comes after task " +
             std::to_string(j + 1) + " (station " + std::to_string(position[j] + 1) + ")";
  return {};
}

std::string checkbinpacking(const bpindi& solution, const benchinstance& problem)
{
  // The layer shuffles its objects: the object-order array gives each
  // one's place in the file.
  const auto* inst = dynamic_cast<const groupinstance*>(solution.inst);
  if (inst == nullptr || inst->objectmap == nullptr)
    return "the instance has no object order";
  std::vector<std::vector<uint32_t>> bins(solution.k);
  for (uint16_t p = 0; p < solution.k; ++p)
    for (uint32_t o : groupobjects(solution, p)) {
      // The range is checked before the number indexes `objectmap`. If `objectmap[4]` is 17, the
      // solution's object 4 is weighed as item 17 of the file.
      if (o >= inst->NBROBJ)
        return "object " + std::to_string(o) + " is not in the instance";
      bins[p].push_back(inst->objectmap[o]);
    }
  return checkgroups(problem, bins);
}

namespace {

// The stations of a line-balancing solution in the order the layer gives
// them along the line, each the list of its objects; false when they admit
// no such order.
bool stationsalongline(lbindi& solution, std::vector<std::vector<uint32_t>>& line)
{
  std::vector<uint16_t> station, stationgroup;
  if (!solution.sortworkstations(station, stationgroup))
    return false;
  // `checkgroups` takes a group's index as its place along the line, so the groups must be listed
  // in station order and not by their position in the solution.
  for (uint16_t p : stationgroup)
    line.push_back(groupobjects(solution, p));
  return true;
}

} // namespace

std::string checklinebalancing(lbindi& solution, const benchinstance& problem)
{
  std::vector<std::vector<uint32_t>> line;
  if (!stationsalongline(solution, line))
    return "the stations admit no order along the line";
  return checkgroups(problem, line);
}

std::string checkmultiproduct(mplbindi& solution, const benchinstance& problem)
{
  // The layer's objects are its solver operations; each one names the
  // row of the line file it came from, and the rows are the tasks in the
  // order the line text was written.
  std::vector<std::vector<uint32_t>> line;
  if (!stationsalongline(solution, line))
    return "the stations admit no order along the line";
  for (std::vector<uint32_t>& objects : line)
    for (uint32_t& o : objects) {
      // `mplbdata` is shared state and must still describe the line this solution was built from,
      // so check before another line is loaded.
      if (o >= mplbdata.operations.size())
        return "object " + std::to_string(o) + " is no solver operation";
      // Two operations from the same row would become the same task here, and `checkgroups` would
      // report it as appearing twice.
      o = mplbdata.operations[o].row;
    }
  return checkgroups(problem, line);
}
