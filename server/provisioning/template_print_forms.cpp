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
    {"转帐打印", "print_forms/zzd.xml"},
};
constexpr std::string_view kGeneralForm = "print_forms/tydyd.xml";

// A built-in row that company databases made earlier received with the general form.
struct OutdatedForm {
  std::string_view template_name;
  std::string_view kind_id;
};
constexpr OutdatedForm kOutdatedForms[] = {{"转帐打印", "38"}};

std::string EmbeddedForm(std::string_view file) {
  return std::string(EmbeddedDataFile(file).value_or(std::string_view()));
}

}  // namespace

std::string_view BuiltInPrintTemplate(std::string_view template_name) {
  std::string_view file = kGeneralForm;
  for (const auto& choice : kChoices) {
    if (choice.template_name == template_name) file = choice.file;
  }
  return EmbeddedDataFile(file).value_or(std::string_view());
}

std::vector<std::string> ReplaceOutdatedPrintForms(MysqlConnection& connection, const PrintFormLog& log,
                                                   std::string& error) {
  std::vector<std::string> replaced;
  const std::string general = EmbeddedForm(kGeneralForm);
  for (const OutdatedForm& outdated : kOutdatedForms) {
    const std::string form(BuiltInPrintTemplate(outdated.template_name));
    const auto rows = connection.Query("select ID, MC, BBWB from dylb where XT='1' and KID='" +
                                       std::string(outdated.kind_id) + "' order by ID");
    if (!rows) {
      error = connection.error();
      return replaced;
    }
    for (const auto& row : rows->rows) {
      const std::string id = row[0].value_or("");
      const std::string name = row[1].value_or("");
      const std::string text = row[2].value_or("");
      if (text == form) continue;
      if (text != general) {
        if (log) log("打印模板 " + name + " (ID " + id + ") 已被修改过，保留原样，未换为它自己的格式");
        continue;
      }
      // The text compared again in the statement: a designer saving meanwhile keeps its edit.
      if (!connection.Execute("update dylb set BBWB='" + connection.Escape(form) + "' where ID='" +
                              connection.Escape(id) + "' and BBWB='" + connection.Escape(general) + "'")) {
        error = connection.error();
        return replaced;
      }
      if (connection.affected_rows() == 0) continue;
      replaced.push_back(id);
      if (log) log("打印模板 " + name + " (ID " + id + ") 由通用打印单换为它自己的格式");
    }
  }
  return replaced;
}

}  // namespace vz
