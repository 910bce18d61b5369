/*
 * Reads and rewrites the KF text of one wxsj row. Load queries the row directly through the data
 * service, while Save goes through a SaveBatch sent by the document service, so that a write can
 * be refused when the stored text no longer matches what was loaded.
 */
#include "client/workorders/progress_controller.h"

#include <algorithm>

#include "client/data/data_service.h"
#include "client/documents/document_service.h"
#include "client/documents/save_batch.h"
#include "common/text.h"

namespace vz {
namespace {

// Lets only a number into the quoted SQL, whatever else the caller's ID text holds.
std::string IdText(std::string_view id) {
  return std::to_string(LeadingInteger(id));
}

}  // namespace

ServiceProgress ProgressController::Load(std::string_view order_id) {
  const Row row = data_.SelectRow(" select ID,KF from wxsj where ID ='" + IdText(order_id) + "'");
  ServiceProgress progress;
  progress.error = data_.GetLastError();
  if (!progress.error.empty()) return progress;
  if (row.GetID() <= 0) {
    progress.error = kOrderNotFoundText;
    return progress;
  }
  progress.text = row.Get("KF");
  return progress;
}

std::string ProgressController::Save(std::string_view order_id, std::string_view shown,
                                     std::string_view text) {
  Row before;
  before.Set("KF", std::string(shown));
  Row after;
  after.Set("KF", std::string(text));
  SaveBatch batch;
  // A false answer means the two texts leave nothing to write, so no batch is sent and the caller
  // sees success.
  if (!batch.AddHeldUpdate("wxsj", std::max(LeadingInteger(order_id), 0LL), before, after, {"KF"},
                           ColumnMovedText("服务进度")))
    return {};
  return documents_.SendBatch(batch).error;
}

}  // namespace vz
