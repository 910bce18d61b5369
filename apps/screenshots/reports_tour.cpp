// Printing through templates: a repair order's dispatch form and a sale of three lines, each in the
// print preview the operator sees.
#include "apps/screenshots/preview_shooter.h"
#include "apps/screenshots/tour.h"
#include "client/reports/document_printing.h"
#include "client/shell/desk_session.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/testing/ui_testing.h"

namespace vz {

namespace {

// A customer's repair order, and a sale of three parts to a dealer.
bool StoreTourDocuments() {
  // The sale's total must match its lines: 980 + 180 + 50 = 1210, the HJJE of document 9402. Each
  // JE is SL times DJ, so four pieces at 45 are stored as -4 and -180. The lines find their
  // document through DJID 9402 and their parts through PJID.
  const char* const statements[] = {
      "insert into khsj (ID, BH, MC, GDDH, LXDZ) values (9421, 'KH9421', '宁波华东电器商行', "
      "'0574-87654321', "
      "'鄞州区中山东路188号')",
      "insert into ygsj (ID, BH, MC) values (9431, 'Y31', '周晓燕')",
      "insert into pjsj (ID, BH, MC, XH, JLDW) values (9411, 'P-3001', '变频压缩机', 'ASN98D22UFZ', '台'), "
      "(9412, 'P-3002', '四通阀', 'SHF-7H', '个'), (9413, 'P-3003', '启动电容', 'CBB65-35uF', '个')",
      "insert into wxsj (ID, KID, ZH, BH, RQ, KHXM, GDDH, LXDZ, DQLB, DQPP, DQXH, JH1, YSFY, BXGZ, YGID, "
      "WXYXM) values (9401, '1', '0', 'WX20240606-000021', '2024-06-06 09:30', '陈晓明', '13912345678', "
      "'杭州市西湖区文三路 90 号 3 幢 502 室', '空调', '美的', 'KFR-35GW/BP3DN8Y', 'SN88123456', '150', "
      "'开机五分钟后停机，室外机不转', '9431', '刘师傅')",
      "insert into wxsj (ID, KID, BH, RQ, DWID, KHXM, YGID, JFFS, HJJE) values (9402, '3', "
      "'XS20240607-000008', "
      "'2024-06-07 14:00', '9421', '宁波华东电器商行', '9431', '送货上门', 1210)",
      "insert into wxmx (DJID, KID, PJID, SL, DJ, JE, ZT) values ('9402', '3', '9411', -1, 980, -980, ''), "
      "('9402', '3', '9412', -4, 45, -180, ''), ('9402', '3', '9413', -2, 25, -50, '')",
  };
  return RunTourSql({std::begin(statements), std::end(statements)});
}

}  // namespace

void RunReportsTour(const QString& dir) {
  if (!StoreTourDocuments()) return;
  // Set before either print, so both previews run with the same company details. They stay in the
  // session's settings afterwards.
  Session().settings().SetCompanyName("维达家电维修服务部");
  Session().settings().SetAddress("杭州市拱墅区湖墅南路 100 号");
  Session().settings().SetPhone("0571-88990011");
  {
    // The shooter takes over the dialog host for as long as this block lasts, so the picture is
    // taken during the print call. Each print needs its own block, since a shooter holds one file
    // name.
    PreviewShooter shooter(dir, QStringLiteral("print-preview-work-order.png"));
    (void)PrintWithTemplate("1", "9401");
  }
  {
    // Created only after the first shooter has put the earlier host back, so the two never chain.
    // The first argument is 4 although the sale's rows carry KID 3; the two values are not
    // interchangeable.
    PreviewShooter shooter(dir, QStringLiteral("print-preview-sale.png"));
    (void)PrintWithTemplate("4", "9402");
  }
}

}  // namespace vz
