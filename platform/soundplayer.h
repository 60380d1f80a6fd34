#ifndef KV_PLATFORM_SOUNDPLAYER_H
#define KV_PLATFORM_SOUNDPLAYER_H

#include <string>
#include <vector>

namespace kvp {

/// Plays a sound file by name. The default player hands an existing file
/// to a command-line player of the machine's sound system and returns at
/// once; without a sound device, a player or the file it does nothing.
class SoundPlayer {
public:
  virtual ~SoundPlayer() = default;
  virtual void play(const char* file) = 0;
};

/// The player in use.
SoundPlayer& soundplayer();
/// Installs a player (null: the default again). The caller keeps ownership.
void setsoundplayer(SoundPlayer* player);

/// The sound that says a task is complete: the short sound shipped with
/// the system ("complete.wav" beside the platform library), else the
/// desktop's own completion sound ("complete" of the freedesktop sound
/// theme, in $XDG_DATA_HOME or $XDG_DATA_DIRS) when one is installed;
/// empty when there is neither.
std::string completionsound();

/// The command the default player runs for `file`; empty when it stays
/// silent. A sound server (a PulseAudio or PipeWire socket, or
/// $PULSE_SERVER) plays any file with paplay or pw-play; an ALSA playback
/// device alone plays a WAV file with aplay. Without either there is no
/// sound device, and no player is run. $KV_SOUND_PLAYER, when set, names
/// the program to run instead (tests name a fake).
std::vector<std::string> playercommand(const char* file);

} // namespace kvp

#endif
