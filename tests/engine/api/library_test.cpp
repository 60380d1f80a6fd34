// Checks the shipped engine library: every export can be found by name, and
// it exports nothing else.
#include <dlfcn.h>

#include <gtest/gtest.h>

#include <cctype>
#include <cstdio>
#include <fstream>
#include <set>
#include <sstream>
#include <string>

#include "engine/api/tavumgga.h"

namespace {

// Collects each run of letters, digits and underscores between "global:" and "local:" in the
// version script, so "alpha; beta;" gives alpha and beta. Both markers must be present, and words
// of a comment inside that section would count as names too. A name is stored only when a
// separator follows it.
std::set<std::string> mapnames()
{
  std::ifstream in(KV_ENGINE_MAP);
  std::stringstream all;
  all << in.rdbuf();
  std::string text = all.str();
  text = text.substr(text.find("global:") + 7);
  text = text.substr(0, text.find("local:"));
  std::set<std::string> names;
  std::string name;
  for (char c : text) {
    if (std::isalnum(static_cast<unsigned char>(c)) || c == '_') {
      name += c;
    } else if (!name.empty()) {
      names.insert(name);
      name.clear();
    }
  }
  return names;
}

// The functions the header declares one by one ("TAVU_API type name(").
std::set<std::string> headerfunctions()
{
  std::ifstream in(KV_ENGINE_HEADER);
  std::set<std::string> names;
  std::string line;
  while (std::getline(in, line)) {
    if (line.rfind("TAVU_API ", 0) != 0)
      continue;
    size_t open = line.find('(');
    // Searching back from the parenthesis for a space or a star finds where the name starts, so
    // "TAVU_API char* name(" and "TAVU_API char *name(" both give "name".
    size_t start = line.find_last_of(" *", open);
    names.insert(line.substr(start + 1, open - start - 1));
  }
  return names;
}

TEST(EngineLibrary, EveryDeclaredFunctionIsExportedAndListed)
{
  // RTLD_NOW resolves the library's undefined functions at load, so a missing one fails here and
  // not at a later call. RTLD_LOCAL keeps its symbols from serving libraries loaded afterwards.
  void* library = dlopen(KV_ENGINE_LIBRARY, RTLD_NOW | RTLD_LOCAL);
  ASSERT_NE(library, nullptr) << dlerror();
  std::set<std::string> listed = mapnames();
  std::set<std::string> declared = headerfunctions();
  // A header that could not be read would give an empty set, and the loop below would then pass
  // without checking anything.
  EXPECT_GT(declared.size(), 60u);
  for (const std::string& name : declared) {
    EXPECT_NE(dlsym(library, name.c_str()), nullptr) << name;
    EXPECT_TRUE(listed.count(name)) << name << " missing from the version script";
  }
  // Everything listed is declared: a setter of the slot list or a function.
  std::set<std::string> setters = {
#define KV_SETTER_NAME(number, slot, setter, ret, params, dflt) #setter,
      TAVU_CALLBACK_SLOTS(KV_SETTER_NAME)
#undef KV_SETTER_NAME
  };
  for (const std::string& name : listed)
    EXPECT_TRUE(declared.count(name) || setters.count(name)) << name << " listed but not declared";
  dlclose(library);
}

TEST(EngineLibrary, EverySetterIsExportedAndListed)
{
  void* library = dlopen(KV_ENGINE_LIBRARY, RTLD_NOW | RTLD_LOCAL);
  ASSERT_NE(library, nullptr) << dlerror();
  std::set<std::string> listed = mapnames();
  std::vector<std::string> setters = {
#define KV_SETTER_NAME(number, slot, setter, ret, params, dflt) #setter,
      TAVU_CALLBACK_SLOTS(KV_SETTER_NAME)
#undef KV_SETTER_NAME
          "setpencolorfunc",
      "setbrushfunc", "setmonitoravailable"};
  // The total includes the three setters named by hand above, so the slot list supplies 70. A new
  // slot changes this number.
  EXPECT_EQ(setters.size(), 73u);
  for (const std::string& setter : setters) {
    EXPECT_NE(dlsym(library, setter.c_str()), nullptr) << setter;
    EXPECT_TRUE(listed.count(setter)) << setter << " missing from the version script";
  }
  for (const std::string& name : listed)
    EXPECT_NE(dlsym(library, name.c_str()), nullptr) << name << " listed but not exported";
  dlclose(library);
}

TEST(EngineLibrary, ExportsNothingOutsideTheInterface)
{
  std::set<std::string> listed = mapnames();
  // The -D option reads the dynamic symbol table, which is what a host can link to, and
  // --defined-only leaves out the symbols the library imports.
  std::string command = std::string("nm -D --defined-only ") + KV_ENGINE_LIBRARY;
  FILE* pipe = popen(command.c_str(), "r");
  ASSERT_NE(pipe, nullptr);
  char line[1024];
  int symbols = 0;
  while (fgets(line, sizeof line, pipe) != nullptr) {
    std::istringstream fields(line);
    std::string address, type, name;
    fields >> address >> type >> name;
    // Lines with fewer than three fields leave the name empty. Type A marks absolute symbols, the
    // form in which nm shows a version script's version names, so these are not counted as
    // exports.
    if (name.empty() || type == "A")
      continue;
    ++symbols;
    EXPECT_TRUE(listed.count(name)) << "unexpected export " << name << " (" << type << ")";
  }
  // pclose hands back the exit status of the command, so a failing nm is reported even if it
  // printed some lines.
  EXPECT_EQ(pclose(pipe), 0);
  EXPECT_GE(symbols, 73);
}

} // namespace
