// A stand-in for the user-interface library with its five entry points, so
// that the bridge can be tested with the real virtual machine but without
// the interface. What jlibmain does is read off the start of the line:
//
//   "echo"       ends with a result text that shows what arrived:
//                "args=" and the arguments of jlibsetup joined by '|', a line
//                feed, "text=" and the line as lent (its closing carriage
//                return included);
//   "wait DIR"   creates DIR/running, waits until DIR/release exists, then
//                ends without a result (a run that lasts as long as a test
//                needs);
//   anything else, the empty line included, ends without a result, as an
//                aborted run or a line that does not load.
//
// Like the real library, jlibmain does its work on a run thread of its own and
// joins it before it returns. The entry points are defined against the real
// library's declarations, so their types cannot drift apart.

#include "ui/jdllmain.h"

#include <sys/stat.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

extern "C" const char* releasename();

namespace {

std::vector<std::string> arguments;

bool exists(const std::string& path)
{
  struct stat info;
  return stat(path.c_str(), &info) == 0;
}

char* copyofresult(const std::string& text)
{
  // The receiver frees the result with free.
  char* block = static_cast<char*>(std::malloc(text.size() + 1));
  std::memcpy(block, text.c_str(), text.size() + 1);
  return block;
}

void run(char* text, char** resultOut)
{
  const std::string line = text;
  if (line.rfind("echo", 0) == 0) {
    std::string joined;
    for (const std::string& argument : arguments)
      joined += (joined.empty() ? "" : "|") + argument;
    // The block is lent writable: the real engine rewrites line ends in place.
    text[0] = 'e';
    *resultOut = copyofresult("args=" + joined + "\ntext=" + line);
  } else if (line.rfind("wait ", 0) == 0) {
    const std::string folder = line.substr(5, line.find('\r') - 5);
    std::fclose(std::fopen((folder + "/running").c_str(), "w"));
    while (!exists(folder + "/release"))
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
}

} // namespace

uint8_t jlibsetup(int32_t count, const char* const* argv)
{
  arguments.assign(argv, argv + count);
  return 1;
}

void jlibmain(char* instanceText, char** resultOut)
{
  std::thread runthread(run, instanceText, resultOut);
  runthread.join();
}

const char* GAsoftwarename()
{
  return "Tavumgga double";
}

const char* GAreleasename()
{
  return releasename();
}

const char* MMIreleasename()
{
  return "13.5";
}
