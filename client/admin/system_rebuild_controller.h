// The work of the system rebuild without its controls: which tables each rebuild option empties and
// which default rows it puts back, and its operation-log row. The tables are emptied by the host at one
// moment (DataService::EmptyTables: TRUNCATE, which only the host's own login may run, and which starts
// the ID counters again); the default rows and the resets follow in one save batch, which empties the
// documents itself, beside the balances it sets to 0. A refusal at any step
// is a failed rebuild: what was emptied before it stays empty, so the operator must see it as a failure,
// not as a completion. The batch that sets the balances to 0 locks every table it writes for its whole
// run, so that a save in flight lands either before it or after it, whole. Emptying the partners without
// the documents is refused while a document, posting or money line names a partner, checked before
// anything is emptied.
#pragma once

#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace vz {

class DataService;

inline constexpr std::string_view kSystemRebuildConfirmText =
    "你确定进行系统初始化？\r\n初始化后所有曾录入的信息及单据的数据全部被清除。\r\n请小心操作!!";
inline constexpr std::string_view kSystemRebuildConfirmTitle = "小心从事";
inline constexpr std::string_view kSystemRebuildDoneText = "信息清理完成，建议退出本程序，重新开始\r\n重新开始吗？";
inline constexpr std::string_view kSystemRebuildDoneTitle = "提醒";
inline constexpr std::string_view kSystemRebuildCloseText =
    "程序正在工作中，关闭将导致数据不完整性！\r\n\r\n确定要关闭窗口吗？";
inline constexpr std::string_view kSystemRebuildLogPrefix = "系统重建：";
// 客户资料 without 删除单据 while documents still name a partner: the rebuild empties nothing.
inline constexpr std::string_view kSystemRebuildPartnersInUseText =
    "还有单据使用客户资料，清空客户资料须同时选择【删除单据】！";
// The bar's range: ten per option and ten for the log row.
inline constexpr int kSystemRebuildProgressMaximum = 140;
inline constexpr int kSystemRebuildProgressStep = 10;

// One option of the window, in the order the rebuild handles them.
struct SystemRebuildOption {
  std::string_view box;      // the tick box's name
  std::string_view caption;  // its caption, also the option's name in the log row
  bool select_all;           // ticked and unticked by 选择框2
};

std::span<const SystemRebuildOption> SystemRebuildOptions();

// What the ticked options (one flag per option, in the table's order) do: the check that runs first (a
// save batch's hold; "" for none), the tables emptied, the batch of default rows and resets after them,
// and the log text "<caption>..." of them.
struct SystemRebuildPlan {
  std::string check;
  std::vector<std::string> emptied;
  std::vector<std::string> statements;
  std::string log_text;
};
SystemRebuildPlan PlanSystemRebuild(const std::vector<bool>& ticked);

class SystemRebuildController {
 public:
  explicit SystemRebuildController(DataService& data) : data_(data) {}

  struct Outcome {
    bool succeeded = false;
    std::string batch_error;  // the refused batch's error, for the operator; "" when it ran
  };
  // Runs the plan, its check, its emptying and its batch, each only after the one before went through
  // (nothing when no option is ticked), and writes the log row "系统重建：" + captions (+ "error:" and the
  // refusal). `after_option` runs once per
  // ticked option and once more after the log row was written.
  Outcome Run(const std::vector<bool>& ticked, const std::function<void()>& after_option);

 private:
  DataService& data_;
};

}  // namespace vz
