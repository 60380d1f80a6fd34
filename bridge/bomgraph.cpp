// Reading, checking, evaluating and writing a bill-of-material tree.
#include "bridge/bomgraph.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <new>
#include <vector>

#include "bridge/textnumbers.h"
#include "engine/text/linereaders.h"

namespace {

// Lines longer than this are refused; the reader's room is one more.
constexpr size_t longestline = 1023;
// Node indexes are 16-bit numbers below this.
constexpr uint32_t nodelimit = 65535;
constexpr double tolerance = 0.00001;

constexpr const char* statusmessages[] = {
    "Unknown node type",    "Different type preds",  "Different type succs",
    "No predecessor",       "In cycle",              "Can't compute",
    "Sum of succs not 100%", "Percentage estimated", "Set by user",
    "User-set value impossible", "Percentage impossible",
};

using nodes = std::vector<vargraphlinetype>;

std::string formatted(const char* format, unsigned value)
{
  char text[64];
  std::snprintf(text, sizeof text, format, value);
  return text;
}

// The fields of a node line: at most eleven, a field beginning with '"'
// running to the next '"' (or the end of the line), the next field
// beginning after the comma that follows. Missing fields are empty.
void splitfields(std::string_view line, std::string_view (&fields)[11])
{
  constexpr size_t npos = std::string_view::npos;
  size_t at = 0;
  for (auto& field : fields) {
    if (at > line.size()) {
      field = {};
      continue;
    }
    size_t comma;
    if (at < line.size() && line[at] == '"') {
      const size_t close = line.find('"', at + 1);
      field = line.substr(at + 1, close == npos ? npos : close - at - 1);
      comma = close == npos ? npos : line.find(',', close + 1);
    } else {
      comma = line.find(',', at);
      field = line.substr(at, comma == npos ? npos : comma - at);
    }
    at = comma == npos ? line.size() + 1 : comma + 1;
  }
}

void readnode(std::string_view line, vargraphlinetype& node)
{
  std::string_view fields[11];
  splitfields(line, fields);
  node.id = static_cast<uint16_t>(leadinginteger(fields[0]));
  node.percentage = narrowed(leadingdecimal(fields[1]) * 0.01);
  node.computed = narrowed(leadingdecimal(fields[2]) * 0.01);
  node.estimated = static_cast<uint8_t>(leadinginteger(fields[3]));
  node.predecessorstext.assign(fields[4]);
  node.type = fields[5].empty() ? '\0' : fields[5].front();
  for (int i = 0; i < 3; ++i)
    node.values[i] = leadinginteger(fields[7 + i]);
}

// The predecessor lists from the texts (indexes below n, in text order),
// then the successor lists derived from them, in node order.
bool linknodes(nodes& tree, std::string& printed)
{
  const auto n = static_cast<uint32_t>(tree.size());
  std::vector<uint16_t> numbers;
  std::vector<uint32_t> successors(n, 0);
  for (vargraphlinetype& node : tree) {
    numbers.clear();
    std::string_view text = node.predecessorstext;
    while (!text.empty()) {
      const size_t semicolon = text.find(';');
      const std::string_view piece = text.substr(0, semicolon);
      if (beginswithinteger(piece)) {
        const int32_t index = leadinginteger(piece);
        if (index >= 0 && static_cast<uint32_t>(index) < n)
          numbers.push_back(static_cast<uint16_t>(index));
      }
      if (semicolon == std::string_view::npos)
        break;
      text.remove_prefix(semicolon + 1);
    }
    // A line of at most 1023 characters names at most 512 numbers.
    if (!node.predecessors.reserve(static_cast<uint16_t>(numbers.size()))) {
      printed += formatted("Can't allocate %u predecessors.\n", static_cast<unsigned>(numbers.size()));
      return false;
    }
    node.predecessors.setlist(static_cast<uint16_t>(numbers.size()), numbers.data());
    for (uint16_t p : numbers)
      ++successors[p];
  }
  for (uint32_t p = 0; p < n; ++p) {
    if (successors[p] > nodelimit || !tree[p].successors.reserve(static_cast<uint16_t>(successors[p]))) {
      printed += formatted("Can't allocate %u successors.\n", successors[p]);
      return false;
    }
  }
  for (uint32_t b = 0; b < n; ++b) {
    const precedence& preds = tree[b].predecessors;
    for (uint16_t i = 0; i < preds.count; ++i)
      tree[preds.numbers[i]].successors.append(static_cast<uint16_t>(b));
  }
  return true;
}

// Reads the text into its nodes; false after printing why.
bool readtree(std::string_view text, nodes& tree, std::string& printed)
{
  // The reader needs a NUL-terminated text; it leaves it as it is.
  std::string copy(text);
  char* cursor = copy.data();
  char line[longestline + 2] = {};
  const auto toolong = [&] { return line[longestline] != '\0'; };
  if (!readmemline(line, longestline + 1, &cursor) || toolong()) {
    printed += "Can't get 1st line.\n";
    return false;
  }
  const auto n = static_cast<uint32_t>(leadinginteger(line));
  for (uint32_t b = 0; b < n; ++b) {
    if (b >= nodelimit || !readmemline(line, longestline + 1, &cursor) || toolong()) {
      printed += formatted("Can't get line nr. %u.\n", b);
      return false;
    }
    readnode(line, tree.emplace_back());
  }
  return linknodes(tree, printed);
}

bool isr(const vargraphlinetype& node) { return node.type == 'r'; }

// Whether a list of two or more nodes holds both r nodes and others.
bool mixed(const nodes& tree, const precedence& list)
{
  if (list.count < 2)
    return false;
  bool r = false;
  bool other = false;
  for (uint16_t i = 0; i < list.count; ++i)
    (isr(tree[list.numbers[i]]) ? r : other) = true;
  return r && other;
}

// The checks before an evaluation; false when it cannot be made.
bool checktree(nodes& tree, int32_t strict)
{
  bool unknown = false;
  for (vargraphlinetype& node : tree) {
    node.status = 0;
    if (node.type != 'r' && node.type != 'n' && node.type != 'i') {
      node.status |= bomunknowntype;
      unknown = true;
    }
  }
  if (unknown)
    return false;
  bool error = false;
  for (vargraphlinetype& node : tree) {
    if (mixed(tree, node.successors)) {
      node.status |= bommixedpreds;
      error = true;
    }
    if (mixed(tree, node.predecessors)) {
      node.status |= bommixedsuccs;
      error = true;
    }
    if (node.type == 'i' && node.predecessors.count == 0) {
      node.status |= bomnopredecessor;
      error = error || strict != 0;
    }
  }
  return !error;
}

const vargraphlinetype& first(const nodes& tree, const precedence& list) { return tree[list.numbers[0]]; }

// An r node with successors that are not r nodes hands its share down.
bool handsdown(const nodes& tree, const vargraphlinetype& node)
{
  return isr(node) && node.successors.count > 0 && !isr(first(tree, node.successors));
}

// An r node whose first predecessor is an r node takes its share up.
bool takesup(const nodes& tree, const vargraphlinetype& node)
{
  return isr(node) && node.predecessors.count > 0 && isr(first(tree, node.predecessors));
}

// Passes the shares of the computed r nodes down to their children; true
// when any node passed.
bool passdown(nodes& tree)
{
  bool passed = false;
  for (vargraphlinetype& node : tree) {
    if (node.state != 1 || !handsdown(tree, node))
      continue;
    double sum = 0.0;
    vargraphlinetype* remainder = nullptr;
    for (uint16_t i = 0; i < node.successors.count; ++i) {
      vargraphlinetype& s = tree[node.successors.numbers[i]];
      if (s.type == 'i') {
        remainder = &s;
        continue;
      }
      s.computed = node.computed * s.percentage;
      s.state = 2;
      s.estimated = node.estimated;
      sum += s.computed;
    }
    if (remainder) {
      remainder->computed = narrowed(1.0 - sum);
      remainder->state = 2;
      remainder->estimated = node.estimated;
    }
    node.state = 2;
    passed = true;
  }
  return passed;
}

// Gathers the shares of r nodes whose predecessors are all computed; true
// when any node was computed.
bool gatherup(nodes& tree)
{
  bool gathered = false;
  for (vargraphlinetype& node : tree) {
    if (!isr(node) || node.state != 0 || node.predecessors.count == 0)
      continue;
    bool ready = true;
    for (uint16_t i = 0; i < node.predecessors.count && ready; ++i)
      ready = tree[node.predecessors.numbers[i]].state != 0;
    if (!ready)
      continue;
    if (isr(first(tree, node.predecessors))) {
      if (node.percentage >= 0.0f) {
        node.computed = node.percentage;
        node.estimated = 0;
      } else {
        float product = 1.0f;
        for (uint16_t i = 0; i < node.predecessors.count; ++i)
          product *= tree[node.predecessors.numbers[i]].computed;
        node.computed = product;
        node.estimated = 1;
      }
    } else {
      double sum = 0.0;
      for (uint16_t i = 0; i < node.predecessors.count; ++i)
        sum += tree[node.predecessors.numbers[i]].computed;
      node.computed = narrowed(sum);
      node.estimated = 0;
    }
    node.state = 1;
    gathered = true;
  }
  return gathered;
}

// The nodes on a cycle: what is left after taking away, again and again,
// every node without a remaining predecessor or without a remaining
// successor. The order of taking away does not change what is left, so a
// work list gives it in one pass over the edges.
void markcycles(nodes& tree)
{
  const size_t n = tree.size();
  std::vector<uint32_t> preds(n);
  std::vector<uint32_t> succs(n);
  std::vector<uint8_t> marked(n, 1);
  std::vector<uint32_t> leaving;
  for (size_t b = 0; b < n; ++b) {
    preds[b] = tree[b].predecessors.count;
    succs[b] = tree[b].successors.count;
    if (preds[b] == 0 || succs[b] == 0) {
      marked[b] = 0;
      leaving.push_back(static_cast<uint32_t>(b));
    }
  }
  while (!leaving.empty()) {
    const uint32_t b = leaving.back();
    leaving.pop_back();
    const auto drop = [&](const precedence& list, std::vector<uint32_t>& counts) {
      for (uint16_t i = 0; i < list.count; ++i) {
        const uint16_t other = list.numbers[i];
        --counts[other];
        if (marked[other] != 0 && counts[other] == 0) {
          marked[other] = 0;
          leaving.push_back(other);
        }
      }
    };
    drop(tree[b].successors, preds);
    drop(tree[b].predecessors, succs);
  }
  for (size_t b = 0; b < n; ++b)
    if (marked[b] != 0)
      tree[b].status |= bomincycle;
}

void evaluate(nodes& tree)
{
  for (vargraphlinetype& node : tree) {
    node.state = 0;
    node.estimated = 1;
    if (node.predecessors.count == 0 && (node.type == 'r' || node.type == 'n')) {
      node.computed = node.type == 'r' ? 1.0f : node.percentage;
      node.estimated = 0;
      node.state = 1;
    }
  }
  for (;;) {
    while (passdown(tree)) {
    }
    if (!gatherup(tree))
      break;
  }
  markcycles(tree);

  for (vargraphlinetype& node : tree) {
    if (node.state == 0)
      node.status |= bomcantcompute;
    if (node.computed > 1.0 + tolerance)
      node.status |= bomimpossible;
    if (handsdown(tree, node)) {
      double sum = 0.0;
      bool alln = true;
      for (uint16_t i = 0; i < node.successors.count; ++i) {
        const vargraphlinetype& s = tree[node.successors.numbers[i]];
        if (s.type == 'n')
          sum += s.percentage;
        else
          alln = false;
      }
      if (alln ? std::fabs(1.0 - sum) > tolerance : sum > 1.0 + tolerance)
        node.status |= bomsumnot100;
    }
    if (takesup(tree, node)) {
      if (node.percentage < 0.0f) {
        node.status |= bomestimated;
      } else {
        float smallest = tree[node.predecessors.numbers[0]].computed;
        for (uint16_t i = 1; i < node.predecessors.count; ++i)
          smallest = std::fmin(smallest, tree[node.predecessors.numbers[i]].computed);
        node.status |= smallest + tolerance >= node.percentage ? bomsetbyuser : bomuserimpossible;
      }
    }
  }
}

void appendpercent(std::string& text, float fraction)
{
  char digits[512];
  const auto result =
      std::to_chars(digits, digits + sizeof digits, static_cast<double>(fraction) * 100.0, std::chars_format::fixed, 2);
  text.append(digits, result.ptr);
}

void appendinteger(std::string& text, int64_t value)
{
  char digits[24];
  text.append(digits, std::to_chars(digits, digits + sizeof digits, value).ptr);
}

void appendstatus(std::string& text, int32_t status)
{
  bool any = false;
  for (int bit = 0; bit < 11; ++bit) {
    if ((status & (1 << bit)) == 0)
      continue;
    if (bit >= 7 && bit <= 9 && (status & bomcantcompute) != 0)
      continue;
    if (any)
      text += " + ";
    text += statusmessages[bit];
    any = true;
  }
}

std::string writetree(const nodes& tree)
{
  std::string answer;
  appendinteger(answer, static_cast<int64_t>(tree.size()));
  answer += '\n';
  for (const vargraphlinetype& node : tree) {
    appendinteger(answer, node.id);
    answer += ',';
    appendpercent(answer, node.percentage);
    answer += ',';
    appendpercent(answer, node.computed);
    answer += ',';
    appendinteger(answer, node.estimated);
    answer += ',';
    answer += node.predecessorstext;
    answer += ',';
    if (isr(node))
      answer += node.predecessors.count > 0 && isr(first(tree, node.predecessors)) ? "rmod" : "r";
    else if (node.type != '\0')
      answer += node.type;
    answer += ',';
    appendstatus(answer, node.status);
    for (int32_t value : node.values) {
      answer += ',';
      appendinteger(answer, value);
    }
    answer += '\n';
  }
  return answer;
}

} // namespace

bomreply evaluatebomtree(std::string_view tree, int32_t strict)
{
  bomreply reply;
  nodes graph;
  bool read = false;
  try {
    read = readtree(tree, graph, reply.printed);
  } catch (const std::bad_alloc&) {
    reply.printed += "Can't allocate the nodes.\n";
  }
  if (!read) {
    reply.answer.assign(tree);
    return reply;
  }
  if (checktree(graph, strict))
    evaluate(graph);
  reply.answer = writetree(graph);
  return reply;
}
