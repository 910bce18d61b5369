// The tour's host: a fresh company database (with its own MariaDB account) on the MariaDB server that
// VIDAZURO_MYSQL_* name, served by the built vidazuro-host on a free port.
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>

namespace vz {

class TourHost {
 public:
  TourHost();
  ~TourHost();
  TourHost(const TourHost&) = delete;
  TourHost& operator=(const TourHost&) = delete;

  // Empty when the database and the host are ready, else why not.
  const std::string& problem() const { return problem_; }
  std::uint16_t port() const;
  const std::string& database() const { return database_; }

 private:
  struct Process;
  std::string database_;
  std::filesystem::path folder_;
  std::unique_ptr<Process> process_;
  std::string problem_;
};

}  // namespace vz
