// The editor's toolbar and side buttons, previous and next, printing and the balloon's links, the key
// and double-click handlers of the panels' edit boxes and the send-date box, the head's column count,
// the window's layout, the side tabs and the pictures.
#include <QAction>
#include <QCheckBox>
#include <QCursor>
#include <QFrame>
#include <QGuiApplication>
#include <QIcon>
#include <QImage>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QTabBar>
#include <QTabWidget>

#include "client/data/data_service.h"
#include "client/data/system_settings.h"
#include "client/documents/document_pictures.h"
#include "client/documents/document_service.h"
#include "client/documents/part_lines.h"
#include "client/documents/table_gateway.h"
#include "client/documents/text_sizes.h"
#include "client/documents/typed_numbers.h"
#include "client/forms/field_panel.h"
#include "client/reports/document_printing.h"
#include "client/shell/busy_indicator.h"
#include "client/shell/date_texts.h"
#include "client/shell/desk_session.h"
#include "client/shell/lookup_combos.h"
#include "client/shell/message_window.h"
#include "client/shell/module_registry.h"
#include "client/shell/order_detail_params.h"
#include "client/shell/permission.h"
#include "client/shell/picture_dialog_controller.h"
#include "client/shell/picture_dialog_window.h"
#include "client/shell/picture_thumbnails.h"
#include "client/shell/quick_entry_menu.h"
#include "client/shell/toolbars.h"
#include "client/workorders/clipboard_capture_window.h"
#include "client/workorders/work_order_tools.h"
#include "client/workorders/work_order_window.h"
#include "common/ini_file.h"
#include "common/text.h"
#include "platform/ui/canvas.h"
#include "platform/ui/controls.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/grid.h"
#include "platform/ui/hypertext.h"
#include "platform/ui/qt_strings.h"
#include "platform/ui/tree_view.h"

