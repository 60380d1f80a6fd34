#include "platform/soundplayer.h"

#include <gtest/gtest.h>
#include <dirent.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace {

namespace fs = std::filesystem;

// An ALSA playback device of this machine, which no test can take away.
bool hasalsaplayback()
{
  std::error_code error;
  for (const auto& entry : fs::directory_iterator("/dev/snd", error)) {
    const std::string name = entry.path().filename().string();
    if (name.rfind("pcmC", 0) == 0 && name.back() == 'p')
      return true;
  }
  return false;
}

// Sets an environment variable for the test's lifetime, and puts the old
// value back.
class scopedenv {
public:
  scopedenv(const char* name, const std::optional<std::string>& value) : name_(name)
  {
    if (const char* old = std::getenv(name))
      old_ = old;
    if (value.has_value())
      ::setenv(name, value->c_str(), 1);
    else
      ::unsetenv(name);
  }
  ~scopedenv()
  {
    if (old_.has_value())
      ::setenv(name_, old_->c_str(), 1);
    else
      ::unsetenv(name_);
  }

private:
  const char* name_;
  std::optional<std::string> old_;
};

class SoundPlayerTest : public testing::Test {
protected:
  void SetUp() override
  {
    folder_ = fs::temp_directory_path() / ("kvsound-" + std::to_string(::getpid()));
    fs::create_directories(folder_ / "runtime");
    sound_ = (folder_ / "sound.wav").string();
    std::ofstream(sound_) << "RIFF";
  }
  void TearDown() override { fs::remove_all(folder_); }

  fs::path folder_;
  std::string sound_;
};

// The sound shipped with the system lies beside the platform library, in
// the build folder as in the installation set, and is a WAV file.
TEST_F(SoundPlayerTest, TheCompletionSoundIsTheShippedOne)
{
  const std::string sound = kvp::completionsound();
  ASSERT_FALSE(sound.empty());
  EXPECT_EQ(fs::path(sound).filename(), "complete.wav");
  std::ifstream in(sound, std::ios::binary);
  char head[12] = {};
  in.read(head, sizeof head);
  EXPECT_EQ(std::string(head, 4), "RIFF");
  EXPECT_EQ(std::string(head + 8, 4), "WAVE");
}

// The player runs only where a sound device is: a sound server's socket,
// the server named by PULSE_SERVER, or an ALSA playback device; a file
// that does not exist plays nothing either.
TEST_F(SoundPlayerTest, APlayerRunsOnlyWithASoundDevice)
{
  const std::string runtime = (folder_ / "runtime").string();
  const scopedenv player("KV_SOUND_PLAYER", "/bin/true");
  const scopedenv server("PULSE_SERVER", std::nullopt);
  const scopedenv folder("XDG_RUNTIME_DIR", runtime);
  const std::vector<std::string> plays = {"/bin/true", sound_};
  if (!hasalsaplayback()) {
    EXPECT_TRUE(kvp::playercommand(sound_.c_str()).empty()) << "no sound device: silent";
  }
  std::ofstream(runtime + "/pipewire-0");
  EXPECT_EQ(kvp::playercommand(sound_.c_str()), plays) << "a PipeWire socket";
  fs::remove(runtime + "/pipewire-0");
  fs::create_directories(runtime + "/pulse");
  std::ofstream(runtime + "/pulse/native");
  EXPECT_EQ(kvp::playercommand(sound_.c_str()), plays) << "a PulseAudio socket";
  EXPECT_TRUE(kvp::playercommand((folder_ / "none.wav").c_str()).empty());
  EXPECT_TRUE(kvp::playercommand(nullptr).empty());
  fs::remove_all(runtime + "/pulse");
  const scopedenv named("PULSE_SERVER", "tcp:localhost");
  EXPECT_EQ(kvp::playercommand(sound_.c_str()), plays) << "a server named";
}

// The default player starts the player and returns; what the player says
// goes nowhere.
TEST_F(SoundPlayerTest, TheDefaultPlayerStartsThePlayer)
{
  const fs::path script = folder_ / "player";
  std::ofstream(script) << "#!/bin/sh\necho \"$1\" > \"$(dirname \"$0\")/played\"\necho noise\necho noise >&2\n";
  fs::permissions(script, fs::perms::owner_all);
  const scopedenv player("KV_SOUND_PLAYER", script.string());
  const scopedenv server("PULSE_SERVER", "tcp:localhost");
  testing::internal::CaptureStdout();
  testing::internal::CaptureStderr();
  kvp::soundplayer().play(sound_.c_str());
  const fs::path played = folder_ / "played";
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  std::string line;
  while (line.empty() && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
    std::ifstream in(played);
    std::getline(in, line);
  }
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
  EXPECT_EQ(line, sound_);
}

} // namespace
