// The service progress window "服务进度": edits the progress text of the work order whose ID the opener
// leaves in the window parameter g_serviceProgressOrderId. On closing it leaves the saved text in
// g_serviceProgressResult and "1" in g_serviceProgressSaved when it saved, "" in both when it did not,
// so that the opener can tell an empty saved text from a close without saving.
#pragma once

#include <memory>
#include <string>

#include "client/workorders/progress_controller.h"
#include "platform/ui/window.h"

class QPlainTextEdit;
class QPushButton;

namespace vz {

class DeskSession;

inline constexpr std::string_view kProgressOrderParam = "g_serviceProgressOrderId";
inline constexpr std::string_view kProgressResultParam = "g_serviceProgressResult";
inline constexpr std::string_view kProgressSavedParam = "g_serviceProgressSaved";

class ProgressWindow : public ui::Window {
  Q_OBJECT

 public:
  explicit ProgressWindow(DeskSession& session);
  ~ProgressWindow() override;

  void Save();

 protected:
  void OnCreate() override;

 private:
  std::unique_ptr<DocumentService> documents_;
  ProgressController controller_;
  std::string order_id_;
  std::string shown_;  // the progress as loaded: what the save holds
  QPlainTextEdit* text_;
  QPushButton* confirm_;
};

}  // namespace vz
