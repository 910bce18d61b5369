// The SMS templates (`jcxx` rows of group "3060") as the SMS window's template page and chooser use them,
// without controls: listing, saving and deleting, the insertable work-order fields from the work-order
// layout, the remembered template of the workstation (sys.ini), and a template's text with the order
// placeholders ("%客户姓名_wxsj.KHXM%") filled from a work order.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace vz {

class DeskSession;
class Row;

inline constexpr std::string_view kTemplateIncompleteText = "数据不完整，请输入内容！";
inline constexpr std::string_view kSmsTemplateSavedText = "保存成功";
inline constexpr std::string_view kConfirmTemplateDeleteText = "确定要删除选择的模板吗？";
inline constexpr std::string_view kTemplateIniSection = "短信模板";
inline constexpr std::string_view kTemplateIniKey = "记住";
// At most this many placeholders are filled in one template.
inline constexpr int kPlaceholderPasses = 100;

struct SmsTemplate {
  long long id = 0;
  std::string name;  // MC
  std::string text;  // BZ
};

// An insertable order field: its caption and "table.column".
struct OrderField {
  std::string caption;
  std::string expression;
};

// The head fields of a work-order layout ("DWID" standing for the customer's name), then the three
// staff fields; only the staff fields when the layout does not parse.
std::vector<OrderField> OrderFieldsOfLayout(std::string_view layout_text);
// The placeholder a field inserts: "%" + caption + "_" + expression + "%".
std::string PlaceholderOf(const OrderField& field);

// Fills the placeholders of a text from an order row, one token a pass (its first two occurrences),
// at most kPlaceholderPasses passes. A token whose tail is a number names the column of that `zdylm`
// row, looked up through `column_of_number`; a token with neither stops the filling.
std::string FillOrderPlaceholders(
    std::string text, const Row& order,
    const std::function<std::string(const std::string& number)>& column_of_number);

struct TemplateSave {
  std::string message;  // kSmsTemplateSavedText, or the refusal or the error text
  bool saved = false;
  long long id = 0;  // the template's ID once saved
  SmsTemplate stored;  // an updated template as it is stored after the save
};

class SmsTemplateStore {
 public:
  explicit SmsTemplateStore(DeskSession& session) : session_(session) {}

  std::vector<SmsTemplate> Load();
  // The fields of the work-order layout of the session.
  std::vector<OrderField> LoadOrderFields();
  // The text a chosen template appends: its stored text, filled from the order when the order ID is a
  // number above 0 and the order is found; "" when the template is gone.
  std::string TextToApply(long long template_id, std::string_view order_id);

  // Updates the template of `id` (a number other than 0), else inserts a new one. An update writes only
  // the name or text that differs from `shown`, the template as the list showed it, so that what
  // another desk changed in the other stays; the result then carries the template as stored.
  TemplateSave Save(long long id, std::string_view name, std::string_view text,
                    const SmsTemplate& shown = {});
  // "" once deleted, else the error text.
  std::string Delete(long long id);

  // The remembered template's ID in the workstation's sys.ini; 0 for none.
  long long RememberedId();
  void Remember(long long id);

 private:
  DeskSession& session_;
};

}  // namespace vz
