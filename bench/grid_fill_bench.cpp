// Filling the list grid from a query result and sorting it by a column title, beside a plain
// QTableView over a QStandardItemModel holding the same rows: 10,000 rows of 30 columns, and one list
// page of 100 rows. Both views are shown on the offscreen platform, as a window shows its list.
//
//   build-release/bench/grid_fill_bench [--benchmark_repetitions=5]
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QHeaderView>
#include <QStandardItemModel>
#include <QTableView>

#include <random>
#include <string>
#include <vector>

#include "client/shell/grid_utilities.h"
#include "common/row.h"
#include "platform/ui/grid.h"

namespace {

constexpr int kColumns = 30;
constexpr int kAllRows = 10000;
constexpr int kPageRows = 100;
constexpr int kSortColumn = 3;  // a name: Chinese text in random order

std::vector<std::string> ColumnNames() {
  std::vector<std::string> names;
  for (int c = 0; c < kColumns; ++c) names.push_back("C" + std::to_string(c));
  return names;
}

// A result the size of a large list: ids, codes, Chinese names, amounts, dates and free texts.
const vz::RowSet& Result() {
  static const vz::RowSet rows = [] {
    const std::vector<std::string> names = ColumnNames();
    const char* words[] = {"压缩机", "电容", "空调", "冰箱", "洗衣机", "热水器", "电机", "遥控器"};
    std::mt19937 random(7);
    vz::RowSet set;
    for (int r = 0; r < kAllRows; ++r) {
      vz::Row row;
      for (int c = 0; c < kColumns; ++c) {
        std::string value;
        switch (c % 5) {
          case 0:
            value = std::to_string(r + 1);
            break;
          case 1:
            value = "BH" + std::to_string(random() % 100000);
            break;
          case 2:
          case 3:
            value = std::string(words[random() % 8]) + std::to_string(random() % 1000);
            break;
          default:
            value = std::to_string(random() % 100000 / 100.0).substr(0, 7);
        }
        row.Set(names[c], value);
      }
      set.Append(row);
    }
    return set;
  }();
  return rows;
}

// The list grid as the windows set it up and fill it: title row, widths, then one text per cell.
void FillGrid(vz::ui::Grid& grid, int rows) {
  static const std::vector<std::string> names = ColumnNames();
  const vz::RowSet& result = Result();
  grid.SetRowCount(1);
  grid.SetRowCount(1 + rows);
  for (int r = 1; r <= rows; ++r) {
    const vz::Row row = result.GetItem(r);
    for (int c = 0; c < kColumns; ++c) grid.SetText(r, c, QString::fromStdString(row.Get(names[c])));
  }
  grid.SetReadOnly(grid.All(), true);
}

void FillModel(QStandardItemModel& model, int rows) {
  static const std::vector<std::string> names = ColumnNames();
  const vz::RowSet& result = Result();
  model.setRowCount(0);
  model.setRowCount(rows);
  for (int r = 0; r < rows; ++r) {
    const vz::Row row = result.GetItem(r + 1);
    for (int c = 0; c < kColumns; ++c) {
      auto* item = new QStandardItem(QString::fromStdString(row.Get(names[c])));
      item->setEditable(false);
      model.setItem(r, c, item);
    }
  }
}

struct GridWindow {
  GridWindow() {
    std::vector<int> widths(kColumns, 80);
    QStringList titles;
    for (int c = 0; c < kColumns; ++c) titles << QStringLiteral("列%1").arg(c);
    vz::SetUpGrid(grid, 22, 1, widths, titles, {}, true, true);
    grid.resize(1000, 600);
    grid.show();
  }
  vz::ui::Grid grid;
};

struct TableWindow {
  TableWindow() {
    model.setColumnCount(kColumns);
    view.setModel(&model);
    view.verticalHeader()->setDefaultSectionSize(22);
    view.setAlternatingRowColors(true);
    view.resize(1000, 600);
    view.show();
  }
  QStandardItemModel model;
  QTableView view;
};

void BM_GridFill(benchmark::State& state) {
  GridWindow window;
  const int rows = static_cast<int>(state.range(0));
  for (auto _ : state) {
    FillGrid(window.grid, rows);
    QCoreApplication::processEvents();
  }
  state.counters["cells"] = rows * kColumns;
}

void BM_TableViewFill(benchmark::State& state) {
  TableWindow window;
  const int rows = static_cast<int>(state.range(0));
  for (auto _ : state) {
    FillModel(window.model, rows);
    QCoreApplication::processEvents();
  }
  state.counters["cells"] = rows * kColumns;
}

// A click on a title: the grid's rows sorted by the column with the sort mark in its title.
void BM_GridSort(benchmark::State& state) {
  GridWindow window;
  const int rows = static_cast<int>(state.range(0));
  for (auto _ : state) {
    state.PauseTiming();
    FillGrid(window.grid, rows);
    QCoreApplication::processEvents();
    state.ResumeTiming();
    vz::SortGridRows(window.grid, kSortColumn, 1, 0, 1, 1);
    QCoreApplication::processEvents();
  }
}

void BM_TableViewSort(benchmark::State& state) {
  TableWindow window;
  const int rows = static_cast<int>(state.range(0));
  for (auto _ : state) {
    state.PauseTiming();
    FillModel(window.model, rows);
    QCoreApplication::processEvents();
    state.ResumeTiming();
    window.view.sortByColumn(kSortColumn, Qt::AscendingOrder);
    QCoreApplication::processEvents();
  }
}

BENCHMARK(BM_GridFill)->Arg(kPageRows)->Arg(kAllRows)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TableViewFill)->Arg(kPageRows)->Arg(kAllRows)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GridSort)->Arg(kAllRows)->Iterations(5)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TableViewSort)->Arg(kAllRows)->Iterations(5)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication application(argc, argv);
  Result();  // made once, before any timing
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
