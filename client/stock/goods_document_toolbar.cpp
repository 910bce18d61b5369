// The goods document window's commands on the document as a whole: the toolbar's new, previous and
// next, printing with its menu, the pictures, the settings menu's column layout and the save habits.
#include <QAction>
#include <QCursor>
#include <QMenu>

#include "client/documents/document_pictures.h"
#include "client/reports/document_printing.h"
#include "client/shell/balloon_tips.h"
#include "client/shell/busy_indicator.h"
#include "client/shell/desk_session.h"
#include "client/shell/message_window.h"
#include "client/shell/module_registry.h"
#include "client/shell/permission.h"
#include "client/shell/picture_dialog_window.h"
#include "client/shell/quick_entry_menu.h"
#include "client/documents/document_service.h"
#include "client/documents/part_lines.h"
#include "client/stock/document_reference_controller.h"
#include "client/stock/document_reference_window.h"
#include "client/stock/goods_document_controller.h"
#include "client/stock/goods_document_window.h"
#include "common/ini_file.h"
#include "common/text.h"
#include "platform/ui/controls.h"
#include "platform/ui/grid.h"
#include "platform/ui/hypertext.h"
#include "platform/ui/qt_strings.h"

namespace vz {

namespace {

// Builds the object from the session's path on each call, so no window member has to keep an
// IniFile in step with the settings.
IniFile SysIni() {
  return IniFile(Session().sys_ini_path().string());
}

}  // namespace

// Kind 2 gives "进销2". The remembered template and the save-before-print habit are stored under
// this one key in two different sections, so changing its form orphans both.
std::string GoodsDocumentWindow::PrintKey() const {
  return "进销" + KindId();
}

// The search starts from document_id_ within navigation_condition_, with -1 for the previous
// document and 1 for the next. A result without a positive ID means there is no neighbour; the
// method then leaves before touching document_id_, so the window stays on its document.
void GoodsDocumentWindow::StepDocument(int direction) {
  const Row found = controller_->NeighbourHead(navigation_condition_, document_id_, direction);
  if (found.GetID() <= 0) {
    ShowMessageBox(Q(direction < 0 ? kGoodsFirstText : kGoodsLastText));
    return;
  }
  document_id_ = std::to_string(found.GetID());
  LoadDocument();
}

// An empty template_id comes from the toolbar's print button, a number from OnPrintChoice.
// Printing is given document_id_ and not the grid, so the habit of saving first is what brings
// unsaved edits onto the paper.
void GoodsDocumentWindow::PrintDocument(const std::string& template_id) {
  if (!MayDo(Action::kPrintDocument, KindId())) return;
  // An audited document skips the save even when the habit is on, and prints as it is stored.
  if (SysIni().Read(kGoodsPrintSaveSection, PrintKey()) == "真" && audit_state_ != kGoodsAuditedState) {
    ShowBusyIndicator(this);
    const std::string result = SaveDocument();
    HideBusyIndicator();
    // An empty result means the save succeeded. Any other text stops the printing, and a cancelled
    // save does so without a message box.
    if (!result.empty()) {
      if (result != kCancelledText) ShowMessageBox(Q(result));
      return;
    }
    // The window goes on with the stored head (the host's number, its state), never with the one
    // it sent.
    LoadDocument();
  }
  PrintCurrentDocument(template_id, PrintKey(), document_id_, print_templates_, this);
}

std::vector<std::string> GoodsDocumentWindow::PrintMenuItems() const {
  const IniFile ini = SysIni();
  return PrintListItems(print_templates_, ini.Read(kPrintChoiceSection, PrintKey()),
                        ini.Read(kGoodsPrintSaveSection, PrintKey()) == "真");
}

// True means the choice was dealt with, even if the right to design was refused; false means the
// value is none of the window's own.
bool GoodsDocumentWindow::OnPrintChoice(const QString& value) {
  const std::string chosen = S(value);
  if (chosen == kGoodsPrintSaveValue) {
    const IniFile ini = SysIni();
    // A habit: a sys.ini that cannot be written costs only the habit.
    (void)ini.Write(kGoodsPrintSaveSection, PrintKey(),
                    ini.Read(kGoodsPrintSaveSection, PrintKey()) == "真" ? "" : "真");
    return true;
  }
  if (chosen == kGoodsDesignValue) {
    if (!MayDo(Action::kDesignPrint, KindId())) return true;
    const std::string remembered = SysIni().Read(kPrintChoiceSection, PrintKey());
    // Without a remembered template the designer opens the kind's first.
    const bool remembered_one = LeadingInteger(remembered) > 0;
    // Both parameters are written each time, one of them empty: a remembered "12" gives ID "12"
    // and no kind, while no memory gives no ID and the kind. A value left from an earlier opening
    // therefore cannot mix in.
    SetWindowParam(kPrintTemplateIdParam, remembered_one ? remembered : "");
    SetWindowParam(kPrintTemplateKindParam, remembered_one ? "" : KindId());
    (void)OpenMenuWindow(kPrintTemplateDesignerEntry);
    return true;
  }
  const long long id = LeadingInteger(chosen);
  // The round trip accepts plain positive numbers only: "12" passes, but "012" turns into "12",
  // differs from the choice and is turned down.
  if (id <= 0 || std::to_string(id) != chosen) return false;
  PrintDocument(chosen);
  return true;
}

void GoodsDocumentWindow::OpenReference() {
  SetWindowParam(kReferenceConditionParam, ReferenceConditionForKind(KindId()));
  (new DocumentReferenceWindow())->ShowModal(this);
  const std::string chosen = WindowParam(kReferenceResultParam);
  if (chosen.empty()) return;
  // The lines are added to a copy of the grid, taken after the modal window has closed; the grid
  // itself changes only at WriteGrid.
  LinesGrid lines = ReadGrid();
  lines.current_row = grid_->CurrentRow();
  PartLinesRequest request;
  request.ids = chosen;
  request.settlement = true;
  request.base_select = std::string(kReferenceLinesSelect);
  const IniFile habits = SysIni();
  const std::string message = AddPartLinesToGrid(*documents_, request, lines, &habits);
  // Written back before the message is looked at, so a message does not discard what the copy
  // holds. The totals come last because they must count the new lines.
  WriteGrid(lines);
  if (!message.empty()) ShowMessageBox(Q(message));
  RecomputeTotals();
}

void GoodsDocumentWindow::OnColumnSetup() {
  SetWindowParam("g_layoutEditorKey", "@");
  SetWindowParam("g_layoutEditorMode", KindId());
  (void)OpenMenuWindow("调整");
}

void GoodsDocumentWindow::OnSaveHabit(QAction* chosen_action) {
  QAction* other_action = chosen_action == habit_new_ ? habit_close_ : habit_new_;
  // The menu ticked its item on the click already; the habit decides from the state before it.
  SaveHabitItem chosen{S(chosen_action->text()), !chosen_action->isChecked()};
  // The click did not touch this item, so its tick is read as it stands, whereas the chosen one's
  // is inverted.
  SaveHabitItem other{S(other_action->text()), other_action->isChecked()};
  const bool stored = ToggleSaveHabit(chosen, other, KindId(), SysIni());
  chosen_action->setChecked(chosen.ticked);
  other_action->setChecked(other.ticked);
  (void)stored;  // the ticks stand for this run even when sys.ini cannot keep them
}

void GoodsDocumentWindow::OnToolbarCommand(const QString& command) {
  const auto pop_up = [this](const char* menu) {
    // popup returns at once, without waiting for a choice; a menu that is not found is passed over
    // silently.
    if (auto* found = Find<QMenu>(Q(menu))) found->popup(QCursor::pos());
  };
  if (command == QLatin1String("save") || command == QLatin1String("sh")) {
    SaveOrAudit(command == QLatin1String("sh"));
  } else if (command == QLatin1String("xz")) {
    if (!MayDo(Action::kNewDocument, KindId())) return;
    // An empty ID makes the load start a new document, so it must be cleared first.
    document_id_.clear();
    LoadDocument();
  } else if (command == QLatin1String("pre") || command == QLatin1String("next")) {
    StepDocument(command == QLatin1String("pre") ? -1 : 1);
  } else if (command == QLatin1String("print")) {
    PrintDocument("");
  } else if (command == QLatin1String("print_xl2")) {
    BuildHtmlIconMenu(*balloon_, PrintMenuItems(), 1, 0, 0, font(), false);
  } else if (command == QLatin1String("save_xl3")) {
    pop_up("保存");
  } else if (command == QLatin1String("sh_xl4")) {
    pop_up("审核");
  } else if (command == QLatin1String("sz")) {
    const std::string kind = KindId();
    // Runs before the menu shows; kinds other than 2 and 14 get the item greyed out.
    if (kind != "2" && kind != "14") reference_item_->setEnabled(false);
    pop_up("单据");
  } else if (command == QLatin1String("tpgl")) {
    // Pictures are attached by document ID, and a new document's empty ID reads as 0, so it gets
    // the tip instead.
    if (LeadingInteger(document_id_) <= 0) {
      balloon_->ShowAtCursor(Q(kGoodsPictureNeedsSaveText));
      return;
    }
    OpenPictureWindow(PictureRequest{std::to_string(LeadingInteger(document_id_)), kGoodsPictureKind, 0}, this,
                      false);
  }
}

}  // namespace vz
