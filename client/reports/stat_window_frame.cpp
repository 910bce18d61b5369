#include "client/reports/stat_window_frame.h"

#include <QComboBox>
#include <QLabel>

#include <string>

#include "client/shell/data_service_widgets.h"
#include "client/shell/desk_session.h"
#include "client/shell/permission.h"
#include "client/shell/store_choice.h"
#include "common/text.h"

namespace vz {

void SetUpStatStoreFilter(QComboBox& stores, QLabel& label) {
  std::string condition;
  FillComboFromTable(Session().data_service(), "mdxx", stores, "MC", condition, LeadingInteger(Session().store_id));
  const int own_store = stores.currentIndex();
  stores.insertItem(0, QString::fromUtf8(kAllStoresText.data(), qsizetype(kAllStoresText.size())),
                    QVariant::fromValue<qlonglong>(-1));
  stores.setCurrentIndex(own_store < 0 ? -1 : own_store + 1);
  const bool all_stores = CheckPermission(kAllStoresRight);
  stores.setVisible(all_stores);
  label.setVisible(all_stores);
}

long long ChosenStatStore(const QComboBox& stores) {
  // Without the right the operator's own store holds, whatever the hidden chooser shows.
  if (!CheckPermission(kAllStoresRight)) return LeadingInteger(Session().store_id);
  return stores.currentIndex() < 0 ? -1 : stores.currentData().toLongLong();
}

}  // namespace vz
