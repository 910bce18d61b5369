/*
 * Chooses the device the caller-ID box works with and supplies a simulated one that needs no
 * hardware. OpenCallerIdDevice leaves the choice to an installed opener; without one it builds the
 * simulated device for its own word and returns null for other choices. The simulated device
 * receives lines counted from 0 but keeps its callers, digits, hook and recording states under
 * line + 1. A waiting number or digit text is handed over once and then forgotten.
 */
#include "client/messaging/caller_id_device.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <fstream>

namespace vz {

namespace {

CallerIdDeviceOpener& Opener() {
  static CallerIdDeviceOpener opener;
  return opener;
}

// The lowest byte goes first: 8000, or 0x1F40, in four bytes becomes 40 1F 00 00.
void PutLittleEndian(std::string& out, std::uint32_t value, int bytes) {
  for (int i = 0; i < bytes; ++i) out.push_back(static_cast<char>((value >> (8 * i)) & 0xff));
}

// A quarter of a second of silence, 8 kHz, 8-bit mono: the shape of a telephone recording.
bool WriteSilentWav(const std::string& path) {
  constexpr std::uint32_t kRate = 8000;
  constexpr std::uint32_t kSamples = kRate / 4;
  std::string wav = "RIFF";
  // The size counts what follows this field: 36 bytes of headers and 2000 samples of one byte,
  // 2036 in all.
  PutLittleEndian(wav, 36 + kSamples, 4);
  wav += "WAVEfmt ";
  PutLittleEndian(wav, 16, 4);
  PutLittleEndian(wav, 1, 2);  // PCM
  PutLittleEndian(wav, 1, 2);  // mono
  PutLittleEndian(wav, kRate, 4);
  // This second value is bytes per second, equal to the sample rate because one mono 8-bit sample
  // takes one byte.
  PutLittleEndian(wav, kRate, 4);
  PutLittleEndian(wav, 1, 2);
  PutLittleEndian(wav, 8, 2);
  wav += "data";
  PutLittleEndian(wav, kSamples, 4);
  // Samples of 8 bits are unsigned in a WAV file, so silence is the middle value 0x80 and not 0.
  wav.append(kSamples, static_cast<char>(0x80));
  std::ofstream file(path, std::ios::binary | std::ios::trunc);
  file << wav;
  return static_cast<bool>(file);
}

// Copies text into the box's buffer, always leaving room for its terminating zero.
void Fill(CallerIdBuffer& buffer, const std::string& text) {
  const std::size_t size = std::min(text.size(), buffer.size() - 1);
  std::memcpy(buffer.data(), text.data(), size);
  buffer[size] = '\0';
}

}  // namespace

// Reading the flag clears it, so a planned fault hits one call and the next succeeds.
bool SimulatedCallerIdDevice::Fails(Call call) {
  bool& failing = failing_[static_cast<int>(call)];
  const bool fails = failing;
  failing = false;
  return fails;
}

void SimulatedCallerIdDevice::SetType(int lines_setting) {
  type_ = lines_setting;
  // A negative count means none was set; a count already given, even 0, wins over the setting.
  if (count_ < 0) count_ = lines_setting;
}

int SimulatedCallerIdDevice::ReceiveCid(int line, CallerIdBuffer& buffer) {
  if (Fails(Call::kReceiveCid)) return -1;
  const auto caller = callers_.find(line + 1);
  if (caller == callers_.end()) return 0;
  Fill(buffer, caller->second);
  callers_.erase(caller);
  return 1;
}

int SimulatedCallerIdDevice::CheckOffHook(int line) {
  if (Fails(Call::kCheckOffHook)) return -1;
  return off_hook_[line + 1] ? 1 : 0;
}

int SimulatedCallerIdDevice::ReceiveDtmf(int line, CallerIdBuffer& buffer) {
  if (Fails(Call::kReceiveDtmf)) return -1;
  std::string& digits = digits_[line + 1];
  if (digits.empty()) return 0;
  Fill(buffer, digits);
  digits.clear();
  return 1;
}

int SimulatedCallerIdDevice::StartFileRecord(int line, const std::string& file_name, int /*format*/) {
  if (Fails(Call::kStartFileRecord) || !WriteSilentWav(file_name)) return -1;
  recordings_.push_back(file_name);
  recording_[line + 1] = true;
  return 1;
}

int SimulatedCallerIdDevice::CheckFileRecordEnd(int line) {
  if (Fails(Call::kCheckFileRecordEnd)) return -1;
  return recording_[line + 1] ? 1 : 0;
}

int SimulatedCallerIdDevice::StopFileRecord(int line) {
  if (Fails(Call::kStopFileRecord)) return -1;
  recording_[line + 1] = false;
  return 0;
}

std::unique_ptr<CallerIdDevice> OpenCallerIdDevice(const std::string& choice) {
  if (Opener()) return Opener()(choice);
  if (choice == kSimulatedCallerIdDeviceWord) return std::make_unique<SimulatedCallerIdDevice>();
  return nullptr;
}

void SetCallerIdDeviceOpener(CallerIdDeviceOpener opener) {
  Opener() = std::move(opener);
}

}  // namespace vz
