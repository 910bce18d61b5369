// The operation log: who did what from which workstation, one row of czjl per logged action.
// WriteOperationLog is the one routine of the desk that appends a row; the windows of every area
// call it with their own action texts ("数据备份：" + path, "删除单据：单号{" + number + "}" ...).
#pragma once

#include <string>
#include <string_view>

#include "client/shell/date_texts.h"

namespace vz {

class DataClient;

// What the work-order save shows when its log row could not be written.
inline constexpr std::string_view kSavedButNotLoggedText = "数据保存成功，但操作日志写入失败！";
// A failed insert whose answer names no reason.
inline constexpr std::string_view kLogNotWrittenText = "操作日志写入失败！";

// One row of czjl as the desk writes it (BH stays empty, the database assigns ID).
struct OperationLogRecord {
  std::string operator_text;  // MC: the operator's name + "(" + the workstation's address + ")"
  std::string date_text;      // RQ: "YYYY-MM-DD HH:MM", so that the texts sort as dates
  std::string action;         // SZ: the caller's action text
  std::string document_id;    // DJID: the document concerned, or ""
};

// The record of an action: the date of `now` with the workstation clock's time of day.
OperationLogRecord MakeOperationLogRecord(std::string_view staff_name, std::string_view address,
                                          const DateTime& now, std::string_view action,
                                          std::string_view document_id);
// Appends the record: "" once the database gave the row its ID; otherwise the error text (every
// other answer is a failure, never a success).
[[nodiscard]] std::string InsertOperationLog(DataClient& client, const OperationLogRecord& record);

// Logs an action of the session's operator from this workstation (its first network address), dated
// by the session's clock; "" when written, else the error text, which each caller handles its way.
std::string WriteOperationLog(std::string_view action, std::string_view document_id = {});

// The same record as a statement of a save's own batch, dated by the save's reading of the session
// clock (`stamp`): stored with what it logs, or not at all. `document_id` may be the placeholder under
// which the batch keeps a new record's id ("_invoiceid_"). The action is cut to what its text column
// holds, so that a long log never refuses the save it records.
std::string OperationLogInsert(std::string_view action, std::string_view document_id, std::string_view stamp);

}  // namespace vz
