// The PERT service: decoding, loading, timing and encoding of one request.
#include "bridge/tavupert4java.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <new>

#include "bridge/textnumbers.h"
#include "engine/linefile/precedence.h"
#include "engine/product/operatorslots.h"
#include "engine/product/operpositions.h"
#include "engine/product/pertsink.h"
#include "engine/product/pertstationtime.h"

namespace {

constexpr std::string_view workerskey = "NOFWORKERS=";
constexpr std::string_view operationkey = "OPERATION=";
constexpr std::string_view operatorskey = "NOPERATORS=";
constexpr std::string_view timekey = "TIME=";
constexpr std::string_view linkkey = "LINK=";
constexpr std::string_view predskey = "PREDS=";
constexpr std::string_view positionkey = "POSITION=";

// The value of a key found at `at` in `words`: the text after the key up to
// the next blank or the end of `words`.
std::string_view valueat(std::string_view words, size_t at, std::string_view key)
{
  std::string_view value = words.substr(at + key.size());
  return value.substr(0, value.find(' '));
}

// A position list as the record keeps it: at most 511 characters.
std::string positionvalue(std::string_view value)
{
  return std::string(value.substr(0, pertpositionlength));
}

// Decodes the operation whose words are `words` (from its "OPERATION=" up
// to the next one or the end of the request). `numeric` is cleared when a
// field of a number holds none.
bool decodeoperation(std::string_view words, pertoperation& operation, bool& numeric)
{
  const auto integer = [&numeric](std::string_view field) {
    numeric = numeric && wordisinteger(field);
    return leadinginteger(field);
  };
  operation.id = integer(words.substr(operationkey.size()));
  size_t at = words.find(operatorskey, operationkey.size());
  if (at == std::string_view::npos)
    return false;
  operation.operators = integer(words.substr(at + operatorskey.size()));
  at = words.find(timekey, at + operatorskey.size());
  if (at == std::string_view::npos)
    return false;
  // Read as a double and narrowed, as atof and an assignment would.
  const std::string_view time = words.substr(at + timekey.size());
  numeric = numeric && wordisdecimal(time);
  operation.time = narrowed(leadingdecimal(time));
  at = words.find(linkkey, at + timekey.size());
  if (at == std::string_view::npos)
    return false;
  operation.link = integer(words.substr(at + linkkey.size()));
  at = words.find(predskey, at + linkkey.size());
  if (at == std::string_view::npos)
    return false;
  const size_t value = at + predskey.size();
  const size_t blank = words.find(' ', value);
  if (blank == std::string_view::npos)
    return false;
  // The list's last character only ends it.
  if (blank - value >= 2)
    operation.predecessors.assign(words.substr(value, blank - value - 1));
  at = words.find(positionkey, blank);
  if (at != std::string_view::npos)
    operation.position = positionvalue(valueat(words, at, positionkey));
  return true;
}

// The tables of one request, indexed by operation number.
struct perttables {
  std::vector<precedence> preds;
  std::vector<precedence> succs;
  std::vector<double> durations;
  std::vector<uint8_t> needed;
  std::vector<uint16_t> order; // the operations in request order
  std::vector<oppositionrecord> positions;
  std::vector<uint32_t> workerpositions;
  bool positioned = false;
};

// The numbers of a predecessor text below n, each once, ascending. Pieces
// between the ';' that hold no number are passed over.
std::vector<uint16_t> predecessorsof(std::string_view text, uint32_t n)
{
  std::vector<uint16_t> numbers;
  while (!text.empty()) {
    const size_t semicolon = text.find(';');
    const std::string_view piece = text.substr(0, semicolon);
    if (beginswithinteger(piece)) {
      const int32_t number = leadinginteger(piece);
      if (number >= 0 && static_cast<uint32_t>(number) < n)
        numbers.push_back(static_cast<uint16_t>(number));
    }
    if (semicolon == std::string_view::npos)
      break;
    text.remove_prefix(semicolon + 1);
  }
  std::sort(numbers.begin(), numbers.end());
  numbers.erase(std::unique(numbers.begin(), numbers.end()), numbers.end());
  return numbers;
}

// Whether the precedences of the n numbers form a cycle.
bool cyclic(const perttables& tables, uint32_t n)
{
  std::vector<uint32_t> waiting(n);
  std::vector<uint16_t> ready;
  for (uint32_t b = 0; b < n; ++b) {
    waiting[b] = tables.preds[b].count;
    if (waiting[b] == 0)
      ready.push_back(static_cast<uint16_t>(b));
  }
  uint32_t ordered = 0;
  while (!ready.empty()) {
    const uint16_t a = ready.back();
    ready.pop_back();
    ++ordered;
    const precedence& next = tables.succs[a];
    for (uint16_t i = 0; i < next.count; ++i)
      if (--waiting[next.numbers[i]] == 0)
        ready.push_back(next.numbers[i]);
  }
  return ordered != n;
}

// Loads a decoded request into its tables; false when it cannot be timed.
// Throws std::bad_alloc when memory runs out.
bool loadpert(const OrgDataPert& record, perttables& tables)
{
  const auto& operations = record.operations;
  if (!record.numeric || operations.empty() || operations.size() > static_cast<size_t>(pertmaxoperations))
    return false;
  if (record.workers < 0 || record.workers > pertmaxworkers)
    return false;
  int32_t largest = 0;
  double total = 0.0;
  for (const pertoperation& op : operations) {
    if (op.id < 0 || op.id >= pertmaxoperations || op.operators < 0 || op.operators > pertmaxworkers)
      return false;
    if (!std::isfinite(op.time) || op.time < 0.0f)
      return false;
    total += op.time;
    largest = std::max(largest, op.id);
  }
  // Durations that could reach beyond the latest start the timing books
  // would leave operations without a worker: no schedule is answered then.
  if (total >= pertfarstart)
    return false;
  const auto n = static_cast<uint32_t>(largest) + 1;
  std::vector<uint8_t> present(n, 0);
  for (const pertoperation& op : operations) {
    if (present[op.id] != 0)
      return false;
    present[op.id] = 1;
  }

  // Predecessors, then the successors derived from them, ascending.
  tables.preds.resize(n);
  tables.succs.resize(n);
  std::vector<uint16_t> successors(n, 0);
  for (const pertoperation& op : operations) {
    const std::vector<uint16_t> numbers = predecessorsof(op.predecessors, n);
    precedence& list = tables.preds[op.id];
    if (!list.reserve(static_cast<uint16_t>(numbers.size())))
      throw std::bad_alloc();
    list.setlist(static_cast<uint16_t>(numbers.size()), numbers.data());
    for (uint16_t p : numbers)
      ++successors[p];
  }
  for (uint32_t a = 0; a < n; ++a)
    if (!tables.succs[a].reserve(successors[a]))
      throw std::bad_alloc();
  for (uint32_t b = 0; b < n; ++b)
    for (uint16_t i = 0; i < tables.preds[b].count; ++i)
      tables.succs[tables.preds[b].numbers[i]].append(static_cast<uint16_t>(b));
  if (cyclic(tables, n))
    return false;

  tables.durations.assign(n, 0.0);
  tables.needed.assign(n, 0);
  for (const pertoperation& op : operations) {
    tables.order.push_back(static_cast<uint16_t>(op.id));
    tables.durations[op.id] = op.time;
    tables.needed[op.id] = static_cast<uint8_t>(op.operators);
  }

  // The position names of the operations, then of the workers; the
  // parsers report nothing.
  positiontable names;
  for (const pertoperation& op : operations)
    if (collectpositions(op.position, names, nullptr) < 0)
      return false;
  tables.workerpositions.assign(static_cast<size_t>(record.workers), anyposition);
  uint32_t mask = 0;
  if (wspositions(record.position, 0, static_cast<uint32_t>(record.workers), names, mask, tables.workerpositions,
                  nullptr) < 0)
    return false;
  tables.positions.assign(n, oppositionrecord());
  for (const pertoperation& op : operations)
    if (oppositions(op.position, tables.positions[op.id], static_cast<uint32_t>(op.id), names, nullptr, nullptr) !=
        0)
      return false;
  tables.positioned = names.count() > 0;
  return true;
}

// The timing's reports, kept for the standard output.
class printsink : public pertsink {
public:
  explicit printsink(std::string& printed) : printed_(printed) {}
  void log(uint32_t, const char* text) override { printed_ += text; }
  void show(const char* text) override
  {
    printed_ += text;
    printed_ += '\n';
  }

private:
  std::string& printed_;
};

void appendnumber(std::string& text, uint32_t value)
{
  char digits[16];
  const auto end = std::to_chars(digits, digits + sizeof digits, value).ptr;
  text.append(digits, end);
}

// A start time as the schedule holds it (single precision) with two
// decimals, as "%.2f" writes it in the C locale.
void appendtime(std::string& text, double time)
{
  char digits[128];
  const auto result = std::to_chars(digits, digits + sizeof digits, static_cast<double>(narrowed(time)),
                                    std::chars_format::fixed, 2);
  text.append(digits, result.ptr);
}

// The schedule lines, in request order.
std::string encodepert(const OrgDataPert& record, const perttimelines& timelines, uint32_t n)
{
  // Per operation the workers that perform it (in worker order) and its start.
  std::vector<std::vector<uint32_t>> workers(n);
  std::vector<double> starts(n, 0.0);
  for (uint32_t w = 0; w < timelines.lines.size(); ++w)
    for (const pertinterval& iv : timelines.lines[w])
      if (iv.op != pertidle && iv.op < n) {
        if (workers[iv.op].empty())
          starts[iv.op] = iv.start;
        workers[iv.op].push_back(w);
      }

  std::string answer;
  for (const pertoperation& op : record.operations) {
    answer += "BEGIN OPERATION=";
    appendnumber(answer, static_cast<uint16_t>(op.id));
    const std::vector<uint32_t>& by = workers[op.id];
    if (!by.empty()) {
      answer += " STARTTIME=";
      appendtime(answer, starts[op.id]);
      answer += " WORKERLIST=";
      const size_t listed = std::min<size_t>(by.size(), std::max(op.operators, 1));
      for (size_t i = 0; i < listed; ++i) {
        appendnumber(answer, by[i]);
        answer += ';';
      }
    }
    answer += " END\n";
  }
  return answer;
}

} // namespace

