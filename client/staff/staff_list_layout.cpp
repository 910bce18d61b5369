/*
 * Turns a list state into one loaded page and stacks a paged list's widgets from top to bottom,
 * keeping no state of its own.
 */
#include "client/staff/staff_list_layout.h"

#include <QWidget>

#include <algorithm>

#include "client/data/data_service.h"

namespace vz {

namespace {

constexpr int kToolbarHeight = 30;
constexpr int kFooterHeight = 30;

}  // namespace

Pager QueryListPage(DataService& data, PageState& state, int page) {
  state.SetPage(std::max(1, page));
  Pager pager = data.QueryPage(state);
  pager.ComputePageCount();
  return pager;
}

void LayOutPagedList(int width, int height, QWidget* frame, int frame_height, QWidget* toolbar, QWidget* grid,
                     QWidget* footer) {
  frame->setGeometry(0, 0, width, frame_height);
  toolbar->setGeometry(0, frame_height, width, kToolbarHeight);
  const int top = frame_height + kToolbarHeight;
  // The grid takes the rest: height 560 with a frame of 44 gives top 74 and 456 for the grid; a
  // very low window gives 0.
  grid->setGeometry(0, top, width, std::max(0, height - top - kFooterHeight));
  footer->setGeometry(0, height - kFooterHeight, width, kFooterHeight);
}

}  // namespace vz
