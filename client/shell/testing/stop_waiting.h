// The operator's 不再等待 for a save whose reply was lost, clicked as soon as the overlay shows the wait,
// for as long as the object lives.
#pragma once

#include <QTimer>

#include "client/data/data_client.h"
#include "client/shell/save_doubt_overlay.h"

namespace vz::testing_support {

class StopWaitingWhenShown {
 public:
  StopWaitingWhenShown(const SaveDoubtOverlay& overlay, DataClient& client) {
    QObject::connect(&timer_, &QTimer::timeout, [&overlay, &client] {
      if (overlay.WaitWindow()) client.StopWaitingForLostReply();
    });
    timer_.start(20);
  }

 private:
  QTimer timer_;
};

}  // namespace vz::testing_support
