/*
 * Turns rows and assignment texts into the column-and-value part of SQL statements. A table
 * operation fetches its column list from ColumnsOf and passes it with the row to BuildClause,
 * which picks the insert or update form by the row's ID and escapes the values. BuildChangedClause
 * and ClauseColumns reuse BuildClause by giving a row of their own the ID 1, which forces the
 * update form. BuildInsertFromAssignments stands apart: it parses text whose values are already
 * escaped and copies them unchanged.
 */
#include "common/sql_value_builder.h"

#include <array>
#include <cstddef>
#include <iterator>
#include <string_view>

#include "common/text.h"

namespace vz {

namespace {

// A quote ends a quoted value unless an odd number of backslashes stands right before it: \' is an
// escaped quote, \\' an escaped backslash followed by the closing quote.
std::size_t FindClosingQuote(std::string_view text, std::size_t from) {
  // Backslashes are counted back no further than from, the first character of the value, so
  // nothing ahead of the opening quote affects the result. After an escaped quote the search goes
  // on one character later.
  for (std::size_t at = text.find('\'', from); at != std::string_view::npos; at = text.find('\'', at + 1)) {
    std::size_t backslashes = 0;
    while (at - backslashes > from && text[at - backslashes - 1] == '\\') ++backslashes;
    if (backslashes % 2 == 0) return at;
  }
  // The value is never closed; the caller then takes the rest of the text as the value.
  return std::string_view::npos;
}

// The name before an "=": trimmed, without the comma that ends the previous quoted value.
std::string ColumnName(std::string_view raw) {
  std::string name = Trim(raw);
  // After MC='x', KID=1 has given its first value, the next name arrives as ", KID". Cutting the
  // comma leaves a blank in front, hence the second trim.
  if (!name.empty() && name.front() == ',') name = Trim(std::string_view(name).substr(1));
  return name;
}

// The caller says whether the item is the first, since an empty list string does not prove it:
// A=,B=1 has an empty first value, and its value list must become ",1" to stay in step with "A,B".
void AppendListItem(std::string& list, bool first, std::string_view item) {
  if (!first) list += ',';
  list += item;
}

}  // namespace

// Each round reads one name up to "=" and one value after it, then moves pos beyond both, so the
// loop ends even on malformed text. Names and values are appended together and keep matching
// positions.
std::string SqlValueBuilder::BuildInsertFromAssignments(std::string_view text) const {
  std::string names;
  std::string values;
  bool first = true;
  std::size_t pos = 0;
  while (pos < text.size()) {
    const std::size_t eq = text.find('=', pos);
    // Text left over without an "=" is dropped, and the pairs read so far still form the clause.
    if (eq == std::string_view::npos) break;
    const std::string name = ColumnName(text.substr(pos, eq - pos));
    // Blanks are skipped only to see whether a quote follows; an unquoted value is later cut from
    // right after the "=" and keeps them.
    std::size_t start = eq + 1;
    while (start < text.size() && text[start] == ' ') ++start;
    std::string value;
    if (start < text.size() && text[start] == '\'') {
      const std::size_t close = FindClosingQuote(text, start + 1);
      const std::size_t end = close == std::string_view::npos ? text.size() : close;
      // The quotes are put back around the untouched content. An unclosed value also gets its
      // closing quote here: 'open, PX=2 becomes 'open, PX=2'.
      value = "'" + std::string(text.substr(start + 1, end - start - 1)) + "'";
      // pos stops on the comma after the closing quote, which ColumnName removes from the next
      // name.
      pos = close == std::string_view::npos ? text.size() : close + 1;
    } else {
      // Without quotes the first comma ends the value, so a value that holds a comma must be
      // quoted. Here the comma is consumed at once.
      const std::size_t comma = text.find(',', eq + 1);
      const std::size_t end = comma == std::string_view::npos ? text.size() : comma;
      value = std::string(text.substr(eq + 1, end - eq - 1));
      pos = comma == std::string_view::npos ? text.size() : comma + 1;
    }
    AppendListItem(names, first, name);
    AppendListItem(values, first, value);
    first = false;
  }
  return "(" + names + ") values (" + values + ")";
}

std::string SqlValueBuilder::BuildClause(const Row& row, const std::vector<std::string>& columns) const {
  const bool insert = row.GetID() <= 0;
  std::string names;
  std::string values;
  bool first = true;
  for (const std::string& column : columns) {
    // Numbers are quoted like text. Only the value is escaped; the column name goes into the
    // clause as given.
    const std::string quoted = "'" + EscapeSqlText(row.Get(column)) + "'";
    if (insert) {
      AppendListItem(names, first, column);
      AppendListItem(values, first, quoted);
    } else {
      // The update form collects whole assignments in values and leaves names empty.
      AppendListItem(values, first, column + " = " + quoted);
    }
    first = false;
  }
  return insert ? "(" + names + ") values (" + values + ")" : values;
}

// Runs the given builder on an empty row and reads the names back out of its clause, so a builder
// that leaves columns out reports exactly what it writes.
std::vector<std::string> SqlValueBuilder::ClauseColumns(
    std::string (SqlValueBuilder::*builder)(const Row&) const) const {
  // The update clause of a stored record that holds nothing reads "A = '',B = ''": names hold no comma.
  Row empty;
  // A positive ID is needed to get assignments; with none, BuildClause would return the insert
  // form.
  empty.SetID(1);
  std::vector<std::string> columns;
  for (const std::string& assignment : SplitAtCommas((this->*builder)(empty))) {
    // The separator must match the one BuildClause writes. For "MC = ''" it is found at 2, which
    // leaves "MC".
    const std::size_t end = assignment.find(" = ");
    if (end != std::string::npos && end > 0) columns.push_back(assignment.substr(0, end));
  }
  return columns;
}

std::string SqlValueBuilder::BuildChangedClause(const Row& row, const Row& shown,
                                                const std::vector<std::string>& columns) const {
  std::vector<std::string> changed;
  // Values are compared as text, so 1 and 1.00 count as a change. The result keeps the order of
  // columns.
  for (const std::string& column : columns)
    if (row.Get(column) != shown.Get(column)) changed.push_back(column);
  if (changed.empty()) return {};
  // The row may have no ID or 0, which would give an insert clause, so a copy with ID 1 goes to
  // BuildClause. The ID itself is not written unless columns names it.
  Row stored = row;
  stored.SetID(1);
  return BuildClause(stored, changed);
}

// Uses the Table value as index into the split lists. The returned reference points into static
// storage, so it stays valid after the call.
const std::vector<std::string>& SqlValueBuilder::ColumnsOf(Table table) {
  struct TableColumns {
    Table table;
    std::string_view columns;
  };
  // The column lists, in the order of the per-table operations; the ID column is never among them.
  static constexpr TableColumns kTables[] = {
      {Table::kKhlbsj, "MC,XMBH,FXMBH,BZ,PX"},
      {Table::kKhsj,
       "BH,MC,GDDH,YDDH,LXDZ,CZ,LXR,DJ,YZBM,DZYJ,PYBM,BZ,LBBM,LBMC,YE,YSJE,KHYH,YHZH,WZ,"
       "QQ,DWLX,JDRQ,GXRQ,ZH,SC,XT,MDID,CSJE,XS,ZMP,CJBZ,KFBZ,WLBZ"},
      {Table::kDqpp, "BH,MC,MDBH,SPYM,SH,DWID,BZ"},
      {Table::kDqlb, "BH,MC,SPYM,PPID,BZ,DQCS"},
      {Table::kDqxh, "BH,PPID,LBID,MC,JCF,JH,CPU,NC,YP,CDROM,XSP,RQ,DC,ACDY,QT,BZ"},
      {Table::kCgDjfygl, "DJID,ZHID,DWID,YGID,KFID,RQ,JE,KID,MDID,BZ,FYLX"},
      {Table::kDjfygl, "DJID,ZHID,DWID,YGID,KFID,RQ,JE,KID,MDID,BZ,FYLX"},
      {Table::kCgSfkmx, "DWID,DJID,RQ,SFKDID,SFKDKID,JE,BZ,MDID,TYPE,KID"},
      {Table::kSfkmx, "DWID,DJID,RQ,SFKDID,SFKDKID,JE,BZ,MDID,TYPE,KID,JSLB,XJE,ZHID"},
      {Table::kCzjl, "BH,MC,RQ,SZ,DJID"},
      {Table::kDxsj, "HM,MC,RQ,ZT,DQ,SF,ZDYG,ZDRQ,NR,YDBZ,S1,S2"},
      {Table::kDylb, "MC,KID,LBBM,WJM,HLX,XT,FKID,BZ"},
      {Table::kFwxm, "BH,MC,JE,FWTC,LBID,PPID,BZ,XS"},
      {Table::kJcxx, "BM,MC,PP,BZ,LBBM"},
      {Table::kKfsj, "BH,MC,KFDZ,DH,YGID,LXR,BZ,XS,SX1,SX2,SXYGID"},
      {Table::kKjkm, "BH,MC,XMBH,FXMBH,FX,PX,YE,QC,BZ,XT,XS"},
      {Table::kPartnerFlag, "BH,MC,WLBZ"},  // khsj: the partner flags only
      {Table::kKhlx, "RQ,TZRQ,TZNR,HFRQ,HFNR,LB,DJID,YGID,ZDYG,ZDRQ,TXSZ"},
      {Table::kMdxx, "BH,MC,CSJE,YE,BZ,XS"},
      {Table::kGzmx, "DJID,YGID,GH,YF,XM,JBGZ,TC,QTTC,GZBZ,JL,KC,HJ,WTCHJ,BZ,JSLX,KQKK"},
      {Table::kHfmx, "DJID,HFID,RQ"},
      // Every column of the stock-take heads table after ID.
      {Table::kKctz,
       "BH,RQ,DWID,YGID,ZHID,KFID,HJJE,BCJS,YE,JSFS,BZ,SH,ZDYGID,MDID,PJID,SL,ZDYG,ZDRQ,"
       "SHYG,SHRQ"},
      // Every column of the stock-take lines table after ID.
      {Table::kKctzmx, "DJID,BH,YGID,RQ,DWID,ZHID,PJID,JE,SL,DJ,KFID,ZDYGID,MDID"},
      {Table::kKqdk, "YGID,RQ,LX,BC,SJ,JE,S1,S2"},
      {Table::kKqsz, "MC,RQ,RQ1,YCSJ,LX"},
      {Table::kLdrz, "LDHM,RQ,SJ,LY,XL,LYWJ,FX,YDBZ,S1,S2"},
      {Table::kPic, "MC,DJID,LJ,TYPE,S1"},
      {Table::kPjlbsj, "MC,XMBH,FXMBH,BZ,PX"},
      {Table::kPjsj,
       "BH,PJCB,MC,XH,GG,JLDW,SYJX,PJDJ,BXQ,JHJ,WXJ,XSJ,XJHJ,XWXJ,XXSJ,ZDKC,ZXKC,BZ,LBBM,"
       "LBMC,PJFL,KC,KFID,KFMC,PPID,LBID,QC,XS,WJ,HW"},
      {Table::kQc, "DJID,BH,YGID,RQ,DWID,ZHID,PJID,JE,SL,DJ,KFID,SH,ZDYGID,MDID"},
      {Table::kTcgs, "BH,MC,GSMX,S1,S2"},
      {Table::kTctx, "BH,DJID,KID,RQ,TXSZ,NR,TXRQ,SJ,LB,YDBZ,S1"},
      {Table::kWxfwxm, "DJID,FWID,FWJE,JSLX,RQ,BZ"},
      {Table::kWxxm, "BH,MC,PPID,LBID,LBBM,BZ,APP"},
      {Table::kWxyg, "DJID,YGID,WXYTC,WXYQTTC,RQ,S1,S2,D1,D2,I1,I2"},
      {Table::kWxmx,
       "DJID,BH,YGID,RQ,DWID,ZHID,PJID,JE,SL,DJ,KFID,SH,YE,JJRK,ZDYGID,MDID,XSL,ZDYG,"
       "ZDRQ,SHRQ,SHYG,GDID,GDBH,KID,CBDJ,ZT,TDWID,TYGID,TPPID,TDWJSID,SM,XHY,XAZ,TYSL,"
       "TYDID"},
      {Table::kYgsj,
       "BH,MC,MM,LB,DH,SJ,DZ,EMAIL,XL,ZW,CSRQ,DZRQ,BMid,BMMC,JBGZ,BZ,XS,CZY,ZCRQ,DLCS,"
       "SCDLRQ,QXZID,XT,YWY,TCID,MDID,S1,S2,S3,D1,D2,I1,I2,SPYM"},
      {Table::kYzmx, "GH,XM,JBGZ,TC,QTTC,BZ,JL,KC,sm,NY"},
      {Table::kHfxx, "isgroup,nodeid,BH,MC,JE,XS,SPYM,BZ"},
      {Table::kXx, "BH,MC,RQ,YGID,SYGID,SYGMC,YDBZ,BZ,XS"},
      {Table::kTs,
       "BH,RQ,DJID,WXID,YGID,CHYGID,CHMX,CHHJ,CSYY,FYNR,CLYJ,CLRQ,CLYGID,LB,BZ,CLFF,LSID,"
       "XID,KID,ZDYG,ZDRQ,SHYG,SHRQ,MDID,S1"},
      {Table::kYgjlcf, "DJID,RQ,YGID,TYPE,JE,BZ,WXID"},
      {Table::kZdylm, "KID,LM,YMC,SZMC,LK,XS,LPZXS,DYXS,PX,XSBJ,XT,FZ"},
      {Table::kZtk, "MC,YS,BJSJ,XZ,XT,ZHSJ,BZ,APP,I1"},
      {Table::kWxzl, "BH,MC,XH,BZ,LBBM,YJ,FJ,S1,S2"},
      {Table::kWxsj,
       "BH,DWID,KHXM,GDDH,YDDH,YZBM,LXDZ,LBID,PPID,XHID,DQLB,DQPP,DQXH,LBBH,PPBH,XHBH,"
       "JH1,JH2,JH3,BXGZ,FJ,XXLY,YSFY,DJLX,GJRQ,GMSD,FPHM,FWLX,BX,YGID,RQ,YYRQ,GZCXQK,"
       "JQWG,QJRQ,PGRQ,WXYID,WXYGH,WXYXM,WXYTC,WXYQTTC,GZYYBH,GZYY,BXKH,WXCSBH,WXCS,"
       "CQYYBH,CQYY,CLJGBH,CLJG,JCF,YYWH,SYPJ,KHLX,WGRQ,WXF,CLF,QTF,HJJE,BCJS,HJFXX,JFFS,"
       "JFSM,FJRQ,FJPH,HHZT,CPBH,ZH,ZHID,KF,KFID,YJYGID,HFSJ,HFRY,HFJG,HFXS,HFNR,BFHR,"
       "YHYJ,BHFR,HFSM,JSBH,JSLB,SH,SFTS,SFFX,WXBX,BZ,YE,JSDWID,JSID,ZDYGID,MDID,PDBMID,"
       "PDRQ,JDRQ,JDYID,DQCS,ZDSX,JSFS,ZDYG,ZDRQ,SHYG,SHRQ,KID,GDID,GDBH,BY1,BY2,ZDY1,"
       "ZDY2,ZDY3,YHJS,TOKFID,FPKFID,YHJE,NO,DYCS,FDXCS,TPSL,YHHJ,CJHJ,JCFJSLX,XXFDWID,"
       "XXFJE,S1"},
      {Table::kPjkc, "PJID,KFID,Qty,JJSL,JCSL,JRSL,Price,Total"},
      {Table::kDygxb, "DJID,DJMXID,DJDYID,DJMXDYID,DJMXDYQTY,TYPE,RQ,S1,S2"},
      {Table::kSysinfo, "BH,MC,SZ,XS"},
  };
  // The lookup below goes by position, so two swapped entries would write one table's columns for
  // another. This stops the compile instead. A new table goes at the same place in the enum and in
  // the list.
  static_assert(
      [] {
        for (std::size_t i = 0; i < std::size(kTables); ++i) {
          if (static_cast<std::size_t>(kTables[i].table) != i) return false;
        }
        return true;
      }(),
      "the column lists follow the order of the Table values");
  // The lists are split once, on the first call, and shared by all builders from then on.
  static const auto kColumns = [] {
    std::array<std::vector<std::string>, std::size(kTables)> split;
    for (std::size_t i = 0; i < std::size(kTables); ++i) split[i] = SplitAtCommas(kTables[i].columns);
    return split;
  }();
  return kColumns[static_cast<std::size_t>(table)];
}

std::string SqlValueBuilder::ClauseFor(Table table, const Row& row) const {
  return BuildClause(row, ColumnsOf(table));
}

// Filters the full wxsj list and keeps its order, so a column added there also enters the update.
// The row must carry its positive ID, since BuildClause would otherwise return the insert form.
std::string SqlValueBuilder::BuildWxsjHeadUpdateClause(const Row& row) const {
  std::vector<std::string> columns;
  for (const std::string& column : ColumnsOf(Table::kWxsj)) {
    if (column != "NO" && column != "DYCS") columns.push_back(column);
  }
  return BuildClause(row, columns);
}

}  // namespace vz
