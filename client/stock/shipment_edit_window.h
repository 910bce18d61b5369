// "收发货编辑": records who signed off the customer's receipt of a shipped sales document and when.
// The freight list sets the document in the window parameter below and opens it modally.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "common/row.h"
#include "platform/ui/window.h"

class QComboBox;
class QLineEdit;
class QPushButton;
class QTabWidget;

namespace vz {

class DocumentService;
class FreightController;

namespace ui {
class DateBox;
class Grid;
}  // namespace ui

inline constexpr std::string_view kSignDocumentIdParam = "g_signDocumentId";

class ShipmentEditWindow : public ui::Window {
  Q_OBJECT

 public:
  ShipmentEditWindow();
  ~ShipmentEditWindow() override;

  void SignOff();

 protected:
  void OnCreate() override;
  void OnResize() override;

 private:
  std::unique_ptr<DocumentService> documents_;
  std::unique_ptr<FreightController> controller_;
  std::string document_id_;
  // The head's freight columns as the window read them on opening: what its write holds.
  Row shown_;

  QTabWidget* tabs_;
  QLineEdit* customer_;
  QLineEdit* contact_;
  QLineEdit* phone_;
  QLineEdit* address_;
  QComboBox* signer_;
  QLineEdit* time_;
  QPushButton* drop_down_;
  ui::DateBox* calendar_;
  QPushButton* ok_;
  ui::Grid* grid_;
};

}  // namespace vz
