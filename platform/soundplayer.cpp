/*
 * Finds a completion sound and plays sound files through an external program. The default player
 * asks playercommand for a command line, starts it without waiting and hands the process id to
 * players, which reaps it at a later play or when the library unloads. A player set with
 * setsoundplayer takes the place of the default one for callers of soundplayer. Wherever a file,
 * device or program is lacking, the result is silence and no error.
 */
#include "platform/soundplayer.h"

#include <dirent.h>
#include <dlfcn.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <thread>

#include "platform/spawn.h"

namespace kvp {

namespace {

bool readable(const std::string& path) { return !path.empty() && ::access(path.c_str(), R_OK) == 0; }

std::string environmentvalue(const char* name)
{
  const char* value = std::getenv(name);
  return value != nullptr ? value : "";
}

// A PulseAudio or PipeWire server that the user's session runs.
bool soundserver()
{
  // Taken on trust without looking for a socket, since the variable may name a server on another
  // machine.
  if (!environmentvalue("PULSE_SERVER").empty())
    return true;
  const std::string runtime = environmentvalue("XDG_RUNTIME_DIR");
  if (runtime.empty())
    return false;
  return ::access((runtime + "/pulse/native").c_str(), F_OK) == 0 ||
         ::access((runtime + "/pipewire-0").c_str(), F_OK) == 0;
}

// An ALSA playback device ("pcmC0D0p" and the like in /dev/snd).
bool alsaplayback()
{
  DIR* devices = ::opendir("/dev/snd");
  if (devices == nullptr)
    return false;
  bool found = false;
  for (dirent* entry = ::readdir(devices); entry != nullptr && !found; entry = ::readdir(devices)) {
    const std::string name = entry->d_name;
    // The last letter tells the direction: "pcmC0D0p" plays, "pcmC0D0c" captures. The prefix test
    // comes first, so back() is not called on an empty name.
    found = name.rfind("pcmC", 0) == 0 && name.back() == 'p';
  }
  ::closedir(devices);
  return found;
}

bool iswav(const std::string& file)
{
  return file.size() > 4 && ::strcasecmp(file.c_str() + file.size() - 4, ".wav") == 0;
}

std::string firstprogram(std::initializer_list<const char*> programs)
{
  for (const char* program : programs)
    if (::access(program, X_OK) == 0)
      return program;
  return "";
}

// The players started and not yet reaped. The library waits for them
// (and ends one that does not end) before it unloads, so that no child is
// left for a process that never reaps it.
class Players {
public:
  ~Players()
  {
    std::lock_guard lock(lock_);
    for (pid_t pid : running_) {
      // Each child gets its own two seconds, so several hanging players add up to a longer unload.
      auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(2);
      while (::waitpid(pid, nullptr, WNOHANG) == 0) {
        if (std::chrono::steady_clock::now() >= deadline) {
          ::kill(pid, SIGKILL);
          ::waitpid(pid, nullptr, 0);
          break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
      }
    }
  }
  void add(pid_t pid)
  {
    std::lock_guard lock(lock_);
    // waitpid answers 0 only for a child still running; one that has ended is reaped by this call
    // and dropped, as is one that can no longer be waited for. Ended players therefore stay
    // zombies until the next add or the destructor.
    std::erase_if(running_, [](pid_t started) { return ::waitpid(started, nullptr, WNOHANG) != 0; });
    running_.push_back(pid);
  }

private:
  std::mutex lock_;
  std::vector<pid_t> running_;
};

Players players;

class CommandPlayer : public SoundPlayer {
public:
  void play(const char* file) override
  {
    SpawnRequest request;
    request.argv = playercommand(file);
    if (request.argv.empty())
      return;
    request.detached = true;
    request.silent = true;
    const Spawned started = spawnprocess(request);
    if (started.pid > 0)
      players.add(started.pid);
  }
};

CommandPlayer defaultplayer;
std::atomic<SoundPlayer*> installedplayer{nullptr};

} // namespace

SoundPlayer& soundplayer()
{
  SoundPlayer* player = installedplayer.load(std::memory_order_acquire);
  return player != nullptr ? *player : defaultplayer;
}

// The release store pairs with the acquire load in soundplayer, so a thread that sees the pointer
// also sees the finished object. The player must outlive its installation, as only the pointer is
// kept.
void setsoundplayer(SoundPlayer* player) { installedplayer.store(player, std::memory_order_release); }

std::string completionsound()
{
  // The shipped sound lies beside this library.
  Dl_info info{};
  // Looking up an address inside this library gives the library's own path: "/opt/kv/lib.so" leads
  // to "/opt/kv/complete.wav".
  if (::dladdr(reinterpret_cast<void*>(&completionsound), &info) != 0 && info.dli_fname != nullptr) {
    std::string shipped = info.dli_fname;
    const size_t slash = shipped.rfind('/');
    shipped = (slash == std::string::npos ? std::string(".") : shipped.substr(0, slash)) + "/complete.wav";
    if (readable(shipped))
      return shipped;
  }
  // The desktop's own, in the data folders of the XDG base directories.
  std::string home = environmentvalue("XDG_DATA_HOME");
  if (home.empty() && !environmentvalue("HOME").empty())
    home = environmentvalue("HOME") + "/.local/share";
  std::string folders = environmentvalue("XDG_DATA_DIRS");
  if (folders.empty())
    folders = "/usr/local/share:/usr/share";
  folders = home + ":" + folders;
  // With "/a:/b" the entries start at 0 and 3; the last one ends at size 5, so start becomes 6 and
  // the loop stops.
  for (size_t start = 0; start <= folders.size();) {
    size_t end = folders.find(':', start);
    if (end == std::string::npos)
      end = folders.size();
    const std::string folder = folders.substr(start, end - start);
    const std::string theme = folder + "/sounds/freedesktop/stereo/complete.oga";
    // Skips relative and empty entries, among them the empty first one that arises when no home
    // folder is known.
    if (folder.rfind('/', 0) == 0 && readable(theme))
      return theme;
    start = end + 1;
  }
  return "";
}

std::vector<std::string> playercommand(const char* file)
{
  if (file == nullptr || !readable(file))
    return {};
  const bool server = soundserver();
  // Checked before the named player, so KV_SOUND_PLAYER is not run either on a machine without
  // sound.
  if (!server && !alsaplayback())
    return {};
  const std::string named = environmentvalue("KV_SOUND_PLAYER");
  if (!named.empty())
    return {named, file};
  if (server) {
    const std::string player = firstprogram({"/usr/bin/paplay", "/usr/bin/pw-play"});
    if (!player.empty())
      return {player, file};
  }
  // Also reached when a server runs but neither of its players is installed. A file that is not
  // WAV, such as the desktop's complete.oga, then stays silent.
  const std::string aplay = firstprogram({"/usr/bin/aplay"});
  if (!aplay.empty() && iswav(file))
    return {aplay, "-q", file};
  return {};
}

} // namespace kvp
