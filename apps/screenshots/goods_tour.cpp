// The goods document window showing a stored purchase with its lines, as the operator finds it after
// saving, and the same purchase audited.
#include <cstdio>

#include "apps/screenshots/tour.h"
#include "client/data/data_client.h"
#include "client/shell/desk_session.h"
#include "client/shell/module_registry.h"
#include "client/stock/goods_document_controller.h"
#include "client/stock/goods_document_window.h"

namespace vz {

namespace {

// A supplier, a warehouse, a salesman, three parts and one purchase of them.
bool StoreTourPurchase() {
  // The purchase refers to the rows stored before it: warehouse 7352, supplier 7351, salesman 7353
  // and the parts 7361 to 7363. Each line's JE is SL times DJ, for example 4 × 45 = 180 and 3 ×
  // 134.67 = 404.01.
  const char* const statements[] = {
      "insert into khsj (ID, BH, MC, GDDH, LXDZ) values (7351, 'GYS01', '杭州冷暖配件有限公司', "
      "'0571-88886666', '余杭区五常大道66号')",
      "insert into kfsj (ID, BH, MC, SX1, SX2) values (7352, 'KF01', '城西总仓', '0', '0')",
      "insert into ygsj (ID, BH, MC) values (7353, 'Y05', '王采购')",
      "insert into pjsj (ID, BH, MC, XH, GG, JLDW, JHJ) values (7361, 'P-2001', '变频压缩机', "
      "'ASN98D22UFZ', '1.5匹', '台', 620)",
      "insert into pjsj (ID, BH, MC, XH, GG, JLDW, JHJ) values (7362, 'P-2002', '四通阀', 'SHF-7H', '', "
      "'个', 45)",
      "insert into pjsj (ID, BH, MC, XH, GG, JLDW, JHJ) values (7363, 'P-2003', '空调铜管', 'φ9.52', "
      "'15米/卷', "
      "'卷', 138)",
      "insert into wxsj (ID, KID, BH, SH, HJJE, BCJS, YHJE, KFID, DWID, KHXM, GDDH, LXDZ, YGID, ZDYG, RQ, "
      "BZ) values (7371, '2', 'JH20240520-000012', '1', -1204, -1000, 0, '7352', '7351', "
      "'杭州冷暖配件有限公司', '0571-88886666', '余杭区五常大道66号', '7353', '管理员', "
      "'2024-05-20 10:15', '月度备货，余款下月结清')",
      "insert into wxmx (DJID, KID, PJID, SL, DJ, JE, KFID, SM) values ('7371', '2', '7361', 1, 620, 620, "
      "'7352', '整机保修一年')",
      "insert into wxmx (DJID, KID, PJID, SL, DJ, JE, KFID, SM) values ('7371', '2', '7362', 4, 45, 180, "
      "'7352', '')",
      "insert into wxmx (DJID, KID, PJID, SL, DJ, JE, KFID, SM) values ('7371', '2', '7363', 3, 134.67, "
      "404.01, '7352', '批量价')",
  };
  // The pair of pointers selects the vector's range constructor, which makes one std::string from
  // each literal.
  if (!RunTourSql({std::begin(statements), std::end(statements)})) return false;
  return true;
}

}  // namespace

// Uses one window for both pictures: it is loaded with the open purchase, the row is changed in
// the database behind it, and the window is loaded again.
void RunGoodsTour(const QString& dir) {
  if (!StoreTourPurchase()) return;
  // Kind and ID match KID and ID of the stored wxsj row. They are set first because the window is
  // made without arguments.
  SetWindowParam(kGoodsKindParam, "2");
  SetWindowParam(kGoodsIdParam, "7371");
  SetWindowParam(kGoodsPrefillParam, "");
  auto* window = new GoodsDocumentWindow();
  window->Show();
  Settle(100);
  Shoot(*window, dir, QStringLiteral("goods-purchase.png"));
  // The same purchase once audited: read-only, with its stamp.
  (void)Session().data_client().ExecuteUpdate("update wxsj set SH='3' where ID='7371'");
  // Reads the document again, as the window was filled while SH was still '1' and the update went
  // past it straight to the database.
  window->LoadDocument();
  Settle(100);
  Shoot(*window, dir, QStringLiteral("goods-purchase-audited.png"));
  // Destroyed only after the second picture, since both shots need the same window.
  window->Destroy();
}

}  // namespace vz
