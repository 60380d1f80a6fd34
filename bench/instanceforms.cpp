// Public benchmark instances: readers, conversion into the layers' file
// forms, and the checks of a solution.
#include "bench/instanceforms.h"

#include <charconv>
#include <cmath>
#include <fstream>
#include <sstream>

#include "engine/framework/groupinstance.h"
#include "engine/layers/binpacking/bpindi.h"
#include "engine/layers/linebalancing/lbindi.h"

namespace {

// A decimal number in tenths ("150" -> 1500, "36.6" -> 366); false when it
// is no number or has a finer part.
bool tenths(const std::string& text, int64_t& value)
{
  double number = 0.0;
  auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), number, std::chars_format::fixed);
  if (error != std::errc() || end != text.data() + text.size() || text.empty())
    return false;
  double scaled = number * 10.0;
  value = std::llround(scaled);
  return std::fabs(scaled - static_cast<double>(value)) < 1e-6 && value >= 0;
}

bool whole(const std::string& text, uint32_t& value)
{
  auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  return error == std::errc() && end == text.data() + text.size() && !text.empty();
}

std::string basename(const std::string& path)
{
  size_t slash = path.find_last_of('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string trimmed(std::string text)
{
  while (!text.empty() && (text.back() == '\r' || text.back() == ' ' || text.back() == '\t'))
    text.pop_back();
  size_t start = text.find_first_not_of(" \t");
  return start == std::string::npos ? std::string() : text.substr(start);
}

// Every object's group position in the solution; an error when an object
// is unassigned, listed twice or missing.
std::string stationsof(const groupoide& x, uint32_t count, std::vector<uint32_t>& position)
{
  if (x.n != count)
    return "the solution has " + std::to_string(x.n) + " objects, the problem " + std::to_string(count);
  if (x.phantom().count != 0)
    return std::to_string(x.phantom().count) + " objects unassigned";
  position.assign(count, UINT32_MAX);
  for (uint16_t p = 0; p < x.k; ++p) {
    const group& g = x.groupat(p);
    for (uint16_t j = 0; j < g.count; ++j) {
      uint16_t o = x.objects[g.first + j];
      if (o >= count || position[o] != UINT32_MAX)
        return "object " + std::to_string(o) + " appears twice";
      position[o] = p;
    }
  }
  for (uint32_t o = 0; o < count; ++o)
    if (position[o] == UINT32_MAX)
      return "object " + std::to_string(o) + " is in no group";
  return {};
}

// The sums of the groups, from the problem's own sizes; `fileindex` maps
// the solution's object numbers to the problem's.
std::string checkfills(const groupoide& x, const benchinstance& problem, const std::vector<uint32_t>& position,
                       const std::vector<uint32_t>& fileindex)
{
  std::vector<int64_t> fill(x.k, 0);
  for (uint32_t o = 0; o < position.size(); ++o)
    fill[position[o]] += problem.sizes[fileindex[o]];
  for (uint16_t p = 0; p < x.k; ++p)
    if (fill[p] > problem.capacity)
      return "group " + std::to_string(p) + " holds " + std::to_string(fill[p]) + " tenths, over the capacity of " +
             std::to_string(problem.capacity);
  return {};
}

} // namespace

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
      problem.sizetexts.push_back(token);
      problem.sizes.push_back(size);
    }
    problems.push_back(std::move(problem));
  }
  return true;
}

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
      if (comma == std::string::npos || !whole(text.substr(0, comma), i) || !whole(text.substr(comma + 1), j) ||
          i < 1 || j < 1 || i > tasks || j > tasks) {
        error = path + ": bad precedence line '" + text + "'";
        return false;
      }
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

std::string checkbinpacking(const bpindi& solution, const benchinstance& problem)
{
  std::vector<uint32_t> position;
  std::string wrong = stationsof(solution, static_cast<uint32_t>(problem.sizes.size()), position);
  if (!wrong.empty())
    return wrong;
  // The layer shuffles its objects: the object-order array gives each
  // one's place in the file.
  const auto* inst = dynamic_cast<const groupinstance*>(solution.inst);
  if (inst == nullptr || inst->objectmap == nullptr)
    return "the instance has no object order";
  std::vector<uint32_t> fileindex(position.size());
  std::vector<bool> taken(position.size(), false);
  for (uint32_t o = 0; o < position.size(); ++o) {
    uint32_t f = inst->objectmap[o];
    if (f >= position.size() || taken[f])
      return "the object order is no permutation";
    taken[f] = true;
    fileindex[o] = f;
  }
  return checkfills(solution, problem, position, fileindex);
}

std::string checklinebalancing(lbindi& solution, const benchinstance& problem)
{
  std::vector<uint32_t> position;
  std::string wrong = stationsof(solution, static_cast<uint32_t>(problem.sizes.size()), position);
  if (!wrong.empty())
    return wrong;
  std::vector<uint32_t> identity(position.size());
  for (uint32_t o = 0; o < identity.size(); ++o)
    identity[o] = o;
  wrong = checkfills(solution, problem, position, identity);
  if (!wrong.empty())
    return wrong;
  std::vector<uint16_t> station, stationgroup;
  if (!solution.sortworkstations(station, stationgroup))
    return "the stations admit no order along the line";
  for (auto [i, j] : problem.arcs)
    if (station[i] > station[j])
      return "task " + std::to_string(i + 1) + " (station " + std::to_string(station[i] + 1) + ") comes after task " +
             std::to_string(j + 1) + " (station " + std::to_string(station[j] + 1) + ")";
  return {};
}
