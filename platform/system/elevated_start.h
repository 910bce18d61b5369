// Starting a program with administrator rights: the program is started through pkexec, which asks the
// desktop's authentication agent for the rights. The answer keeps the meaning of the shell's instance
// value that callers test: above 32 the program was started, 32 or below it was not.
#pragma once

#include <filesystem>
#include <string>

namespace vz {

inline constexpr int kElevatedStarted = 42;
inline constexpr int kElevatedFileNotFound = 2;
inline constexpr int kElevatedAccessDenied = 5;
inline constexpr int kElevatedNoElevation = 31;

// Starts the program (an absolute path of an executable file, no arguments) through the first
// "pkexec" on PATH, without waiting for it. Answers kElevatedStarted once it runs; otherwise a value
// of 32 or below with the reason for the operator in `why`: the file is missing or not a program,
// there is no pkexec, or it could not be started.
int RunElevated(const std::filesystem::path& program, std::string* why = nullptr);

}  // namespace vz
