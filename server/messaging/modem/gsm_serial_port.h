// The GSM modem's serial port (termios, raw bytes, no parity) with a reader thread that hands every
// received chunk to a handler, and the map from the port numbers COM1..COM10 to device paths.
#pragma once

#include <array>
#include <functional>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>

namespace vz {

class IniFile;

// COM<n> for n = 1..10 as device paths. By default COM<n> is /dev/ttyS<n-1>; section `短信` of the
// settings file may name another device for a port with the key "COM<n>" (a USB modem on
// /dev/ttyUSB0, say).
struct ModemPortMap {
  static constexpr int kPorts = 10;
  std::array<std::string, kPorts> paths;

  // The device of COM<port>; empty for a port outside 1..10.
  std::string PathOf(int port) const;
};

ModemPortMap DefaultModemPortMap();
ModemPortMap LoadModemPortMap(const IniFile& settings);

// True when the settings enable the GSM modem (section `短信`, key `起用短信` reads "真").
bool SmsDeviceEnabled(const IniFile& settings);

class SerialPort {
 public:
  // Called on the reader thread with each chunk received; it must not close the port.
  using DataHandler = std::function<void(std::string_view bytes)>;

  SerialPort() = default;
  ~SerialPort();
  SerialPort(const SerialPort&) = delete;
  SerialPort& operator=(const SerialPort&) = delete;

  // Opens the device raw with the given speed, data bits (5..8) and stop bits (1 or 2), without
  // parity, and starts reading. False when it cannot be opened or a setting is not supported.
  [[nodiscard]] bool Open(const std::string& path, int baud, int data_bits, int stop_bits,
                          DataHandler handler);
  // Writes all bytes; false when the port is closed or the device refuses them.
  [[nodiscard]] bool Write(std::string_view bytes);
  // Stops the reader and closes the device; waits for a write in progress.
  void Close();
  bool is_open() const;

 private:
  void ReadUntilWoken(DataHandler handler);

  mutable std::mutex mutex_;  // guards fd_ against Write and Close at once
  int fd_ = -1;
  int wake_[2] = {-1, -1};
  std::thread reader_;
};

}  // namespace vz
