#include "installer/systempackages.h"

#include <elf.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <bit>
#include <cerrno>
#include <cstring>
#include <fstream>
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

// The whole of a regular file; empty for anything else (a pipe would wait
// for a writer).
std::string fileimage(const fs::path& file)
{
  std::error_code error;
  if (!fs::is_regular_file(file, error))
    return {};
  std::ifstream in(file, std::ios::binary);
  std::string image(fs::file_size(file, error), '\0');
  if (error || !in.read(image.data(), static_cast<std::streamsize>(image.size())))
    return {};
  return image;
}

// The ELF header of `image` when it is a 64-bit ELF file of this machine's
// byte order.
bool elfheader(const std::string& image, Elf64_Ehdr& header)
{
  const unsigned char order = std::endian::native == std::endian::little ? ELFDATA2LSB : ELFDATA2MSB;
  return readat(image, 0, header) && std::memcmp(header.e_ident, ELFMAG, SELFMAG) == 0 &&
         header.e_ident[EI_CLASS] == ELFCLASS64 && header.e_ident[EI_DATA] == order;
}

// The program loader that `program` names (its PT_INTERP); empty without one.
std::string interpreter(const fs::path& program)
{
  const std::string image = fileimage(program);
  Elf64_Ehdr header{};
  if (!elfheader(image, header) || header.e_phentsize != sizeof(Elf64_Phdr))
    return {};
  for (size_t index = 0; index < header.e_phnum; ++index) {
    Elf64_Phdr segment{};
    if (!readat(image, header.e_phoff + index * sizeof(Elf64_Phdr), segment) || segment.p_type != PT_INTERP)
      continue;
    if (segment.p_offset >= image.size() || segment.p_filesz == 0)
      return {};
    const std::string text = image.substr(segment.p_offset, segment.p_filesz);
    return text.substr(0, text.find('\0'));
  }
  return {};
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

// Where the system's loader `loader` finds the libraries that `file` needs,
// by name, as its list of them says: lines "name => path (address)",
// "name => not found", or "path (address)" for the loader itself. It loads
// them as it would for the program, and runs nothing of them.
std::map<std::string, std::string> loaderpaths(const std::string& loader, const fs::path& file)
{
  std::map<std::string, std::string> paths;
  if (loader.empty())
    return paths;
  const std::string output = programoutput({loader, "--list", file.string()});
  size_t start = 0;
  while (start < output.size()) {
    const size_t end = std::min(output.find('\n', start), output.size());
    std::string line = output.substr(start, end - start);
    start = end + 1;
    line.erase(0, line.find_first_not_of(" \t"));
    line = line.substr(0, line.rfind(" ("));
    if (const size_t arrow = line.find(" => "); arrow != std::string::npos) {
      const std::string path = line.substr(arrow + 4);
      if (!path.empty() && path.front() == '/')
        paths.emplace(line.substr(0, arrow), path);
    } else if (!line.empty() && line.front() == '/') {
      paths.emplace(fs::path(line).filename().string(), line);
    }
  }
  return paths;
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
  const std::string image = fileimage(file);
  Elf64_Ehdr header{};
  if (!elfheader(image, header) || header.e_shentsize != sizeof(Elf64_Shdr))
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
  // The loader of this program is the system's: it finds the set's
  // libraries as it will for the installed programs.
  const std::string loader = interpreter("/proc/self/exe");
  std::vector<SystemLibrary> libraries;
  std::set<std::string> seen;
  for (const std::string& file : files) {
    const fs::path folder = (set / file).parent_path();
    std::map<std::string, std::string> found;
    bool listed = false;
    for (const std::string& name : neededlibraries(set / file)) {
      std::error_code error;
      if (fs::exists(folder / name, error) || fs::exists(folder.parent_path() / name, error) || seen.contains(name))
        continue;
      if (!listed) {
        found = loaderpaths(loader, set / file);
        listed = true;
      }
      seen.insert(name);
      const auto where = found.find(name);
      std::string path = where == found.end() ? std::string() : where->second;
      if (!path.empty())
        path = fs::weakly_canonical(path, error).string();
      libraries.push_back({name, file, path, {}});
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
