#include "installer/systempackages.h"

#include <dlfcn.h>
#include <elf.h>
#include <fcntl.h>
#include <link.h>
#include <unistd.h>

#include <algorithm>
#include <bit>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <iterator>
#include <map>
#include <set>

#include "platform/spawn.h"

namespace fs = std::filesystem;

namespace {

template <typename T>
bool readat(const std::string& image, size_t offset, T& value)
{
  if (offset > image.size() || image.size() - offset < sizeof value)
    return false;
  std::memcpy(&value, image.data() + offset, sizeof value);
  return true;
}

// Where the loader finds `name` for this process: the path of the file it
// loads, or empty when it finds none.
std::string loadedpath(const std::string& name)
{
  void* handle = ::dlopen(name.c_str(), RTLD_LAZY | RTLD_LOCAL);
  if (!handle)
    return {};
  std::string path;
  link_map* map = nullptr;
  if (::dlinfo(handle, RTLD_DI_LINKMAP, &map) == 0 && map && map->l_name)
    path = map->l_name;
  ::dlclose(handle);
  std::error_code error;
  const fs::path resolved = fs::canonical(path, error);
  return error ? path : resolved.string();
}

// The same file under the other half of a merged /usr: packages name some
// files by /lib/... and others by /usr/lib/..., and the loader may find
// either.
std::string usrtwin(const std::string& path)
{
  if (path.starts_with("/usr/"))
    return path.substr(4);
  return "/usr" + path;
}

// The output of a program started with `argv` (from PATH); empty when it
// cannot be started.
std::string programoutput(const std::vector<std::string>& argv)
{
  int pipefd[2];
  if (::pipe2(pipefd, O_CLOEXEC) != 0)
    return {};
  kvp::SpawnRequest request;
  request.argv = argv;
  request.searchpath = true;
  request.silent = true;
  request.outputfd = pipefd[1];
  const kvp::Spawned started = kvp::spawnprocess(request);
  ::close(pipefd[1]);
  std::string output;
  if (started.pid >= 0) {
    char buffer[4096];
    for (ssize_t n; (n = ::read(pipefd[0], buffer, sizeof buffer)) != 0;) {
      if (n < 0 && errno == EINTR)
        continue;
      if (n < 0)
        break;
      output.append(buffer, static_cast<size_t>(n));
    }
    kvp::waitexit(started.pid);
  }
  ::close(pipefd[0]);
  return output;
}

// The packages that hold `paths`, by path, as dpkg's search answers:
// lines "package[:arch][, package...]: path".
std::map<std::string, std::string> packagesholding(const std::vector<std::string>& paths)
{
  std::map<std::string, std::string> packages;
  if (paths.empty())
    return packages;
  std::vector<std::string> argv = {"dpkg", "-S"};
  argv.insert(argv.end(), paths.begin(), paths.end());
  const std::string output = programoutput(argv);
  size_t start = 0;
  while (start < output.size()) {
    const size_t end = std::min(output.find('\n', start), output.size());
    const std::string line = output.substr(start, end - start);
    start = end + 1;
    const size_t colon = line.find(": /");
    if (colon == std::string::npos)
      continue;
    std::string package = line.substr(0, std::min(line.find(", "), colon));
    package = package.substr(0, package.find(':'));
    packages.emplace(line.substr(colon + 2), package);
  }
  return packages;
}

} // namespace

std::vector<std::string> neededlibraries(const fs::path& file)
{
  // Only a regular file is read: a pipe would wait for a writer.
  std::error_code error;
  if (!fs::is_regular_file(file, error))
    return {};
  std::ifstream in(file, std::ios::binary);
  const std::string image{std::istreambuf_iterator<char>(in), {}};
  Elf64_Ehdr header{};
  if (!readat(image, 0, header) || std::memcmp(header.e_ident, ELFMAG, SELFMAG) != 0 ||
      header.e_ident[EI_CLASS] != ELFCLASS64 || header.e_shentsize != sizeof(Elf64_Shdr))
    return {};
  const unsigned char order = std::endian::native == std::endian::little ? ELFDATA2LSB : ELFDATA2MSB;
  if (header.e_ident[EI_DATA] != order)
    return {};
  auto section = [&](size_t index, Elf64_Shdr& result) {
    return index < header.e_shnum && readat(image, header.e_shoff + index * sizeof(Elf64_Shdr), result);
  };
  std::vector<std::string> names;
  for (size_t index = 0; index < header.e_shnum; ++index) {
    Elf64_Shdr dynamic{}, strings{};
    if (!section(index, dynamic) || dynamic.sh_type != SHT_DYNAMIC || !section(dynamic.sh_link, strings))
      continue;
    for (size_t offset = 0; offset + sizeof(Elf64_Dyn) <= dynamic.sh_size; offset += sizeof(Elf64_Dyn)) {
      Elf64_Dyn entry{};
      if (!readat(image, dynamic.sh_offset + offset, entry) || entry.d_tag == DT_NULL)
        break;
      if (entry.d_tag != DT_NEEDED || entry.d_un.d_val >= strings.sh_size)
        continue;
      const size_t at = strings.sh_offset + entry.d_un.d_val;
      if (at >= image.size())
        continue;
      const size_t end = image.find('\0', at);
      if (end != std::string::npos && end < strings.sh_offset + strings.sh_size)
        names.push_back(image.substr(at, end - at));
    }
  }
  return names;
}

std::vector<SystemLibrary> systemlibraries(const fs::path& set, const std::vector<std::string>& files)
{
  std::vector<SystemLibrary> libraries;
  std::set<std::string> seen;
  for (const std::string& file : files) {
    const fs::path folder = (set / file).parent_path();
    for (const std::string& name : neededlibraries(set / file)) {
      std::error_code error;
      if (fs::exists(folder / name, error) || fs::exists(folder.parent_path() / name, error))
        continue;
      if (seen.insert(name).second)
        libraries.push_back({name, file, loadedpath(name), {}});
    }
  }
  std::vector<std::string> paths;
  for (const SystemLibrary& library : libraries)
    if (!library.path.empty())
      paths.insert(paths.end(), {library.path, usrtwin(library.path)});
  const std::map<std::string, std::string> packages = packagesholding(paths);
  for (SystemLibrary& library : libraries) {
    for (const std::string& path : {library.path, usrtwin(library.path)})
      if (const auto found = packages.find(path); !library.path.empty() && found != packages.end()) {
        library.package = found->second;
        break;
      }
  }
  return libraries;
}
