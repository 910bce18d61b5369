// What the contact-card windows "客户联系卡" and "客户联系卡 - 编辑" do without their controls: the
// conditions that list and browse one order's cards, a card's delete with its reminder, and the card
// and reminder rows a save writes from what the operator entered (or the message that refuses it).
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "client/service/reminder_rule.h"
#include "common/row.h"

namespace vz {

struct DateTime;

inline constexpr std::string_view kDeleteCardQuestion = "此操作将在信息库中删除一条记录，您确认吗？";
inline constexpr std::string_view kFirstCardText = "已是第一条记录了。";
inline constexpr std::string_view kLastCardText = "已是最后条记录了。";
inline constexpr std::string_view kNoNoticeText = "请输入通知内容!";
inline constexpr std::string_view kNoHandlerText = "请选择 经手人 ！";
inline constexpr std::string_view kNoCategoryText = "请选择 类别 ！";
inline constexpr std::string_view kCardCategoryGroup = "3070";
inline constexpr std::string_view kNewCardRight = "2201";
inline constexpr std::string_view kAddCardRight = "2202";
inline constexpr std::string_view kEditCardRight = "2203";
inline constexpr std::string_view kExportCardsRight = "2206";
inline constexpr std::string_view kPrintCardsRight = "2207";

// A record ID from outside as the number it names, 0 for none.
long long RecordId(std::string_view text);
// The cards of an order.
std::string OrderCardsCondition(long long order_id);
// The order's card just before (`next` false) or after the card; a new card (0) comes before all.
std::string NeighbourCardCondition(long long order_id, long long card_id, bool next);
// A card and its reminder rows, deleted together; a card already gone is refused with its message.
std::vector<std::string> CardDeleteStatements(long long card_id);

// What the editor holds when 保存 is pressed.
struct CardInput {
  std::string notice_time;
  std::string notice;
  std::string reply_time;
  std::string reply;
  long long handler_id = -1;  // the handler item's value; below 0 (or no item) means none chosen
  bool category_chosen = false;
  std::string category;
  bool reminder_on = false;
  ReminderSettings reminder;
};

struct CardSave {
  std::string refusal;  // the message that stops the save; "" when the rows are ready
  Row card;             // khlx: ID set for an existing card
  Row reminder;         // tctx: written by the save only when its rule has a time still to come
  std::string count;    // the count field's text after the rule was built
};

// The rows of the card; `card_id` 0 for a new card.
CardSave BuildCardSave(const CardInput& input, long long card_id, long long order_id,
                       std::string_view operator_name, const DateTime& now);

}  // namespace vz
