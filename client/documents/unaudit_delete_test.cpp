// Un-auditing and deleting against the host: postings, balances, drafts, settled orders and stock come
// back; the refusals name what holds the document; a delete is one batch, whole or not at all.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <vector>

#include <QImage>

#include "client/documents/audit_posting.h"
#include "client/documents/shipment_orders.h"
#include "client/documents/testing/posting_fixture.h"
#include "client/documents/unaudit_delete.h"
#include "common/document_dependents.h"

namespace vz {
namespace {

class UnauditDelete : public testing_support::PostingFixture {
 protected:
  // A sale of `partner` audited here: 60 paid on account 7, 10 discount, 30 owed.
  std::string AuditedSale(const std::string& partner, const std::string& more = "") {
    const std::string sale = MakeHead("KID='3',BH='XS-" + partner + "',SH='1',KFID='1'" + more);
    EXPECT_EQ(AuditDocument(*service_, SaleAudit(sale, partner)), "");
    return sale;
  }
  static Confirmation Answer(bool yes, std::vector<std::string>& asked) {
    return [yes, &asked](const std::string& question) {
      asked.push_back(question);
      return yes;
    };
  }
};

TEST_F(UnauditDelete, UnauditTakesBackPostingsAndBalanceAfterTheOperatorAgrees) {
  const std::string partner = MakePartner("undo", 5);
  const std::string sale = AuditedSale(partner);
  ASSERT_DOUBLE_EQ(Balance(partner), 35);
  std::vector<std::string> asked;

  EXPECT_EQ(UnauditDocument(*service_, sale, false, Answer(false, asked)), "取消");
  ASSERT_EQ(asked.size(), 1u);
  EXPECT_EQ(asked[0], "单据已经由【" + login_.Get("MC") + "】审核过 ，确定取消审核吗？");
  EXPECT_EQ(service_->GetHeadById(sale).Get("SH"), "3");
  EXPECT_DOUBLE_EQ(Balance(partner), 35);

  ASSERT_EQ(UnauditDocument(*service_, sale, false, Answer(true, asked)), "");
  const Row head = service_->GetHeadById(sale);
  EXPECT_EQ(head.Get("SH") + "|" + head.Get("SHYG") + "|" + head.Get("SHRQ"), "1||");
  EXPECT_EQ(Postings(sale), "");
  EXPECT_EQ(MoneyLines(sale), "");
  EXPECT_DOUBLE_EQ(Balance(partner), 5);

  // Audited again and taken back without a question.
  AuditedSale(partner);  // a second sale of the same partner
  const std::string again = service_->GetHeadWhere(" where wxsj.KID='3' and wxsj.SH='3'").Get("ID");
  asked.clear();
  ASSERT_EQ(UnauditDocument(*service_, again, true, Answer(false, asked)), "");
  EXPECT_TRUE(asked.empty());
  EXPECT_DOUBLE_EQ(Balance(partner), 5);
}

// Amounts with a third decimal: the audit moves each balance by the cents its partner line stores, so
// audit and un-audit, over and over, leave every balance where it started.
TEST_F(UnauditDelete, AuditsAndUnauditsOfAmountsInThousandthsLeaveEveryBalanceAsItWas) {
  struct Case {
    const char* what;
    std::function<void(AuditArguments&)> change;
  } cases[] = {
      {"purchase of 7 at 0.125",
       [](AuditArguments& a) {
         a.options = Options("1", "i,o", "3");
         a.total = "0.875";
         a.paid = a.discount = "0";
       }},
      {"sale of 3 at 3.335",
       [](AuditArguments& a) {
         a.total = "10.005";
         a.paid = "0.12";
         a.discount = "0";
       }},
      {"order settled by a unit",
       [](AuditArguments& a) {
         a.options = Options("1", "o,i", "5");
         a.unit_total = "80.005";
         a.unit_paid = "50";
         a.total = "100.005";
       }},
  };
  for (const Case& c : cases) {
    const std::string partner = MakePartner(std::string("mils ") + c.what, 5);
    const std::string unit = MakePartner(std::string("mils unit ") + c.what, 7);
    const std::string document = MakeHead("KID='3',SH='1',KFID='1'");
    // A balance and what the partner's lines move it by, from where it started.
    const auto moved = [&](const std::string& who, double start) {
      const double lines = Number("select ifnull(sum(if(ZHID='19', JE, -JE)), 0) as s from djfygl where DWID='" +
                                      who + "' and ZHID in ('19', '101')",
                                  "s");
      EXPECT_EQ(FormatFixed(Balance(who) - start, 4), FormatFixed(lines, 4)) << c.what << ": " << who;
      return FormatFixed(Balance(who), 4);
    };
    for (int pair = 1; pair <= 3; ++pair) {
      AuditArguments audit = SaleAudit(document, partner);
      audit.settling_unit = unit;
      c.change(audit);
      ASSERT_EQ(AuditDocument(*service_, audit), "") << c.what;
      moved(partner, 5);
      moved(unit, 7);
      ASSERT_EQ(UnauditDocument(*service_, document, true, {}), "") << c.what;
      EXPECT_EQ(moved(partner, 5) + " " + moved(unit, 7), "5.0000 7.0000") << c.what << ", pair " << pair;
    }
  }
}

TEST_F(UnauditDelete, DocumentsThatOthersDependOnAreRefusedWithTheirHoldersNamed) {
  const std::string settlement = MakeHead("KID='8',BH='JS-7',SH='3'");
  const std::string settled_order = MakeHead("KID='1',SH='3',JSBH='" + settlement + "'");
  const std::string paid_sale = AuditedSale(MakePartner("paid"));
  const std::string receipt = MakeHead("KID='5',BH='SK-9',SH='3'");
  Exec("insert into sfkmx (DJID,SFKDID,KID,JE) values ('" + receipt + "','" + paid_sale + "','5','20')");
  const std::string sheet = MakeHead("KID='39',BH='GZ-2026-11'");
  Exec("insert into gzmx (DJID,YF,JSLX) values ('" + sheet + "','GZ-2026-11','SHRQ')");
  const std::string counted = MakeHead("KID='1',SH='3',JSID='" + sheet + "'");
  const std::string open = MakeHead("KID='1',SH='1'");

  struct Case {
    std::string what, id, unaudit, remove;
  } cases[] = {
      {"no such document", "999999", "获取主单数据失败！", "获取主单数据失败！"},
      {"not audited", open, "未审核单据，不需反审核！", ""},
      {"held by a settlement", settled_order,
       "此单是由厂家结算单审核，不能直接反审核此单，需反审核厂家结算单(JS-7)！",
       "此单是由厂家结算单审核，不能直接删除此单，需先删除厂家结算单(JS-7)！"},
      {"paid by a receipt", paid_sale, "此记录已被【SK-9】跟进结算操作，不能删除或反审核！",
       "此记录已被【SK-9】跟进结算操作，不能删除或反审核！"},
      {"counted by audit date", counted,
       "此单员工工资已结算过，需要先删除 单号【GZ-2026-11】的工资单才能取消审核！",
       "反审核失败！\r\n\r\n   此单员工工资已结算过，需要先删除 单号【GZ-2026-11】的工资单才能取消审核！"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(UnauditDocument(*service_, c.id, true), c.unaudit) << c.what;
    if (c.remove.empty()) continue;
    std::vector<std::string> statements;
    EXPECT_EQ(DeleteDocument(*service_, c.id, statements), c.remove) << c.what;
    EXPECT_TRUE(statements.empty()) << c.what;
    EXPECT_EQ(Count("wxsj where ID='" + c.id + "' and SH='3'"), c.id == "999999" ? 0 : 1) << c.what;
  }

  // A sheet that counted by another date lets the order go.
  Exec("update gzmx set JSLX='WGRQ' where DJID='" + sheet + "'");
  EXPECT_EQ(UnauditDocument(*service_, counted, true), "");
}

TEST_F(UnauditDelete, DraftKeepingKindsReopenWithTheirRowsAndASettlementReleasesItsOrders) {
  const std::string income = MakeHead("KID='7',SH='3',SHYG='x'");
  Exec("insert into djfygl (DJID,ZHID,JE,KID,BZ,FYLX) values ('" + income + "','500','80','7','房租','2')");
  Exec("insert into sfkmx (DJID,ZHID,JE,KID,SFKDID,SFKDKID,TYPE,JSLB) values ('" + income +
       "','7','80','7','" + income + "','7','进','1')");
  ASSERT_EQ(UnauditDocument(*service_, income, true), "");
  EXPECT_EQ(Rows("cg_djfygl", "ZHID,JE,BZ,FYLX", "DJID='" + income + "'"), "500/80/房租/2");
  EXPECT_EQ(Rows("cg_sfkmx", "JE,TYPE,SFKDID", "DJID='" + income + "'"), "80/进/" + income);
  EXPECT_EQ(Postings(income) + MoneyLines(income), "");

  const std::string settlement = MakeHead("KID='8',SH='3'");
  const std::string order = MakeHead("KID='1',SH='3',SHYG='x',JSBH='" + settlement + "'");
  ASSERT_EQ(UnauditDocument(*service_, settlement, true), "");
  EXPECT_EQ(service_->GetHeadById(order).Get("SH"), "1");
  EXPECT_EQ(service_->GetHeadById(order).Get("JSBH"), settlement);  // still attached until deleted
}

TEST_F(UnauditDelete, DeleteGivesBackStockAndReleasesSettledOrders) {
  const long long warehouse = MakeWarehouse("removal");
  const long long part = MakePart("removal");
  SetStock(warehouse, part, 7);
  const std::string document = MakeHead("KID='8',SH='1'");
  AddLine(document, "KFID='" + Id(warehouse) + "',PJID='" + Id(part) + "',SL='-3',KCSL='-3'");
  Exec("insert into wxyg (DJID,YGID) values ('" + document + "','1')");
  const std::string order = MakeHead("KID='1',JSBH='" + document + "',JSLB='厂家结算',JSDWID='4'");

  std::vector<std::string> statements;
  ASSERT_EQ(DeleteDocument(*service_, document, statements), "");
  ASSERT_FALSE(statements.empty());
  EXPECT_EQ(statements.front(), "_pjkc," + Id(warehouse) + "," + Id(part) + ",3,,,,");
  EXPECT_EQ(statements.back(), "update wxsj set JSBH='',JSLB='',JSDWID='' where JSBH='" + document + "'");
  EXPECT_DOUBLE_EQ(Stock(warehouse, part), 10);
  EXPECT_EQ(Count("wxsj where ID='" + document + "'") + Count("wxmx where DJID='" + document + "'") +
                Count("wxyg where DJID='" + document + "'"),
            0);
  const Row released = service_->GetHeadById(order);
  EXPECT_EQ(released.Get("JSBH") + released.Get("JSLB") + released.Get("JSDWID"), "");
}

// A kind set not to count stock moved none on its save, so its delete gives none back (a line without a
// warehouse is then no obstacle either).
TEST_F(UnauditDelete, ADeleteGivesBackOnlyTheStockItsKindCounted) {
  Exec("insert into klb (MC,KMC,DM,XT) values ('不过库存单','nostockdoc','NS','1')");
  const std::string kind = Id(Number("select ID from klb where KMC='nostockdoc'", "ID"));
  Exec("insert into sysinfo (BH,MC,SZ) values ('nostockdoc','','{n:\\'NS\\',c:\\'不过库存单\\',H:{},B:{iq:\\'0\\'}}')");
  const long long warehouse = MakeWarehouse("uncounted");
  const long long part = MakePart("uncounted");
  SetStock(warehouse, part, 7);
  const std::string document = MakeHead("KID='" + kind + "',SH='1',BH='NS-1'");
  AddLine(document, "KFID='" + Id(warehouse) + "',PJID='" + Id(part) + "',SL='-3'");
  AddLine(document, "KFID='0',PJID='" + Id(part) + "',SL='-1'");
  std::vector<std::string> statements;
  ASSERT_EQ(DeleteDocument(*service_, document, statements), "");
  EXPECT_DOUBLE_EQ(Stock(warehouse, part), 7);
  EXPECT_EQ(Count("wxsj where ID='" + document + "'") + Count("wxmx where DJID='" + document + "'"), 0);
}

// A kind that does not count stock moved nothing on its save, but its shipment moved what it sent: the
// lines say so, and a delete gives back exactly the shipped pieces.
TEST_F(UnauditDelete, ADeletedShipmentOfAKindThatCountsNoStockGivesTheShippedPiecesBack) {
  Exec("insert into klb (MC,KMC,DM,XT) values ('不过库存发货单','nostockship','NF','1')");
  const std::string kind = Id(Number("select ID from klb where KMC='nostockship'", "ID"));
  Exec(
      "insert into sysinfo (BH,MC,SZ) values "
      "('nostockship','','{n:\\'NF\\',c:\\'不过库存发货单\\',H:{},B:{iq:\\'0\\'}}')");
  const long long warehouse = MakeWarehouse("shipped");
  const long long part = MakePart("shipped");
  SetStock(warehouse, part, 10);
  const std::string document = MakeHead("KID='" + kind + "',SH='1',BH='NF-1'");
  const std::string where = "KFID='" + Id(warehouse) + "',PJID='" + Id(part) + "'";
  AddLine(document, where + ",SL='-2',XSL='-2'");
  const std::string shipped = Value("select max(ID) as ID from wxmx where DJID='" + document + "'", "ID");
  AddLine(document, where + ",SL='-1',XSL='0'");
  Row line;
  line.Set("XSL", "-2");
  line.Set("mxsl", "-2");
  line.Set("mxkfid", Id(warehouse));
  line.Set("pjid", Id(part));
  line.Set("mxid", shipped);
  line.Set("TYDID", "");
  RowSet shipment;
  shipment.Append(line);
  ASSERT_EQ(SaveShipment(*service_, shipment, {}, SaveBatch()), "");
  ASSERT_DOUBLE_EQ(Stock(warehouse, part), 8);

  std::vector<std::string> statements;
  ASSERT_EQ(DeleteDocument(*service_, document, statements), "");
  EXPECT_DOUBLE_EQ(Stock(warehouse, part), 10) << "the shipped pieces, and nothing for the line not shipped";
  EXPECT_EQ(Count("wxsj where ID='" + document + "'") + Count("wxmx where DJID='" + document + "'"), 0);
}

// A work order deleted from the document query takes the old-part intake its save made with it, and
// the old parts that intake counted leave the old-part warehouse.
TEST_F(UnauditDelete, ADeletedOrderTakesItsOldPartIntakeAndTheOldPartsItCounted) {
  const long long old_parts = MakeWarehouse("intake-old", true);
  const long long part = MakePart("intake-part");
  Exec("insert into pjkc (PJID,KFID,Qty,JJSL,Price) values ('" + Id(part) + "','" + Id(old_parts) +
       "','0','5','0')");
  const std::string order = MakeHead("KID='1',SH='1',BH='WX-intake',FPKFID='" + Id(old_parts) + "'");
  const std::string intake =
      MakeHead("KID='37',SH='3',BH='JR-intake',ZDYGID='" + order + "',KFID='" + Id(old_parts) + "'");
  AddLine(intake, "KID='37',KFID='" + Id(old_parts) + "',PJID='" + Id(part) + "',SL='2',KCSL='2',ZT='旧件'");
  const std::string other = MakeHead("KID='37',SH='3',BH='JR-other',ZDYGID='999999'");
  std::vector<std::string> statements;
  ASSERT_EQ(DeleteDocument(*service_, order, statements), "");
  EXPECT_EQ(Count("wxsj where ID='" + order + "' or ID='" + intake + "'") +
                Count("wxmx where DJID='" + intake + "'"),
            0);
  EXPECT_DOUBLE_EQ(Stock(old_parts, part, "JJSL"), 3);
  EXPECT_EQ(Count("wxsj where ID='" + other + "'"), 1) << "another order's intake stays";
}

TEST_F(UnauditDelete, AnAuditedDocumentIsUnauditedAndDeletedInOneBatchOrNotAtAll) {
  const std::string partner = MakePartner("remove", 5);
  const std::string sale = AuditedSale(partner);
  // A line the host cannot give back (no warehouse) fails the whole batch, un-audit included.
  AddLine(sale, "KFID='0',PJID='3',SL='-1',KCSL='-1'");
  std::vector<std::string> statements;
  const std::string failed = DeleteDocument(*service_, sale, statements);
  EXPECT_NE(failed.find("error:获取参数错误"), std::string::npos) << failed;
  EXPECT_EQ(service_->GetHeadById(sale).Get("SH"), "3");
  EXPECT_EQ(Count("djfygl where DJID='" + sale + "'"), 5);
  EXPECT_DOUBLE_EQ(Balance(partner), 35);

  Exec("update wxmx set KFID='1' where DJID='" + sale + "'");
  statements.clear();
  ASSERT_EQ(DeleteDocument(*service_, sale, statements), "");
  ASSERT_GE(statements.size(), 2u);
  // The partner's hold, refusing the delete by name if the partner went meanwhile.
  const long long partner_id = std::stoll(partner);
  EXPECT_EQ(statements[0],
            HoldStatement({.table = "khsj",
                           .id = partner_id,
                           .gone_message = ReferenceGoneText(kPartnerKind, "", partner_id, kDeleteAction)}));
  EXPECT_EQ(statements[1],
            "update khsj set YE= if ( YE is null ,-30,ROUND(YE-30,4)) where ID ='" + partner + "'");
  EXPECT_DOUBLE_EQ(Balance(partner), 5);
  EXPECT_EQ(Count("wxsj where ID='" + sale + "'") + Count("djfygl where DJID='" + sale + "'") +
                Count("sfkmx where DJID='" + sale + "'"),
            0);
}

// Deleted from the document query, an order takes its own reminders, contact cards (with theirs),
// follow-up answers and rewards; another record's rows under the same number stay. A complaint about
// the order or a picture of it keeps it: the delete is refused and changes nothing.
TEST_F(UnauditDelete, ADeletedOrderTakesItsDependentsAndAComplaintOrPictureKeepsIt) {
  const std::string order = MakeHead("KID='1',SH='1',BH='WX-dependents'");
  const std::string card = Id(Exec("insert into khlx (DJID,TZNR) values ('" + order + "','通知')"));
  ASSERT_NE(card, order) << "the card's reminder must not read as the other card's below";
  for (const char* kind : {"预约", "派单", "收到短信", "khlx"})
    Exec("insert into tctx (DJID,KID) values ('" + order + "','" + kind + "')");
  Exec("insert into tctx (DJID,KID) values ('" + card + "','khlx')");
  Exec("insert into hfmx (DJID,HFID) values ('" + order + "','1')");
  Exec("insert into ygjlcf (DJID,YGID,TYPE,JE,WXID) values ('" + order + "','1','4',5,'" + order + "')");
  Exec("insert into ygjlcf (DJID,YGID,TYPE,JE) values ('" + order + "','1','2',-5)");
  const auto left = [&] {
    return Rows("tctx", "KID", "DJID='" + order + "' or DJID='" + card + "'") + "/" +
           Rows("khlx", "ID", "DJID='" + order + "'") + "/" + Rows("hfmx", "HFID", "DJID='" + order + "'") +
           "/" + Rows("ygjlcf", "TYPE", "DJID='" + order + "'");
  };
  const std::string before = left();

  struct Keeper {
    std::string table, insert, message;
  } keepers[] = {
      {"ts", "insert into ts (BH,WXID) values ('TS-k1','" + order + "')", "此单据已有投诉记录，不能删除！"},
      {"ts", "insert into ts (BH,XID) values ('TS-k2','" + order + "')", "此单据已有投诉记录，不能删除！"},
      {"pic", "insert into pic (MC,DJID,TYPE) values ('a.jpg','" + order + "','2')",
       "此单据已有图片，请先删除图片再删除单据！"},
  };
  std::vector<std::string> statements;
  for (const Keeper& keeper : keepers) {
    const long long id = Exec(keeper.insert);
    EXPECT_EQ(DeleteDocument(*service_, order, statements), keeper.message) << keeper.insert;
    EXPECT_EQ(service_->GetHeadById(order).GetID(), LeadingInteger(order)) << keeper.insert;
    EXPECT_EQ(left(), before) << keeper.insert;
    Exec("delete from " + keeper.table + " where ID='" + Id(id) + "'");
  }

  ASSERT_EQ(DeleteDocument(*service_, order, statements), "");
  EXPECT_EQ(service_->GetHeadById(order).GetID(), 0);
  EXPECT_EQ(Count("tctx where DJID='" + card + "'") + Count("khlx where DJID='" + order + "'") +
                Count("hfmx where DJID='" + order + "'"),
            0);
  EXPECT_EQ(Rows("tctx", "KID", "DJID='" + order + "'"), "收到短信 khlx");
  EXPECT_EQ(Rows("ygjlcf", "TYPE", "DJID='" + order + "'"), "2");
}

// A goods document's pictures keep it as a work order's do; a staff message's attachment, which shares
// their picture kind and names its message by a number that may be the document's, does not.
TEST_F(UnauditDelete, AGoodsDocumentsPictureKeepsItAndAMessageAttachmentUnderItsNumberDoesNot) {
  const std::filesystem::path file = std::filesystem::temp_directory_path() / "vz-unaudit-delete-picture.png";
  QImage image(8, 8, QImage::Format_RGB32);
  image.fill(Qt::blue);
  ASSERT_TRUE(image.save(QString::fromStdString(file.string()), "PNG"));
  const std::string pictured = MakeHead("KID='2',SH='1',BH='JH-picture'");
  const std::string messaged = MakeHead("KID='2',SH='1',BH='JH-message'");
  // Uploaded as the goods document's picture window and the staff message window upload them.
  ASSERT_EQ(service_->UploadPicture(file.string(), 5, pictured), "");
  ASSERT_EQ(service_->UploadPicture(file.string(), 5, messaged, kMessageAttachmentMark), "");
  ASSERT_EQ(client_->GetLastError(), "");
  ASSERT_EQ(Count("pic where TYPE='5' and (DJID='" + pictured + "' or DJID='" + messaged + "')"), 2);

  std::vector<std::string> statements;
  EXPECT_EQ(DeleteDocument(*service_, pictured, statements), kKeptByPictureText);
  EXPECT_EQ(service_->GetHeadById(pictured).GetID(), LeadingInteger(pictured));
  EXPECT_EQ(DeleteDocument(*service_, messaged, statements), "");
  EXPECT_EQ(service_->GetHeadById(messaged).GetID(), 0);
  EXPECT_EQ(Count("pic where TYPE='5' and DJID='" + messaged + "'"), 1) << "the message keeps its attachment";
  // A work order's own pictures are never of that kind: an attachment an older version stored under
  // its number without the mark does not keep it.
  const std::string order = MakeHead("KID='1',SH='1',BH='WX-message'");
  Exec("insert into pic (MC,DJID,TYPE) values ('old.txt','" + order + "','5')");
  EXPECT_EQ(DeleteDocument(*service_, order, statements), "");
  EXPECT_EQ(service_->GetHeadById(order).GetID(), 0);
  std::filesystem::remove(file);
}

}  // namespace
}  // namespace vz
