// What the operator sees of a save whose reply the link lost: while the sender links again and sends
// it again, an overlay says so with the seconds waited and offers 不再等待; a window whose operator
// stopped waiting takes no edit and no save, with a bar saying why, until the save settles; then a
// notice names the document and its outcome (also for saves an earlier run of the desk left in doubt).
#pragma once

#include <QPointer>

#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <utility>

#include "client/data/data_client.h"
#include "client/shell/host_wait.h"

class QLabel;
class QTimer;
class QWidget;

namespace vz {

namespace ui {
class Window;
}

inline constexpr std::string_view kSaveInDoubtBarText =
    "连接中断，保存结果未知：连接恢复后将自动确认保存结果，在此之前不能修改或保存本单据；可关闭本窗口，结果另"
    "行通知。";
inline constexpr std::string_view kSettledStoredBarText =
    "连接中断时的保存已完成，请关闭本窗口后重新打开查看。";
// The bar's object name, for tests.
inline constexpr std::string_view kSaveInDoubtBarName = "保存结果未知提示条";
inline constexpr std::string_view kStopWaitingButtonName = "不再等待按钮";

// The notice of a settled save: the document, its number where the window showing it knows the stored
// one, and what became of it.
std::string SettledSaveNotice(const SaveInDoubt& doubt, const std::string& reply,
                              const std::string& number = {});

// A window that can take the reply of its save settled after the operator stopped waiting, as if it had
// come the first time (number shown, stored document reloaded).
class SettledSaveWindow {
 public:
  virtual ~SettledSaveWindow() = default;
  // True when the window took the reply; `reply` is the host's reply (code 200 or a refusal).
  virtual bool TakeSettledSave(const std::string& reply) = 0;
  // The number of the document the window shows (after TakeSettledSave, the stored one's); "" if none.
  virtual std::string ShownDocumentNumber() const = 0;
  // Where the stored number is read once the window was closed before its save settled: the table of
  // the document, and the id the window shows ("" for a new one, whose id the reply gives).
  virtual std::string DocumentTable() const { return {}; }
  virtual std::string ShownDocumentId() const { return {}; }
  // What the window still owes a stored save once it settles, taken as the window closes before that (the
  // technicians told of a work order): called with the stored document's id. None by default.
  virtual std::function<void(const std::string& id)> StoredSaveFollowUp() const { return {}; }
  // What the window would still have done to a stored save and cannot do once closed (the audit that
  // follows a save), taken as it closes before its save settles: the notice of a stored save says it was
  // left undone. "" for nothing.
  virtual std::string StoredSaveLeftUndone() const { return {}; }
};

class SaveDoubtOverlay : public SaveDoubtView {
 public:
  // Registers itself as the client's view for its lifetime.
  explicit SaveDoubtOverlay(DataClient& client);
  ~SaveDoubtOverlay() override;
  SaveDoubtOverlay(const SaveDoubtOverlay&) = delete;
  SaveDoubtOverlay& operator=(const SaveDoubtOverlay&) = delete;

  std::string DocumentLabel() override;
  std::pair<std::string, std::string> DocumentPlace() override;
  void WaitForLostReply(bool waiting) override;
  void LeftInDoubt(const SaveInDoubt& doubt) override;
  void Settled(const SaveInDoubt& doubt, const std::string& reply) override;

  // The wait's overlay while it is shown, else nullptr; how many waits it has shown.
  QWidget* WaitWindow() const;
  // The window of a lasting wait for the host while it is shown, else nullptr.
  QWidget* HostWaitWindow() const;
  int WaitsShown() const { return waits_shown_; }

 private:
  struct Held {
    QPointer<ui::Window> window;
    QPointer<QLabel> bar;
    std::string table;
    std::string shown_id;
    std::function<void(const std::string& id)> follow_up;
    std::string left_undone;
  };
  void Hold(const SaveInDoubt& doubt, ui::Window* window);
  // The number the stored save has, read for a window closed before it settled; "" when not known.
  std::string StoredNumber(const Held& held, const std::string& reply);
  void Release(Held& held);

  DataClient& client_;
  // The receiver of the held windows' signals: they end with the overlay.
  std::unique_ptr<QObject> context_;
  QPointer<ui::Window> working_;  // the window that last had the focus
  QPointer<ui::Window> saving_;   // the window whose save's reply was lost
  std::unique_ptr<QWidget> overlay_;
  QLabel* wait_text_ = nullptr;
  QTimer* ticker_ = nullptr;
  std::chrono::steady_clock::time_point since_;
  int waits_shown_ = 0;
  std::map<std::string, Held> held_;
  // Any other wait for the host that lasts; held back while the save's own overlay shows.
  HostWait host_wait_;
};

}  // namespace vz
