// The catalog lists and the brand lookups against the host: records whose sort keys are equal across
// a page boundary (or across the 200 a lookup offers) show exactly once, in the order they were
// entered. Without the ID as the last key the server's sort of a page leaves their order open, and
// paging on repeats some records and skips others.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "client/documents/table_gateway.h"
#include "client/shell/desk_session.h"
#include "client/shell/testing/desk_host.h"
#include "client/stock/appliance_catalog_controller.h"
#include "client/stock/repair_item_controller.h"
#include "common/ini_file.h"
#include "common/text.h"

namespace vz {
namespace {

constexpr int kPageSize = 10;
constexpr std::string_view kSameName = "同名记录";
constexpr std::string_view kRepairGroup = "0101";

// The IDs of every page of a paged list, page after page.
template <class List>
std::vector<long long> EveryPage(List& list, int records) {
  std::vector<long long> seen;
  for (int page = 1; page <= (records + kPageSize - 1) / kPageSize; ++page) {
    const RowSet rows = list.LoadPage(page).GetRows();
    for (int i = 1; i <= rows.GetCount(); ++i) seen.push_back(LeadingInteger(rows.GetItem(i).Get("ID")));
  }
  return seen;
}

std::vector<long long> ApplianceList(ApplianceKind kind, int records) {
  ApplianceCatalogController list(Session().data_service(), GetTableGateway(),
                                  Session().sys_ini_path().string(), kPageSize);
  list.Search(*FindApplianceMode(static_cast<int>(kind)), kSameName);
  return EveryPage(list, records);
}

std::vector<long long> RepairItems(int records) {
  RepairItemController list(Session().data_service(), GetTableGateway(), Session().sys_ini_path().string(),
                            kPageSize);
  list.Search(kRepairGroup, RepairItemFilter{.name = std::string(kSameName)});
  return EveryPage(list, records);
}

// The brands a brand drop-down offers, as the repair item editor fills it.
std::vector<long long> BrandChoices(int) {
  ComboFill choices;
  GetTableGateway().FillBrandCombo(choices, " where MC like '%%' ORDER BY SH DESC ");
  std::vector<long long> seen;
  for (const ComboItem& item : choices.items)
    if (item.data > 0) seen.push_back(item.data);
  return seen;
}

// One list, its records of equal keys, and the records it answers.
struct EqualKeyCase {
  const char* list;
  const char* insert;     // one record, entered `records` times
  const char* order_key;  // the list's key in sys.ini [排序]; empty: none
  const char* order;      // the order remembered there; empty: the list's own order
  int records;
  std::size_t answered;  // the records the list answers at most
  std::vector<long long> (*read)(int records);
};

// Enough records that the server sorts them in more than one run: equal keys of two runs then come
// interleaved, in an order that differs from one page's limit to the next.
constexpr int kListRecords = 300;

const EqualKeyCase kCases[] = {
    {"brands in their own order, after-sales mark first",
     "insert into dqpp (BH,MC,SH) values ('P1','同名记录','1')", "1", "", kListRecords, kListRecords,
     [](int n) { return ApplianceList(ApplianceKind::kBrand, n); }},
    {"brands by name", "insert into dqpp (BH,MC,SH) values ('P1','同名记录','1')", "1", "order by MC",
     kListRecords, kListRecords, [](int n) { return ApplianceList(ApplianceKind::kBrand, n); }},
    {"models by code, descending", "insert into dqxh (BH,MC) values ('X1','同名记录')", "3",
     "order by BH desc ", kListRecords, kListRecords,
     [](int n) { return ApplianceList(ApplianceKind::kModel, n); }},
    {"repair items by name", "insert into wxxm (BH,MC,LBBM) values ('W1','同名记录','0101')", "0101",
     "order by MC", kListRecords, kListRecords, RepairItems},
    {"the brand drop-down's first 200", "insert into dqpp (BH,MC,SH) values ('P1','同名记录','1')", "", "",
     230, 200, BrandChoices},
};

class EqualKeyPagesTest : public testing_support::DeskHostTest<::testing::Test> {
 protected:
  void SetUp() override { SetUpAsAdministrator(); }

  // The records entered one by one; their IDs in the order of entry.
  static std::vector<long long> Enter(const std::string& insert, int count) {
    MysqlConnection db;
    EXPECT_TRUE(host_->Connect(db));
    // The drop-down offers every brand: without the company's own the 200 are of the entered ones.
    EXPECT_TRUE(db.Execute("delete from dqpp")) << db.error();
    std::vector<long long> ids;
    for (int i = 0; i < count; ++i) {
      EXPECT_TRUE(db.Execute(insert)) << insert << ": " << db.error();
      ids.push_back(static_cast<long long>(db.last_insert_id()));
    }
    return ids;
  }
};

// The cases share the suite's company: each enters its own records (the brands anew) and sets its
// list's remembered order.
TEST_F(EqualKeyPagesTest, RecordsOfEqualKeysShowOnceInTheOrderEntered) {
  for (const EqualKeyCase& c : kCases) {
    SCOPED_TRACE(c.list);
    if (*c.order_key) {
      ASSERT_TRUE(IniFile(Session().sys_ini_path().string()).Write("排序", c.order_key, c.order));
    }
    const std::vector<long long> entered = Enter(c.insert, c.records);
    const std::vector<long long> seen = c.read(c.records);
    ASSERT_EQ(Session().data_service().GetLastError(), "");
    const std::vector<long long> expected(
        entered.begin(), entered.begin() + static_cast<long>(std::min(entered.size(), c.answered)));
    EXPECT_EQ(seen, expected);
  }
}

}  // namespace
}  // namespace vz
