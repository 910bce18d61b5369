// The record editors of the stock catalogs (warehouse, store, service item, repair item, appliance
// brand, category and model) offscreen against the built host: a save of a stored record writes what
// the operator changed and keeps what another desk changed meanwhile in a column the operator left.
#include <functional>
#include <vector>

#include <QLineEdit>

#include "client/shell/module_registry.h"
#include "client/shell/saved_record_param.h"
#include "client/stock/appliance_edit_windows.h"
#include "client/stock/catalog_test_support.h"
#include "client/stock/repair_item_windows.h"
#include "client/stock/service_item_controller.h"
#include "client/stock/service_item_windows.h"
#include "client/stock/store_windows.h"
#include "client/stock/warehouse_controller.h"
#include "client/stock/warehouse_windows.h"
#include "common/company_schema.h"
#include "common/text.h"
#include "platform/ui/qt_strings.h"

namespace vz {
namespace {

using ui::Click;
using ui::kAnswerOk;
using ui::Type;

class CatalogEditorsTest : public CatalogWindowTest {
 protected:
  static void SetUpTestSuite() {
    CatalogWindowTest::SetUpTestSuite();
    SeedCompanyDatabase({
        "insert into kfsj (ID, BH, MC, SX1, SX2, SXYGID, XS, DH, BZ) values "
        "(8811, 'KF-0811', '一号仓', '0', '0', '-1', '假', '111', '')",
        "insert into mdxx (ID, BH, MC, BZ, XS) values (8812, 'MD811', '一号店', '', '假')",
        "insert into fwxm (ID, BH, MC, JE, FWTC, PPID, LBID, BZ, XS) values "
        "(8813, 'FW811', '上门费', '30', '10', '', '', '', '假')",
        "insert into wxxm (ID, BH, MC, LBBM, PPID, LBID, BZ, APP) values "
        "(8814, 'XM811', '不制冷', '1010', '', '', '', '假')",
        "insert into dqpp (ID, BH, MC, SPYM, SH, BZ) values (8815, 'P811', '海尔', 'he', 1, '')",
        "insert into dqlb (ID, BH, MC, SPYM, DQCS, BZ) values (8816, 'L811', '空调', 'kt', '', '')",
        "insert into dqxh (ID, BH, MC, PPID, LBID, BZ) values (8817, 'X811', 'KFR-35', '', '', '')",
    });
  }
};

struct StoredRecordEditor {
  const char* caption;
  std::function<ui::Window*()> open;  // the editor on the stored record, not yet shown
  const char* table;
  const char* id;
  const char* other_column;  // what another desk changes while the editor is open
  const char* name_box;      // the box saved into the column MC
  const char* save_button = "保存";
};

// Each editor on its seeded record.
std::vector<StoredRecordEditor> StoredRecordEditors() {
  return {
      {"仓库编辑",
       [] {
         WarehouseEditWindow::WarehouseId() = "8811";
         return new WarehouseEditWindow();
       },
       "kfsj", "8811", "DH", "名称编辑框"},
      {"门店编辑",
       [] {
         StoreEditId() = "8812";
         return new StoreEditWindow();
       },
       "mdxx", "8812", "BZ", "门店名称编辑框", "项目保存按钮"},
      {"服务项目编辑",
       [] {
         SetWindowParam(kServiceItemEditIdParam, "8813");
         return new ServiceItemEditWindow();
       },
       "fwxm", "8813", "JE", "编辑框名称"},
      {"安装维修项目编辑",
       [] {
         RepairItemEditorState() = {"1010", "8814", 0};
         return new RepairItemEditWindow();
       },
       "wxxm", "8814", "BZ", "项目名编辑框"},
      {"品牌编辑",
       [] {
         ApplianceEditorState(ApplianceKind::kBrand).id = "8815";
         return MakeApplianceEditor(ApplianceKind::kBrand);
       },
       "dqpp", "8815", "BZ", "品牌编辑框_名称"},
      {"类别编辑",
       [] {
         ApplianceEditorState(ApplianceKind::kCategory).id = "8816";
         return MakeApplianceEditor(ApplianceKind::kCategory);
       },
       "dqlb", "8816", "BZ", "类别编辑框_名称"},
      {"型号编辑",
       [] {
         ApplianceEditorState(ApplianceKind::kModel).id = "8817";
         return MakeApplianceEditor(ApplianceKind::kModel);
       },
       "dqxh", "8817", "BZ", "型号编辑框_名称"},
  };
}

TEST_F(CatalogEditorsTest, ASaveWritesWhatTheOperatorChangedAndKeepsAnotherDesksChangeToTheRest) {
  for (const auto& c : StoredRecordEditors()) {
    SCOPED_TRACE(c.caption);
    const std::string row = std::string("select * from ") + c.table + " where ID=" + c.id;
    dialogs.ModalWindow(QString::fromUtf8(c.caption), [&c](ui::Window& editor) {
      SeedCompanyDatabase(
          {std::string("update ") + c.table + " set " + c.other_column + "='99' where ID=" + c.id});
      EXPECT_TRUE(Type(&editor, QString::fromUtf8(c.name_box), QStringLiteral("改名")));
      EXPECT_TRUE(Click(&editor, QString::fromUtf8(c.save_button)));
      EXPECT_TRUE(editor.IsFinished());
    });
    c.open()->ShowModal();
    EXPECT_EQ(First(row).Get("MC"), "改名");
    EXPECT_EQ(LeadingNumber(First(row).Get(c.other_column)), 99);
  }
  EXPECT_EQ(dialogs.Pending(), 0);
}

// A name typed or pasted longer than its column: the box keeps what the column holds, and the save
// stores that name as the box shows it, with no refusal of the host.
TEST_F(CatalogEditorsTest, ANameTypedOrPastedLongerThanItsColumnKeepsWhatTheColumnHoldsAndIsStored) {
  for (const auto& c : StoredRecordEditors()) {
    SCOPED_TRACE(c.caption);
    const int size = TextColumnSize(c.table, "MC");
    ASSERT_GT(size, 0);
    QString shown;
    dialogs.ModalWindow(QString::fromUtf8(c.caption), [&c, &shown, size](ui::Window& editor) {
      auto* box = editor.Find<QLineEdit>(QString::fromUtf8(c.name_box));
      ASSERT_NE(box, nullptr);
      EXPECT_TRUE(Type(&editor, QString::fromUtf8(c.name_box), QString(size + 1, QChar(0x540D))));
      EXPECT_EQ(box->text(), QString(size, QChar(0x540D)));
      box->selectAll();
      box->insert(QString(size, QChar(0x8F93)) + QStringLiteral("尾"));  // as a paste does
      shown = box->text();
      EXPECT_EQ(shown, QString(size, QChar(0x8F93)));
      EXPECT_TRUE(Click(&editor, QString::fromUtf8(c.save_button)));
      EXPECT_TRUE(editor.IsFinished());
    });
    c.open()->ShowModal();
    EXPECT_EQ(QString::fromStdString(
                  First(std::string("select MC from ") + c.table + " where ID=" + c.id).Get("MC")),
              shown);
  }
  EXPECT_EQ(dialogs.Pending(), 0);
}

// The editor answers the record it saved, so that the picker that opened it selects that record.
TEST_F(CatalogEditorsTest, ANewServiceItemIsReportedToTheOpenerByItsStoredId) {
  SetWindowParam(kSavedRecordIdParam, "");
  dialogs.ModalWindow(QStringLiteral("服务项目编辑"), [](ui::Window& editor) {
    EXPECT_TRUE(Type(&editor, QStringLiteral("编辑框编号"), QStringLiteral("FW-NEW")));
    EXPECT_TRUE(Type(&editor, QStringLiteral("编辑框名称"), QStringLiteral("拆机费")));
    // Another desk adds an item while this one is being typed.
    SeedCompanyDatabase({"insert into fwxm (BH, MC, XS) values ('FW-OTHER', '别台', '假')"});
    EXPECT_TRUE(Click(&editor, QStringLiteral("保存")));
  });
  SetWindowParam(kServiceItemEditIdParam, "");
  (new ServiceItemEditWindow())->ShowModal();
  EXPECT_EQ(dialogs.Pending(), 0);
  EXPECT_EQ(WindowParam(kSavedRecordIdParam), First("select ID from fwxm where BH='FW-NEW'").Get("ID"));
}

}  // namespace
}  // namespace vz
