// The catalogs: the appliance catalog on its models, the repair phrases of the reported faults and the
// data dictionary on the information sources.
#include <QListWidget>

#include "apps/screenshots/tour.h"
#include "client/shell/module_registry.h"
#include "client/stock/appliance_catalog_window.h"
#include "client/stock/data_dictionary_window.h"
#include "client/stock/repair_item_windows.h"

namespace vz {

namespace {

// Stores brands, classes, models, fault phrases and dictionary entries, then shows three list
// windows in turn and saves a picture of each. If the rows cannot be stored, no window is opened.
// The windows share nothing here but the database, so their order is free, but the catalog's mode
// parameter has to be set before that window is built.
bool StoreTourCatalogs() {
  // PPID and LBID point at the fixed brand and class IDs above them, so these must change
  // together: model 9123 has PPID 9102 (格力) and LBID 9111 (空调). Phrase 9135 leaves both empty,
  // giving a row tied to no brand or class.
  return RunTourSql({
      "insert into dqpp (ID, BH, MC, SPYM, SH) values (9101, 'P101', '海尔', 'he', 1), "
      "(9102, 'P102', '格力', 'gl', 1), (9103, 'P103', '西门子', 'xmz', 0)",
      "insert into dqlb (ID, BH, MC, SPYM) values (9111, 'L101', '空调', 'kt'), (9112, 'L102', '冰箱', "
      "'bx'), "
      "(9113, 'L103', '洗衣机', 'xyj')",
      "insert into dqxh (ID, BH, MC, PPID, LBID, BZ) values "
      "(9121, 'X101', 'KFR-35GW/06EDA83', '9101', '9111', '1.5匹变频挂机'), "
      "(9122, 'X102', 'BCD-470WDPG', '9101', '9112', '十字对开门'), "
      "(9123, 'X103', 'KFR-72LW/NhAa1BAj', '9102', '9111', '3匹柜机'), "
      "(9124, 'X104', 'WM12N1600W', '9103', '9113', '滚筒 8公斤')",
      "insert into wxxm (ID, BH, MC, LBBM, PPID, LBID, BZ, APP) values "
      "(9131, 'XM101', '不制冷', '1010', '9101', '9111', '', '真'), "
      "(9132, 'XM102', '室外机噪音大', '1010', '9102', '9111', '', '真'), "
      "(9133, 'XM103', '不脱水', '1010', '9103', '9113', '报修高发', '假'), "
      "(9134, 'XM104', '冷藏室结冰', '1010', '9101', '9112', '', '假'), "
      "(9135, 'XM105', '显示E4故障码', '1010', '', '', '', '真')",
      "insert into jcxx (BM, MC, LBBM) values ('', '电话报修', '2015'), ('', '微信公众号', '2015'), "
      "('', '门店来访', '2015'), ('', '老客户介绍', '2015')",
  });
}

}  // namespace

void RunCatalogsTour(const QString& dir) {
  if (!StoreTourCatalogs()) return;
  SetWindowParam(kApplianceCatalogModeParam, "3");
  auto* catalog = new ApplianceCatalogWindow();
  catalog->resize(900, 420);
  catalog->Show();
  Settle(100);
  Shoot(*catalog, dir, QStringLiteral("appliance-models.png"));
  catalog->Destroy();

  auto* repair = new RepairItemListWindow();
  repair->resize(900, 420);
  repair->Show();
  // The search is run explicitly so that the list is filled from the rows just stored before the
  // picture.
  repair->Search();
  Settle(100);
  Shoot(*repair, dir, QStringLiteral("repair-items.png"));
  repair->Destroy();

  auto* dictionary = new DataDictionaryWindow();
  dictionary->Show();
  // List rows count from zero, so this picks the second entry.
  dictionary->Find<QListWidget>(QStringLiteral("超级列表框1"))->setCurrentRow(1);
  Settle(100);
  Shoot(*dictionary, dir, QStringLiteral("data-dictionary.png"));
  dictionary->Destroy();
}

}  // namespace vz
