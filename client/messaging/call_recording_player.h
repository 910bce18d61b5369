// Playback of a call recording (a WAV file on this workstation) for the call log's "播放" and "停止".
// The desk plays through the system's ALSA player when there is one; tests put a recording player of
// their own in its place.
#pragma once

#include <string>

namespace vz {

class CallRecordingPlayer {
 public:
  virtual ~CallRecordingPlayer() = default;
  // Plays the file, stopping what plays now; a file that does not exist plays nothing.
  virtual void Play(const std::string& path) = 0;
  virtual void Stop() = 0;
};

// The player in use; nullptr puts the system's player back.
CallRecordingPlayer& TheCallRecordingPlayer();
void SetCallRecordingPlayer(CallRecordingPlayer* player);

}  // namespace vz
