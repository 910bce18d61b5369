// "发货": ships one document's freight lines (their pending quantities move stock) with waybill,
// carrier, vehicle, way and remark, or in booking mode books the shipping date. The freight list sets
// the document and the mode in the window parameters below and opens it modally.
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

inline constexpr std::string_view kShipDocumentIdParam = "g_shipDocumentId";
inline constexpr std::string_view kShipBookingModeParam = "g_shipBookingMode";

class ShipGoodsWindow : public ui::Window {
  Q_OBJECT

 public:
  ShipGoodsWindow();
  ~ShipGoodsWindow() override;

  void Ship();
  void Book();
  const RowSet& Lines() const { return lines_; }

 protected:
  void OnCreate() override;

 private:
  // Reads the head and the freight lines as stored and shows the lines.
  void LoadStored();

  std::unique_ptr<DocumentService> documents_;
  std::unique_ptr<FreightController> controller_;
  std::string document_id_;
  // The head's freight columns as the window read them (on opening, again after a refusal): what its
  // writes hold.
  Row shown_;
  RowSet lines_;  // the document's freight lines being shipped

  QTabWidget* pages_;
  QLineEdit* waybill_;
  QComboBox* carrier_;
  QLineEdit* plate_;
  QComboBox* way_;
  QLineEdit* remark_;
  QPushButton* ship_;
  ui::DateBox* booking_date_;
  QPushButton* book_;
  ui::Grid* grid_;
};

}  // namespace vz
