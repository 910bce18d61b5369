// For the posting tests: the document service fixture with helpers that make partners and heads and
// read the posting rows of a document in their order.
#pragma once

#include <initializer_list>
#include <string>
#include <utility>

#include "client/documents/audit_posting.h"
#include "client/documents/posting_rows.h"
#include "client/documents/testing/document_service_fixture.h"

namespace vz::testing_support {

class PostingFixture : public DocumentServiceFixture {
 protected:
  static std::string Id(long long id) { return std::to_string(id); }

  static std::string MakePartner(const std::string& name, double balance = 0) {
    // The code column holds 25 characters; the name tells the partners apart.
    return Id(Exec("insert into khsj (BH,MC,YE) values ('" + name.substr(0, 25) + "','" + name + "','" +
                   PlainDecimal(balance) + "')"));
  }
  static double Balance(const std::string& partner) {
    return Number("select YE from khsj where ID='" + partner + "'", "YE");
  }
  // A head inserted directly: "KID='1',SH='3'" and the like.
  static std::string MakeHead(const std::string& assignments) {
    return Id(Exec("insert into wxsj set " + assignments));
  }
  static void AddLine(const std::string& document, const std::string& assignments) {
    Exec("insert into wxmx set DJID='" + document + "'," + assignments);
  }
  // Each row of the columns of a table's rows of the document, "/"-joined, rows joined by blanks, in
  // the order they were written.
  static std::string Rows(const std::string& table, const std::string& columns, const std::string& where) {
    const RowSet rows = client_->Select("select concat_ws('/'," + columns + ") as r from " + table +
                                        " where " + where + " order by ID");
    std::string joined;
    for (int i = 1; i <= rows.GetCount(); ++i) joined += (i > 1 ? " " : "") + rows.GetItem(i).Get("r");
    return joined;
  }
  static std::string Postings(const std::string& document) {
    return Rows("djfygl", "ZHID,DWID,JE", "DJID='" + document + "'");
  }
  static std::string MoneyLines(const std::string& document) {
    return Rows("sfkmx", "ZHID,DWID,JE,TYPE,JSLB", "DJID='" + document + "'");
  }
  static RowSet Lines(std::initializer_list<std::pair<const char*, const char*>> cost_and_quantity) {
    RowSet lines;
    for (const auto& [cost, quantity] : cost_and_quantity) {
      Row line;
      line.Set("CBDJ", cost);
      line.Set("SL", quantity);
      lines.Append(line);
    }
    return lines;
  }
  static DocumentTypeOptions Options(const char* post, const char* direction, const char* nature) {
    DocumentTypeOptions options;
    options.SetOption("ip", post);
    options.SetOption("S1_d", direction);
    options.SetOption("S1_a", nature);
    return options;
  }
  // The audit of a sale to `partner`: two parts out at cost 27.5, 100 total of which 60 paid on
  // account 7 and 10 discount, so 30 owed.
  static AuditArguments SaleAudit(const std::string& document, const std::string& partner) {
    AuditArguments audit;
    audit.lines = Lines({{"27.5", "-2"}});
    audit.document_id = document;
    audit.kind = "3";
    audit.partner = partner;
    audit.account = "7";
    audit.warehouse = "1";
    audit.total = "100";
    audit.paid = "60";
    audit.discount = "10";
    audit.options = Options("1", "o,i", "1");
    return audit;
  }
};

}  // namespace vz::testing_support
