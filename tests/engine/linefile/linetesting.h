#ifndef KV_TESTS_ENGINE_LINEFILE_LINETESTING_H
#define KV_TESTS_ENGINE_LINEFILE_LINETESTING_H

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <string_view>

#include "engine/api/runflags.h"
#include "engine/linefile/linefile.h"
#include "engine/linefile/linemodel.h"
#include "engine/linefile/orgfile.h"
#include "tests/support/recordinghost.h"

/// The text of a fixture of tests/fixtures/line.
inline std::string linefixture(const char* name)
{
  std::ifstream file(std::string(KV_SOURCE_DIR) + "/tests/fixtures/line/" + name, std::ios::binary);
  std::ostringstream text;
  text << file.rdbuf();
  return text.str();
}

/// A section of a sectioned line text: tags on their own lines, one row a
/// line, fields separated by tabs.
inline std::string section(std::string_view name, std::initializer_list<std::string_view> rows)
{
  std::string text = "<" + std::string(name) + ">\n";
  for (std::string_view row : rows)
    text.append(row).append("\n");
  return text + "</" + std::string(name) + ">\n";
}

/// Two operations and one workstation: the smallest line that parses.
inline std::string smallline()
{
  return section("OPERATION TABLE", {"0\tA\tA0\tM\t3", "1\tB\tB0\tM\t4"}) +
         section("WORKSTATION TABLE", {"0\tW\tM\t0\t10\t12"});
}

/// Frees the parsed line and the run-time model after every test and
/// records the host's messages.
class LineTest : public testing::Test {
protected:
  void TearDown() override
  {
    delete orgfile;
    orgfile = nullptr;
    freedatainout(datainout);
    datainout = nullptr;
    clearrunflags();
  }

  /// Parses a copy of the text (the parser writes into it).
  bool parse(std::string text)
  {
    text_ = std::move(text);
    return parselinetext(text_.data());
  }

  recordinghost host;

private:
  std::string text_;
};

#endif
