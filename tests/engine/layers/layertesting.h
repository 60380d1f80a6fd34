#ifndef KV_TESTS_ENGINE_LAYERS_LAYERTESTING_H
#define KV_TESTS_ENGINE_LAYERS_LAYERTESTING_H

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <fstream>
#include <string>

#include "engine/api/runflags.h"
#include "engine/framework/globals.h"
#include "engine/framework/instance.h"
#include "engine/framework/population.h"
#include "engine/framework/randomstate.h"
#include "engine/framework/runcontrol.h"
#include "engine/layers/layerstartup.h"
#include "tests/support/recordinghost.h"

/// Everything the host received: the log texts, then the messages.
inline std::string everything(const recordinghost& host)
{
  std::string all = host.logtext();
  for (const std::string& m : host.messages())
    all += m;
  return all;
}

/// The text `x.savesolution` writes; false when it fails.
template <typename indi>
bool savedsolution(indi& x, std::string& text)
{
  std::FILE* file = std::tmpfile();
  if (file == nullptr)
    return false;
  if (!x.savesolution(file)) {
    std::fclose(file);
    return false;
  }
  std::rewind(file);
  text.clear();
  for (int c = std::fgetc(file); c != EOF; c = std::fgetc(file))
    text += static_cast<char>(c);
  std::fclose(file);
  return true;
}

/// The engine started with one layer for a test: a recording host, the
/// layer's classes (`layerstartup`), instance files written to the test's
/// temporary folder, and the globals put back at the end.
class layerfixture {
public:
  layerfixture(layerkind kind, uint32_t config = 1, uint32_t popsize = 8)
      : layerfixture(config, [&] { return layerstartup(kind, popsize); })
  {
  }
  /// The same with the classes of a problem of its own (the product's).
  layerfixture(const layerclasses& classes, uint32_t config = 1, uint32_t popsize = 8)
      : layerfixture(config, [&] { return layerstartup(classes, popsize); })
  {
  }
  ~layerfixture()
  {
    layercleanup();
    threadconfig = 0;
    threadconfigset = 0;
    randseed = initialrandseed;
    clearrunflags();
  }
  layerfixture(const layerfixture&) = delete;
  layerfixture& operator=(const layerfixture&) = delete;

  /// Writes `text` into a file of the test's own and answers its path.
  std::string write(const std::string& text)
  {
    // ctest runs tests side by side: the process number keeps the files apart.
    std::string path = testing::TempDir() + "layer" + std::to_string(::getpid()) + "_" + std::to_string(++files_) +
                       ".txt";
    std::ofstream(path, std::ios::binary) << text;
    return path;
  }
  /// The instance's own reader, quiet, on `text`; its answer.
  int32_t read(const std::string& text) { return curinstance->readinstancefile(write(text).c_str(), 1, pop, 0); }
  /// The engine's load of a file (reader, preparation, population); the
  /// seed question is answered no. True when loaded and prepared.
  bool load(const std::string& text)
  {
    host.answer({false});
    return loadinstancefile(pop, write(text).c_str()) == -1;
  }

  recordinghost host;
  bool started = false;
  population* pop = nullptr;

private:
  template <typename F>
  layerfixture(uint32_t config, F&& start)
  {
    threadconfig = config;
    threadconfigset = 1;
    randseed = initialrandseed;
    started = start();
    pop = gapopulation;
  }

  int files_ = 0;
};

#endif
