// The window "导入操作向导": an administrator picks a workbook and one of six import kinds, pairs the
// sheet's columns with the kind's fields (by hand, by equal names or from a saved template), chooses
// the category, and imports every data row at once or none. The pairing lives in ImportPairing, the
// run in ImportRun; this window shows them.
#pragma once

#include <string>
#include <vector>

#include "client/admin/import_pairing.h"
#include "client/admin/import_run.h"
#include "platform/ui/window.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QStackedWidget;

namespace vz {

namespace ui {
class BalloonTip;
class ListView;
class TreeView;
}  // namespace ui

class DataService;
class DeskSession;
class TableGateway;
struct ModuleEntry;

inline constexpr std::string_view kImportFileNotFoundText = "Excel 文件不存在！";
inline constexpr std::string_view kImportChooseKindText = "请选择导入数据类型！";
inline constexpr std::string_view kImportOpenExcelFailedText = "打开 Excel 文件失败！";
inline constexpr std::string_view kImportNoSheetsText = "当前文档查询不到可用工作表！";
inline constexpr std::string_view kImportRepairQuestion = "此条目已配对，是否清除后重新配对？";
inline constexpr std::string_view kImportUnpairFailedText = "清除失败";
// The field a title row that is no whole number is refused by.
inline constexpr std::string_view kImportTitleRowField = "标题行";
inline constexpr std::string_view kImportNoFieldText =
    "无对应的新条目字段名称。\r\n\r\n请在表格中 点击右键！";
inline constexpr std::string_view kImportNoSheetChosenText = "您还没有选择要导入的表！";
inline constexpr std::string_view kImportDoneText = "导入完成";
inline constexpr std::string_view kImportWarningText =
    "重要提示:导入功能是不可逆的，建议在导入前先备份数据！";
inline constexpr std::string_view kImportFileFilter = "EXCEL文件(*.xls,*.xlsx)|*.xls;*.xlsx";

class ImportWizardWindow : public ui::Window {
  Q_OBJECT

 public:
  ImportWizardWindow(DeskSession& session, TableGateway& gateway);

  void OnNextClicked();
  void OnBackClicked();
  void OnBrowseClicked();
  void OnFetchColumnsClicked();
  // The refusal of a title row that is no whole number, "" when it is one.
  std::string TitleRowRefusal() const;
  // Right click on the current pairing row: the free fields to choose from.
  void OpenFieldList();
  void OnFieldChosen(int position);
  void OnSameNameClicked();
  void OnImportClicked();
  void OnSaveTemplateClicked();
  void OnLoadTemplateClicked();

  const ImportPairing& pairing() const { return pairing_; }
  // The table key of the kind chosen by the last 下一步 ("" before one found a kind).
  const std::string& kind_table() const { return kind_table_; }

 protected:
  void OnCreate() override;
  void OnResize() override;
  bool OnCanClose() override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void BuildFirstPage(QWidget* page);
  void BuildSecondPage(QWidget* page);
  void PrepareFieldSet();
  void FillBrandTree();
  void ShowPairingRows();
  void ShowPairingRow(int row);
  void OnKindTicked(int position, bool ticked);
  void OnPairingTicked(int position, bool ticked);
  void ShowBalloon(QWidget* beside, int dx, int dy, std::string_view text);
  ImportChoices Choices() const;
  ImportResult RunImport();
  void SetTakingInput(bool on);

  DeskSession& session_;
  DataService& data_;
  TableGateway& gateway_;
  ImportPairing pairing_;
  std::string kind_table_;
  bool filling_ = false;
  bool importing_ = false;

  QStackedWidget* pages_;
  QPushButton* back_;
  QPushButton* next_;
  QPushButton* import_;
  ui::BalloonTip* balloon_;
  ui::ListView* field_list_;
  QCheckBox* wps_;
  ui::ListView* kinds_;
  QLineEdit* file_;
  QComboBox* sheets_;
  QLineEdit* title_row_;
  QPushButton* fetch_;
  ui::ListView* pairing_list_;
  QPushButton* save_template_;
  QLabel* category_label_;
  QComboBox* category_;
  QLabel* document_class_label_;
  QComboBox* document_class_;
  ui::TreeView* tree_;
  QProgressBar* progress_;
};

ui::Window* MakeImportWizardWindow(const ModuleEntry& entry);

}  // namespace vz
