#ifndef KV_PLATFORM_SOUNDPLAYER_H
#define KV_PLATFORM_SOUNDPLAYER_H

namespace kvp {

/// Plays a sound file by name. The default player hands an existing file to
/// the first command-line player found on the machine (paplay, aplay) and
/// returns at once; without a file or a player it does nothing.
class SoundPlayer {
public:
  virtual ~SoundPlayer() = default;
  virtual void play(const char* file) = 0;
};

/// The player in use.
SoundPlayer& soundplayer();
/// Installs a player (null: the default again). The caller keeps ownership.
void setsoundplayer(SoundPlayer* player);

} // namespace kvp

#endif
