// Reading, checking, evaluating and writing a bill-of-material tree.
#include "bridge/bomgraph.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <functional>
#include <new>
#include <queue>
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
// Returns the number of fields the line has.
size_t splitfields(std::string_view line, std::string_view (&fields)[11])
{
  constexpr size_t npos = std::string_view::npos;
  size_t at = 0;
  size_t count = 0;
  for (auto& field : fields) {
    if (at > line.size()) {
      field = {};
      continue;
    }
    ++count;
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
  return count;
}

void readnode(std::string_view line, vargraphlinetype& node)
{
  std::string_view fields[11];
  const size_t count = splitfields(line, fields);
  node.id = static_cast<uint16_t>(leadinginteger(fields[0]));
  node.percentage = narrowed(leadingdecimal(fields[1]) * 0.01);
  node.computed = narrowed(leadingdecimal(fields[2]) * 0.01);
  node.estimated = static_cast<uint8_t>(leadinginteger(fields[3]));
  node.predecessorstext.assign(fields[4]);
  node.type = fields[5].empty() ? '\0' : fields[5].front();
  // The three integers are the front end's own: their texts go back as
  // they came, never narrowed to a number of ours.
  for (size_t i = 0; i < 3; ++i)
    if (7 + i < count)
      node.values[i].assign(fields[7 + i]);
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

// The spreading of the shares: from the roots down to the children (pass
// down) and from the parents into the r nodes below them (gather up),
// until nothing changes. Each round passes down every computed r node that
// has not passed yet, in node order, and then sweeps over the nodes in node
// order, gathering every r node whose predecessors are all computed by then
// (so a node gathered in a sweep may let a later one gather in the same
// sweep, an earlier one only in the next). The rounds end with a sweep that
// gathers nothing.
//
// Instead of sweeping over every node, each node counts its predecessors
// not computed yet, and a node whose count falls to 0 joins this sweep or
// the next as node order decides: the same rounds, in time linear in the
// tree (times a logarithm), whatever the order of the lines.
class spreading {
public:
  explicit spreading(nodes& tree) : tree_(tree), pending_(tree.size(), 0) {}

  void run()
  {
    for (uint32_t b = 0; b < tree_.size(); ++b) {
      const vargraphlinetype& node = tree_[b];
      for (uint16_t i = 0; i < node.predecessors.count; ++i)
        pending_[b] += tree_[node.predecessors.numbers[i]].state == 0 ? 1 : 0;
      if (node.state == 1)
        passing_.push_back(b);
      else if (gathers(b))
        sweep_.push(b);
    }
    for (;;) {
      for (uint32_t b : passing_)
        passdown(b);
      passing_.clear();
      if (sweep_.empty())
        break;
      while (!sweep_.empty()) {
        const uint32_t b = sweep_.top();
        sweep_.pop();
        gather(b);
      }
      for (uint32_t b : later_)
        sweep_.push(b);
      later_.clear();
    }
  }

private:
  nodes& tree_;
  std::vector<uint32_t> pending_;                                            // predecessors not computed
  std::vector<uint32_t> passing_;                                            // to pass down, in node order
  std::priority_queue<uint32_t, std::vector<uint32_t>, std::greater<>> sweep_; // to gather in this sweep
  std::vector<uint32_t> later_;                                              // to gather in the next one

  // An r node with predecessors, all of them computed, and not computed itself.
  bool gathers(uint32_t b) const
  {
    const vargraphlinetype& node = tree_[b];
    return isr(node) && node.state == 0 && node.predecessors.count > 0 && pending_[b] == 0;
  }

  // Node b is computed now: its successors have one predecessor fewer to
  // wait for; `at` is where the sweep stands (none during a pass down).
  void computed(uint32_t b, int64_t at)
  {
    const precedence& next = tree_[b].successors;
    for (uint16_t i = 0; i < next.count; ++i) {
      const uint16_t x = next.numbers[i];
      --pending_[x];
      if (gathers(x)) {
        if (x > at)
          sweep_.push(x);
        else
          later_.push_back(x);
      }
    }
  }

  void setshare(uint32_t s, float share, uint8_t estimated)
  {
    vargraphlinetype& node = tree_[s];
    const bool first = node.state == 0;
    node.computed = share;
    node.state = 2;
    node.estimated = estimated;
    if (first)
      computed(s, -1);
  }

  // An r node hands its share to its children of type n, each its
  // percentage of it, and the rest of 1 to its last child of type i.
  void passdown(uint32_t b)
  {
    vargraphlinetype& node = tree_[b];
    if (!handsdown(tree_, node))
      return;
    double sum = 0.0;
    int32_t remainder = -1;
    for (uint16_t i = 0; i < node.successors.count; ++i) {
      const uint16_t s = node.successors.numbers[i];
      if (tree_[s].type == 'i') {
        remainder = s;
        continue;
      }
      setshare(s, node.computed * tree_[s].percentage, node.estimated);
      sum += tree_[s].computed;
    }
    if (remainder >= 0)
      setshare(static_cast<uint32_t>(remainder), narrowed(1.0 - sum), node.estimated);
    node.state = 2;
  }

  // An r node below an r node takes its own percentage when it has one
  // (exact), else the product of its predecessors' shares (estimated); below
  // other nodes the sum of theirs (exact).
  void gather(uint32_t b)
  {
    vargraphlinetype& node = tree_[b];
    const precedence& preds = node.predecessors;
    if (isr(first(tree_, preds))) {
      if (node.percentage >= 0.0f) {
        node.computed = node.percentage;
        node.estimated = 0;
      } else {
        float product = 1.0f;
        for (uint16_t i = 0; i < preds.count; ++i)
          product *= tree_[preds.numbers[i]].computed;
        node.computed = product;
        node.estimated = 1;
      }
    } else {
      double sum = 0.0;
      for (uint16_t i = 0; i < preds.count; ++i)
        sum += tree_[preds.numbers[i]].computed;
      node.computed = narrowed(sum);
      node.estimated = 0;
    }
    node.state = 1;
    passing_.push_back(b);
    computed(b, b);
  }
};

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
  spreading(tree).run();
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

// A text the line carried, as a field of the answer: quoted when it holds
// a comma (it came from a quoted field, and so holds no quote).
void appendfield(std::string& text, std::string_view field)
{
  if (field.find(',') == std::string_view::npos) {
    text += field;
    return;
  }
  text += '"';
  text += field;
  text += '"';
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
    appendfield(answer, node.predecessorstext);
    answer += ',';
    if (isr(node))
      answer += node.predecessors.count > 0 && isr(first(tree, node.predecessors)) ? "rmod" : "r";
    else if (node.type != '\0')
      answer += node.type;
    answer += ',';
    appendstatus(answer, node.status);
    for (const std::string& value : node.values) {
      answer += ',';
      appendfield(answer, value);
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
