// What the staff area's paged lists share: the page a list state asks for (0 is page 1) and the
// layout of a search frame, a toolbar, the grid and the paging footer stacked in a window.
#pragma once

#include "client/data/page_state.h"
#include "common/pager.h"

class QWidget;

namespace vz {

class DataService;

// Page N of the list state's select (0 and below ask page 1), its page count worked out; a failed
// query gives an empty page.
Pager QueryListPage(DataService& data, PageState& state, int page);

// The frame across the top, the toolbar under it, the grid down to the footer, the footer at the bottom.
void LayOutPagedList(int width, int height, QWidget* frame, int frame_height, QWidget* toolbar, QWidget* grid,
                     QWidget* footer);

}  // namespace vz
