// Predecessor lists of the operations of a line file.
#include "engine/linefile/predecessors.h"

#include <algorithm>

#include "engine/text/numbertext.h"
#include "engine/linefile/orgfile.h"

bool readprecedencetext(std::string_view text, int32_t nops, std::vector<uint16_t>& list)
{
  list.clear();
  bool valid = true;
  while (!text.empty()) {
    const size_t semicolon = text.find(';');
    std::string_view piece = text.substr(0, semicolon);
    text = semicolon == std::string_view::npos ? std::string_view() : text.substr(semicolon + 1);
    while (!piece.empty() && piece.front() == ' ')
      piece.remove_prefix(1);
    if (piece.empty())
      continue;
    int32_t number = 0;
    if (!readwholenumber(piece, number) || number < 0 || number >= nops) {
      valid = false;
      break;
    }
    list.push_back(static_cast<uint16_t>(number));
  }
  std::sort(list.begin(), list.end());
  list.erase(std::unique(list.begin(), list.end()), list.end());
  return valid;
}

bool buildpredlist(orgfileclass& record, int32_t n)
{
  int32_t direct = 0;
  const bool valid = predecessorsof(record, n, record.predbuffer, direct);
  record.predcount = static_cast<int32_t>(record.predbuffer.size());
  record.preddirect = direct;
  return valid;
}

bool predecessorsof(const orgfileclass& record, int32_t n, std::vector<uint16_t>& list, int32_t& direct)
{
  const bool valid = readprecedencetext(record.ops[static_cast<size_t>(n)].precedences, record.nops, list);
  direct = static_cast<int32_t>(list.size());
  if (!valid)
    return false;

  const orgoptype& op = record.ops[static_cast<size_t>(n)];
  if (op.station == -1 || op.movable != 0)
    return true;
  for (uint16_t p : list)
    if (p != n && record.ops[p].station == op.station)
      return true;

  int32_t below = -1;
  for (const orgoptype& other : record.ops)
    if (other.station < op.station && other.station > below)
      below = other.station;
  if (below == -1)
    return true;

  std::vector<uint8_t> listed(static_cast<size_t>(record.nops), 0);
  for (uint16_t p : list)
    listed[p] = 1;
  for (int32_t i = 0; i < record.nops; ++i) {
    const orgoptype& other = record.ops[static_cast<size_t>(i)];
    if (other.station == below && other.movable == 0 && listed[static_cast<size_t>(i)] == 0) {
      list.push_back(static_cast<uint16_t>(i));
      listed[static_cast<size_t>(i)] = 1;
    }
  }
  return true;
}
