#include "client/data/page_state.h"

namespace vz {

void PageState::SetPage(int page) {
  if (page_size_ == 0) page_size_ = kDefaultPageSize;
  page_ = page == 0 ? 1 : page;
}

int PageState::ComputeOffset() {
  offset_ = (page_ - 1) * page_size_;
  return offset_;
}

}  // namespace vz
