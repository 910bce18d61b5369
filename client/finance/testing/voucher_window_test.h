// The fixture the voucher window tests share (tests only): the finance fixture with the accounts,
// partner and staff the vouchers book on, a print template of a kind, and the steps an operator takes
// in a voucher window (pick an account onto a line, type an amount, press a toolbar button).
#pragma once

#include <cstdio>
#include <string>
#include <vector>

#include "client/documents/document_service.h"
#include "client/documents/table_gateway.h"
#include "client/finance/testing/finance_window_test.h"
#include "client/finance/voucher_window.h"
#include "client/reports/print_sheet.h"
#include "client/reports/print_template.h"
#include "client/shell/picker_window.h"
#include "common/text.h"
#include "platform/ui/bars.h"
#include "platform/ui/grid.h"
#include "platform/ui/hypertext.h"

namespace vz::testing_support {

// Another desk logged in to the same company as the test's session, with its own link: what it saves
// goes through its own document service, as the finance windows of a second desk save.
struct OtherDesk {
  explicit OtherDesk(const DeskHost& host) {
    folder.NameHost(host.port());
    session = MakeSession(folder, host);
    LoginController login(*session);
    logged_in = login.Connect() && login.LogIn("000", "946").logged_in;
    documents = std::make_unique<DocumentService>(session->data_client());
    documents->SetOperator({session->staff_id, session->staff_name, session->store_id});
  }
  ~OtherDesk() { session->data_client().Disconnect(); }

  DeskFolder folder{"other_desk"};
  std::unique_ptr<DeskSession> session;
  std::unique_ptr<DocumentService> documents;
  bool logged_in = false;
};

class VoucherWindowTest : public FinanceWindowTest {
 protected:
  static constexpr int kAmountColumn = 3;
  static constexpr int kRemarkColumn = 4;

  // Accounts: 8301 an expense and 8302 an income category, 8311 a bank and 8312 a cash account beside
  // the built-in cash account 284; staff 8201.
  static std::vector<std::string> VoucherSeed() {
    return {
        "insert into kjkm (ID, MC, BH, XMBH, FXMBH, FX, XS) values "
        "(8301, '办公房租', '6402101', 8301, 230, '借方', '假'), "
        "(8302, '废品收入', '6051101', 8302, 219, '贷方', '假'), "
        "(8311, '工商银行', '1002101', 8311, 2, '借方', '假'), "
        "(8312, '前台备用金', '1001101', 8312, 1, '借方', '假')",
        "insert into ygsj (ID, BH, MC, YWY, XS) values (8201, 'Y8201', '周会计', '真', '假')",
    };
  }

  // A print template of the kind that prints the voucher's number.
  static std::string TemplateRow(int id, const std::string& kind) {
    PrintSheet sheet;
    sheet.Resize(1, 1);
    sheet.Cell(1, 1).text = "%单号_wxsj.BH%";
    sheet.SetColumnWidth(1, 500);
    std::string hex;
    char digits[3];
    for (const unsigned char c : WritePrintTemplate(sheet, "{paper:'2'};")) {
      std::snprintf(digits, sizeof digits, "%02X", c);
      hex += digits;
    }
    return "insert into dylb (ID, MC, KID, LBBM, WJM, HLX, BBWB) values (" + std::to_string(id) + ", '凭证" +
           std::to_string(id) + "', '" + kind + "', '', 'v.frf', '0', _utf8mb4 X'" + hex + "')";
  }

  // A partner of its own, balance 0.
  std::string MakePartner(const std::string& name) {
    EXPECT_TRUE(RunSql("insert into khsj (BH, MC, XS, LBBM, YE) values ('" + name + "', '" + name +
                       "', '假', '', 0)"));
    return Value("select max(ID) as v from khsj");
  }

  // Rights of an operator who is not the administrator.
  void GiveRights(const std::string& rights) {
    session_->current_staff.SetID(9);
    session_->current_staff.Set("QX", rights);
  }

  // "a/b c/d": the columns of the rows, in ID order.
  std::string Rows(const std::string& table, const std::string& columns, const std::string& where) {
    const RowSet rows = session_->data_service().SelectRows(
        "select concat_ws('/'," + columns + ") as r from " + table + " where " + where + " order by ID");
    std::string joined;
    for (int i = 1; i <= rows.GetCount(); ++i) joined += (i > 1 ? " " : "") + rows.GetItem(i).Get("r");
    return joined;
  }
  std::string Count(const std::string& table, const std::string& where) {
    return Value("select count(*) as v from " + table + " where " + where);
  }

  static ui::Grid& Grid(ui::Window& window) { return *window.Find<ui::Grid>(QStringLiteral("高级表格1")); }
  static QString Text(ui::Window& window, const char* name) {
    return ui::TextOf(&window, QString::fromUtf8(name)).value_or(QStringLiteral("<none>"));
  }
  static QString BalloonText(ui::Window& window) {
    auto* balloon = window.Find<ui::BalloonTip>(QStringLiteral("气球提示框1"));
    return balloon && balloon->isVisible() ? balloon->Box()->Hypertext() : QString();
  }
  static void PressNav(ui::Window& window, const char* toolbar, int button) {
    window.Find<ui::ToolBar>(QString::fromUtf8(toolbar))->Press(button);
  }

  // Double-clicks the line's name and picks the account of the ID in the picker; `listed` receives the
  // IDs the picker offered.
  void PickOnRow(ui::Window& window, int row, const std::string& id, QStringList* listed = nullptr) {
    dialogs.ModalWindow(QStringLiteral("请选择"), [id, listed](ui::Window& picker) {
      ui::Grid& list = *picker.Find<ui::Grid>(QStringLiteral("高级表格1"));
      for (int r = 1; r < list.RowCount(); ++r) {
        const QString shown = list.Text(r, list.ColumnCount() - 1);
        if (listed) *listed << shown;
        if (shown == QString::fromStdString(id)) list.SetCurrentCell(r, 1);
      }
      static_cast<PickerWindow&>(picker).OnChoose();
    });
    EXPECT_TRUE(ui::DoubleClickCell(Grid(window), row, 2));
  }
  void PutLine(ui::Window& window, int row, const std::string& id, const char* amount) {
    PickOnRow(window, row, id);
    ASSERT_TRUE(ui::EditCell(Grid(window), row, kAmountColumn, QString::fromUtf8(amount)));
  }
};

}  // namespace vz::testing_support
