#include "common/pager.h"

#include <cmath>
#include <limits>

#include "common/text.h"

namespace vz {

namespace {
constexpr int kWindow = 10;
}  // namespace

// A page size below 1 counts as 1, so that no row is ever left without a page.
int Pager::ComputePageCount() {
  const double size = page_size_ < 1 ? 1.0 : static_cast<double>(page_size_);
  const double total = static_cast<double>(total_);
  double count = total / size;
  if (!IsZeroNumber(std::fmod(total, size))) count += 1;
  count = std::trunc(count);
  if (count > std::numeric_limits<int>::max()) count = std::numeric_limits<int>::max();
  if (count < std::numeric_limits<int>::min()) count = std::numeric_limits<int>::min();
  page_count_ = static_cast<int>(count);
  return page_count_;
}

int Pager::ComputePreviousPage() {
  previous_page_ = current_page_ > 2 ? current_page_ - 1 : 1;
  return previous_page_;
}

int Pager::ComputeNextPage() {
  next_page_ = current_page_ >= page_count_ ? page_count_ : current_page_ + 1;
  return next_page_;
}

std::vector<int> Pager::GetPageNumbers() {
  long long start = 1;
  long long end = page_count_;
  if (page_count_ > kWindow) {
    start = static_cast<long long>(current_page_) - 4;
    end = static_cast<long long>(current_page_) + 5;
    if (start <= 0) {
      start = 1;
      end = kWindow;
    }
    if (end > page_count_) {
      end = page_count_;
      start = static_cast<long long>(page_count_) - (kWindow - 1);
    }
  }
  page_numbers_.clear();
  for (long long page = start; page <= end; ++page) page_numbers_.push_back(static_cast<int>(page));
  return page_numbers_;
}

}  // namespace vz