bool decodepert(std::string_view request, OrgDataPert& record)
{
  record = OrgDataPert();
  const size_t workers = request.find(workerskey);
  if (workers == std::string_view::npos)
    return false;
  const std::string_view count = request.substr(workers + workerskey.size());
  record.workers = leadinginteger(count);
  record.numeric = wordisinteger(count);

  // The workers' positions come before the first operation, if at all.
  size_t next = request.find(operationkey);
  const std::string_view head = request.substr(0, next);
  if (const size_t at = head.find(positionkey); at != std::string_view::npos)
    record.position = positionvalue(valueat(head, at, positionkey));

  while (next != std::string_view::npos) {
    const size_t start = next;
    next = request.find(operationkey, start + operationkey.size());
    const std::string_view words = request.substr(start, next == std::string_view::npos ? next : next - start);
    pertoperation& operation = record.operations.emplace_back();
    if (!decodeoperation(words, operation, record.numeric))
      return false;
  }
  return true;
}

pertreply putpert(std::string_view request)
{
  pertreply reply;
  OrgDataPert record;
  if (!decodepert(request, record)) {
    reply.answer = pertfailure;
    return reply;
  }
  perttables tables;
  try {
    if (!loadpert(record, tables)) {
      reply.answer = pertloadfailure;
      return reply;
    }
  } catch (const std::bad_alloc&) {
    reply.answer = pertloadfailure;
    return reply;
  }

  const auto n = static_cast<uint32_t>(tables.durations.size());
  const auto workers = static_cast<uint32_t>(record.workers);
  pertstation station{tables.order,
                      workers,
                      tables.durations,
                      tables.needed,
                      tables.positioned ? std::span<const oppositionrecord>(tables.positions)
                                        : std::span<const oppositionrecord>(),
                      tables.positioned ? std::span<const uint32_t>(tables.workerpositions)
                                        : std::span<const uint32_t>(),
                      tables.preds,
                      tables.succs};
  pertscratch scratch;
  perttimelines timelines;
  printsink sink(reply.printed);
  // The service always times to the end: no stop flag.
  pertstationtime(scratch, station, timelines, pertcontrol{nullptr, &sink});
  reply.answer = encodepert(record, timelines, n);
  return reply;
}
