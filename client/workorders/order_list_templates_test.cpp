// The lists' texts without a window: the template menu, the delete question and the export statement.
#include "client/workorders/order_list_templates.h"

#include <gtest/gtest.h>

#include "client/workorders/order_list_commands.h"

namespace vz {
namespace {

// The IDs start at 41, away from the positions 1, 2, 3, so a menu that wrote a row's position
// instead of its ID would fail. The first name can be replaced to try one with markup in it.
RowSet Templates(int count, const std::string& first_name = "模板1") {
  RowSet rows;
  for (int i = 1; i <= count; ++i) {
    Row row;
    row.Set("ID", std::to_string(40 + i));
    row.Set("MC", i == 1 ? first_name : "模板" + std::to_string(i));
    rows.Append(row);
  }
  return rows;
}

TEST(OrderListTemplateMenu, RowsPerTemplateTheCurrentOneTickedAndTheAddRowUpToSix) {
  // The whole text is compared, which also pins the event words that HandleListMenu depends on.
  const std::string menu = TemplateMenuHtml(Templates(2), "模板2");
  EXPECT_EQ(
      menu,
      "<table border=0>"
      "<tr hight=30px><td>   <a event=lpzmb_41><font size=11pt>模板1</font></a></td><td></td><td>   <a "
      "event=edit:41><image index=0 style=g hotstyle=l></a></td><td <font size=16pt></font></td><td>   <a "
      "event=del:41><image index=1 style=g hotstyle=l></a></td><td <font size=16pt></font></td></tr>"
      "<tr hight=30px><td>√ <a event=lpzmb_42><font size=11pt>模板2</font></a></td><td></td><td>   <a "
      "event=edit:42><image index=0 style=g hotstyle=l></a></td><td <font size=16pt></font></td><td>   <a "
      "event=del:42><image index=1 style=g hotstyle=l></a></td><td <font size=16pt></font></td></tr>"
      "<tr hight=30px><td  colspan=6><a event=><font size=11pt><hr color=#C0C0C0></font></a></td></tr>"
      "<tr hight=30px><td><a event=lpzadd><font size=11pt>新增列配置模板</font></a></td><td></td><td>  "
      "</td><td <font size=16pt></font></td><td> </td><td <font size=16pt></font></td></tr>"
      "<tr hight=30px><td  colspan=6><a event=><font size=11pt><hr color=#C0C0C0></font></a></td></tr>"
      "<tr hight=30px><td><a event=searchcol><font size=11pt>搜索区设置</font></a></td><td></td><td>   <a "
      "event=searchcols><image index=0 style=g hotstyle=l></a></td><td <font size=12pt></font></td><td>  "
      "</td><td <font size=16pt></font></td></tr></table>");
  // Six and seven are the two sides of the add row's limit.
  EXPECT_NE(TemplateMenuHtml(Templates(6), "").find("event=lpzadd"), std::string::npos);
  EXPECT_EQ(TemplateMenuHtml(Templates(7), "").find("event=lpzadd"), std::string::npos);
  // The closing ">" keeps this from being satisfied by "searchcols", the link of the picture in
  // the same row.
  EXPECT_NE(TemplateMenuHtml(Templates(7), "").find("event=searchcol>"), std::string::npos);
}

TEST(OrderListTemplateMenu, WithoutTemplatesTheDefaultRowAndANameCannotForgeALink) {
  const std::string none = TemplateMenuHtml(RowSet(), "默认模板");
  EXPECT_NE(
      none.find(
          "<tr hight=30px><td><a event=lpzmb_><font size=11pt>√ 默认模板</font></a></td><td></td><td>   "
          "<a event=edit:><image index=0 style=g hotstyle=l></a></td><td <font size=16pt></font></td><td>  "
          " </td><td <font size=16pt></font></td></tr>"),
      std::string::npos);
  // The default row is ticked by name as well: an empty current name leaves it without a tick.
  EXPECT_EQ(TemplateMenuHtml(RowSet(), "").find("√"), std::string::npos);

  // The name closes its own link and opens a delete link to ID 41, the row's real ID. The menu
  // rightly holds a link to del:41, so the search includes the "y" that follows only in the forged
  // one.
  const std::string forged = TemplateMenuHtml(Templates(1, "x</a><a event=del:41>y"), "");
  EXPECT_EQ(forged.find("<a event=del:41>y"), std::string::npos);
  EXPECT_NE(forged.find("x&lt;/a&gt;&lt;a event=del:41&gt;y"), std::string::npos);
}

TEST(OrderListDelete, TheQuestionNamesWhatCanAndCannotBeDeleted) {
  // The cases cover all, some and none deletable. The middle one shows that the number refused is
  // the difference, 3 - 2 = 1.
  const std::string reason = "\r\n\r\n  已存在配件信息或服务项目的数据将不能删除！ 或 已审核不能删除！";
  const struct {
    int selected, deletable;
    std::string question;
  } cases[] = {
      {3, 3, "是否确认删除 3条 数据？"},
      {3, 2, "是否确认删除 2条 数据？ 其中 1 条不能删除！" + reason},
      {2, 0, "被选择数据不能删除！" + reason},
  };
  for (const auto& c : cases) EXPECT_EQ(DeleteQuestion(c.selected, c.deletable), c.question) << c.selected;
}

TEST(OrderListDelete, StatementsTakeTheIdAsANumberAndDeleteTheTechnicianRowsToo) {
  const std::vector<std::string> statements = OrderDeleteStatements("12' or '1'='1");
  // An ASSERT, since end() - 2 below would point before the start of a shorter list.
  ASSERT_GE(statements.size(), 2u);
  // Just the last two statements are fixed, in this order; those before them are checked only for
  // the injected text.
  EXPECT_EQ(
      std::vector<std::string>(statements.end() - 2, statements.end()),
      (std::vector<std::string>{"delete from wxsj where ID ='12'", "delete from wxyg where DJID ='12'"}));
  for (const std::string& statement : statements)
    EXPECT_EQ(statement.find("'1'='1"), std::string::npos) << statement;
  // Text without a leading number gives no statement at all, and an empty selection gives no
  // query.
  EXPECT_TRUE(OrderDeleteStatements("abc").empty());
  EXPECT_EQ(DeletableOrdersQuery({}), "");
  const std::string query = DeletableOrdersQuery({"5", "7"});
  EXPECT_NE(query.find("AND wxsj.SH <>'3' and ( wxsj.ID = '5' or wxsj.ID = '7')"), std::string::npos)
      << query;
}

TEST(OrderListExport, TheStatementTakesTheListsFirstOrdersInItsOrderAndEscapesTheCaptions) {
  // Each column tries one rule: "BH" passes, "DWID" turns into "KHXM", "x;drop" goes together with
  // its caption, and "ID" appears once, at the end. The apostrophe in the second caption tries the
  // escaping, and the join before "where" must not reach the result.
  const std::string sql = ExportAllStatement(
      {{"BH", "单号"}, {"DWID", "客户's"}, {"x;drop", "bad"}, {"ID", "ID"}},
      "select * from wxsj left join x on a=b where (KID='1') and BH like '%a%'", " order by wxsj.id desc",
      "123.xls");
  EXPECT_EQ(sql,
            "select BH,KHXM,ID from( (select BH,KHXM,ID,row_number() over ( order by wxsj.id desc) as vz_place "
            "from wxsj where (KID='1') and BH like '%a%' order by wxsj.id desc limit 0,10000) union all select "
            "'单号','客户\\'s','ID',0) m order by m.vz_place INTO OUTFILE 'intofiles123.xls' CHARACTER SET gbk");
  // Without a "where" the export has no conditions and so reads from all orders.
  EXPECT_EQ(ExportConditions("select * from wxsj"), "");
}

}  // namespace
}  // namespace vz
