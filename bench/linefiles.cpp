// Writes sectioned line files for `kvbench product`: the SALBP-1 instances
// of the public sets (one manual operation a task, as many stations as
// the proven lower bound of the reference CSV, else the work over the
// cycle time rounded up), or generated product lines that have a solution
// (kinds, zones, clashing attributes, Fix operations, drift pairs); the
// scaled form writes product lines of two or three variants whose
// precedences join neighbouring stations, robotized stations and zones on
// odd seeds only (`scaledlineshape`).
//
// Usage:
//   linefiles salbp OUTDIR FILE.alb... [--known CSV]
//   linefiles product OUTDIR OPERATIONS STATIONS SEED...
//   linefiles scaled OUTDIR OPERATIONS STATIONS SEED...
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "bench/instanceforms.h"
#include "bench/productforms.h"

namespace {

[[noreturn]] void usage()
{
  std::fprintf(stderr, "usage: linefiles salbp OUTDIR FILE.alb... [--known CSV]\n"
                       "       linefiles product|scaled OUTDIR OPERATIONS STATIONS SEED...\n");
  std::exit(2);
}

bool write(const std::filesystem::path& path, const std::string& text)
{
  std::ofstream file(path, std::ios::binary);
  file << text;
  if (!file) {
    std::fprintf(stderr, "linefiles: cannot write %s\n", path.c_str());
    return false;
  }
  std::printf("%s\n", path.c_str());
  return true;
}

int salbp(const std::filesystem::path& folder, std::vector<std::string> args)
{
  std::map<std::string, std::pair<uint32_t, uint32_t>> known;
  std::string error;
  for (size_t i = 0; i < args.size(); ++i)
    if (args[i] == "--known") {
      if (i + 1 >= args.size() || !readknowncsv(args[i + 1], known, error)) {
        std::fprintf(stderr, "linefiles: %s\n", error.empty() ? "--known needs a file" : error.c_str());
        return 2;
      }
      args.erase(args.begin() + static_cast<long>(i), args.begin() + static_cast<long>(i) + 2);
      break;
    }
  for (const std::string& file : args) {
    benchinstance line;
    std::string text;
    if (!readalb(file, line, error)) {
      std::fprintf(stderr, "linefiles: %s\n", error.c_str());
      return 2;
    }
    auto found = known.find(line.name);
    if (found != known.end())
      line.lowerbound = found->second.second;
    if (!sectionedlinetext(line, 57615761, text, error)) {
      std::fprintf(stderr, "linefiles: %s\n", error.c_str());
      return 2;
    }
    if (!write(folder / std::filesystem::path(line.name).replace_extension(".txt"), text))
      return 2;
  }
  return 0;
}

int product(const std::filesystem::path& folder, const std::vector<std::string>& args, bool scaled)
{
  if (args.size() < 3)
    usage();
  const int operations = std::atoi(args[0].c_str());
  const int stations = std::atoi(args[1].c_str());
  if (operations < 1 || operations > 5000 || stations < 1 || stations > 256)
    usage();
  for (size_t i = 2; i < args.size(); ++i) {
    const uint32_t seed = static_cast<uint32_t>(std::strtoul(args[i].c_str(), nullptr, 10));
    const std::string name = (scaled ? "scaled_" : "product_") + args[0] + "_" + args[1] + "_" + args[i] + ".txt";
    const productlineshape shape = scaled ? scaledlineshape(seed) : productlineshape{};
    if (!write(folder / name, productlinetext(seed, operations, stations, shape)))
      return 2;
  }
  return 0;
}

} // namespace

int main(int argc, char** argv)
{
  if (argc < 4)
    usage();
  const std::string form = argv[1];
  const std::filesystem::path folder = argv[2];
  std::error_code made;
  std::filesystem::create_directories(folder, made);
  const std::vector<std::string> args(argv + 3, argv + argc);
  if (form == "salbp")
    return salbp(folder, args);
  if (form == "product" || form == "scaled")
    return product(folder, args, form == "scaled");
  usage();
}
