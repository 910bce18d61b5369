#include "server/provisioning/template_print_forms.h"

#include "server/provisioning/template_data.h"

namespace vz {
namespace {

struct FormChoice {
  std::string_view template_name;
  std::string_view file;
};

constexpr FormChoice kChoices[] = {
    {"派工单", "print_forms/pgd.xml"},    {"批量派工单", "print_forms/pgd.xml"},
    {"取机凭证", "print_forms/qjpz.xml"}, {"收费凭证", "print_forms/sfpz.xml"},
    {"收入单", "print_forms/szd.xml"},    {"支出单", "print_forms/szd.xml"},
    {"应付单", "print_forms/sfkd.xml"},   {"应收单", "print_forms/sfkd.xml"},
};
constexpr std::string_view kGeneralForm = "print_forms/tydyd.xml";

}  // namespace

std::string_view BuiltInPrintTemplate(std::string_view template_name) {
  std::string_view file = kGeneralForm;
  for (const auto& choice : kChoices) {
    if (choice.template_name == template_name) file = choice.file;
  }
  return EmbeddedDataFile(file).value_or(std::string_view());
}

}  // namespace vz
