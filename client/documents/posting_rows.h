// The rows that post a document's money: posting lines (djfygl), money lines (sfkmx) and the change of a
// partner's running balance (khsj.YE), as the audit, the money documents, the manufacturer settlement
// and the wage sheet write them; plus the small readers those saves share. YE is kept equal to the sum
// of a partner's account-19 lines minus the sum of its account-101 lines, so every statement that adds
// or removes such lines moves YE in the same batch.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "client/documents/save_batch.h"
#include "common/row.h"

namespace vz {

class DocumentService;

// Asks the operator a Yes/No question; true for Yes.
using Confirmation = std::function<bool(const std::string& question)>;

// The operator's answer to a declined question.
inline constexpr std::string_view kCancelledText = "取消";

// The fixed accounts of the chart of accounts.
inline constexpr std::string_view kReceivablesAccount = "19";
inline constexpr std::string_view kPayablesAccount = "101";
inline constexpr std::string_view kStockGoodsAccount = "39";
inline constexpr std::string_view kRepairIncomeAccount = "212";
inline constexpr std::string_view kSalesIncomeAccount = "213";
inline constexpr std::string_view kRepairCostAccount = "228";
inline constexpr std::string_view kDiscountAccount = "231";
inline constexpr std::string_view kWagesAccount = "257";

// Non-zero means above 0.0000001 either way (amounts are read with FiniteLeadingNumber).
bool IsNonZero(double amount);
// An amount as the posting rows write it: two decimals, no grouping ("30.00", "-55.00").
std::string PostingAmount(double amount);
// A money figure rounded to cents (half away from zero, as it reads in decimal), as PostingAmount
// writes it. A posting forms each figure through it once, so that a partner's balance moves by exactly
// the amount its line stores and the un-audit, which reverses by the stored line, gives back the same.
double RoundToCents(double amount);
// An id from a caller or a stored row, as the whole number it reads as (for where clauses).
std::string IdNumber(std::string_view id);
// True when the text names a money account: anything but -1 ("-1" means none was chosen).
bool HasMoneyAccount(std::string_view account);
// One reading of the clock the rows are stamped from (StampNow): "YYYY-MM-DD HH:MM".
std::string PostingTime();

// Whose reversal of partner postings it is, for the refusal when a partner is gone: the action refused
// (反审核, 删除; 保存 for a re-save) and the document's partner as stored, so that the refusal names the
// head's partner by its KHXM and another (a carrier) by its ID.
struct PartnerReversal {
  std::string_view action = kSaveAction;
  std::string_view partner_id;    // the document's DWID
  std::string_view partner_name;  // the document's KHXM
};

// Builds the insert statements of one document's posting; every value is escaped once, here.
class PostingRows {
 public:
  struct Document {
    std::string id;         // DJID: an id or a placeholder such as "_invoiceid_"
    std::string kind;       // KID
    std::string employee;   // YGID
    std::string warehouse;  // KFID
    std::string store;      // MDID
  };

  // `time` stamps every row it builds (RQ); a posting reads the clock once for all its rows.
  PostingRows(const DocumentService& service, Document document, std::string time = PostingTime());

  const std::string& time() const { return time_; }

  // "insert into djfygl " + (DJID,ZHID,DWID,YGID,KFID,KID,RQ,JE[,MDID]) + ";".
  std::string PostingLine(std::string_view account, std::string_view partner, double amount,
                          bool with_store = true) const;
  // "insert into sfkmx " + (DJID,ZHID,DWID,KID,RQ,SFKDID,SFKDKID,JE,BZ,MDID,JSLB,TYPE[,XJE]) + ";":
  // `amount` is money that moved, `non_cash` (XJE, written when not 0) what settles without moving
  // money, such as a discount.
  std::string MoneyLine(std::string_view account, std::string_view partner, std::string_view settled_id,
                        std::string_view settled_kind, double amount, std::string_view remark,
                        std::string_view settled_by, std::string_view type, double non_cash = 0) const;

  // Appends "update khsj set YE= if ( YE is null ,+30,ROUND(YE+30,4)) where ID ='12'" for partner 12
  // and 30, after the hold of the partner's row (AppendRelativeUpdate): a partner another desk deleted
  // meanwhile ends the batch with ReferenceGoneText(kPartnerKind, ...), so no posting is stored against
  // no one. `partner_name` is the name the window showed (the ID stands for it when empty). Nothing
  // when the partner id is not a whole number above 0. Never called with an amount of 0.
  static void AppendPartnerBalanceUpdate(std::vector<std::string>& statements, std::string_view partner_id,
                                         double amount, std::string_view partner_name = {},
                                         std::string_view action = kSaveAction);
  // The hold of a partner a save posts to, in the form AppendPartnerBalanceUpdate holds it (a row lock,
  // as the balance update takes), so the two go together once: a partner another desk deleted meanwhile
  // ends the batch with ReferenceGoneText(kPartnerKind, ...). "" when the id is not above 0.
  static std::string PartnerHold(std::string_view partner_id, std::string_view partner_name = {});
  // The balance changes that take back what the stored partner lines (accounts 19 and 101) posted:
  // minus JE for 19, plus JE for 101, for lines with a partner and a non-zero amount; each with its
  // partner's hold (AppendPartnerBalanceUpdate). A partner deleted meanwhile refuses the action that
  // reverses (PartnerReversal), naming it as the document stored it.
  static void ReversePartnerBalances(const RowSet& partner_lines, std::vector<std::string>& statements,
                                     const PartnerReversal& reversal = {});

 private:
  // An insert of the assignments column='value' (values escaped here) into the table, with a ";".
  std::string Insert(std::string_view table,
                     const std::vector<std::pair<std::string_view, std::string>>& assignments) const;

  const DocumentService& service_;
  Document document_;
  std::string time_;
};

// After a new head was saved: the number (BH) and sequence (NO) the host gave it, so that saving the
// same Row again keeps them instead of writing "[自动]" and 0 over them.
void TakeHostNumber(DocumentService& service, Row& head, std::string_view table = "wxsj");
// Before an update of a stored head: a head still showing "[自动]" (or no number) keeps the stored
// number, and a sequence of 0 keeps the stored one, so an update never unnumbers a document.
void KeepStoredNumber(const Row& stored, Row& head);

// The fee kind (FYLX) of a carrier's charge that the logistics cost posting books on a document. The
// charge is the posting's own: un-auditing or saving the document again leaves it where it is.
inline constexpr std::string_view kLogisticsFeeKind = "7";
// " and (FYLX is null or FYLX<>'7')": a document's own posting lines, without a carrier's charge.
std::string OwnPostingsCondition();

// The stored posting lines of a document on the partner accounts 19 and 101, without a carrier's
// charge unless `with_charges`.
std::string PartnerLinesQuery(std::string_view document_id, bool with_charges = false);

// A table of text cells handed over from a window's grid: row 0 holds the titles, the data rows
// follow; a missing cell reads as "".
using TextGrid = std::vector<std::vector<std::string>>;
std::string GridCell(const TextGrid& grid, std::size_t row, std::size_t column);
std::string GridLastCell(const TextGrid& grid, std::size_t row);

}  // namespace vz
