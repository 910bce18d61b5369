// The lists' balloon menus: the column templates, the search area's layout, the date field of the
// date range, and the two exports (the grid as shown, every order of the search).
#include <QApplication>
#include <QCheckBox>
#include <QFileInfo>
#include <QLineEdit>
#include <QStyle>

#include <algorithm>
#include <cctype>
#include <chrono>

#include "client/documents/table_gateway.h"
#include "client/documents/typed_numbers.h"
#include "client/forms/field_panel.h"
#include "client/sheets/spreadsheet_transfer.h"
#include "client/shell/busy_indicator.h"
#include "client/shell/date_texts.h"
#include "client/shell/desk_session.h"
#include "client/shell/grid_utilities.h"
#include "client/shell/module_registry.h"
#include "client/workorders/order_list_commands.h"
#include "client/workorders/order_list_controller.h"
#include "client/workorders/order_list_templates.h"
#include "client/workorders/order_parts_panel.h"
#include "common/base64.h"
#include "common/ini_file.h"
#include "common/json_object.h"
#include "common/text.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/grid.h"
#include "platform/ui/hypertext.h"
#include "platform/ui/image_list.h"
#include "platform/ui/qt_strings.h"
#include "platform/ui/window.h"

namespace vz {
namespace {

// Null while no module host is current, so callers must accept a null parent. The save dialog and
// the busy indicator take it; the message boxes below use the list window instead.
QWidget* Owner() {
  ModuleHost* host = CurrentModuleHost();
  return host ? host->ModuleOwner() : nullptr;
}

IniFile SysIni() {
  return IniFile(Session().sys_ini_path().string());
}

// A template name as hypertext: it shows as written and cannot open a link or tag of its own.
std::string HtmlText(std::string_view text) {
  // One pass over the source text: the "&" of an entity just written is not read again, so "<"
  // becomes "&lt;" and not "&amp;lt;".
  std::string out;
  for (char c : text) {
    switch (c) {
      case '<':
        out += "&lt;";
        break;
      case '>':
        out += "&gt;";
        break;
      case '&':
        out += "&amp;";
        break;
      case '"':
        out += "&quot;";
        break;
      case '\'':
        out += "&#39;";
        break;
      default:
        out += c;
    }
  }
  return out;
}

// Column keys go into the export's select unquoted, so a key passes here only if it is letters,
// digits and underscores; "x;drop" and the empty key are refused. The cast keeps std::isalnum
// defined for bytes above 127, which a signed char holds as negative values.
bool IsColumnName(std::string_view key) {
  if (key.empty()) return false;
  for (char c : key) {
    if (!(std::isalnum(static_cast<unsigned char>(c)) || c == '_')) return false;
  }
  return true;
}

// The ID is printed again from the number read, so text after the digits never reaches a where
// clause built with it. An empty result means "no ID", and the callers stop on it; "0" gives it,
// as an ID starts at 1.
std::string PositiveId(std::string_view text) {
  const long long id = LeadingInteger(text);
  return LeadingNumber(text) > 1e-7 && id >= 1 ? std::to_string(id) : std::string();
}

constexpr std::string_view kSeparatorRow =
    "<tr hight=30px><td  colspan=6><a event=><font size=11pt><hr color=#C0C0C0></font></a></td></tr>";

}  // namespace

// The event words written here are what HandleListMenu takes apart, so a change to one needs the
// same change there. The image indexes 0 and 1 are positions in TemplateMenuIcons.
std::string TemplateMenuHtml(const RowSet& templates, std::string_view current) {
  std::string rows;
  for (int i = 1; i <= templates.GetCount(); ++i) {
    const Row row = templates.GetItem(i);
    const std::string id = std::to_string(row.GetID());
    // The tick goes by name, because the ini file keeps the current template's name and not its
    // ID. The raw name is compared, before HtmlText, so a name holding "<" can still be ticked.
    const std::string mark = row.Get("MC") == current ? "√ " : "   ";
    rows +=
        "<tr hight=30px><td>" + mark + "<a event=lpzmb_" + id + "><font size=11pt>" +
        HtmlText(row.Get("MC")) + "</font></a></td><td></td><td>   <a event=edit:" + id +
        "><image index=0 style=g hotstyle=l></a></td><td <font size=16pt></font></td><td>   <a event=del:" +
        id + "><image index=1 style=g hotstyle=l></a></td><td <font size=16pt></font></td></tr>";
  }
  // With no stored row there is no ID: "lpzmb_" and "edit:" end in nothing, and the delete picture
  // is left out. "edit:" then opens the layout editor with an empty mode.
  if (templates.GetCount() == 0) {
    rows += std::string("<tr hight=30px><td><a event=lpzmb_><font size=11pt>") +
            (current == "默认模板" ? "√ " : "") +
            "默认模板</font></a></td><td></td><td>   <a event=edit:><image index=0 style=g "
            "hotstyle=l></a></td><td "
            "<font size=16pt></font></td><td>   </td><td <font size=16pt></font></td></tr>";
  }
  // Six templates still show the add row, so a seventh can be made; from seven on it is gone.
  if (templates.GetCount() <= 6) {
    rows += std::string(kSeparatorRow) +
            "<tr hight=30px><td><a event=lpzadd><font size=11pt>新增列配置模板</font></a></td><td></td><td>  "
            "</td><td "
            "<font size=16pt></font></td><td> </td><td <font size=16pt></font></td></tr>";
  }
  rows +=
      std::string(kSeparatorRow) +
      "<tr hight=30px><td><a event=searchcol><font size=11pt>搜索区设置</font></a></td><td></td><td>   <a "
      "event=searchcols><image index=0 style=g hotstyle=l></a></td><td <font size=12pt></font></td><td>  "
      "</td><td <font size=16pt></font></td></tr>";
  return "<table border=0>" + rows + "</table>";
}

std::string ExportAllStatement(const std::vector<std::pair<std::string, std::string>>& columns,
                               std::string_view query, std::string_view ordering, std::string_view file_name) {
  // Both lists grow in the same loop step, because the union matches the orders to the caption row
  // by position alone. A key that is skipped must lose its caption too.
  std::string keys;
  std::string captions;
  for (const auto& [key, caption] : columns) {
    // "ID" is skipped here and appended once after the loop; named twice, it would make the
    // derived table m fail with a duplicate column name.
    if (!IsColumnName(key) || key == "ID") continue;
    keys += (key == "DWID" ? std::string("KHXM") : key) + ",";
    captions += "'" + EscapeSqlText(caption) + "',";
  }
  keys += "ID";
  captions += "'ID'";
  // The name ends up inside a quoted SQL literal, where MySQL takes a backslash as an escape
  // character.
  std::string name(file_name);
  std::replace(name.begin(), name.end(), '\\', '/');
  // The orders are the list's first 10,000 in the list's own order; each carries its place in that
  // order as a number, since the union with the caption row turns every column, the ID too, into text.
  // The caption row takes place 0 and so comes first.
  return "select " + keys + " from( (select " + keys + ",row_number() over (" + std::string(ordering) +
         ") as vz_place from wxsj " + ExportConditions(query) + std::string(ordering) +
         " limit 0,10000) union all select " + captions + ",0) m order by m.vz_place INTO OUTFILE 'intofiles" +
         name + "' CHARACTER SET gbk";
}

std::string ExportConditions(std::string_view query) {
  // The lowered copy serves the search only. Lowering byte by byte keeps the length, so the
  // position found also fits the original, from which the result is cut with the case of its
  // values intact. Joins before the "where" fall away: "select * from wxsj left join x on a=b
  // where (KID='1')" gives "where (KID='1')".
  std::string lower(query);
  for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  const std::size_t where = lower.rfind("where");
  return where == std::string::npos ? std::string() : std::string(query.substr(where));
}

// ---- the template menu

std::string OrderListController::BuildTemplateMenu() const {
  // The templates are read again each time the menu is built, so one added or deleted since shows
  // correctly. The ini key ends in kind_, which gives each kind of list its own current template.
  const RowSet templates = GetTableGateway().ListConfigRows(" where BH = 'rp_templet_setting'");
  return TemplateMenuHtml(templates, IniText("列调整模板", "维修模板" + kind_));
}

// The menu's two pictures: 0 edit, 1 delete.
static const ui::ImageList& TemplateMenuIcons() {
  // Built on the first call and kept, so that call must come after QApplication exists. The order
  // of the two Add calls sets the picture numbers; without a style the list stays empty.
  static const ui::ImageList icons = [] {
    ui::ImageList list;
    QStyle* style = QApplication::style();
    if (!style) return list;
    list.Add(style->standardIcon(QStyle::SP_FileDialogDetailedView).pixmap(16, 16));
    list.Add(style->standardIcon(QStyle::SP_DialogDiscardButton).pixmap(16, 16));
    return list;
  }();
  return icons;
}

void OrderListController::ShowTemplateMenu() {
  if (!IsOpen() || !controls_.balloon) return;
  controls_.balloon->SetImageList(TemplateMenuIcons());
  controls_.balloon->ShowAtCursor(Q(BuildTemplateMenu()));
}

// An empty ID, as from the default row or an editor left without a result, and a row without a
// name both leave the current template as it was and start no search.
void OrderListController::ApplyTemplateChoice(std::string_view id_text) {
  const std::string id = PositiveId(id_text);
  if (id.empty()) return;
  const Row row = GetTableGateway().FindConfigRow(" where ID ='" + id + "'");
  if (row.Get("MC").empty()) return;
  (void)SysIni().Write("列调整模板", "维修模板" + kind_, row.Get("MC"));
  // The search comes after the ini write, so the new choice is already stored when it runs.
  Search();
}

// The window parameters work in both directions: the key goes in through g_layoutEditorKey, and
// the ID of the edited row is read back from the same parameter once OpenMenuWindow returns. The
// mode is "lpzadd", a row's ID text or empty.
std::string OrderListController::EditLayout(std::string_view row, std::string_view key) {
  SetWindowParam("g_layoutEditorKey", key);
  SetWindowParam("g_layoutEditorMode", row);
  (void)OpenMenuWindow("调整");
  return PositiveId(WindowParam("g_layoutEditorKey"));
}

// The last branch takes whatever text is left as the key of a date field and stores it. A new menu
// event therefore needs its own branch above it, or it would be saved as the date to search by.
void OrderListController::HandleListMenu(std::string_view text) {
  if (!IsOpen()) return;
  if (controls_.balloon) controls_.balloon->Hide();
  if (text == "lpz") {
    OpenListSettings();
  } else if (text.starts_with("lpzmb_")) {
    ApplyTemplateChoice(text.substr(6));
  } else if (text == "searchcol") {
    if (EditLayout("", "rp_search_setting").empty()) return;
    const Row row = GetTableGateway().FindConfigRow(" where BH ='rp_search_setting'");
    // Checked before the panel is touched, so a failed read leaves the search fields as they
    // stand.
    if (!Session().data_service().GetLastError().empty()) return;
    FieldPanel& panel = *advanced_search_panel_;
    panel.LoadFields(row.Get("SZ"), "H", 0, 1);
    // Counted downwards because a removal moves the later fields up by one: with fields 3 and 4
    // both to go, counting upwards would remove 3 and then step over the old 4.
    for (int index = panel.GetFieldCount(); index >= 1; --index) {
      const std::string key = panel.GetFieldKey(index);
      if (key == "RQ" || key == "PGRQ" || key == "WGRQ" || key == "FJRQ" || key == "HHZT")
        panel.RemoveField(index);
    }
    panel.Layout();
    Layout();
  } else if (text == "lpzadd") {
    // Adding and editing end alike: the template whose ID comes back becomes the current one and
    // the list is searched again.
    ApplyTemplateChoice(EditLayout("lpzadd", "rp_templet_setting"));
  } else if (text.starts_with("edit:")) {
    ApplyTemplateChoice(EditLayout(text.substr(5), "rp_templet_setting"));
  } else if (text.starts_with("del:")) {
    const std::string id = PositiveId(text.substr(4));
    if (id.empty()) {
      ui::MessageBox(QStringLiteral("没有获取到删除信息ID"), ui::kButtonsOk, QString(),
                     controls_.list_window);
      return;
    }
    if (ui::MessageBox(QStringLiteral("确定要删除当前模板信息吗？"), ui::kButtonsYesNo, QString(),
                       controls_.list_window) != ui::kAnswerYes) {
      return;
    }
    (void)GetTableGateway().DeleteConfigRowById(id);
    const std::string error = Session().data_service().GetLastError();
    if (!error.empty()) ui::MessageBox(Q(error), ui::kButtonsOk, QString(), controls_.list_window);
  } else if (text == "searchcols") {
    const std::optional<QString> answer =
        ui::InputBox(QStringLiteral("输入0：按设置的宽度值接顺序显示\r\n\r\n大于0：按输入数值平分列后显示"),
                     QStringLiteral("单据头排列"), QString(), controls_.list_window);
    if (!answer) return;
    // Cancelling the input box ends silently above; an answer that is no whole number gets a
    // message and changes nothing.
    const std::optional<long long> whole = WholeTypedInteger(answer->toStdString());
    if (!whole) {
      ui::MessageBox(Q(NotANumberText(kHeadColumnsField)), ui::kButtonsOk, QString(), controls_.list_window);
      return;
    }
    // Capped before the cast to int below: 5000000000 becomes 1000. Negative numbers pass through
    // the cap and are refused next.
    const long long columns = std::min<long long>(*whole, 1000);
    if (columns < 0) {
      ui::MessageBox(QStringLiteral("输入数值不能小于 0 "), ui::kButtonsOk, QString(), controls_.list_window);
      return;
    }
    (void)SysIni().Write("维修检测", "搜索区排列方式", std::to_string(columns));
    advanced_search_panel_->SetColumnCount(static_cast<int>(columns));
    advanced_search_panel_->Layout();
    Layout();
  } else if (text == "dcbb") {
    ExportShownPage();
  } else if (text == "dcqb") {
    ExportAllOrders();
  } else if (text.starts_with("wxmx_")) {
    // The parts panel's line steps; a declined step says nothing.
    const std::string answer = SaveOrderParts(text);
    // SaveOrderParts answers with an empty text after a finished step and also for a link it does
    // not know, so neither shows a box.
    if (!answer.empty() && answer != kPartStepDeclinedText) {
      ui::MessageBox(Q(answer), ui::kButtonsOk, QString(), controls_.list_window);
    }
  } else if (!text.empty()) {
    const std::string key(text);
    const std::string caption = GetDateFieldCaption(key);
    (void)SysIni().Write("查询日期", "维修查询日期", key);
    (void)SysIni().Write("查询日期", "维修查询日期名称", caption);
    if (date_box_) date_box_->setText(Q(caption));
  }
}

// ---- export of every order of the search

void OrderListController::ExportAllOrders() {
  // Both dialogs come before the first request, so declining the question or the file name costs
  // the server nothing.
  if (!IsOpen()) return;
  QWidget* owner = controls_.list_window;
  if (ui::MessageBox(
          QStringLiteral(
              "此功能会大量消耗系统资源，请尽量减少搜索出的数量。当前最多导出1万条数据，是否继续导出？"),
          ui::kButtonsYesNo, QString(), owner) != ui::kAnswerYes) {
    return;
  }
  std::optional<QString> target =
      ui::SaveFileDialog(QStringLiteral("导出"), QStringLiteral("Excel 文件|*.xlsx"), QString(), Owner());
  if (!target || target->isEmpty()) return;
  // "orders" becomes "orders.xlsx", while a name with a suffix of its own is kept as typed.
  if (QFileInfo(*target).suffix().isEmpty()) *target += QStringLiteral(".xlsx");
  std::vector<std::pair<std::string, std::string>> columns;
  for (int i = 1; i <= column_descriptors_.GetCount(); ++i) {
    const Row column = column_descriptors_.GetItem(i);
    columns.emplace_back(column.Get("LM"), column.Get("SZMC"));
  }
  // The number only makes the server's file name differ from one export to the next; a steady
  // clock does not step back when the computer's time is changed.
  const auto millis = std::chrono::duration_cast<std::chrono::milliseconds>(
                          std::chrono::steady_clock::now().time_since_epoch())
                          .count();
  const std::string query = BuildQuery();
  const std::string sql = ExportAllStatement(columns, query, ListOrdering(), std::to_string(millis) + ".xls");
  // "&" ends a request field: the statement would arrive cut short.
  if (sql.find('&') != std::string::npos) {
    ui::MessageBox(QStringLiteral("导出失败"), ui::kButtonsOk, QString(), owner);
    return;
  }
  ShowBusyIndicator(Owner());
  DataService& data = Session().data_service();
  const std::string reply = data.CallService("intofiles", "sql=" + sql);
  // The error is read straight after the call, before another request can replace it, and the busy
  // indicator is taken down before a message box opens.
  const std::string error = data.GetLastError();
  HideBusyIndicator();
  if (!error.empty()) {
    ui::MessageBox(Q(error), ui::kButtonsOk, QString(), owner);
    return;
  }
  // The host answers the file the database server would write, a text with backslash escapes that a
  // spreadsheet does not read back (a line break splits the row, a backslash doubles, a phone "0731…"
  // turns into a number). Its values go into a workbook of text cells instead, as the list's export
  // writes them, without the orders' key.
  JsonObject answer;
  bool written = false;
  std::size_t orders = 0;
  std::string bytes;
  if (answer.Parse(reply) && TryDecodeBase64(answer.GetValue("data[0].img"), bytes)) {
    const std::vector<std::vector<std::string>> rows = ReadServerExportRows(bytes);
    // The first row holds the captions, so 3 rows are 2 orders. The test for no rows matters
    // because the size is unsigned and 0 - 1 would wrap to a huge count.
    orders = rows.empty() ? 0 : rows.size() - 1;
    written = SpreadsheetTransfer::WriteRows(rows, *target, nullptr).empty();
  }
  if (!written) {
    ui::MessageBox(QStringLiteral("导出失败"), ui::kButtonsOk, QString(), owner);
    return;
  }
  // How many the search found, so that an operator sees when the bound of 10,000 left orders out.
  const RowSet found = data.SelectRows("select count(*) as N from wxsj " + ExportConditions(query));
  // The workbook is already written here, so a failed count only shortens the message. With 12345
  // orders found it reads 10000 exported, 12345 found.
  const std::string total = found.GetCount() > 0 ? found.GetItem(1).Get("N") : std::string();
  std::string said = "导出成功！已导出 " + std::to_string(orders) + " 条";
  if (!total.empty()) said += "，共搜索到 " + total + " 条";
  said += "。";
  ui::MessageBox(Q(said), ui::kButtonsOk, QString(), owner);
}

}  // namespace vz
