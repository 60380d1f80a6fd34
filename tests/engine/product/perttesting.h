#ifndef KV_TESTS_ENGINE_PRODUCT_PERTTESTING_H
#define KV_TESTS_ENGINE_PRODUCT_PERTTESTING_H

#include <algorithm>
#include <cstdint>
#include <numeric>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "engine/linefile/precedence.h"
#include "engine/product/operpositions.h"
#include "engine/product/pertsink.h"
#include "engine/product/pertstationtime.h"

/// A sink that keeps what the timing unit reports.
class recordingsink : public pertsink {
public:
  std::vector<std::pair<uint32_t, std::string>> logs;
  std::vector<std::string> shown;

  void log(uint32_t style, const char* text) override { logs.emplace_back(style, text); }
  void show(const char* text) override { shown.emplace_back(text); }
  std::string logtext() const
  {
    std::string all;
    for (const auto& [style, text] : logs)
      all += text;
    return all;
  }
};

/// A workstation with operations 0 to n-1 (all listed), their tables and
/// precedences, built in a few lines.
struct teststation {
  std::vector<double> durations;
  std::vector<uint8_t> needed;
  std::vector<precedence> preds;
  std::vector<precedence> succs;
  std::vector<uint16_t> ops;
  std::vector<oppositionrecord> positions;
  std::vector<uint32_t> operatorpositions;
  uint32_t operators;

  teststation(uint16_t n, uint32_t operators) : durations(n, 1.0), needed(n, 1), preds(n), succs(n), operators(operators)
  {
    for (uint16_t i = 0; i < n; ++i) {
      preds[i].reserve(n);
      succs[i].reserve(n);
      ops.push_back(i);
    }
  }
  teststation& op(uint16_t i, double duration, uint8_t need = 1)
  {
    durations[i] = duration;
    needed[i] = need;
    return *this;
  }
  teststation& edge(uint16_t a, uint16_t b)
  {
    succs[a].append(b);
    preds[b].append(a);
    return *this;
  }
  pertstation view() const
  {
    return {ops, operators, durations, needed, positions, operatorpositions, preds, succs};
  }
};

/// The busy intervals of one operation: (operator, interval).
struct booked {
  uint32_t oper;
  pertinterval interval;
};

inline std::vector<booked> bookingsof(const perttimelines& timelines, uint16_t op)
{
  std::vector<booked> found;
  for (uint32_t i = 0; i < timelines.lines.size(); ++i)
    for (const pertinterval& iv : timelines.lines[i])
      if (iv.op == op)
        found.push_back({i, iv});
  return found;
}

/// A random station of n operations: precedences between the positions of
/// a shuffled order (so numbers say nothing about the order), whole
/// durations 1 to 9, operations needing 1 operator, or 2 on stations of
/// three or more. With `positioned` the operators stand at A, B, C (bits 1,
/// 2, 4) or anywhere and the operations ask for none, one or two of them.
inline teststation randomstation(std::mt19937& rng, uint16_t n, uint32_t operators, bool positioned)
{
  teststation station(n, operators);
  std::vector<uint16_t> order(n);
  std::iota(order.begin(), order.end(), 0);
  std::shuffle(order.begin(), order.end(), rng);
  std::uniform_real_distribution<double> chance(0.0, 1.0);
  double density = std::min(1.0, 3.0 / n);
  for (uint16_t a = 0; a < n; ++a)
    for (uint16_t b = a + 1; b < n; ++b)
      if (chance(rng) < density)
        station.edge(order[a], order[b]);
  for (uint16_t i = 0; i < n; ++i)
    station.op(i, static_cast<double>(1 + rng() % 9), static_cast<uint8_t>(operators >= 3 ? 1 + rng() % 2 : 1));
  if (positioned) {
    const uint32_t stands[] = {1, 2, 4, anyposition};
    const uint32_t asks[] = {anyposition, 0, 1, 2, 4, 1 | 2};
    for (uint32_t i = 0; i < operators; ++i)
      station.operatorpositions.push_back(stands[rng() % 4]);
    station.positions.resize(n);
    for (auto& record : station.positions)
      record.masks[0] = asks[rng() % 6];
  }
  return station;
}

#endif
