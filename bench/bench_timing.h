// What the benchmarks that time one request at a time share: the milliseconds a piece of work takes,
// and a percentile of the times measured.
#pragma once

#include <algorithm>
#include <chrono>
#include <cstddef>
#include <vector>

namespace vz::bench {

// The share-th value of the sorted times (0.5 the median, 0.9 the 90th percentile); 0 for none.
inline double Percentile(std::vector<double> ms, double share) {
  std::sort(ms.begin(), ms.end());
  return ms.empty() ? 0 : ms[static_cast<std::size_t>(share * static_cast<double>(ms.size() - 1))];
}

template <class Work>
double Measure(Work&& work) {
  const auto start = std::chrono::steady_clock::now();
  work();
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

}  // namespace vz::bench
