// Start-up, first generation and clean-up of the engine through its C
// interface, cycle after cycle in one process, with the heap in use after
// each cycle (it must not grow).
//
// Usage: startupbench LINEFILE [CYCLES] [WORKERS]
#include <malloc.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "engine/api/tavumgga.h"

namespace {

void quiet(uint32_t, const char*) {}
void quietmessage(const char*, int32_t, int32_t) {}
uint8_t yes(const char*, int32_t, int32_t) { return 1; }

double since(std::chrono::steady_clock::time_point start)
{
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

} // namespace

int main(int argc, char** argv)
{
  if (argc < 2) {
    std::fprintf(stderr, "usage: startupbench LINEFILE [CYCLES] [WORKERS]\n");
    return 2;
  }
  std::ifstream file(argv[1], std::ios::binary);
  std::stringstream all;
  all << file.rdbuf();
  const std::string line = all.str();
  const int cycles = argc > 2 ? std::atoi(argv[2]) : 10;
  const int workers = argc > 3 ? std::atoi(argv[3]) : 0;
  settxtwritefunc(quiet);
  setmsgfunc(quietmessage);
  setynfunc(yes);
  std::printf("cycle  start-up ms  first generation ms  clean-up ms  heap in use KiB\n");
  for (int c = 1; c <= cycles; ++c) {
    std::vector<char> text(line.begin(), line.end());
    text.push_back('\0');
    createapplication(argv[0]);
    setthreadconfig(workers * 10);
    auto start = std::chrono::steady_clock::now();
    ga_startup();
    double startup = since(start);
    start = std::chrono::steady_clock::now();
    char* result = nullptr;
    intptr_t handle = setinstancememio(text.data(), &result);
    setstep(1);
    int32_t reason = handle != 0 ? Optimize(handle, 0) : TAVU_STOP_NONE;
    double first = since(start);
    if (reason != TAVU_STOP_GENSTEP || ga_canclose(0, 0) != 1 || result == nullptr) {
      std::fprintf(stderr, "cycle %d: the run did not end with a result (reason %d)\n", c, reason);
      return 1;
    }
    std::free(result);
    freedata4ext(handle);
    start = std::chrono::steady_clock::now();
    ga_cleanup();
    double cleanup = since(start);
    deleteapplication();
    struct mallinfo2 heap = mallinfo2();
    std::printf("%5d  %11.2f  %19.2f  %11.2f  %15zu\n", c, startup, first, cleanup, heap.uordblks / 1024);
  }
  return 0;
}
