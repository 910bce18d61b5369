// The customer of a document head against the host: the checks of the head, the customer found by
// phone or by name, a new customer created with its code, and the contact fields of a picked partner.
#include "client/documents/customer_fields.h"

#include <gtest/gtest.h>

#include "client/documents/save_batch.h"
#include "client/documents/testing/document_service_fixture.h"
#include "common/pinyin_initials.h"

namespace vz {
namespace {

class CustomerFieldsOnHost : public testing_support::DocumentServiceFixture {
 protected:
  // Each with a code of its own far from the others, so that the code the host gives the next new
  // partner (the one after the newest record's) is free.
  static long long MakePartner(const std::string& name, const std::string& fixed, const std::string& mobile,
                               const std::string& grade = "") {
    partners_ += 100;
    return Exec("insert into khsj (BH,MC,GDDH,YDDH,LXR,LXDZ,DJ,KFBZ) values ('CF-" +
                std::to_string(partners_) + "','" + name + "','" + fixed + "','" + mobile + "','联系人" +
                name + "','地址" + name + "','" + grade + "','真')");
  }
  static inline int partners_ = 1000;
  static std::vector<HeadField> Head(const std::string& customer, const std::string& fixed = "",
                                     const std::string& mobile = "") {
    return {{"RQ", "日期", "2024-05-06 10:00", "", true},
            {"DWID", "客户", customer, ""},
            {"GDDH", "电话", fixed, ""},
            {"YDDH", "手机", mobile, ""},
            {"YZBM", "联系人", "王先生", ""},
            {"LXDZ", "地址", "河边路1号", ""},
            {"KHLX", "类型", "", ""}};
  }
  // Answers a conflict with a fixed choice and records what it was shown.
  struct Recorder {
    long long answer = 0;
    int asked = 0;
    int candidates = 0;
    CustomerQuestions Questions() {
      return {[this](const RowSet& rows) {
                ++asked;
                candidates = rows.GetCount();
                return answer;
              },
              {}};
    }
  };
};

TEST_F(CustomerFieldsOnHost, MissingFieldsAndBadDatesAreCollectedIntoOneMessage) {
  std::vector<HeadField> fields = {{"RQ", "日期", "2024-13-40", "", false},
                                   {"BH", "编号", "", "", true},
                                   {"DWID", "客户", "", "", true},
                                   {"DQPP", "品牌", "某牌", "7", false, true, "某牌"}};
  Row head;
  EXPECT_EQ(
      CollectHeaderFields(*service_, fields, head, CustomerCaller::kWorkOrder, {}),
      "数据不完整，请填写完整再保存！\r\n\r\n\r\n 【日期】 信息日期格式错误！\r\n 【编号】 不能为空，请输入！"
      "\r\n 【客户】 不能为空，请输入！");
  EXPECT_EQ(head.Get("DQPP"), "某牌");
  EXPECT_EQ(head.Get("PPID"), "7");
  fields[0].value = "";
  EXPECT_NE(CollectHeaderFields(*service_, fields, head, CustomerCaller::kWorkOrder, {})
                .find("【日期】 信息日期格式错误！"),
            std::string::npos);
}

// Loaded under the name the order was saved with, which no partner carries any longer: the order keeps
// its partner.
TEST_F(CustomerFieldsOnHost, APickedCustomerIsCopiedWithoutLookup) {
  std::vector<HeadField> fields = Head("无此客户");
  fields[1].data = "4242";
  fields[1].picked_text = "无此客户";
  Row head;
  ASSERT_EQ(CollectHeaderFields(*service_, fields, head, CustomerCaller::kWorkOrder, {}), "");
  EXPECT_EQ(head.Get("DWID"), "4242");
  EXPECT_EQ(head.Get("KHXM"), "无此客户");
  EXPECT_EQ(Count("khsj where MC='无此客户'"), 0);
}

// A record picked into a field, then its text typed over: the ID goes with the text shown, whatever way
// the text came into the field.
TEST_F(CustomerFieldsOnHost, ATextTypedOverAPickNamesTheRecordOrIsRefused) {
  const long long bolt = MakePartner("Bolt", "13900007777", "");
  const long long listed = MakePartner("ZZ零件行", "", "");
  MakePartner("双名行", "", "");
  MakePartner("双名行", "", "");
  const long long store = MakeWarehouse("甲库");
  const long long other_store = MakeWarehouse("乙库");
  MakeWarehouse("同名库");
  MakeWarehouse("同名库");
  const std::string bolt_id = std::to_string(bolt);
  const std::string store_id = std::to_string(store);
  struct Case {
    std::string name;
    HeadField changed;      // DWID or KFID as the save finds it
    std::string phone;      // 电话1 as the partner's pick filled it in
    std::string result;     // "" or the refusal
    std::string partner;    // the head's DWID: an ID, or "new" for a partner created under the text
    std::string warehouse;  // the head's KFID when the save goes on
  };
  const std::string pick = std::string(kPickFromListText);
  const std::vector<Case> cases = {
      {"partner kept",
       {"DWID", "往来单位", "Bolt", bolt_id, false, true, "Bolt"},
       "13900007777",
       "",
       bolt_id,
       store_id},
      {"partner typed over, its phone left",
       {"DWID", "往来单位", "zz", bolt_id, false, true, "Bolt"},
       "13900007777",
       "",
       "new",
       store_id},
      {"record dropped at the field, phone left",
       {"DWID", "往来单位", "zz", "", false, true, "Bolt", bolt_id},
       "13900007777",
       "",
       "new",
       store_id},
      {"partner typed over with a listed name",
       {"DWID", "往来单位", "ZZ零件行", bolt_id, false, true, "Bolt"},
       "13900007777",
       "",
       std::to_string(listed),
       store_id},
      {"partner typed over with a shared name",
       {"DWID", "往来单位", "双名行", bolt_id, false, true, "Bolt"},
       "",
       "【往来单位】 “双名行” 有多条同名记录，" + pick,
       "",
       ""},
      {"warehouse typed over",
       {"KFID", "仓库", "zz", store_id, false, true, "甲库"},
       "",
       "【仓库】 “zz” 没有对应的记录，" + pick,
       "",
       ""},
      {"warehouse text left without its record",
       {"KFID", "仓库", "zz", "", false, true, "甲库"},
       "",
       "【仓库】 “zz” 没有对应的记录，" + pick,
       "",
       ""},
      {"warehouse typed over and emptied",
       {"KFID", "仓库", "", "", false, true, "甲库", store_id},
       "",
       "数据不完整，请填写完整再保存！\r\n\r\n\r\n 【仓库】 不能为空，请输入！",
       "",
       ""},
      {"warehouse typed over with another's name",
       {"KFID", "仓库", "乙库", store_id, false, true, "甲库"},
       "",
       "",
       bolt_id,
       std::to_string(other_store)},
      {"warehouse typed over with a shared name",
       {"KFID", "仓库", "同名库", store_id, false, true, "甲库"},
       "",
       "【仓库】 “同名库” 有多条同名记录，" + pick,
       "",
       ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<HeadField> fields = Head("Bolt", c.phone);
    fields[1].data = bolt_id;
    fields[1].picked_text = "Bolt";
    fields.push_back({"KFID", "仓库", "甲库", store_id, false, true, "甲库"});
    for (HeadField& field : fields)
      if (field.key == c.changed.key) field = c.changed;
    Row head;
    SaveBatch new_customer;
    ASSERT_EQ(CollectHeaderFields(*service_, fields, head, CustomerCaller::kGoodsDocument, {}, &new_customer),
              c.result);
    if (!c.result.empty()) continue;
    EXPECT_EQ(head.Get("DWID"), c.partner == "new" ? std::string(kBaseIdPlaceholder) : c.partner);
    EXPECT_EQ(head.Get("KHXM"), fields[1].value);
    EXPECT_EQ(head.Get("KFID"), c.warehouse);
  }
}

// A brand typed over: one brand of exactly that name takes its ID, a new name stands as typed.
TEST_F(CustomerFieldsOnHost, AnApplianceNameTypedOverKeepsNoEarlierId) {
  const long long frosty = Exec("insert into dqpp (BH,MC) values ('CFB1','冰霜牌')");
  const long long sunny = Exec("insert into dqpp (BH,MC) values ('CFB2','阳光牌')");
  for (const auto& [typed, id] : std::vector<std::pair<std::string, std::string>>{
           {"阳光牌", std::to_string(sunny)}, {"新牌子", ""}, {"冰霜牌", std::to_string(frosty)}}) {
    std::vector<HeadField> fields = Head("品牌客户");
    fields.push_back({"DQPP", "品牌", typed, std::to_string(frosty), false, true, "冰霜牌"});
    Row head;
    SaveBatch new_customer;
    ASSERT_EQ(CollectHeaderFields(*service_, fields, head, CustomerCaller::kWorkOrder, {}, &new_customer),
              "");
    EXPECT_EQ(head.Get("DQPP"), typed);
    EXPECT_EQ(head.Get("PPID"), id) << typed;
  }
}

TEST_F(CustomerFieldsOnHost, APhoneFindsThePartnerOnlyOnAnExactMatch) {
  const long long partner = MakePartner("电话客户", "13900001111", "");
  Recorder recorder;
  std::vector<HeadField> fields = Head("别的名字", "", "13900001111");
  Row head;
  ASSERT_EQ(CollectHeaderFields(*service_, fields, head, CustomerCaller::kWorkOrder, recorder.Questions()),
            "");
  EXPECT_EQ(head.Get("DWID"), std::to_string(partner));
  EXPECT_EQ(fields[1].data, std::to_string(partner));
  EXPECT_EQ(recorder.asked, 0);

  // A part of that number is a different customer: a new partner, not the one above.
  std::vector<HeadField> partial = Head("部分号码客户", "", "0000111");
  Row partial_head;
  ASSERT_EQ(
      CollectHeaderFields(*service_, partial, partial_head, CustomerCaller::kWorkOrder, recorder.Questions()),
      "");
  EXPECT_NE(partial_head.Get("DWID"), std::to_string(partner));
  EXPECT_EQ(Count("khsj where MC='部分号码客户'"), 1);

  // Two partners with the number: the operator chooses.
  const long long second = MakePartner("电话客户二", "", "13900001111");
  recorder.answer = second;
  std::vector<HeadField> again = Head("别的名字", "13900001111");
  Row again_head;
  ASSERT_EQ(
      CollectHeaderFields(*service_, again, again_head, CustomerCaller::kWorkOrder, recorder.Questions()),
      "");
  EXPECT_EQ(recorder.asked, 1);
  EXPECT_EQ(recorder.candidates, 2);
  EXPECT_EQ(again_head.Get("DWID"), std::to_string(second));
}

TEST_F(CustomerFieldsOnHost, ANameMatchingSeveralPartnersAsksAndTheAnswerDecides) {
  const long long first = MakePartner("同名客户", "", "");
  MakePartner("同名客户", "", "");
  struct Case {
    long long answer;
    std::string result;
    int new_partners;
  };
  for (const Case& c : {Case{first, "", 0}, Case{0, "取消", 0}, Case{-1, "", 1}}) {
    Recorder recorder{c.answer};
    std::vector<HeadField> fields = Head("同名客户");
    Row head;
    const int before = Count("khsj where MC='同名客户'");
    EXPECT_EQ(
        CollectHeaderFields(*service_, fields, head, CustomerCaller::kGoodsDocument, recorder.Questions()),
        c.result);
    EXPECT_EQ(recorder.candidates, before) << c.answer;
    EXPECT_EQ(Count("khsj where MC='同名客户'"), before + c.new_partners) << c.answer;
    if (c.answer > 0) {
      EXPECT_EQ(head.Get("DWID"), std::to_string(first));
    }
    if (c.answer < 0) {
      EXPECT_GT(LeadingInteger(head.Get("DWID")), first);
    }
  }
}

TEST_F(CustomerFieldsOnHost, ANewCustomerGetsItsCodeCategoryAndSearchCodeInOneBatch) {
  std::vector<HeadField> fields = Head("新客户O'Brien\\", "", "13700002222");
  Row head;
  const double numbers_before = Number("select NO from klb where KMC='khsj'", "NO");
  ASSERT_EQ(CollectHeaderFields(*service_, fields, head, CustomerCaller::kWorkOrder, {}), "");
  const std::string id = head.Get("DWID");
  ASSERT_GT(LeadingInteger(id), 0);
  const Row stored = client_->SelectFirst("select * from khsj where ID='" + id + "'");
  EXPECT_EQ(stored.Get("MC"), "新客户O'Brien\\");
  EXPECT_EQ(stored.Get("LBBM"), "0000000-6");
  EXPECT_EQ(stored.Get("KFBZ"), "真");
  EXPECT_EQ(stored.Get("XT"), "假");
  EXPECT_EQ(stored.Get("LXR"), "王先生");
  EXPECT_EQ(stored.Get("PYBM"), GetPinyinInitials("新客户O'Brien\\"));
  EXPECT_FALSE(stored.Get("BH").empty());
  EXPECT_EQ(Number("select NO from klb where KMC='khsj'", "NO"), numbers_before + 1);

  Row goods = BuildNewCustomer(fields, CustomerCaller::kGoodsDocument, "3");
  EXPECT_EQ(goods.Get("LBBM"), "0000000-1");
  EXPECT_EQ(goods.Get("MDID"), "3");
  // A customer made on a sale or on an order is a customer, a partner made on a purchase a supplier.
  const struct {
    CustomerCaller caller;
    const char* customer_flag;
    const char* supplier_flag;
  } kinds[] = {{CustomerCaller::kWorkOrder, "真", "假"},
               {CustomerCaller::kGoodsDocument, "真", "假"},
               {CustomerCaller::kPurchase, "假", "真"}};
  for (const auto& k : kinds) {
    const Row made = BuildNewCustomer(fields, k.caller, "3");
    EXPECT_EQ(made.Get("KFBZ") + "/" + made.Get("CJBZ"), std::string(k.customer_flag) + "/" + k.supplier_flag)
        << static_cast<int>(k.caller);
  }
}

TEST_F(CustomerFieldsOnHost, AnEmptyNameIsRefusedBeforeSending) {
  Row customer;
  customer.Set("MC", "");
  const int before = Count("khsj");
  EXPECT_EQ(InsertNewCustomer(*service_, customer), kNoCustomerNameText);
  EXPECT_EQ(Count("khsj"), before);
}

TEST_F(CustomerFieldsOnHost, AFailedCustomerInsertRefusesTheSaveUnlessTheOperatorSavesThePartner) {
  // The code after the newest partner's is taken already: the host refuses the new partner.
  Exec("insert into khsj (BH,MC) values ('DUP-0002','占号客户')");
  Exec("insert into khsj (BH,MC) values ('DUP-0001','最新客户')");
  std::string shown;
  CustomerQuestions give_up{{}, [&](const Row&, const std::string& message) {
                              shown = message;
                              return 0LL;
                            }};
  std::vector<HeadField> fields = Head("不能保存的客户");
  Row head;
  const std::string result =
      CollectHeaderFields(*service_, fields, head, CustomerCaller::kWorkOrder, give_up);
  EXPECT_EQ(result, "您的单位信息保存时有错误：error: DUP-0002 基础编号重复了,请修改，原ID号：" +
                        Value("select ID from khsj where BH='DUP-0002'", "ID") + "！,请修改后保存！");
  EXPECT_EQ(shown, result);
  EXPECT_EQ(fields[1].data, "");
  EXPECT_EQ(head.Get("DWID"), "");
  EXPECT_EQ(Count("khsj where MC='不能保存的客户'"), 0);

  // The operator saves the partner in the partner window: the document takes it.
  const long long corrected = MakePartner("改好的客户", "", "");
  CustomerQuestions saved{{}, [&](const Row& customer, const std::string&) {
                            EXPECT_EQ(customer.Get("MC"), "不能保存的客户");
                            EXPECT_EQ(customer.Get("LBBM"), "0000000-6");
                            return corrected;
                          }};
  std::vector<HeadField> again = Head("不能保存的客户");
  Exec("insert into khsj (BH,MC) values ('DUP-0001','又一个最新客户')");
  ASSERT_EQ(CollectHeaderFields(*service_, again, head, CustomerCaller::kWorkOrder, saved), "");
  EXPECT_EQ(head.Get("DWID"), std::to_string(corrected));
}

TEST_F(CustomerFieldsOnHost, APickedPartnerFillsTheContactFieldsAndABlackListedOneIsNamed) {
  const long long plain = MakePartner("普通客户", "0571-1", "139-1");
  const long long black = MakePartner("黑客户", "0571-2", "139-2", " 黑名单 ");
  std::vector<HeadField> fields = Head("普通客户");
  fields[1].data = std::to_string(plain);
  EXPECT_EQ(FillCustomerContactFields(*service_, fields, 1), "");
  EXPECT_EQ(fields[2].value, "0571-1");
  EXPECT_EQ(fields[3].value, "139-1");
  EXPECT_EQ(fields[4].value, "联系人普通客户");
  EXPECT_EQ(fields[5].value, "地址普通客户");

  fields[1].data = std::to_string(black);
  EXPECT_EQ(FillCustomerContactFields(*service_, fields, 1), kBlackListText);
  EXPECT_EQ(fields[2].value, "0571-2");
  EXPECT_EQ(fields[6].value, " 黑名单 ");

  // Another field, or a partner that does not exist, changes nothing.
  fields[1].data = "999999";
  EXPECT_EQ(FillCustomerContactFields(*service_, fields, 1), "");
  EXPECT_EQ(FillCustomerContactFields(*service_, fields, 2), "");
  EXPECT_EQ(fields[2].value, "0571-2");
}

// A grid line's staff member as its 工号 and 姓名 cells show him: the ID stands while both read as his,
// a cell typed over takes the one staff member it names while the other cell shows him too (or nothing),
// and a text naming none or several, or cells naming two people, is refused naming the line, the cell
// and the text.
TEST_F(CustomerFieldsOnHost, ALinesRecordIsTheOneItsCodeAndNameCellsShow) {
  const long long zhang = Exec("insert into ygsj (BH,MC) values ('CF-Z1','张三')");
  const long long li = Exec("insert into ygsj (BH,MC) values ('CF-L1','李四')");
  Exec("insert into ygsj (BH,MC) values ('CF-S1','同名员')");
  Exec("insert into ygsj (BH,MC) values ('CF-S2','同名员')");
  const std::string z = std::to_string(zhang);
  const std::string l = std::to_string(li);
  const std::string pick = std::string(kPickFromListText);
  struct Case {
    const char* what;
    std::string id, code, name;
    std::string refusal;
    std::string settled;  // the line's ID afterwards
  } const cases[] = {
      {"as picked", z, "CF-Z1", "张三", "", z},
      {"another's code typed over, the name left", z, "CF-L1", "张三",
       "第2行：姓名 “张三” 与工号不是同一记录，" + pick, z},
      {"another's name typed over, the code left", z, "CF-Z1", "李四",
       "第2行：工号 “CF-Z1” 与姓名不是同一记录，" + pick, z},
      {"another's code typed, the name emptied", z, "CF-L1", "", "", l},
      {"a code typed without a pick, another's name", "", "CF-Z1", "李四",
       "第2行：姓名 “李四” 与工号不是同一记录，" + pick, ""},
      {"both typed over, one person", z, "CF-L1", "李四", "", l},
      {"typed without a pick", "", "", "李四", "", l},
      {"emptied", z, "", "", "", ""},
      {"a code of nobody", z, "NOPE", "张三", "第2行：工号 “NOPE” 没有对应的记录，" + pick, z},
      {"a name of nobody", z, "CF-Z1", "Nobody", "第2行：姓名 “Nobody” 没有对应的记录，" + pick, z},
      {"a shared name", z, "CF-Z1", "同名员", "第2行：姓名 “同名员” 有多条同名记录，" + pick, z},
      {"both typed over, two people", z, "CF-L1", "同名员",
       "第2行：姓名 “同名员” 与工号不是同一记录，" + pick, z},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ShownLineRecord line{2, c.id, c.code, c.name, "工号", "姓名"};
    EXPECT_EQ(SettleShownLineRecord(*service_, "ygsj", line), c.refusal);
    EXPECT_EQ(line.id, c.settled);
    if (c.refusal.empty() && !c.settled.empty()) EXPECT_EQ(line.name, c.settled == l ? "李四" : "张三");
  }
}

// A search field filters by the record its text names: the one record of that name is taken (a part
// too), and a partner's name naming none, typed names being no search, is refused like any other.
TEST_F(CustomerFieldsOnHost, ASearchFieldsTextNamesItsRecordOrIsRefused) {
  const long long partner = MakePartner("搜索行", "", "");
  const long long part = Exec("insert into pjsj (BH,MC) values ('CF-P1','搜索件')");
  const std::string pick = std::string(kPickFromListText);
  struct Case {
    HeadField field;
    std::string refusal;
    std::string data;
  } const cases[] = {
      {{"DWID", "往来单位", "搜索行", ""}, "", std::to_string(partner)},
      {{"DWID", "往来单位", "无此行", ""}, "【往来单位】 “无此行” 没有对应的记录，" + pick, ""},
      {{"PJID", "货品资料", "搜索件", ""}, "", std::to_string(part)},
      {{"PJID", "货品资料", "无此件", "9"}, "【货品资料】 “无此件” 没有对应的记录，" + pick, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.field.value);
    std::vector<HeadField> fields{c.field};
    EXPECT_EQ(SettleShownRecords(*service_, fields, false), c.refusal);
    EXPECT_EQ(fields.front().data, c.data);
  }
}

}  // namespace
}  // namespace vz
