// For the document service tests: a fresh company database served by the built host (the data
// service fixture), the administrator logged in, and a DocumentService on that link; plus small
// helpers that set up and read rows through the same link.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "client/data/data_client.h"
#include "client/data/data_service.h"
#include "client/data/testing/company_host.h"
#include "client/documents/document_service.h"
#include "common/text.h"
#include "server/mysql/mysql_connection.h"

namespace vz::testing_support {

class DocumentServiceFixture : public CompanyLinkTest<DocumentService> {
 protected:
  static void SetUpTestSuite() {
    if (!OpenLink("documents")) return;
    DataService login(*client_);
    login_ = login.LogIn("", kAdminCode, kAdminPassword, host_->database());
    service_ = new DocumentService(*client_);
    service_->SetOperator({login_.Get("ID"), login_.Get("MC"), login_.Get("MDID")});
  }

  // One statement through the link; the new id of an insert. Inserts go as a one-statement batch,
  // which (unlike the single update request) takes values that hold the words "update" or "delete".
  static long long Exec(const std::string& sql) {
    if (!sql.starts_with("insert")) {
      // Another desk's change, made behind the desk's back: the sender would refuse it as unheld.
      MysqlConnection db;
      EXPECT_TRUE(host_->Connect(db) && db.Execute(sql)) << sql << ": " << db.error();
      return 0;
    }
    SaveBatch batch;
    batch.AddRegisteredInsert("_rowid_", sql);
    const SaveBatchResult result = service_->SendBatch(batch);
    EXPECT_EQ(result.error, "") << sql;
    return LeadingInteger(result.GetId("_rowid_"));
  }
  // The first value of a column of a select, "" when there is no row.
  static std::string Value(const std::string& sql, const std::string& column) {
    return client_->SelectFirst(sql).Get(column);
  }
  static double Number(const std::string& sql, const std::string& column) {
    return LeadingNumber(Value(sql, column));
  }
  static int Count(const std::string& sql) {
    return static_cast<int>(LeadingInteger(Value("select count(*) as n from " + sql, "n")));
  }
  // A warehouse of its own (SX2 "1": an old-parts warehouse) and a part of its own.
  static long long MakeWarehouse(const std::string& name, bool old_parts = false) {
    return Exec("insert into kfsj (BH,MC,SX1,SX2,XS) values ('" + name + "','" + name + "','0','" +
                (old_parts ? "1" : "0") + "','')");
  }
  static long long MakePart(const std::string& name) {
    return Exec("insert into pjsj (BH,MC) values ('" + name + "','" + name + "')");
  }
  // A stock row set directly, as an opening balance: `quantity` at the cost `price`.
  static void SetStock(long long warehouse, long long part, double quantity, double price = 1) {
    Exec("insert into pjkc (PJID,KFID,Qty,JJSL,Price) values ('" + std::to_string(part) + "','" +
         std::to_string(warehouse) + "','" + PlainDecimal(quantity) + "','0','" + PlainDecimal(price) + "')");
  }
  // Qty (or JJSL) of a part in a warehouse, 0 when there is no stock row.
  static double Stock(long long warehouse, long long part, const std::string& column = "Qty") {
    return Number("select " + column + " from pjkc where KFID='" + std::to_string(warehouse) +
                      "' and PJID='" + std::to_string(part) + "'",
                  column);
  }
};

}  // namespace vz::testing_support