namespace vz {

namespace {

// Built anew from the session's path at each call, so no handler holds an ini object between
// events. The print template choice, the print-with-save mark, the price kind and the head's
// column count all go through it.
IniFile SysIni() {
  return IniFile(Session().sys_ini_path().string());
}

// A key handler hooked to an edit box: a refused key never reaches it.
template <typename Handler>
void HookKeys(QLineEdit* edit_box, Handler handler) {
  // The two sides answer in opposite senses: a handler returns true to let the key through, while
  // the event hook returns true to swallow the event, hence the negation. A new key handler must
  // keep to the first sense.
  ui::OnEvent(edit_box, QEvent::KeyPress,
              [handler](QEvent* event) { return !handler(*static_cast<QKeyEvent*>(event)); });
}

// A window opened by its menu-only entry with the given parameters and tag (the entry's own when
// empty).
void OpenEntryWith(std::string_view item, std::vector<std::pair<std::string_view, std::string_view>> params,
                   std::string_view tag = {}, bool module = false) {
  // Callers pass a window title with module left false, or a numeric code such as "7002" with
  // module true. An entry that is not found opens nothing and tells nobody. The parameters are
  // views, so the strings behind them must live at least until this call returns.
  const ModuleEntry* entry = FindModule(item, !module);
  if (!entry) return;
  // The changes go into a copy, so the order id or tag of one opening does not stay in the
  // registry's entry for the next opener.
  ModuleEntry opened = *entry;
  // The list replaces the entry's own parameters as a whole and is not merged with them, so a
  // caller that passes one parameter must pass all that the window needs.
  if (!params.empty()) opened.params = std::move(params);
  if (!tag.empty()) opened.tag = tag;
  OpenEntry(opened);
}

// Item data marking the add entry of the picture list, where the other items carry their picture's
// number. A click on that entry does nothing; a double click asks for a file to upload.
constexpr int kAddPictureData = -10;

}  // namespace

// Builds the strips, hooks the handlers and then runs the first fill, layout and button states by
// hand. That order matters: the layout reads the side strip's width, and the button states need
// the buttons to exist.
void WorkOrderWindow::ConnectToolsHandlers() {
  // The document toolbar and the side buttons, copies of the template button tagged with their keys.
  BuildToolbarFromLayout(*save_canvas_, toolbar_buttons_, *save_button_, "djdh", Session().layouts(),
                         &ToolbarIcons());
  // The template itself goes out of sight but has to stay alive, since the side strip is copied
  // from it as well.
  save_button_->hide();
  // back() must not be called on an empty vector, and a QPointer turns null when its button is
  // gone, so both are tested.
  if (!toolbar_buttons_.empty() && toolbar_buttons_.back()) toolbar_buttons_.back()->hide();
  BuildToolbarFromLayout(*nav_canvas_, nav_buttons_, *save_button_, "wxdjdh", Session().layouts(),
                         &ToolbarIcons());
  // Lines the side buttons up from the left with a gap of 4. Buttons 50 and 60 wide land at 0 and
  // 54 and leave x at 118, which becomes the strip's width. OnSizeChanged uses that width to set
  // the strip against the window's right edge.
  int x = 0;
  for (const QPointer<ui::Button>& button : nav_buttons_) {
    if (!button) continue;
    button->move(x, 2);
    button->show();
    x += button->width() + 4;
  }
  nav_canvas_->resize(x, nav_canvas_->height());
  // Both strips share one click handler, and the tag decides the action. The tag is read when the
  // click comes, so a button retagged later acts by its new key.
  for (const auto* strip : {&toolbar_buttons_, &nav_buttons_}) {
    for (const QPointer<ui::Button>& button : *strip) {
      if (!button) continue;
      ui::Button* clicked = button;
      connect(clicked, &QPushButton::clicked, this,
              [this, clicked] { OnToolbarClicked(S(ui::Tag(clicked))); });
    }
  }
  connect(balloon_, &ui::BalloonTip::LinkClicked, this,
          [this](const QString& link) { OnBalloonLinkClicked(S(link)); });

  HookKeys(head_edit_, [this](const QKeyEvent& key) { return OnHeadEditKey(key); });
  HookKeys(foot_edit_, [this](const QKeyEvent& key) { return OnFeedbackEditKey(key); });
  HookKeys(send_date_, [this](const QKeyEvent& key) { return OnSendDateKey(key); });
  // False lets the box handle the double click as well, after the completion date has been
  // stamped. The send-date box below answers true instead, so its own word selection does not run
  // over the new text.
  ui::OnEvent(foot_edit_, QEvent::MouseButtonDblClick, [this](QEvent*) {
    OnFeedbackEditDoubleClick();
    return false;
  });
  ui::OnEvent(send_date_, QEvent::MouseButtonDblClick, [this](QEvent*) {
    OnSendDateDoubleClick();
    return true;
  });
  // A window that is closing (its children losing focus as they go) applies no status.
  ui::OnEvent(send_date_, QEvent::FocusOut, [this](QEvent*) {
    if (!IsFinished()) OnSendDateLostFocus();
    return false;
  });
  // Linked by position, not by caption: whichever action stands first in this menu opens the
  // column count prompt. An action inserted before it would take over the handler.
  if (auto* menu = Find<QMenu>(QStringLiteral("单据")); menu && !menu->actions().isEmpty()) {
    connect(menu->actions().first(), &QAction::triggered, this, [this] { OnHeaderColumnsMenu(); });
  }

  // The side tabs' pages share the list beside the technicians; only their strip shows.
  staff_list_->show();
  staff_list_->setRootIsDecorated(false);
  side_tabs_->resize(side_tabs_->width(), side_tabs_->tabBar()->sizeHint().height() + 2);
  connect(side_tabs_, &QTabWidget::currentChanged, this, [this](int) { OnSideTabChanged(); });
  picture_list_->setViewMode(QListView::IconMode);
  picture_list_->setIconSize(QSize(64, 64));
  picture_list_->setResizeMode(QListView::Adjust);
  connect(picture_list_, &QListWidget::itemClicked, this,
          [this](QListWidgetItem* item) { OnPictureClick(picture_list_->row(item)); });
  connect(picture_list_, &QListWidget::itemDoubleClicked, this,
          [this](QListWidgetItem* item) { OnPictureDoubleClick(picture_list_->row(item)); });
  // The pictures are read on the first showing of their tab.
  connect(feedback_tabs_, &QTabWidget::currentChanged, this, [this](int index) {
    // The tag "1" says that the pictures of the order now shown have been read, so going back and
    // forth between the tabs does not read them again. AfterLoadTools clears it for another order.
    // Index 7 is tested there too, so moving the tab means changing both places.
    if (index == 7 && ui::Tag(picture_list_) != QStringLiteral("1")) {
      FillPictureList();
      ui::SetTag(picture_list_, QStringLiteral("1"));
    }
  });

  // currentChanged fires only on a change of tab, so the tab that is current at the start has to
  // be filled by hand.
  OnSideTabChanged();
  // From here on OnResize lays the window out. Resizes that came earlier were passed over, and the
  // call below makes up for them.
  laid_out_ = true;
  OnSizeChanged();
  AfterLoadTools();
}

// Brings the pictures, the buttons and the read-only fields in line with the order now shown.
// lock_ must already hold that order's state, because the buttons are enabled from it.
void WorkOrderWindow::AfterLoadTools() {
  // The pictures belong to the order shown: read again now when their tab shows, else on its next
  // showing.
  if (feedback_tabs_->currentIndex() == 7) {
    FillPictureList();
    ui::SetTag(picture_list_, QStringLiteral("1"));
  } else {
    ui::SetTag(picture_list_, QString());
  }

  // An audited order keeps only the log, SMS and repair-assistant side buttons; the audit button
  // follows the audit right and state. The other toolbar buttons stay usable.
  for (const QPointer<ui::Button>& button : nav_buttons_) {
    if (!button) continue;
    const QString key = ui::Tag(button);
    button->setEnabled(!lock_.audited || key == QStringLiteral("djrz") || key == QStringLiteral("fsdx") ||
                       key == QStringLiteral("wxzl"));
  }
  for (const QPointer<ui::Button>& button : toolbar_buttons_) {
    if (button) button->setEnabled(ui::Tag(button) != QStringLiteral("sh") || lock_.audit_allowed);
  }
  // The charge fields the totals compute stay read-only after a load unlocked the panels.
  if (WorkOrderGlobals().charge_in_feedback == 1) {
    foot_panel_->SetFieldReadOnly(foot_panel_->FindField("JCF"), 1);
  } else {
    finance_panel_->SetFieldReadOnly(finance_panel_->FindField("HJJE"), 1);
  }
}

// ---- toolbar

void WorkOrderWindow::ShowBalloonAtMouse(std::string_view text) {
  balloon_->ShowAtCursor(Q(text));
}

// One chain of keys for both strips; a key that matches no branch does nothing. The order shown is
// passed between the methods through the shared state's id, not as an argument.
void WorkOrderWindow::OnToolbarClicked(const std::string& key) {
  WorkOrderState& state = WorkOrderGlobals();
  // id is the parsed number written back as text and stays empty for an order not stored yet.
  // Branches that need a stored order test saved first.
  const bool saved = PositiveId(state.id) > 0;
  const std::string id = saved ? std::to_string(PositiveId(state.id)) : std::string();
  const auto pop_up = [this](const char* menu) {
    if (auto* found = Find<QMenu>(Q(menu))) found->popup(QCursor::pos());
  };
  // A new order and another stored order take the rights the router asks for opening them.
  // Leaving the record asks first when it holds edits not saved yet, as closing the tab does.
  if (key == "xz") {
    // The right is asked before the question about unsaved edits, so an operator who may not go on
    // is not made to decide about them. Both come before the id is cleared: after that the window
    // no longer knows which order it showed.
    if (!MayDo(Action::kNewWorkOrder)) return;
    if (!MayLeaveRecord()) return;
    state.id.clear();
    LoadWorkOrder();
  } else if (key == "pre" || key == "next") {
    // The same two questions as for a new order, but with the editing right, because the neighbour
    // opens in this same window.
    if (!MayDo(Action::kEditWorkOrder)) return;
    if (!MayLeaveRecord()) return;
    ShowNeighbourOrder(key == "pre" ? -1 : 1);
  } else if (key == "print") {
    PrintOrder("");
  } else if (key == "print_xl2") {
    BuildHtmlIconMenu(*balloon_, PrintListItemsNow(), 1, 0, 0, font(), false);
  } else if (key == "save") {
    SaveWorkOrder();
  } else if (key == "sh") {
    OnAuditSelected();
  } else if (key == "save_xl3") {
    pop_up("保存");
  } else if (key == "sh_xl4") {
    pop_up("审核");
  } else if (key == "sz") {
    pop_up("单据");
  } else if (key == "khhf") {
    // Without a stored order the click is passed over silently; there is no balloon as in the
    // branches below.
    if (saved) OpenEntryWith("信息回访", {{"g_followUpOrderParam", id}});
  } else if (key == "khbj") {
    const std::string customer = head_row_.Get("DWID");
    if (PositiveId(customer) <= 0 || !saved) {
      ShowBalloonAtMouse(kTypedCustomerText);
      return;
    }
    const std::string partner_id = std::to_string(PositiveId(customer));
    // Only a save in the editor opened now counts: a refused opening leaves no earlier mark behind.
    SetWindowParam("g_partnerEditSavedParam", "");
    // The order's customer, never a manufacturer, whatever an earlier opener left in the flag.
    OpenEntryWith("单位信息编辑",
                  {{"g_partnerEditIdParam", partner_id},
                   {"g_partnerEditSavedParam", ""},
                   {"g_partnerEditManufacturerFlag", "0"}},
                  "修改");
    // Leaving the editor without a save ends here, and the order keeps the customer fields it had.
    // After a save the mark is cleared at once so that it counts for this opening only.
    if (WindowParam("g_partnerEditSavedParam") != "1") return;
    SetWindowParam("g_partnerEditSavedParam", "");
    Row partner = GetTableGateway().GetPartnerById(partner_id);
    // Copied into the order's head, not typed: cut to the head's columns.
    for (const auto& [column, head_key] :
         {std::pair{"MC", "KHXM"}, {"LXR", "YZBM"}, {"GDDH", "GDDH"}, {"YDDH", "YDDH"}, {"LXDZ", "LXDZ"}})
      partner.Set(column, CutToColumn("wxsj", head_key, partner.Get(column)));
    // A partner that cannot be read leaves the order untouched; only the data service's last error
    // is shown, further down.
    if (partner.GetID() > 0) {
      WorkOrderToolsController tools(Session().data_service(), *documents_);
      // Written over the customer fields as the window read them stored: another desk's change to them
      // meanwhile refuses the write-back.
      const bool read_as_stored = loaded_head_.GetID() == PositiveId(id);
      if (const std::string refused =
              tools.UpdateOrderFromPartner(partner, read_as_stored ? loaded_head_ : saved_row_);
          !refused.empty()) {
        ui::MessageBox(Q(refused));
        return;
      }
      // Panel fields are counted from 1. The DWID field gets the partner's MC here, not an id: its
      // value is the text shown, while RepriceRow reads the id from the field's data.
      for (int i = 1; i <= head_panel_->GetFieldCount(); ++i) {
        const std::string field_key = head_panel_->GetFieldKey(i);
        if (field_key == "KHXM" || field_key == "DWID") {
          head_panel_->SetFieldValue(i, partner.Get("MC"));
        } else if (field_key == "YZBM") {
          head_panel_->SetFieldValue(i, partner.Get("LXR"));
        } else if (field_key == "GDDH" || field_key == "YDDH" || field_key == "LXDZ") {
          head_panel_->SetFieldValue(i, partner.Get(field_key));
        }
      }
      // Stored: what the order holds as loaded and saved takes them too, so they count as neither the
      // operator's unsaved edits nor a change made elsewhere.
      for (Row* row : {&head_row_, &saved_row_}) {
        row->Set("KHXM", partner.Get("MC"));
        row->Set("YZBM", partner.Get("LXR"));
        for (const char* field_key : {"GDDH", "YDDH", "LXDZ"}) row->Set(field_key, partner.Get(field_key));
      }
      TakeOwnWrite();
    }
    if (const std::string error = Session().data_service().GetLastError(); !error.empty()) {
      ui::MessageBox(Q(error));
    }
  } else if (key == "tpgl") {
    if (!saved) {
      ShowBalloonAtMouse(kPictureNeedsSaveText);
      return;
    }
    // The 0 names no particular picture. OnPictureClick passes the clicked item's number in the
    // same place.
    OpenPictureWindow(PictureRequest{id, 1, 0}, this, false);
  } else if (key == "khlxk") {
    if (!saved) {
      ShowBalloonAtMouse(kCardNeedsSaveText);
      return;
    }
    OpenEntryWith("客户联系卡 - 编辑", {{"g_contactCardIdParam", ""}, {"g_contactCardOrderParam", id}});
    // Either way the cards are read again after the card window. Setting the index to 0 from
    // another tab fires currentChanged, which fills the list; when tab 0 is already current no
    // signal comes, so the fill is called directly.
    if (side_tabs_->currentIndex() != 0) {
      side_tabs_->setCurrentIndex(0);
    } else {
      OnSideTabChanged();
    }
  } else if (key == "fsdx") {
    if (!CheckPermission("7002", true)) return;
    OpenEntryWith("7002", {{"g_smsRecordParam", ""}, {"g_smsOrderParam", id}}, "新增", true);
  } else if (key == "wxzl") {
    OpenMenuWindow("维修资料管理");
  } else if (key == "djrz") {
    // The right is asked before the test for a stored order, so an operator without it does not
    // get the hint to save first.
    if (!CheckPermission("1171", true)) return;
    if (!saved) {
      ShowBalloonAtMouse(kLogNeedsSaveText);
      return;
    }
    OpenEntryWith("1171", {{"g_operationLogDocumentParam", id}}, {}, true);
  } else if (key == "lz") {
    OpenClipboardCaptureWindow(*this);
  }
}

// direction is -1 for the previous order and 1 for the next, searched within the current
// navigation filter. The shared id changes only once a neighbour is found, so at either end the
// message appears and the order shown stays as it is.
void WorkOrderWindow::ShowNeighbourOrder(int direction) {
  WorkOrderState& state = WorkOrderGlobals();
  WorkOrderToolsController tools(Session().data_service(), *documents_);
  const Row found = tools.NeighbourOrder(state.navigation_filter, state.id, direction);
  if (found.GetID() <= 0) {
    ShowMessageBox(Q(direction < 0 ? kFirstOrderText : kLastOrderText));
    return;
  }
  state.id = found.Get("ID");
  LoadWorkOrder();
}

// ---- printing

std::string WorkOrderWindow::PrintKeyNow() const {
  // A kind row without an id, as when none is loaded, counts as the ordinary work order kind. The
  // key joins that kind with the install flag, so the print habits in sys.ini are kept apart for
  // each combination. Reading and writing must use the same key, or a stored habit is not found
  // again.
  const std::string kind_id =
      kind_row_.Get("ID").empty() ? std::string(kWorkOrderKindId) : kind_row_.Get("ID");
  return PrintKey(WorkOrderGlobals().install_flag, kind_id);
}

std::vector<std::string> WorkOrderWindow::PrintListItemsNow() const {
  const IniFile ini = SysIni();
  const std::string print_key = PrintKeyNow();
  return PrintListItems(print_templates_, ini.Read(kPrintChoiceSection, print_key),
                        ini.Read(kPrintSaveSection, print_key) == "真");
}

// template_id is empty when the toolbar prints and a template's number when a balloon link does.
// Both ways pass the same right and the same save before printing.
void WorkOrderWindow::PrintOrder(const std::string& template_id) {
  // Every print of the order (the toolbar, the template list, print-with-save) takes the kind's print
  // right, before anything is saved.
  const std::string kind_id =
      kind_row_.Get("ID").empty() ? std::string(kWorkOrderKindId) : kind_row_.Get("ID");
  if (!CheckPermission(KindRight(kind_id, KindAction::kPrint), true)) return;
  WorkOrderState& state = WorkOrderGlobals();
  const IniFile ini = SysIni();
  const std::string print_key = PrintKeyNow();
  // Print-with-save needs the mark for this print key, and an order whose audit state is "3" is
  // printed as stored, without a save.
  if (ini.Read(kPrintSaveSection, print_key) == "真" && state.audit_state != "3") {
    ShowBusyIndicator(this);
    const std::string result = SaveOrder();
    HideBusyIndicator();
    // An empty result means saved. "取消" is the operator's own cancel and ends quietly, other texts
    // are shown, and in both cases nothing is printed.
    if (!result.empty()) {
      if (result != "取消") ShowMessageBox(Q(result));
      return;
    }
  }
  // state is a reference, so the id is read after the save: the one SaveOrder left there is
  // printed, not the one from before it.
  PrintCurrentDocument(template_id, print_key, state.id, print_templates_, this);
}

// ---- balloon links

void WorkOrderWindow::RepriceRow(int row, const std::string& price_kind) {
  int price_column = -1;
  // Item j of the column rows describes grid column j, and the one whose LM is DJ is the price
  // column. Column 0 has no item, and -1 means the grid shows no price.
  for (int j = 1; j <= part_grid_rows_.GetCount(); ++j) {
    if (part_grid_rows_.GetItem(j).Get("LM") == "DJ") price_column = j;
  }
  // Row 0 is the heading and the current row may be none at all, so this test also covers a link
  // clicked with no part selected.
  if (price_column < 0 || row < 1 || row >= part_grid_->RowCount()) return;
  // A field the head panel lacks gives an empty text, since field numbers start at 1.
  const auto head_data = [this](const char* key) {
    const int field = head_panel_->FindField(key);
    return field > 0 ? head_panel_->GetFieldData(field) : std::string();
  };
  PriceContext context;
  context.partner_id = head_data("DWID");
  // The part's id stands in the grid's last column. A column appended after it would break the
  // price lookup.
  context.part_id = S(part_grid_->Text(row, part_grid_->ColumnCount() - 1));
  context.kind_id = "1";
  context.warehouse_id = head_data("KFID");
  const IniFile ini = SysIni();
  part_grid_->SetText(row, price_column, Q(GetSmartUnitPrice(*documents_, price_kind, context, &ini)));
}

// The order of the tests matters. Fixed links and prefixes come first, then whole numbers as print
// templates, and whatever is left over is taken as a price kind and written to sys.ini. A new kind
// of link must therefore be tested before the last branch.
void WorkOrderWindow::OnBalloonLinkClicked(const std::string& link) {
  balloon_->Hide();
  const auto set_current = [](ui::Grid& grid, int column, const std::string& text) {
    const int row = grid.CurrentRow();
    if (row < 1 || row >= grid.RowCount() || column < 0) return;
    grid.SetText(row, column, Q(text));
  };
  const auto selected_order = [this]() -> std::string {
    // The item's value is an order id only while the list shows the order history. On the other
    // side tabs it is the id of a contact card or a missing part, so the links that use it belong
    // to the history list.
    const int current = staff_list_->Current();
    return current < 0 ? std::string() : S(staff_list_->Value(current).toString());
  };
  if (link == kPrintSaveLink) {
    const IniFile ini = SysIni();
    const std::string print_key = PrintKeyNow();
    // A habit: a sys.ini that cannot be written costs only the habit.
    static_cast<void>(
        ini.Write(kPrintSaveSection, print_key, ini.Read(kPrintSaveSection, print_key) == "真" ? "" : "真"));
  } else if (link.starts_with("fwf_")) {
    // The prefixes are four bytes long, so "fwf_35" writes 35. The service grid takes it in its
    // fixed column 3, the part and fee grids in the column the cursor is in.
    set_current(*service_grid_, 3, link.substr(4));
  } else if (link.starts_with("clf_")) {
    set_current(*part_grid_, part_grid_->CurrentColumn(), link.substr(4));
  } else if (link.starts_with("qtf_")) {
    set_current(*fee_grid_, fee_grid_->CurrentColumn(), link.substr(4));
  } else if (link == "填写接机信息" || link == "填写客户信息") {
    const std::string order = selected_order();
    // A fill the operator asks for reaches only the fields typing could change (the right to register
    // intake, the completion lock).
    if (PositiveId(order) > 0) CopyOrderFieldsToHead(order, link == "填写接机信息" ? 1 : 0, true);
  } else if (link == "显示详细信息") {
    OpenEntryWith(kOrderDetailEntry, {{kOrderDetailIdParam, selected_order()}});
  } else if (link == kDesignLink) {
    const std::string kind_id =
        kind_row_.Get("ID").empty() ? std::string(kWorkOrderKindId) : kind_row_.Get("ID");
    // The right's code is put together around the kind: kind 5 asks for "913507".
    if (!CheckPermission("913" + kind_id + "07", true)) return;
    const std::string remembered = SysIni().Read(kPrintChoiceSection, PrintKeyNow());
    // Without a remembered template the designer opens the kind's first.
    const bool remembered_one = PositiveId(remembered) > 0;
    // Exactly one of the two parameters is filled: the remembered template's id, or else the kind.
    OpenEntryWith(kPrintTemplateDesignerEntry, {{kPrintTemplateIdParam, remembered_one ? remembered : ""},
                                                {kPrintTemplateKindParam, remembered_one ? "" : kind_id}});
  } else if (PositiveId(link) > 0 && std::to_string(PositiveId(link)) == link) {
    PrintOrder(link);
  } else if (link == kRefreshPricesLink) {
    for (int row = 1; row < part_grid_->RowCount(); ++row) RepriceRow(row, "");
    // The amounts and the order's totals follow the new prices, as after a typed price.
    RecalculateWorkOrderTotals();
  } else if (!link.empty()) {
    RepriceRow(part_grid_->CurrentRow(), link);
    static_cast<void>(SysIni().Write(kPriceKindSection, "1", link));
    RecalculateWorkOrderTotals();
  }
}

// ---- typing

bool WorkOrderWindow::OnHeadEditKey(const QKeyEvent& key_event) {
  // Returns true to let the key reach the box. Enter is handled at once and starts no timer; other
  // accepted keys set typed_panel_ to 1 and start a wait of 300, so the work for typed text
  // follows a pause in the typing.
  const int active = head_panel_->GetActiveFieldIndex();
  if (VirtualKeyCode(key_event.key()) == 13) {
    const std::string key = head_panel_->GetFieldKey(active);
    if (active > 0 && (key == "GDDH" || key == "YDDH" || key == "JH1")) {
      // The history search runs before the field lookup and may switch the side tab, which hides
      // this edit box. The text is taken from the box before each of the two calls.
      SearchOrderHistory(active, key, S(head_edit_->text()));
    }
    (void)OpenFieldLookup(*head_panel_, S(head_edit_->text()), 13, head_edit_, "", Session().data_service());
    FillContactsOfPickedCustomer();
    return true;
  }
  typed_panel_ = 1;
  if (active < 1) return true;
  if (IsDateInputType(head_panel_->GetFieldInputType(active))) {
    const std::string key = head_panel_->GetFieldKey(active);
    // With the date lock on, date fields refuse each key that does not move on to the next field,
    // except in YYRQ and GJRQ. The feedback panel has no such exceptions. The lock is tested
    // before the check of the key itself.
    if (Session().settings().GetOrderDateLocked() == "真" && key != "YYRQ" && key != "GJRQ" &&
        !IsMoveOnKey(key_event)) {
      return false;
    }
    if (RefuseDateBoxKey(*head_edit_, key_event, true)) return false;
  }
  timer_->SetPeriod(300);
  return true;
}

// Works like the head's handler with the wait at 1000 and panel number 2. It also keeps the key of
// the field typed in, which Enter leaves unchanged because it returns earlier.
bool WorkOrderWindow::OnFeedbackEditKey(const QKeyEvent& key_event) {
  typed_panel_ = 2;
  if (VirtualKeyCode(key_event.key()) == 13) {
    const int active = foot_panel_->GetActiveFieldIndex();
    const std::string key = foot_panel_->GetFieldKey(active);
    // The repair-item lists offer the items of the order's brand or category and those tied to none.
    std::string condition;
    // Only these three fields get a condition. Brand and category are read from the head panel,
    // and a field missing there counts as empty; other fields are looked up without a restriction.
    if (key == "CLJG" || key == "WXCS" || key == "GZYY") {
      const int brand = head_panel_->FindField("DQPP");
      const int category = head_panel_->FindField("DQLB");
      condition = RepairItemCondition(Session().settings().GetLinkItemsToBrand() == "真",
                                      brand > 0 ? head_panel_->GetFieldData(brand) : "",
                                      Session().settings().GetLinkItemsToCategory() == "真",
                                      category > 0 ? head_panel_->GetFieldData(category) : "");
    }
    (void)OpenFieldLookup(*foot_panel_, S(foot_edit_->text()), 13, foot_edit_, condition,
                          Session().data_service());
    return true;
  }
  const int active = foot_panel_->GetActiveFieldIndex();
  if (active < 1) return true;
  typed_key_ = foot_panel_->GetFieldKey(active);
  if (IsDateInputType(foot_panel_->GetFieldInputType(active))) {
    if (Session().settings().GetOrderDateLocked() == "真" && !IsMoveOnKey(key_event)) return false;
    if (RefuseDateBoxKey(*foot_edit_, key_event, true)) return false;
  }
  // The period goes through 0 first so that the wait begins anew with this key, even when it
  // already stood at 1000.
  timer_->SetPeriod(0);
  timer_->SetPeriod(1000);
  return true;
}

// Acts only on the completion date field WGRQ. The edit box and the panel hold the text
// separately, so both are set, and the status is then applied from the value as the panel gives it
// back.
void WorkOrderWindow::OnFeedbackEditDoubleClick() {
  const int active = foot_panel_->GetActiveFieldIndex();
  if (active < 1 || foot_panel_->GetFieldKey(active) != "WGRQ") return;
  const std::string now = SessionStampText();
  foot_edit_->setText(Q(now));
  foot_panel_->SetFieldValue(active, now);
  ApplyStatusForDate("WGRQ", foot_panel_->GetFieldValue(active));
}

// Only puts the stamp into the box. The status follows when the box loses focus, through
// OnSendDateLostFocus, as it does for a typed date.
void WorkOrderWindow::OnSendDateDoubleClick() {
  send_date_->setText(Q(SessionStampText()));
}

void WorkOrderWindow::OnSendDateLostFocus() {
  ApplyStatusForDate("FJRQ", S(send_date_->text()));
}

bool WorkOrderWindow::OnSendDateKey(const QKeyEvent& key) {
  // Tab and Enter move on, locked or not. The lock is asked at every other key: it may have changed
  // since the window opened. A failed lookup leaves the lock off.
  if (IsMoveOnKey(key)) return true;
  std::string condition = "BH = '9997_05'";
  if (Session().data_service().LookupValue("sysinfo", "SZ", condition) == "真") return false;
  return !RefuseDateBoxKey(*send_date_, key);
}

void WorkOrderWindow::OnHeaderColumnsMenu() {
  const std::optional<QString> typed =
      ui::InputBox(QStringLiteral("输入0：按设置的宽度值接顺序显示\n\n大于0：按输入数值平分列后显示"),
                   QStringLiteral("单据头排列"), QString(), this);
  // No value means the prompt was cancelled, and nothing changes. That differs from a typed 0,
  // which is a valid choice of its own.
  if (!typed) return;
  if (!WholeTypedInteger(S(*typed))) {
    ShowMessageBox(Q(NotANumberText(kHeadColumnsField)));
    return;
  }
  const std::optional<int> columns = HeadColumnsFromText(S(*typed));
  if (!columns) {
    ShowMessageBox(Q(kNegativeColumnsText));
    return;
  }
  const std::string kind_id =
      kind_row_.Get("ID").empty() ? std::string(kWorkOrderKindId) : kind_row_.Get("ID");
  // A habit: a sys.ini that cannot be written costs only the habit.
  static_cast<void>(
      SysIni().Write(kHeadColumnsSection, PrintKey(WorkOrderGlobals().install_flag, kind_id), S(*typed)));
  head_panel_->SetColumnCount(*columns);
  // The parts below are placed from the head's bottom edge, so a new column count needs the whole
  // layout again, not just the head's.
  OnSizeChanged();
}

// ---- layout

void WorkOrderWindow::OnResize() {
  if (laid_out_) OnSizeChanged();
}

// Puts the check-fee box right of the JCF field. The field's rectangle comes as text in the order
// left, top, width, height: "100,20,80,22" places the box at 183, 20. A panel without that field,
// or a shorter text, leaves the box where it is.
void WorkOrderWindow::PlaceCheckFeeModeBox(FieldPanel& panel) {
  const int field = panel.FindField("JCF");
  if (field < 1) return;
  const QStringList cell = Q(panel.GetFieldRect(field)).split(QLatin1Char(','));
  if (cell.size() <= 3) return;
  check_fee_mode_->move(cell[0].toInt() + cell[2].toInt() + 3, cell[1].toInt());
}

// Goes from top to bottom, as each part takes its place from the one above. A panel's Layout has
// to run before its canvas height or field rectangles are used; moving a step up would place
// things by the previous layout.
void WorkOrderWindow::OnSizeChanged() {
  const int w = width();
  const int h = height();
  save_canvas_->resize(w, save_canvas_->height());
  head_canvas_->setGeometry(0, 41, w, head_canvas_->height());
  head_panel_->Layout();
  staff_frame_->setGeometry(0, head_canvas_->y() + head_canvas_->height() + 5, w, staff_frame_->height());
  staff_list_->setGeometry(staff_tabs_->x() + staff_tabs_->width() + 10, 0, w - staff_tabs_->width() - 20,
                           staff_list_->height());
  // The frame grows to hold the list but does not shrink again, since its present height is one
  // side of the comparison.
  staff_frame_->resize(w, std::max(staff_frame_->height(), staff_list_->y() + staff_list_->height()));
  const int tabs_top = staff_frame_->y() + staff_frame_->height() + 5;
  // The tabs take the height left over, but at least 120. With a window height of 400, a staff
  // frame of 150, a head of 120 and a toolbar of 40, only 80 would remain, so 120 is used and the
  // tabs run past the bottom edge.
  feedback_tabs_->setGeometry(
      0, tabs_top, w,
      std::max(120, h - staff_frame_->height() - head_canvas_->height() - save_canvas_->height() - 10));
  // The pages' own rectangle: the toolkit places a page below the tab strip, so page coordinates
  // start there.
  const int strip = feedback_tabs_->tabBar()->sizeHint().height();
  const int page_w = feedback_tabs_->width() - 4;
  const int page_h = feedback_tabs_->height() - strip - 4;
  foot_canvas_->setGeometry(0, 3, std::min(1110, page_w), foot_canvas_->height());
  foot_panel_->Layout();
  // The grid fills the page down to its frame, and the frame sits right beneath it. With a page
  // height of 400 and a frame of 30 the grid is 367 high from 3 on, and the frame starts at 370. A
  // page without the frame gives the grid the whole height.
  const auto place_grid = [&](ui::Grid* grid, const char* frame_name) {
    auto* frame = Find<QFrame>(Q(frame_name));
    const int frame_h = frame ? frame->height() : 0;
    grid->setGeometry(0, 3, page_w, page_h - 3 - frame_h);
    if (frame) frame->move(0, grid->y() + grid->height());
  };
  place_grid(service_grid_, "外形框服务");
  place_grid(part_grid_, "外形框配件");
  place_grid(fee_grid_, "外形框其它");
  param_grid_->setGeometry(0, 3, param_grid_->width(), page_h - 6);
  if (QWidget* picture_canvas = picture_list_->parentWidget())
    picture_canvas->setGeometry(0, 0, page_w, page_h);
  picture_list_->setGeometry(0, 3, page_w, page_h - 6);
  finance_canvas_->setGeometry(0, 3, page_w, page_h - 6);
  finance_panel_->Layout();
  // The side tabs lie over the top right of the feedback tabs, and the side strip over the
  // toolbar. Both are raised, or the wide widgets they overlap could cover them.
  side_tabs_->move(w - side_tabs_->width() - 10, feedback_tabs_->y() - 6);
  side_tabs_->raise();
  nav_canvas_->move(w - nav_canvas_->width(), 0);
  nav_canvas_->raise();
  auto* remark_label = Find<QLabel>(QStringLiteral("标签备注"));
  const int remark_top = foot_canvas_->y() + foot_canvas_->height() - 5;
  // The remark box takes what the page has left under the feedback fields, at least 40 high: a
  // page of 400 with fields of 200 gives 170, while a page of 250 would give 20 and gets 40.
  remark_->setGeometry(foot_canvas_->x() + (remark_label ? remark_label->width() : 40), remark_top, 660,
                       std::max(40, page_h - foot_canvas_->height() - 30));
  if (remark_label) remark_label->move(foot_canvas_->x() + 2, remark_->y());
  confirm_date_label_->move(remark_->x() + remark_->width() + 10,
                            foot_canvas_->y() + foot_canvas_->height() + 4);
  auto_commission_->move(confirm_date_label_->x(),
                         confirm_date_label_->y() + confirm_date_label_->height() + 4);
  // The box stands beside JCF in whichever panel carries the charge, and that field's rectangle
  // changes with the layout, so it is placed again each time, after both panels are laid out.
  if (WorkOrderGlobals().charge_in_feedback == 1) {
    PlaceCheckFeeModeBox(*foot_panel_);
    foot_panel_->SetFieldReadOnly(foot_panel_->FindField("JCF"), 1);
  } else {
    PlaceCheckFeeModeBox(*finance_panel_);
    finance_panel_->SetFieldReadOnly(finance_panel_->FindField("HJJE"), 1);
  }
}

// ---- side tabs and pictures

void WorkOrderWindow::SearchOrderHistory(int index, const std::string& key, const std::string& typed) {
  if (index < 1 || typed.empty()) return;
  // Qt keeps override cursors on a stack, so each one set needs its own restore. The early return
  // below restores it too; without that the wait cursor would stay on.
  QGuiApplication::setOverrideCursor(Qt::WaitCursor);
  // The switch must come before the list is filled: it fires OnSideTabChanged, which empties the
  // list and drops its columns. When tab 2 is already current nothing fires, which is why the
  // items are cleared again below.
  if (side_tabs_->currentIndex() != 2) side_tabs_->setCurrentIndex(2);
  const int days = int(LeadingInteger(Session().settings().GetSerialSearchDays()));
  DateTime today = LastDateTime();
  if (today.IsEmpty()) today = GetSessionDateTime();
  const std::string statement = OrderHistoryQuery(key, typed, days, today);
  // An empty statement means there is nothing to search for, and the list is left as it stands.
  if (statement.empty()) {
    QGuiApplication::restoreOverrideCursor();
    return;
  }
  WorkOrderToolsController tools(Session().data_service(), *documents_);
  const RowSet orders = tools.OrderHistory(statement);
  staff_list_->ClearItems();
  QStringList titles;
  QVector<int> widths;
  for (const HistoryColumn& column : HistoryColumns()) {
    titles << Q(column.caption);
    widths << column.width;
  }
  staff_list_->SetColumns(titles, widths);
  for (int i = 1; i <= orders.GetCount(); ++i) {
    const Row order = orders.GetItem(i);
    // The order's id is kept as the item's value, which is where the balloon links read it. Column
    // 0 stays blank and the texts are filled from column 1 on.
    const int item = staff_list_->AddItem(QString(), 0, -1, Q(order.Get("ID")));
    for (std::size_t c = 1; c < HistoryColumns().size(); ++c) {
      staff_list_->SetText(item, Q(order.Get(HistoryColumns()[c].field)), int(c));
    }
  }
  // A width of 0 hides the ID column; the others keep their width or grow to show their texts whole.
  for (std::size_t c = 0; c < HistoryColumns().size(); ++c) {
    const int width = HistoryColumns()[c].width;
    staff_list_->setColumnHidden(int(c), width == 0);
    if (width == 0) continue;
    staff_list_->resizeColumnToContents(int(c));
    // The configured width is the lower bound: with 80 configured, contents of 120 give 120 and
    // contents of 50 give 80.
    staff_list_->setColumnWidth(int(c), std::max(width, staff_list_->columnWidth(int(c))));
  }
  QGuiApplication::restoreOverrideCursor();
}

// Rebuilds the shared list for the current side tab: missing parts on 1, contact cards on 0. On
// another tab, such as the history on 2, it only empties the list, and SearchOrderHistory fills
// it.
void WorkOrderWindow::OnSideTabChanged() {
  QGuiApplication::setOverrideCursor(Qt::WaitCursor);
  staff_list_->ClearItems();
  // The history hides its first column. Showing the columns again before they are dropped keeps
  // that from carrying over to the number column of the next tab.
  for (int c = 0; c < staff_list_->columnCount(); ++c) staff_list_->setColumnHidden(c, false);
  staff_list_->setColumnCount(0);
  head_edit_->hide();
  WorkOrderToolsController tools(Session().data_service(), *documents_);
  const std::string& id = WorkOrderGlobals().id;
  const int page = side_tabs_->currentIndex();
  if (page == 1) {
    staff_search_->hide();
    staff_list_->SetColumns(
        {QStringLiteral("No"), QStringLiteral("配件信息"), QStringLiteral("状态"), QStringLiteral("说明")},
        {30, 330, 70, 170});
    std::vector<MissingPartItem> items;
    if (!id.empty()) {
      // The items come back through the second argument and the error as the result. After an
      // error is shown, the rows that did arrive are still listed.
      if (const std::string error = tools.MissingParts(id, items); !error.empty()) {
        ShowMessageBox(Q(error));
      }
    }
    for (std::size_t i = 0; i < items.size(); ++i) {
      const int item = staff_list_->AddItem(QString::number(i + 1), 0, -1, Q(items[i].id));
      staff_list_->SetText(item, Q(items[i].text), 1);
      staff_list_->SetText(item, Q(items[i].state), 2);
      staff_list_->SetText(item, Q(items[i].remark), 3);
    }
  } else if (page == 0) {
    staff_search_->hide();
    staff_list_->SetColumns({QStringLiteral("No"), QStringLiteral("显示内容"), QStringLiteral("日期时间"),
                             QStringLiteral("类别"), QStringLiteral("录入员")},
                            {30, 190, 130, 80, 80});
    const RowSet cards = tools.ContactCards(id);
    for (int i = 1; i <= cards.GetCount(); ++i) {
      const Row card = cards.GetItem(i);
      const int item = staff_list_->AddItem(QString::number(i), 0, -1, Q(card.Get("ID")));
      staff_list_->SetText(item, Q(card.Get("TZNR")), 1);
      staff_list_->SetText(item, Q(card.Get("TZRQ")), 2);
      staff_list_->SetText(item, Q(card.Get("LB")), 3);
      staff_list_->SetText(item, Q(card.Get("ZDYG")), 4);
    }
  }
  QGuiApplication::restoreOverrideCursor();
}

// An order not stored yet asks with an empty id instead of "0". The callers set the list's tag
// themselves, because this method does not mark the pictures as read.
void WorkOrderWindow::FillPictureList() {
  DocumentPictures pictures(Session().data_client(), GetTableGateway(), Session().program_folder(),
                            [](const std::string& text) { ShowMessageBox(Q(text)); });
  const std::string& id = WorkOrderGlobals().id;
  ShowPictureThumbnails(
      *picture_list_,
      pictures.ListPictures(PositiveId(id) > 0 ? std::to_string(PositiveId(id)) : std::string(), "1"));
}

void WorkOrderWindow::OnPictureClick(int row) {
  QListWidgetItem* item = picture_list_->item(row);
  // item() gives null for a row that no longer exists, for instance after the list was filled
  // again.
  if (!item) return;
  const long long value = item->data(Qt::UserRole).toLongLong();
  // A double click sends a click as well, so the add entry has to be passed over here, or the
  // picture window would open before the file dialog.
  if (value == kAddPictureData) return;
  const std::string& id = WorkOrderGlobals().id;
  OpenPictureWindow(PictureRequest{std::to_string(PositiveId(id)), 1, value}, this, false);
}

void WorkOrderWindow::OnPictureDoubleClick(int row) {
  const std::string& id = WorkOrderGlobals().id;
  // Asked first for whichever item was double-clicked, since an upload needs the id of a stored
  // order to belong to.
  if (PositiveId(id) <= 0) {
    ShowMessageBox(Q(kSaveFirstText));
    return;
  }
  QListWidgetItem* item = picture_list_->item(row);
  // A double click on a picture needs nothing here, as the single click has already opened it.
  if (!item || item->data(Qt::UserRole).toLongLong() != kAddPictureData) return;
  if (!Session().server_connected()) return;
  const std::optional<QString> file = ui::OpenFileDialog(
      QStringLiteral("打开"), QStringLiteral("(*.jpg)|*.jpg|(*.gif)|*.gif"), QString(), this);
  if (!file) return;
  const std::string answer = documents_->UploadPicture(S(*file), 1, std::to_string(PositiveId(id)));
  if (!answer.empty()) return;  // "无图片数据": nothing was sent
  // A refusal by the host is told, not dropped.
  if (const std::string error = Session().data_client().GetLastError(); !error.empty()) {
    ShowMessageBox(Q(error));
    return;
  }
  // Counts the upload as this window's own write, so it is not taken for a change from another
  // desk. The list is then read again to show the new picture.
  TakeOwnWrite();
  FillPictureList();
}

}  // namespace vz
