// The monthly wage sheet (kind 39): one sheet per month, found by its number. Saving writes a wage line
// per employee from the wage window's grid, marks the work orders whose counting date falls in the
// period (but those another existing sheet settled), and posts the wage total; saving a month again
// recalculates it after the operator agrees.
#pragma once

#include <string>

#include "client/documents/document_service.h"
#include "client/documents/posting_rows.h"
#include "common/row.h"

namespace vz {

inline constexpr std::string_view kRecalculateWagesQuestion = "本月工资已核算，是否需要重新核算？";
// The month's sheet, its lines or the orders of its period changed at another desk meanwhile.
inline constexpr std::string_view kWageSheetMovedText = "本月工资已在别处更改，请重新核算后再保存！";

// The grid's columns: 2 JBGZ, 3 TC, 4 QTTC, 5 KQKK, 6 GZBZ, 7 JL, 8 KC, 9 BZ, 10 HJ, 11 WTCHJ, and the
// employee's YGID in the last column; row 0 holds the titles. "" on success (the head Row then holds
// the sheet's ID), "取消" when the operator declines the recalculation (no `ask` counts as No), else
// the error text. A stored sheet another desk deleted while the question was open is refused with
// kRecordGoneText, one it recalculated (or orders of the period it marked) with kWageSheetMovedText;
// nothing is stored then. A line's value the database cannot hold is refused naming the column, the
// line's row and its employee: "【gzmx.BZ】第 2 行（张三），" and the reason.
std::string SaveWageSheet(DocumentService& service, Row& head, const TextGrid& grid, const Confirmation& ask);

}  // namespace vz
