// The service progress of one work order (wxsj.KF), the free text the order lists show in their
// column "服务进度": read for the progress window and written back when the operator confirms.
#pragma once

#include <string>
#include <string_view>

namespace vz {

class DataService;
class DocumentService;

inline constexpr std::string_view kOrderNotFoundText = "未查到ID";

struct ServiceProgress {
  std::string error;  // the server's error, or kOrderNotFoundText; "" when read
  std::string text;
};

class ProgressController {
 public:
  ProgressController(DataService& data, DocumentService& documents) : data_(data), documents_(documents) {}

  ServiceProgress Load(std::string_view order_id);
  // Writes `text` over the progress `shown` (as loaded), holding that value and the order's existence:
  // another desk's change meanwhile refuses the save. "" when saved or unchanged, else the refusal or
  // the server's error.
  std::string Save(std::string_view order_id, std::string_view shown, std::string_view text);

 private:
  DataService& data_;
  DocumentService& documents_;
};

}  // namespace vz
