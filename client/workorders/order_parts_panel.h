// The parts panel under the repair list: the texts it shows and the pieces of its hidden row keys.
#pragma once

#include <string>
#include <string_view>

#include "client/service/part_line_steps.h"

namespace vz {

inline constexpr std::string_view kPartLineActionCell = "操作";
inline constexpr std::string_view kPartLinkPrefix = "wxmx_";
inline constexpr std::string_view kNoSuchPartCodeText = "编码不存在！";
inline constexpr std::string_view kAmbiguousPartCodeText = "检测到有多个相同编码的配件，请输入完整编码！";
inline constexpr std::string_view kPartAlreadyListedText = "相同配件已存在，不能再添加！";
inline constexpr std::string_view kNoOrderChosenText = "没有选择单据";
inline constexpr std::string_view kNoPartIdText = "没有获取到配件信息ID";
inline constexpr std::string_view kNoQuantityText = "您还没有输入数量";
inline constexpr std::string_view kProgressFailedText = "明细保存成功！更新服务进度失败！错误:";
inline constexpr int kPartsGridKeyColumn = 14;
inline constexpr int kPartsGridActionColumn = 13;
// The heights the panel's strip toggles between.
inline constexpr int kPartsPanelOpenHeight = 150;
inline constexpr int kPartsPanelClosedHeight = 20;

// The n-th "|"-separated piece of the text (1-based); a text without "|" is its own first piece.
std::string GetPipePart(std::string_view text, int n);

}  // namespace vz
