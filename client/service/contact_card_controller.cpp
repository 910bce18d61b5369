/*
 * Turns the contact-card windows' choices into SQL conditions, delete statements and rows, and
 * runs none of them itself. IDs enter the SQL as numbers, so no typed text gets into a statement.
 * For a save, the input is checked first and the reminder rule built next, and only then are the
 * rows filled, so a refusal comes back with both rows still empty.
 */
#include "client/service/contact_card_controller.h"

#include "client/documents/save_batch.h"
#include "client/documents/table_gateway.h"
#include "client/shell/date_texts.h"
#include "common/text.h"

namespace vz {

long long RecordId(std::string_view text) {
  const long long id = LeadingInteger(Trim(text));
  return id > 0 ? id : 0;
}

std::string OrderCardsCondition(long long order_id) {
  return " where DJID='" + std::to_string(order_id) + "'";
}

// The sort runs away from the given card, so the limit of 1 picks its nearest neighbour. Card 0
// with `next` gives "ID > '0'" ascending, the order's first card.
std::string NeighbourCardCondition(long long order_id, long long card_id, bool next) {
  return OrderCardsCondition(order_id) + " and ID " + (next ? ">" : "<") + " '" + std::to_string(card_id) +
         "' order by ID " + (next ? "asc" : "desc") + " limit 1";
}

std::vector<std::string> CardDeleteStatements(long long card_id) {
  const std::string id = std::to_string(card_id);
  // A card another desk deleted first is told, not deleted "again".
  return {HoldStatement({.table = "khlx", .id = card_id, .gone_message = std::string(kRecordDeletedText)}),
          "delete from khlx where ID='" + id + "'",
          "delete from tctx where DJID='" + id + "' and KID='khlx'"};
}

CardSave BuildCardSave(const CardInput& input, long long card_id, long long order_id,
                       std::string_view operator_name, const DateTime& now) {
  CardSave save;
  save.count = input.reminder.count;
  if (input.notice.empty()) {
    save.refusal = std::string(kNoNoticeText);
    return save;
  }
  if (input.handler_id < 0) {
    save.refusal = std::string(kNoHandlerText);
    return save;
  }
  if (!input.category_chosen) {
    save.refusal = std::string(kNoCategoryText);
    return save;
  }
  // With the reminder off the rule stays blank, so both rows carry an empty TXSZ and the reminder
  // an empty TXRQ.
  BuiltReminderRule rule;
  if (input.reminder_on) {
    rule = BuildReminderRule(input.reminder, now);
    if (!rule.refusal.empty()) {
      save.refusal = rule.refusal;
      return save;
    }
    save.count = rule.count;
  }
  const std::string order = std::to_string(order_id);
  const std::string at = FormatDateText(now, 3);
  Row& card = save.card;
  if (card_id > 0) card.SetID(card_id);
  card.Set("TZRQ", input.notice_time);
  card.Set("TZNR", input.notice);
  card.Set("HFRQ", input.reply_time);
  card.Set("HFNR", input.reply);
  card.Set("YGID", std::to_string(input.handler_id));
  card.Set("DJID", order);
  card.Set("LB", input.category);
  card.Set("ZDYG", std::string(operator_name));
  card.Set("ZDRQ", at);
  card.Set("TXSZ", rule.rule);
  card.Set("RQ", "");
  Row& reminder = save.reminder;
  reminder.Set("TXSZ", rule.rule);
  reminder.Set("LB", rule.kind_word);
  reminder.Set("SJ", rule.time_of_day);
  reminder.Set("BH", order);
  reminder.Set("RQ", at);
  reminder.Set("NR", input.notice);
  // A new card has no ID before it is stored, so its reminder cannot name it yet.
  reminder.Set("DJID", card_id > 0 ? std::to_string(card_id) : "");
  reminder.Set("KID", "khlx");
  reminder.Set("TXRQ", rule.next_time);
  reminder.Set("YDBZ", "");
  reminder.Set("S1", "");
  return save;
}

}  // namespace vz
