// Builds the column-and-value part of an insert, or the assignment part of an update, for the client's
// record and document saves: one operation per table, each with that table's column list.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "common/row.h"

namespace vz {

class SqlValueBuilder {
 public:
  // "(" + names + ") values (" + values + ")" from an assignment text such as MC='x', KID=1. The caller
  // composed the text and escaped its quoted values; they are written back exactly as they stand.
  std::string BuildInsertFromAssignments(std::string_view assignments) const;

  // An insert clause when the row's ID is 0 or less (or absent), otherwise an update clause
  // (name = 'value',...) to which the caller appends a where clause on the ID. Every value is escaped
  // here, once; a column the row lacks gives ''.
  std::string BuildClause(const Row& row, const std::vector<std::string>& columns) const;
  // The columns a table's clause builder writes, in its order.
  std::vector<std::string> ClauseColumns(std::string (SqlValueBuilder::*builder)(const Row&) const) const;
  // The update assignments of those columns whose value in `row` differs from `shown` (the record as a
  // window read it), so that a save leaves what another desk changed in the others; "" when none
  // differs. The row's ID plays no part.
  std::string BuildChangedClause(const Row& row, const Row& shown,
                                 const std::vector<std::string>& columns) const;

  // One per table; BuildPartnerFlagClause writes only the partner flags of khsj.
  std::string BuildKhlbsjClause(const Row& row) const { return ClauseFor(Table::kKhlbsj, row); }
  std::string BuildKhsjClause(const Row& row) const { return ClauseFor(Table::kKhsj, row); }
  std::string BuildDqppClause(const Row& row) const { return ClauseFor(Table::kDqpp, row); }
  std::string BuildDqlbClause(const Row& row) const { return ClauseFor(Table::kDqlb, row); }
  std::string BuildDqxhClause(const Row& row) const { return ClauseFor(Table::kDqxh, row); }
  std::string BuildCgDjfyglClause(const Row& row) const { return ClauseFor(Table::kCgDjfygl, row); }
  std::string BuildDjfyglClause(const Row& row) const { return ClauseFor(Table::kDjfygl, row); }
  std::string BuildCgSfkmxClause(const Row& row) const { return ClauseFor(Table::kCgSfkmx, row); }
  std::string BuildSfkmxClause(const Row& row) const { return ClauseFor(Table::kSfkmx, row); }
  std::string BuildCzjlClause(const Row& row) const { return ClauseFor(Table::kCzjl, row); }
  std::string BuildDxsjClause(const Row& row) const { return ClauseFor(Table::kDxsj, row); }
  std::string BuildDylbClause(const Row& row) const { return ClauseFor(Table::kDylb, row); }
  std::string BuildFwxmClause(const Row& row) const { return ClauseFor(Table::kFwxm, row); }
  std::string BuildJcxxClause(const Row& row) const { return ClauseFor(Table::kJcxx, row); }
  std::string BuildKfsjClause(const Row& row) const { return ClauseFor(Table::kKfsj, row); }
  std::string BuildKjkmClause(const Row& row) const { return ClauseFor(Table::kKjkm, row); }
  std::string BuildPartnerFlagClause(const Row& row) const { return ClauseFor(Table::kPartnerFlag, row); }
  std::string BuildKhlxClause(const Row& row) const { return ClauseFor(Table::kKhlx, row); }
  std::string BuildMdxxClause(const Row& row) const { return ClauseFor(Table::kMdxx, row); }
  std::string BuildGzmxClause(const Row& row) const { return ClauseFor(Table::kGzmx, row); }
  std::string BuildHfmxClause(const Row& row) const { return ClauseFor(Table::kHfmx, row); }
  std::string BuildKctzClause(const Row& row) const { return ClauseFor(Table::kKctz, row); }
  std::string BuildKctzmxClause(const Row& row) const { return ClauseFor(Table::kKctzmx, row); }
  std::string BuildKqdkClause(const Row& row) const { return ClauseFor(Table::kKqdk, row); }
  std::string BuildKqszClause(const Row& row) const { return ClauseFor(Table::kKqsz, row); }
  std::string BuildLdrzClause(const Row& row) const { return ClauseFor(Table::kLdrz, row); }
  std::string BuildPicClause(const Row& row) const { return ClauseFor(Table::kPic, row); }
  std::string BuildPjlbsjClause(const Row& row) const { return ClauseFor(Table::kPjlbsj, row); }
  std::string BuildPjsjClause(const Row& row) const { return ClauseFor(Table::kPjsj, row); }
  std::string BuildQcClause(const Row& row) const { return ClauseFor(Table::kQc, row); }
  std::string BuildTcgsClause(const Row& row) const { return ClauseFor(Table::kTcgs, row); }
  std::string BuildTctxClause(const Row& row) const { return ClauseFor(Table::kTctx, row); }
  std::string BuildWxfwxmClause(const Row& row) const { return ClauseFor(Table::kWxfwxm, row); }
  std::string BuildWxxmClause(const Row& row) const { return ClauseFor(Table::kWxxm, row); }
  std::string BuildWxygClause(const Row& row) const { return ClauseFor(Table::kWxyg, row); }
  std::string BuildWxmxClause(const Row& row) const { return ClauseFor(Table::kWxmx, row); }
  std::string BuildYgsjClause(const Row& row) const { return ClauseFor(Table::kYgsj, row); }
  std::string BuildYzmxClause(const Row& row) const { return ClauseFor(Table::kYzmx, row); }
  std::string BuildHfxxClause(const Row& row) const { return ClauseFor(Table::kHfxx, row); }
  std::string BuildXxClause(const Row& row) const { return ClauseFor(Table::kXx, row); }
  std::string BuildTsClause(const Row& row) const { return ClauseFor(Table::kTs, row); }
  std::string BuildYgjlcfClause(const Row& row) const { return ClauseFor(Table::kYgjlcf, row); }
  std::string BuildZdylmClause(const Row& row) const { return ClauseFor(Table::kZdylm, row); }
  std::string BuildZtkClause(const Row& row) const { return ClauseFor(Table::kZtk, row); }
  std::string BuildWxzlClause(const Row& row) const { return ClauseFor(Table::kWxzl, row); }
  std::string BuildWxsjClause(const Row& row) const { return ClauseFor(Table::kWxsj, row); }
  // The assignments of a stored head's update: every wxsj column but the two that others own, the
  // sequence NO of the host's numbering and the print count DYCS that only printing raises.
  std::string BuildWxsjHeadUpdateClause(const Row& row) const;
  std::string BuildPjkcClause(const Row& row) const { return ClauseFor(Table::kPjkc, row); }
  std::string BuildDygxbClause(const Row& row) const { return ClauseFor(Table::kDygxb, row); }
  std::string BuildSysinfoClause(const Row& row) const { return ClauseFor(Table::kSysinfo, row); }

 private:
  // One per table operation, in the same order as the column lists in the .cpp.
  enum class Table {
    kKhlbsj,
    kKhsj,
    kDqpp,
    kDqlb,
    kDqxh,
    kCgDjfygl,
    kDjfygl,
    kCgSfkmx,
    kSfkmx,
    kCzjl,
    kDxsj,
    kDylb,
    kFwxm,
    kJcxx,
    kKfsj,
    kKjkm,
    kPartnerFlag,
    kKhlx,
    kMdxx,
    kGzmx,
    kHfmx,
    kKctz,
    kKctzmx,
    kKqdk,
    kKqsz,
    kLdrz,
    kPic,
    kPjlbsj,
    kPjsj,
    kQc,
    kTcgs,
    kTctx,
    kWxfwxm,
    kWxxm,
    kWxyg,
    kWxmx,
    kYgsj,
    kYzmx,
    kHfxx,
    kXx,
    kTs,
    kYgjlcf,
    kZdylm,
    kZtk,
    kWxzl,
    kWxsj,
    kPjkc,
    kDygxb,
    kSysinfo
  };
  static const std::vector<std::string>& ColumnsOf(Table table);
  std::string ClauseFor(Table table, const Row& row) const;
};

}  // namespace vz
