/*
 * Plays one recording at a time by running the system's aplay as a child process. Play ends the
 * running child before it starts another. TheCallRecordingPlayer asks Chosen on each call and
 * falls back to the built-in player while nothing is set; a player set from outside is kept as a
 * bare pointer and must outlive its use.
 */
#include "client/messaging/call_recording_player.h"

#include <QProcess>
#include <QStandardPaths>

#include <filesystem>
#include <memory>
#include <system_error>

namespace vz {

namespace {

// The file is handed to the player as one argument, never through a shell.
class AlsaRecordingPlayer : public CallRecordingPlayer {
 public:
  ~AlsaRecordingPlayer() override { Stop(); }

  void Play(const std::string& path) override {
    Stop();
    std::error_code error;
    if (path.empty() || !std::filesystem::is_regular_file(path, error)) return;
    const QString player = QStandardPaths::findExecutable(QStringLiteral("aplay"));
    if (player.isEmpty()) return;
    process_ = std::make_unique<QProcess>();
    // The "--" ends the options, so a path that begins with a dash is still read as a file name.
    process_->start(player, {QStringLiteral("-q"), QStringLiteral("--"), QString::fromStdString(path)});
  }

  void Stop() override {
    if (!process_) return;
    process_->kill();
    process_->waitForFinished(1000);
    process_.reset();
  }

 private:
  std::unique_ptr<QProcess> process_;
};

CallRecordingPlayer*& Chosen() {
  static CallRecordingPlayer* chosen = nullptr;
  return chosen;
}

}  // namespace

CallRecordingPlayer& TheCallRecordingPlayer() {
  static AlsaRecordingPlayer system_player;
  return Chosen() ? *Chosen() : system_player;
}

void SetCallRecordingPlayer(CallRecordingPlayer* player) {
  Chosen() = player;
}

}  // namespace vz
