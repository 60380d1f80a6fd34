#include "platform/soundplayer.h"

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <string>
#include <thread>

extern char** environ;

namespace kvp {

namespace {

class CommandPlayer : public SoundPlayer {
public:
  void play(const char* file) override
  {
    if (file == nullptr || ::access(file, R_OK) != 0)
      return;
    static const char* const players[] = {"/usr/bin/paplay", "/usr/bin/aplay"};
    for (const char* player : players) {
      if (::access(player, X_OK) != 0)
        continue;
      std::string path = file;
      // The player runs detached; a thread of its own reaps it.
      std::thread([player, path] {
        char* argv[] = {const_cast<char*>(player), const_cast<char*>(path.c_str()), nullptr};
        pid_t pid;
        if (::posix_spawn(&pid, player, nullptr, nullptr, argv, environ) == 0) {
          int status;
          ::waitpid(pid, &status, 0);
        }
      }).detach();
      return;
    }
  }
};

CommandPlayer defaultplayer;
std::atomic<SoundPlayer*> installed{nullptr};

} // namespace

SoundPlayer& soundplayer()
{
  SoundPlayer* player = installed.load(std::memory_order_acquire);
  return player != nullptr ? *player : defaultplayer;
}

void setsoundplayer(SoundPlayer* player) { installed.store(player, std::memory_order_release); }

} // namespace kvp
