#ifndef KV_TESTS_ENGINE_TEXT_CSVFIELDS_H
#define KV_TESTS_ENGINE_TEXT_CSVFIELDS_H

#include <string>
#include <vector>

#include "engine/text/csvtext.h"

/// Every field of a line, cut by `csvfield` one after the other.
inline std::vector<std::string> csvfields(std::string line)
{
  std::vector<std::string> found;
  for (char* field = line.data(); field != nullptr;) {
    char* rest = csvfield(field);
    found.emplace_back(field);
    field = rest;
  }
  return found;
}

#endif
