// The about box "关于本系统...": the product name, the program's version and build, its date, and the
// version of the company database it is connected to. A click on its title or "×" closes it.
#pragma once

#include "platform/ui/window.h"

class QLabel;
class QPushButton;

namespace vz {

class DataService;

class AboutWindow : public ui::Window {
  Q_OBJECT

 public:
  explicit AboutWindow(DataService& data);

 protected:
  void OnCreate() override;
  void OnResize() override;
  void OnDestroy() override;

 private:
  DataService& data_;
  QLabel* title_;
  QLabel* database_version_;
  QPushButton* close_button_;
};

}  // namespace vz
