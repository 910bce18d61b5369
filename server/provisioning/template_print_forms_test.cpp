#include "server/provisioning/template_print_forms.h"

#include <gtest/gtest.h>
#include <pugixml.hpp>

#include <set>
#include <string>

#include "common/text.h"
#include "server/provisioning/company_migrations.h"
#include "server/provisioning/testing/company_database.h"

namespace vz {
namespace {

using testing_support::TestCompanyDatabase;

constexpr std::string_view kStandardPageSetup =
    "{paper:'2',papername:'',width:'',height:'',orientation:'0',marginTop:'20mm',marginLeft:'20mm',"
    "marginBottom:'20mm',marginRight:'20mm',header:'1:4',footer:'6',copies:'1',marginCopies:'0mm',gridline:'"
    "1',"
    "nopreview:'1',noprintersel:'1',printer:'',datarows:'2'};";

std::string GeneralPageSetup() {
  std::string text(kStandardPageSetup);
  return text.replace(0, 11, "{paper:'0',");
}

struct FormCase {
  const char* chosen_by;  // a dylb name that selects the form
  const char* title;
  int columns, rows;
  std::string page_setup;
  std::set<std::string> placeholders;
};

std::set<std::string> Placeholders(const pugi::xml_node& body) {
  std::set<std::string> found;
  for (const auto& cell : body.select_nodes(".//td")) {
    const std::string text = cell.node().text().as_string();
    for (std::size_t start = text.find('%'); start != std::string::npos;) {
      const std::size_t end = text.find('%', start + 1);
      if (end == std::string::npos) break;
      found.insert(text.substr(start + 1, end - start - 1));
      start = text.find('%', end + 1);
    }
  }
  return found;
}

TEST(PrintForms, EachFormHasItsTitlePageSetupShapeAndPlaceholders) {
  const std::set<std::string> pick_up = {"接机日期_wxsj.RQ",   "维修单号_wxsj.BH",
                                         "客户姓名_wxsj.KHXM", "电话_wxsj.GDDH",
                                         "受理员_ygsj.MC",     "预算费用_wxsj.YSFY",
                                         "机号1_wxsj.JH1",     "电器类别_wxsj.DQLB",
                                         "电器品牌_wxsj.DQPP", "电器型号_wxsj.DQXH",
                                         "报修故障_wxsj.BXGZ", "单位电话",
                                         "单位传真",           "单位地址"};
  std::set<std::string> dispatch = pick_up;
  dispatch.insert({"地址_wxsj.LXDZ", "维修员姓名_wxsj.WXYXM", "系统时间"});
  std::set<std::string> charge = pick_up;
  charge.insert({"材料费_wxsj.CLF", "检查费_wxsj.JCF", "其它费_wxsj.QTF", "收用户费_wxsj.HJJE",
                 "取机日期_wxsj.QJRQ", "保修_wxsj.BX", "交付说明_wxsj.JFSM", "维修员姓名_wxsj.WXYXM",
                 "系统时间", "服务条款"});
  const FormCase cases[] = {
      {"派工单", "派工单", 8, 13, std::string(kStandardPageSetup), dispatch},
      {"取机凭证", "取机凭证", 8, 11, std::string(kStandardPageSetup), pick_up},
      {"收费凭证", "收费凭证", 8, 15, std::string(kStandardPageSetup), charge},
      {"收入单",
       "收支单",
       7,
       7,
       "{paper:'-1',papername:'',width:'',height:'',orientation:'0',marginTop:'20mm',marginLeft:'20mm',"
       "marginBottom:'20mm',marginRight:'20mm'};",
       {"单据编号_wxsj.BH", "单位名称_khsj.MC", "经手人_ygsj.MC", "支付方式_wxsj.JSFS", "日期_wxsj.RQ",
        "项目名称_kjkm.MC", "金额_djfygl.JE"}},
      {"应收单",
       "收付款单",
       7,
       7,
       std::string(kStandardPageSetup),
       {"单据编号_wxsj.BH", "单位名称_khsj.MC", "经手人_ygsj.MC", "支付方式_wxsj.JSFS", "日期_wxsj.RQ",
        "付款金额_wxsj.HJJE", "账户_kjkm.MC"}},
      {"转帐打印",
       "转帐单",
       7,
       8,
       std::string(kStandardPageSetup),
       {"单据编号_wxsj.BH", "日期_wxsj.RQ", "付款帐户_kjkm.MC", "结算方式_wxsj.JSFS", "帐户编号_kjkm.BH",
        "收款帐户_kjkm.MC", "金额_djfygl.JE", "摘要_djfygl.BZ", "备注_wxsj.BZ", "经手人_ygsj.MC",
        "制单人_wxsj.ZDYG"}},
      {"进货单",
       "通用打印单",
       7,
       7,
       GeneralPageSetup(),
       {"单    号_wxsj.BH", "单位名称_khsj.MC", "员工姓名_ygsj.MC", "交付方式_wxsj.JFFS", "接机日期_wxsj.RQ",
        "配件编号_pjsj.BH", "配件名称_pjsj.MC", "型号_pjsj.XH", "数量_wxmx.SL", "单价_wxmx.DJ",
        "金额_wxmx.JE"}},
  };
  for (const auto& c : cases) {
    const std::string_view xml = BuiltInPrintTemplate(c.chosen_by);
    ASSERT_TRUE(xml.starts_with("<?xml version=\"1.0\" encoding=\"GBK\"?>\n")) << c.title;
    EXPECT_EQ(GbkToUtf8(Utf8ToGbk(xml)), xml) << c.title << ": every character has a GBK form";
    pugi::xml_document document;
    ASSERT_TRUE(document.load_buffer(xml.data(), xml.size(), pugi::parse_default, pugi::encoding_utf8))
        << c.title;
    const pugi::xml_node table = document.child("root").child("table");
    EXPECT_STREQ(table.attribute("FONT-SIZE").value(), "9pt") << c.title;
    EXPECT_STREQ(table.attribute("class").value(), "tblGenFixed") << c.title;
    EXPECT_EQ(table.attribute("pagesetup").value(), c.page_setup) << c.title;
    EXPECT_TRUE(table.attribute("f4") && table.attribute("prop")) << c.title;
    EXPECT_EQ(std::string(table.attribute("style").value()),
              "WIDTH : " + std::to_string(c.columns == 8 ? 8 * 210 : 7 * 240) + "mm")
        << c.title << ": the sum of the column widths, in tenths of a millimetre";
    const pugi::xml_node body = table.child("body");
    const pugi::xml_node first = body.child("tr");
    EXPECT_STREQ(first.attribute("class").value(), "firstrow") << c.title;
    EXPECT_EQ(first.select_nodes("td").size(), static_cast<std::size_t>(c.columns)) << c.title;
    EXPECT_EQ(body.select_nodes("tr").size(), static_cast<std::size_t>(c.rows)) << c.title;
    EXPECT_STREQ(body.select_node("tr/td[@class='a2 fb ']").node().text().as_string(), c.title) << c.title;
    EXPECT_EQ(Placeholders(body), c.placeholders) << c.title;
  }
  EXPECT_NE(BuiltInPrintTemplate("取机凭证").find("注：该凭证为取机之用，请妥善保管。"),
            std::string_view::npos);
}

TEST(PrintForms, FormIsChosenByTheRowName) {
  const std::pair<const char*, std::string_view> cases[] = {
      {"派工单", "pgd"},   {"批量派工单", "pgd"}, {"取机凭证", "qjpz"}, {"收费凭证", "sfpz"},
      {"收入单", "szd"},   {"支出单", "szd"},     {"应付单", "sfkd"},   {"应收单", "sfkd"},
      {"进货单", "tydyd"}, {"调拔打印", "tydyd"}, {"", "tydyd"},        {"转帐打印", "zzd"},
  };
  const std::pair<std::string_view, std::string_view> titles[] = {
      {"pgd", "派工单"},    {"qjpz", "取机凭证"},    {"sfpz", "收费凭证"}, {"szd", "收支单"},
      {"sfkd", "收付款单"}, {"tydyd", "通用打印单"}, {"zzd", "转帐单"}};
  for (const auto& [name, form] : cases) {
    std::string_view title;
    for (const auto& [key, text] : titles) {
      if (key == form) title = text;
    }
    const std::string cell = "class=\"a2 fb \">";
    const std::string_view xml = BuiltInPrintTemplate(name);
    const auto at = xml.find(cell);
    ASSERT_NE(at, std::string_view::npos) << name;
    EXPECT_NE(xml.substr(at, 40).find(std::string(">") + std::string(title) + "</td>"),
              std::string_view::npos)
        << name << " -> " << title;
  }
}

// A company database made before the transfer form has the general form in its 转帐打印 row: the
// host's start gives the row the transfer form while it is still the general form byte for byte; an
// edited row is kept, and the log says so. Rows that are no built-in ones are left alone.
TEST(PrintForms, TheHostStartGivesAnUneditedTransferRowItsOwnForm) {
  TestCompanyDatabase company("printforms", true);
  ASSERT_EQ(company.problem(), "");
  MysqlConnection db;
  ASSERT_TRUE(company.Connect(db));
  const auto stored = [&](const char* id) {
    const auto rows = db.Query(std::string("select BBWB from dylb where ID=") + id);
    return rows && !rows->rows.empty() ? rows->rows[0][0].value_or("") : std::string("(no row)");
  };
  const std::string general(BuiltInPrintTemplate("进货单"));
  const std::string transfer(BuiltInPrintTemplate("转帐打印"));
  EXPECT_EQ(stored("23"), transfer) << "a new database has it from the start";
  ASSERT_TRUE(db.Execute("update dylb set BBWB='" + db.Escape(general) + "' where ID=23"));
  ASSERT_TRUE(db.Execute("insert into dylb (ID, MC, KID, XT, BBWB) values (90, '转帐副本', '38', '', '" +
                         db.Escape(general) + "')"));
  std::vector<std::string> log;
  const auto start_host = [&] {
    log.clear();
    ASSERT_EQ(MigrateCompanyDatabase(TestDatabaseServer().RootSettings(), company.name(),
                                     [&](const std::string& line) {
                                       if (line.find("：升级") == std::string::npos) log.push_back(line);
                                     }),
              "");
  };
  const std::string prefix = "数据库 " + company.name() + "：打印模板 转帐打印 (ID 23) ";
  start_host();
  EXPECT_EQ(stored("23"), transfer);
  EXPECT_EQ(stored("90"), general) << "not a built-in row";
  EXPECT_EQ(log, std::vector<std::string>{prefix + "由通用打印单换为它自己的格式"});

  start_host();
  EXPECT_TRUE(log.empty()) << "nothing left to do";

  // The step is recorded and never runs again; a database without the record (an older host's) has it
  // checked once more by its condition.
  ASSERT_TRUE(db.Execute("delete from vzmigration where NAME = 'print-forms-1'"));

  std::string edited = general;
  edited.insert(edited.find("</body>"), "<tr><td>我们的</td></tr>");
  ASSERT_TRUE(db.Execute("update dylb set BBWB='" + db.Escape(edited) + "' where ID=23"));
  start_host();
  EXPECT_EQ(stored("23"), edited);
  EXPECT_EQ(log, std::vector<std::string>{prefix + "已被修改过，保留原样，未换为它自己的格式"});
}

}  // namespace
}  // namespace vz
