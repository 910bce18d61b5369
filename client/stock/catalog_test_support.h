// What the catalog windows' tests share: the suite's host and company database with a logged-in
// administrator, the registered stock windows, and short reads of the database and the grids.
#pragma once

#include <QStringList>

#include <string>

#include "client/shell/desk_session.h"
#include "client/shell/testing/desk_host.h"
#include "client/stock/stock_windows.h"
#include "common/ini_file.h"
#include "platform/ui/grid.h"
#include "platform/ui/testing/window_test_fixture.h"

namespace vz {

class CatalogWindowTest : public testing_support::DeskHostTest<ui::WindowTest> {
 protected:
  void SetUp() override {
    if (!SetUpAsAdministrator()) return;
    RegisterStockWindows();
  }

  // The first row the select answers (an empty Row when none).
  static Row First(const std::string& sql) {
    const RowSet rows = Session().data_service().SelectRows(sql);
    return rows.GetCount() > 0 ? rows.GetItem(1) : Row();
  }
  static int Count(const std::string& sql) { return Session().data_service().SelectRows(sql).GetCount(); }
  // The texts of a grid column under its title row.
  static QStringList Column(const ui::Grid& grid, int column) {
    QStringList texts;
    for (int row = 1; row < grid.RowCount(); ++row) texts << grid.Text(row, column);
    return texts;
  }
  static QStringList Titles(const ui::Grid& grid) {
    QStringList texts;
    for (int column = 0; column < grid.ColumnCount(); ++column) texts << grid.Text(0, column);
    return texts;
  }
  std::string StoredOrder(std::string_view key) const {
    return IniFile(Session().sys_ini_path().string()).Read("排序", key);
  }
  void StoreOrder(std::string_view key, std::string_view order) const {
    ASSERT_TRUE(IniFile(Session().sys_ini_path().string()).Write("排序", key, order));
  }
};

}  // namespace vz
