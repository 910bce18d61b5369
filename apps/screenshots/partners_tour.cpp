// The partner list with its category tree on a category of customers, and the partner editor on one
// of them.
#include "apps/screenshots/tour.h"
#include "client/shell/module_registry.h"
#include "client/shell/partner_edit_params.h"
#include "client/stock/partner_edit_window.h"
#include "client/stock/partner_list_window.h"
#include "platform/ui/tree_view.h"

namespace vz {

namespace {

// Categories 9603 and 9604 name 9601 in FXMBH, which puts them under it, while the other three
// carry -1 and stand at the top. Each partner's LBBM is the category ID padded to eight digits and
// closed with #, so 9601 becomes 00009601#. Partner 96005 also refers to 96001 in ZMP, so that ID
// must stay in step.
bool StoreTourPartners() {
  const char* const statements[] = {
      "insert into khlbsj (ID, MC, XMBH, FXMBH, PX) values (9601, '批发客户', 9601, '-1', 1), "
      "(9602, '零售客户', 9602, '-1', 2), (9603, '城东片区', 9603, '9601', 1), (9604, '城西片区', 9604, "
      "'9601', 2), "
      "(9605, '供应商', 9605, '-1', 3)",
      "insert into khsj (ID, BH, MC, LXR, GDDH, YDDH, LXDZ, CZ, DZYJ, LBBM, LBMC, KFBZ, CJBZ, WLBZ, XS, XT, "
      "ZMP, "
      "BZ) values "
      "(96001, 'DW-0101', '杭州恒温制冷设备有限公司', '王建国', '0571-86012345', '13805710001', "
      "'拱墅区湖墅南路188号', "
      "'0571-86012346', 'hw@example.com', '00009601#', '批发客户#', '真', '假', '假', '假', '假', '', "
      "'月结客户'), "
      "(96002, 'DW-0102', '滨江家电维修服务部', '李秀兰', '0571-87765432', '13905710002', "
      "'滨江区江南大道55号', '', "
      "'', '00009601#', '批发客户#', '真', '假', '假', '假', '假', '', ''), "
      "(96003, 'DW-0103', '西湖区物业服务中心', '陈志强', '0571-88223344', '', '西湖区文三路90号', '', '', "
      "'00009601#', '批发客户#', '真', '假', '假', '假', '真', '', '长期合作'), "
      "(96004, 'DW-0104', '余杭电器商行', '赵敏', '0571-89112233', '13605710004', '余杭区临平大道12号', '', "
      "'', "
      "'00009601#', '批发客户#', '真', '假', '假', '假', '假', '', ''), "
      "(96005, 'DW-0105', '恒温制冷城东门店', '孙丽', '0571-86012399', '', '上城区秋涛路6号', '', '', "
      "'00009601#', '批发客户#', '真', '假', '假', '假', '假', '96001', '')",
  };
  return RunTourSql({std::begin(statements), std::end(statements)});
}

}  // namespace

void RunPartnersTour(const QString& dir) {
  if (!StoreTourPartners()) return;
  auto* list = new PartnerListWindow();
  list->resize(1180, 620);
  list->Show();
  // Finds the category by its stored value, not by its position, so the order of the tree doesn't
  // matter. An item whose value is no number converts to 0 and is passed over. Without a match the
  // current item stays as it was.
  for (int i = 0; i < list->Tree().ItemCount(); ++i)
    if (list->Tree().Value(i).toLongLong() == 9601) list->Tree().SetCurrent(i);
  Settle(100);
  Shoot(*list, dir, QStringLiteral("partner-list.png"));

  // The editor gets its partner through these parameters, so they are set before it is
  // constructed. 96001 is the first partner stored above.
  SetWindowParam(kPartnerEditIdParam, "96001");
  SetWindowParam(kPartnerEditManufacturerParam, "0");
  SetWindowParam(kPartnerEditCategoryParam, "-1");
  auto* editor = new PartnerEditWindow();
  editor->Show();
  Settle(100);
  Shoot(*editor, dir, QStringLiteral("partner-editor.png"));
  // The list stays open behind the editor until both pictures are taken, then the two close in the
  // reverse of their opening order.
  editor->Destroy();
  list->Destroy();
}

}  // namespace vz
