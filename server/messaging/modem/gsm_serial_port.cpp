/*
 * Maps COM numbers to device paths and runs one serial device in raw mode. Open configures the
 * terminal, creates a wake pipe and starts a reader thread, which passes received bytes to the
 * handler until Close writes to the pipe. Write works on the caller's thread under the mutex. The
 * descriptor is set before the reader starts and closed only after the reader was joined, which is
 * why the reader uses it without locking.
 */
#include "server/messaging/modem/gsm_serial_port.h"

#include <fcntl.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>

#include "common/ini_file.h"

namespace vz {
namespace {

constexpr std::string_view kSmsSection = "短信";
// Limits each wait for a device that takes no more output, not the Write call as a whole; progress
// starts a new wait.
constexpr int kWriteTimeoutMs = 2000;

bool SpeedOf(int baud, speed_t& speed) {
  switch (baud) {
    case 1200:
      speed = B1200;
      return true;
    case 2400:
      speed = B2400;
      return true;
    case 4800:
      speed = B4800;
      return true;
    case 9600:
      speed = B9600;
      return true;
    case 19200:
      speed = B19200;
      return true;
    case 38400:
      speed = B38400;
      return true;
    case 57600:
      speed = B57600;
      return true;
    case 115200:
      speed = B115200;
      return true;
    default:
      return false;
  }
}

bool CharacterSizeOf(int data_bits, tcflag_t& size) {
  switch (data_bits) {
    case 5:
      size = CS5;
      return true;
    case 6:
      size = CS6;
      return true;
    case 7:
      size = CS7;
      return true;
    case 8:
      size = CS8;
      return true;
    default:
      return false;
  }
}

bool Configure(int fd, int baud, int data_bits, int stop_bits) {
  speed_t speed;
  tcflag_t size;
  // Unsupported settings are refused before the device is touched, and `speed` and `size` are used
  // below only when they were filled in.
  if (!SpeedOf(baud, speed) || !CharacterSizeOf(data_bits, size) || (stop_bits != 1 && stop_bits != 2))
    return false;
  termios settings{};
  if (tcgetattr(fd, &settings) != 0) return false;
  cfmakeraw(&settings);
  // The size bits are cleared before the new size is added, because cfmakeraw has set CS8: or-ing
  // CS7 onto it would leave 8 data bits.
  settings.c_cflag &= ~(CSIZE | PARENB | CSTOPB | CRTSCTS);
  settings.c_cflag |= size | CLOCAL | CREAD | (stop_bits == 2 ? CSTOPB : 0);
  settings.c_iflag &= ~(IXON | IXOFF | IXANY);
  // With both at 0 a read returns at once with whatever is there; the waiting is done by poll in
  // the reader thread.
  settings.c_cc[VMIN] = 0;
  settings.c_cc[VTIME] = 0;
  if (cfsetispeed(&settings, speed) != 0 || cfsetospeed(&settings, speed) != 0) return false;
  if (tcsetattr(fd, TCSANOW, &settings) != 0) return false;
  // Drops bytes left over from earlier use of the line, so the first command does not meet an old
  // answer.
  tcflush(fd, TCIOFLUSH);
  return true;
}

}  // namespace

std::string ModemPortMap::PathOf(int port) const {
  if (port < 1 || port > kPorts) return {};
  return paths[static_cast<std::size_t>(port - 1)];
}

ModemPortMap DefaultModemPortMap() {
  ModemPortMap map;
  for (int n = 1; n <= ModemPortMap::kPorts; ++n) {
    map.paths[static_cast<std::size_t>(n - 1)] = "/dev/ttyS" + std::to_string(n - 1);
  }
  return map;
}

ModemPortMap LoadModemPortMap(const IniFile& settings) {
  ModemPortMap map = DefaultModemPortMap();
  for (int n = 1; n <= ModemPortMap::kPorts; ++n) {
    std::string& path = map.paths[static_cast<std::size_t>(n - 1)];
    path = settings.Read(kSmsSection, "COM" + std::to_string(n), path);
  }
  return map;
}

bool SmsDeviceEnabled(const IniFile& settings) {
  return settings.Read(kSmsSection, "起用短信") == "真";
}

SerialPort::~SerialPort() {
  Close();
}

bool SerialPort::Open(const std::string& path, int baud, int data_bits, int stop_bits, DataHandler handler) {
  // An open port is closed first, so one object can be opened again and again without leaking a
  // descriptor or a running reader.
  Close();
  if (path.empty()) return false;
  // O_NONBLOCK keeps open from waiting for a carrier and lets a full output buffer show as EAGAIN,
  // on which Write relies.
  const int fd = ::open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return false;
  // isatty turns away paths that open but are no terminal, such as /dev/null. The pipe is made
  // last, so a failure here leaves only `fd` to close.
  if (!isatty(fd) || !Configure(fd, baud, data_bits, stop_bits) ||
      pipe2(wake_, O_CLOEXEC | O_NONBLOCK) != 0) {
    ::close(fd);
    return false;
  }
  {
    std::lock_guard lock(mutex_);
    fd_ = fd;
  }
  reader_ = std::thread([this, handler = std::move(handler)] { ReadUntilWoken(handler); });
  return true;
}

void SerialPort::ReadUntilWoken(DataHandler handler) {
  pollfd fds[2] = {{fd_, POLLIN, 0}, {wake_[0], POLLIN, 0}};
  char chunk[512];
  for (;;) {
    if (poll(fds, 2, -1) < 0) {
      if (errno == EINTR) continue;
      return;
    }
    // The wake pipe is checked before the data, so a device that sends without pause cannot hold
    // up Close.
    if (fds[1].revents != 0) return;
    if (fds[0].revents & POLLIN) {
      const ssize_t got = ::read(fd_, chunk, sizeof chunk);
      if (got > 0) {
        // A chunk is whatever had arrived, up to 512 bytes, and may end in the middle of a line.
        // The view points into the local buffer and is overwritten by the next read.
        handler(std::string_view(chunk, static_cast<std::size_t>(got)));
        continue;
      }
      if (got < 0 && (errno == EAGAIN || errno == EINTR)) continue;
    }
    // The device went away (hang-up or read error): wait only for the close.
    if (fds[0].revents & (POLLERR | POLLHUP | POLLNVAL | POLLIN)) {
      // A device that hung up makes poll return immediately each time, so it is left out here to
      // keep the thread from spinning.
      pollfd wake = {wake_[0], POLLIN, 0};
      while (poll(&wake, 1, -1) < 0 && errno == EINTR) {
      }
      return;
    }
  }
}

bool SerialPort::Write(std::string_view bytes) {
  // Held for the whole transfer, so two writers cannot interleave their bytes. After a false
  // return some of the bytes may already have gone out.
  std::lock_guard lock(mutex_);
  if (fd_ < 0) return false;
  while (!bytes.empty()) {
    const ssize_t written = ::write(fd_, bytes.data(), bytes.size());
    if (written > 0) {
      bytes.remove_prefix(static_cast<std::size_t>(written));
      continue;
    }
    if (written < 0 && errno == EINTR) continue;
    if (written < 0 && errno == EAGAIN) {
      pollfd out = {fd_, POLLOUT, 0};
      if (poll(&out, 1, kWriteTimeoutMs) > 0 && !(out.revents & (POLLERR | POLLHUP | POLLNVAL))) continue;
    }
    return false;
  }
  return true;
}

void SerialPort::Close() {
  if (reader_.joinable()) {
    const char wake = 1;
    (void)!::write(wake_[1], &wake, 1);
    // The join comes before the lock: a handler that is just calling Write needs the mutex to
    // finish, and holding it here would block both threads.
    reader_.join();
  }
  std::lock_guard lock(mutex_);
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
  for (int& end : wake_) {
    if (end >= 0) ::close(end);
    end = -1;
  }
}

bool SerialPort::is_open() const {
  std::lock_guard lock(mutex_);
  return fd_ >= 0;
}

}  // namespace vz
