// The caller-ID and recording box as the desk sees it: the calls of the box's device library, each
// with the results the box's poll relies on. The box itself has no Linux driver, so the desk reaches it
// only through this interface; the simulated box below stands in for it (chosen in sys.ini, section
// 来电录音, key 来电盒设备 "模拟") and is scripted by tests. Line indexes count from 0.
#pragma once

#include <array>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace vz {

// The box's buffer for a calling number or dialled digits: zero-terminated GBK text.
inline constexpr int kCallerIdBufferSize = 100;
using CallerIdBuffer = std::array<char, kCallerIdBufferSize>;
// The value the recording start is handed; its meaning is the box's.
inline constexpr int kCallerIdRecordFormat = 6553600;

class CallerIdDevice {
 public:
  virtual ~CallerIdDevice() = default;
  // 0: the box cannot be used.
  virtual int Init() = 0;
  virtual void SetType(int lines_setting) = 0;
  // The number of lines; 0 or less: none usable.
  virtual int GetCount() = 0;
  // -1 device error, 0 nothing new, else a calling number was written into the buffer.
  virtual int ReceiveCid(int line, CallerIdBuffer& buffer) = 0;
  // -1 device error, 0 on hook, else off hook.
  virtual int CheckOffHook(int line) = 0;
  // -1 device error, 0 nothing new, else dialled digits were written into the buffer.
  virtual int ReceiveDtmf(int line, CallerIdBuffer& buffer) = 0;
  // -1: the recording did not start.
  virtual int StartFileRecord(int line, const std::string& file_name, int format) = 0;
  // -1 device error, 0 the line's recording has ended, else still recording.
  virtual int CheckFileRecordEnd(int line) = 0;
  // -1 device error.
  virtual int StopFileRecord(int line) = 0;
  virtual void Free() = 0;
};

// The word of sys.ini (section 来电录音, key 来电盒设备) that chooses the simulated box.
inline constexpr std::string_view kSimulatedCallerIdDeviceWord = "模拟";

// A box in memory: lines, callers, receivers lifted and put down, dialled digits, recordings written as
// small WAV files of silence, and a device error on the next call of a chosen kind.
class SimulatedCallerIdDevice : public CallerIdDevice {
 public:
  enum class Call { kReceiveCid, kCheckOffHook, kReceiveDtmf, kStartFileRecord, kCheckFileRecordEnd, kStopFileRecord };

  // The script (lines count from 1, as the operator numbers them).
  void SetOpens(bool opens) { opens_ = opens; }
  // Without a count set, SetType's value is the number of lines.
  void SetLineCount(int count) { count_ = count; }
  void Ring(int line, std::string number) { callers_[line] = std::move(number); }
  void LiftReceiver(int line) { off_hook_[line] = true; }
  void HangUp(int line) { off_hook_[line] = false; }
  void Dial(int line, std::string digits) { digits_[line] += digits; }
  // The box ends the line's recording by itself (as when its file is full).
  void EndRecording(int line) { recording_[line] = false; }
  // The next call of the kind answers -1.
  void FailNext(Call call) { failing_[static_cast<int>(call)] = true; }

  // What the box was asked.
  const std::vector<std::string>& recordings() const { return recordings_; }
  bool freed() const { return freed_; }
  int type_setting() const { return type_; }

  int Init() override { return opens_ ? 1 : 0; }
  void SetType(int lines_setting) override;
  int GetCount() override { return count_; }
  int ReceiveCid(int line, CallerIdBuffer& buffer) override;
  int CheckOffHook(int line) override;
  int ReceiveDtmf(int line, CallerIdBuffer& buffer) override;
  int StartFileRecord(int line, const std::string& file_name, int format) override;
  int CheckFileRecordEnd(int line) override;
  int StopFileRecord(int line) override;
  void Free() override { freed_ = true; }

 private:
  bool Fails(Call call);

  bool opens_ = true;
  int count_ = -1;
  int type_ = 0;
  bool freed_ = false;
  std::map<int, std::string> callers_;
  std::map<int, bool> off_hook_;
  std::map<int, std::string> digits_;
  std::map<int, bool> recording_;
  std::map<int, bool> failing_;
  std::vector<std::string> recordings_;
};

// Opens the box that sys.ini chooses: the simulated box for "模拟", else none (the device library is
// missing). Tests put their own opener in its place.
using CallerIdDeviceOpener = std::function<std::unique_ptr<CallerIdDevice>(const std::string& choice)>;
std::unique_ptr<CallerIdDevice> OpenCallerIdDevice(const std::string& choice);
void SetCallerIdDeviceOpener(CallerIdDeviceOpener opener);

}  // namespace vz
