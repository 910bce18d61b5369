// For the gateway tests: a fresh company database served by the built host (the data service
// fixture), the administrator logged in, a TableGateway on that link whose message box records what
// it was asked to show, and small readers of rows through the same link.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "client/data/data_client.h"
#include "client/data/data_service.h"
#include "client/data/testing/company_host.h"
#include "client/documents/table_gateway.h"
#include "common/json_object.h"
#include "common/text.h"
#include "server/mysql/mysql_connection.h"

namespace vz::testing_support {

class GatewayFixture : public CompanyLinkTest<TableGateway> {
 protected:
  static void SetUpTestSuite() {
    if (!OpenLink("gateway")) return;
    DataService login(*client_);
    login_ = login.LogIn("", kAdminCode, kAdminPassword, host_->database());
    service_ = new TableGateway(*client_, [](const std::string& text) { shown_.push_back(text); });
  }
  void SetUp() override {
    CompanyLinkTest<TableGateway>::SetUp();
    shown_.clear();
  }

  static TableGateway& gateway() { return *service_; }

  // One statement through the link; the new id of an insert (sent as a one-statement batch).
  static long long Exec(const std::string& sql) {
    if (!sql.starts_with("insert")) {
      // Another desk's change, made behind the desk's back: the sender would refuse it as unheld.
      MysqlConnection db;
      EXPECT_TRUE(host_->Connect(db) && db.Execute(sql)) << sql << ": " << db.error();
      return 0;
    }
    const std::string reply = client_->ExecuteBatch({"_rowid_ " + sql});
    EXPECT_EQ(client_->GetLastError(), "") << sql;
    JsonObject json;
    json.Parse(reply);
    return LeadingInteger(json.GetValue("data[0]._rowid_"));
  }
  static std::string Value(const std::string& sql, const std::string& column) {
    return client_->SelectFirst(sql).Get(column);
  }
  static int Count(const std::string& from_where) {
    return static_cast<int>(LeadingInteger(Value("select count(*) as n from " + from_where, "n")));
  }
  // The listed columns of every row that the select gives, "/" between values, " " between rows.
  static std::string Rows(const std::string& table, const std::string& columns, const std::string& where) {
    const RowSet rows =
        client_->Select("select " + columns + " from " + table + " where " + where + " order by ID");
    std::string text;
    for (int i = 1; i <= rows.GetCount(); ++i) {
      const Row row = rows.GetItem(i);
      if (i > 1) text += ' ';
      std::string_view rest = columns;
      bool first = true;
      while (!rest.empty()) {
        const std::size_t comma = rest.find(',');
        if (!first) text += '/';
        text += row.Get(rest.substr(0, comma));
        first = false;
        rest = comma == std::string_view::npos ? std::string_view() : rest.substr(comma + 1);
      }
    }
    return text;
  }

  static inline std::vector<std::string> shown_;
};

}  // namespace vz::testing_support
