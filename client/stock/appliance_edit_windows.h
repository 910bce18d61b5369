// The three modal editors of the appliance catalogs: "品牌编辑" (brands), "类别编辑" (categories, with
// their parameter names) and "型号编辑" (models, with their brand and category). Each takes the record's
// ID from its hand-over ("" for a new record), proposes a code for a new one, saves through the table
// gateway and reports success in the hand-over's saved flag, which stays set for the program's life.
#pragma once

#include <string>

#include "client/stock/appliance_catalog_controller.h"
#include "client/stock/catalog_form.h"
#include "common/row.h"
#include "platform/ui/window.h"

class QCheckBox;
class QComboBox;
class QLineEdit;

namespace vz {

namespace ui {
class Grid;
}

// The ID handed to an editor and the flag it leaves (1 once it has saved during the program's run).
struct ApplianceEditorHandOver {
  std::string id;
  int saved = 0;
};
ApplianceEditorHandOver& ApplianceEditorState(ApplianceKind kind);
// The editor of the kind, not yet shown.
ui::Window* MakeApplianceEditor(ApplianceKind kind);

class ApplianceEditWindow : public ui::Window {
  Q_OBJECT

 public:
  // Loads the handed-over record (or a new one with its proposed code) into the form.
  void Initialise();
  // Copies the form into the record and stores it; true when saved (the message shown otherwise).
  bool Save();
  void SaveAndClose();
  void SaveAndStartNew();
  const Row& record() const { return record_; }

 protected:
  struct Names {
    QString caption;
    QString box_prefix;  // "品牌编辑框_"
    QString code_label;
    QString name_label;
    QString note_label;
  };
  ApplianceEditWindow(ApplianceKind kind, const Names& names);
  void OnCreate() override;

  virtual void FillLists() {}
  virtual void ShowRecord() = 0;
  virtual void TakeRecord() = 0;

  const ApplianceMode& mode_;
  CatalogForm form_;
  Row record_;
  Row shown_;  // the record as stored when the editor read it: a save writes only what differs
  QLineEdit* code_;
  QLineEdit* name_;
  QLineEdit* note_ = nullptr;

 private:
  QString code_label_;
  QString name_label_;
  QString note_label_;
  QString note_name_;
};

class BrandEditWindow : public ApplianceEditWindow {
  Q_OBJECT

 public:
  BrandEditWindow();
  void PickSettlementUnit();

 protected:
  void FillLists() override;
  void ShowRecord() override;
  void TakeRecord() override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  QLineEdit* initials_;
  QComboBox* partner_;
  QCheckBox* after_sales_;
};

class CategoryEditWindow : public ApplianceEditWindow {
  Q_OBJECT

 public:
  CategoryEditWindow();
  void AddParameterRow();
  void InsertParameterRow();
  void DeleteParameterRow();

 protected:
  void ShowRecord() override;
  void TakeRecord() override;

 private:
  QLineEdit* initials_;
  ui::Grid* parameters_;
};

class ModelEditWindow : public ApplianceEditWindow {
  Q_OBJECT

 public:
  ModelEditWindow();

 protected:
  void FillLists() override;
  void ShowRecord() override;
  void TakeRecord() override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  QComboBox* brand_;
  QComboBox* category_;
  bool lists_filled_ = false;
};

}  // namespace vz
