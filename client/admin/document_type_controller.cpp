/*
 * Edits the layout and the numbering of one document kind. Open reads the kind's row and its
 * layout and keeps the layout twice: layout_ takes the edits, loaded_ stays as read so that Save
 * can tell what this window changed. The tree is a flat list of rows with indents, and an edit
 * goes through a row's names into layout_. Save and RestoreDefaults each send one batch whose
 * holds refuse it when the stored data has moved, and then renew the state they compare with. Open
 * comes first, since editing and saving work on what it fills.
 */
#include "client/admin/document_type_controller.h"

#include <algorithm>

#include "client/data/data_service.h"
#include "client/documents/layout_defaults.h"
#include "client/documents/layout_text.h"
#include "client/documents/record_numbering.h"
#include "client/documents/save_batch.h"
#include "client/documents/table_gateway.h"
#include "client/documents/typed_numbers.h"
#include "common/text.h"

namespace vz {
namespace {

// Empty parts are kept, so there is one part more than separators: "a||b" gives "a", "" and "b",
// and an empty text gives one empty part. ValueText counts on these positions.
std::vector<std::string> SplitAt(std::string_view text, char separator) {
  std::vector<std::string> parts;
  std::size_t start = 0;
  while (true) {
    const std::size_t end = text.find(separator, start);
    parts.emplace_back(
        text.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start));
    if (end == std::string_view::npos) return parts;
    start = end + 1;
  }
}

// The JsonObject path of member names, whatever characters they hold.
std::string PathOf(const std::vector<std::string>& names) {
  // No names give an empty path, which stands for the whole layout.
  std::string path;
  for (const std::string& name : names) path += LayoutPath({name});
  return path;
}

// A text member at a dotted path; anything missing on the way, or a value that is no text, is "".
std::string TextAt(const JsonObject& json, std::string_view dotted_path) {
  // A leading dot comes from NodeCaption asking about a member of the root, whose parent path is
  // empty; its second lookup, without the dot, then finds the caption.
  if (dotted_path.empty() || dotted_path.front() == '.') return {};
  const std::string path = PathOf(SplitAt(dotted_path, '.'));
  return json.GetValueType(path) == kJsonTypeText ? json.GetValue(path) : std::string();
}

// The text is tested as well as the type, so a value that does not start with a brace is shown and
// compared as a leaf.
bool IsObject(const JsonObject& json, const std::string& path) {
  return json.GetValueType(path) == kJsonTypeObject && json.GetValue(path, true).starts_with('{');
}

// The value names that read as stored texts rather than positions.
struct NamedValue {
  std::string_view name;
  std::string_view stored;
};
// ValueText goes from the stored text to the name and Commit goes back again. A list name missing
// here is stored as its position in the list.
constexpr NamedValue kNamedValues[] = {
    {"进", "i,o"}, {"出", "o,i"}, {"左对齐", "left"}, {"居中", "center"}, {"右对齐", "right"}};

// A layout text inside an SQL text: "&" written as its JSON escape so that the request keeps it whole.
std::string StoredLayoutJson(const JsonObject& layout) {
  std::string json = layout.ToJson();
  for (std::size_t at = json.find('&'); at != std::string::npos; at = json.find('&', at + 6))
    json.replace(at, 1, "\\u0026");
  return json;
}

// An entry of a layout as compared between its readings: a value by its text (a width stored as "80"
// reads as the editor's 80), an object by its JSON; "" when the layout has no such entry.
std::string EntryText(const JsonObject& json, const std::string& path) {
  if (json.GetPathJson(path).empty()) return {};
  // The "=" keeps an entry with an empty value apart from a missing one, and a text that looks
  // like JSON apart from a real object.
  return IsObject(json, path) ? json.GetPathJson(path) : "=" + json.GetValue(path);
}

// The window's layout put into the one stored now, entry by entry: an entry the window changed from how
// it loaded it (`loaded`) goes in unless the stored one changed too, to another value, and a section the
// window reordered takes its order unless the stored order changed too (`refused` then names the first
// such entry); an entry it left keeps the stored one (none when another desk removed it), and entries
// another desk added stay. The JSON text of the object at `names`.
struct LayoutMerge {
  // These are references: the three layouts must outlive the merge and stay unchanged while Object
  // runs.
  const JsonObject& loaded;
  const JsonObject& window;
  const JsonObject& stored;
  // Once set, it ends the merge at every level, and the text Object returns is then of no use:
  // test this before the text.
  std::optional<std::vector<std::string>> refused;

  std::string Object(const std::vector<std::string>& names) {
    const std::string path = PathOf(names);
    const std::vector<std::string> shown = loaded.GetMemberNames(path);
    const std::vector<std::string> ours = window.GetMemberNames(path);
    // With no stored object at this path there is no other order to respect, so the loaded order
    // stands in and cannot cause a refusal.
    const std::vector<std::string> theirs = IsObject(stored, path) ? stored.GetMemberNames(path) : shown;
    const bool moved = ours != shown;
    // The name lists are compared whole, so a member another desk added or removed also counts as
    // a changed order, but only where this window changed the list of the same section.
    if (moved && theirs != shown) refused = names;
    // Names the chosen order lacks are added at its end; the loop below decides whether each one
    // stays.
    std::vector<std::string> order = moved ? ours : theirs;
    for (const std::string& name : moved ? theirs : ours) {
      if (std::find(order.begin(), order.end(), name) == order.end()) order.push_back(name);
    }
    std::string text;
    for (const std::string& name : order) {
      if (refused) return {};
      std::vector<std::string> child = names;
      child.push_back(name);
      const std::string at = PathOf(child);
      const std::string before = EntryText(loaded, at);
      const std::string now = EntryText(stored, at);
      std::string json;
      // Take a width loaded as 80. Window 80 and stored 90 give 90; window 100 and stored 80 give
      // 100; both at 100 give 100; window 100 and stored 90 are refused.
      if (EntryText(window, at) == before) {
        json = now.empty() ? std::string() : stored.GetPathJson(at);
      } else if (IsObject(window, at) && IsObject(loaded, at) && IsObject(stored, at)) {
        // Both desks may have changed different members of one section, so the merge goes down
        // into it instead of refusing the section as a whole.
        json = Object(child);
      } else if (now != before && EntryText(window, at) != now) {
        refused = child;
      } else {
        json = window.GetPathJson(at);
      }
      // An empty text leaves the entry out, which is how a removal gets into the merged object.
      if (!json.empty()) text += (text.empty() ? "" : ",") + JsonQuote(name) + ":" + json;
    }
    return "{" + text + "}";
  }
};

std::string WithoutBlanks(std::string_view text) {
  std::string out;
  for (const char c : text) {
    if (c != ' ' && c != '\t' && c != '\r' && c != '\n') out += c;
  }
  return out;
}

}  // namespace

// Meant for lookups in the guides and for tests on the path's text. Reads and writes of layout_ go
// through PathOf instead, which also holds for names with a dot in them.
std::string LayoutItem::Path() const {
  std::string path;
  for (const std::string& name : names) path += (path.empty() ? "" : ".") + name;
  return path;
}

bool DocumentTypeController::Open(std::string_view kind_id) {
  // Only the leading integer is kept, so kind_id_ is plain digits with at most a sign when Save
  // puts it into its SQL text unescaped.
  kind_id_ = std::to_string(LeadingInteger(kind_id));
  catalogue_.Parse("{}");
  ParseLayoutText(BuiltInLayoutText(BuiltInLayout::kDocumentTypeLayoutGuide), catalogue_);
  // Without a positive id no row is read; the guide is loaded all the same, and the tree is built
  // from layout_ as it stands.
  if (!(LeadingNumber(kind_id) > 1e-7)) {
    ResetTree();
    return false;
  }
  // The kind comes first: StoredLayoutRow and the layout lookup both take their key from its KMC.
  kind_ = gateway_.GetDocumentKindById(kind_id_);
  // The stored row as read before the layout it gives: what a restore holds.
  stored_layout_ = StoredLayoutRow();
  if (!ParseLayoutText(layouts_.GetLayoutText(kind_.Get("KMC")), layout_)) layout_.Parse("{}");
  // A copy of its own (copies of a JsonObject share their value): what a save finds this window changed.
  loaded_.Parse(layout_.ToJson());
  if (ShowsNumbering())
    ParseLayoutText(BuiltInLayoutText(BuiltInLayout::kBaseDocumentTypeLayout), reference_);
  ResetTree();
  return true;
}

KindNumbering DocumentTypeController::Numbering() const {
  KindNumbering numbering;
  const std::string period = kind_.Get("CD");
  numbering.period = period == "1"   ? NumberingPeriod::kYear
                     : period == "2" ? NumberingPeriod::kMonth
                     : period == "3" ? NumberingPeriod::kDay
                                     : NumberingPeriod::kUnified;
  const std::vector<std::string> parts = SplitAt(kind_.Get("FGF"), '|');
  // FGF holds the three parts split by "|", as Save writes them: "YYYYMM|-|001" gives "YYYYMM",
  // "-" and "001". With fewer parts the numbering keeps its default texts.
  if (parts.size() > 2) {
    numbering.date_part = parts[0];
    numbering.separator = parts[1];
    numbering.counter = parts[2];
  }
  return numbering;
}

bool DocumentTypeController::ShowsDetails() const {
  const std::string key = kind_.Get("KMC");
  return key != "ysk" && key != "yfk" && key != "sr" && key != "zc";
}

std::string DocumentTypeController::Example(const KindNumbering& numbering, std::string_view prefix,
                                            std::chrono::year_month_day date) {
  // The parts are joined in the same order as Save joins them for BMFS, so the example follows the
  // pattern that will be stored.
  return FormatCodeFromPattern(numbering.date_part + numbering.separator + numbering.counter, prefix, 0, 1,
                               date);
}

// Leaves the root at index 0 with its first level open. Sections opened deeper are closed again,
// so row indexes a caller held before no longer fit. The root has no names, and its path is
// therefore the whole layout.
void DocumentTypeController::ResetTree() {
  items_.clear();
  LayoutItem root;
  root.caption = kDocumentTypeRootCaption;
  root.branch = true;
  items_.push_back(std::move(root));
  Expand(0);
}

// Puts the members of a row right below it, one indent deeper. It does not look for members
// already shown, so it must be called on a closed row only, as ToggleItem and ResetTree do.
void DocumentTypeController::Expand(int index) {
  const LayoutItem parent = items_[std::size_t(index)];
  const std::string parent_path = parent.Path();
  std::vector<LayoutItem> children;
  for (const std::string& name : layout_.GetMemberNames(PathOf(parent.names))) {
    // Left out of the list only; the member stays in layout_.
    if (name == "toJSON") continue;
    LayoutItem item;
    item.names = parent.names;
    item.names.push_back(name);
    item.indent = parent.indent + 1;
    item.caption = NodeCaption(name, parent_path);
    const std::string path = PathOf(item.names);
    item.branch = IsObject(layout_, path);
    // Two paths are needed here: the dotted one finds the value list in the guide, the other reads
    // the layout itself.
    if (!item.branch) item.value_text = ValueText(item.Path(), layout_.GetValue(path));
    children.push_back(std::move(item));
  }
  items_.insert(items_.begin() + index + 1, children.begin(), children.end());
}

void DocumentTypeController::ToggleItem(int index) {
  if (index < 0 || index >= int(items_.size())) return;
  const int indent = items_[std::size_t(index)].indent;
  // What belongs to a row is the run of deeper rows after it: with indents 0, 1, 2, 2, 1 and index
  // 1, end stops at 4 and rows 2 and 3 are removed.
  int end = index + 1;
  while (end < int(items_.size()) && items_[std::size_t(end)].indent > indent) ++end;
  if (end > index + 1) {
    // Closing loses no edit, since Commit has already put it into layout_, from which Expand reads
    // the rows again.
    items_.erase(items_.begin() + index + 1, items_.begin() + end);
  } else if (items_[std::size_t(index)].branch) {
    Expand(index);
  }
}

std::string DocumentTypeController::CatalogueText(std::string_view dotted_path) const {
  return TextAt(catalogue_, dotted_path);
}

std::string DocumentTypeController::ReferenceText(std::string_view dotted_path) const {
  return TextAt(reference_, dotted_path);
}

std::string DocumentTypeController::NodeCaption(std::string_view name, std::string_view parent_path) const {
  static constexpr std::pair<std::string_view, std::string_view> kSections[] = {
      {"H", "单据头"}, {"R", "单据右边"}, {"L", "单据左边"}, {"F", "服务反馈"}, {"B", "单据行为"}};
  if (parent_path.empty()) {
    for (const auto& [section, caption] : kSections) {
      if (name == section) return std::string(caption);
    }
  }
  // For "w" under "H.A.B" the lookups are "H.A.B.w.c" and then "H.w.c", so one guide entry of a
  // section can serve its deeper levels too.
  const std::size_t dot = parent_path.find('.');
  const std::string stem(dot == std::string_view::npos ? parent_path : parent_path.substr(0, dot + 1));
  const std::string member = std::string(parent_path) + "." + std::string(name) + ".c";
  const std::string stem_member = stem + std::string(name) + ".c";
  // The first text that is not empty wins, and both lookups in the reference come before those in
  // the guide. An empty answer leaves the fallback to the caller.
  for (const std::string& found : {ReferenceText(member), ReferenceText(stem_member), CatalogueText(member),
                                   CatalogueText(stem_member)}) {
    if (!found.empty()) return found;
  }
  return {};
}

std::string DocumentTypeController::ValueText(std::string_view path, std::string_view value,
                                              ValueEditor* editor) const {
  std::string list;
  // Members of the root get no list; their values are shown as stored.
  if (path.find('.') != std::string_view::npos) {
    list = CatalogueText(std::string(path) + ".val");
    if (list.empty()) {
      // When the exact path has no list, the section's own entry is tried: "H.A.w" becomes
      // "H.w.val". Taking two characters relies on a section name of one letter followed by its
      // dot.
      const std::string last(path.substr(path.rfind('.') + 1));
      list = CatalogueText(std::string(path.substr(0, 2)) + last + ".val");
    }
  }
  // EditorFor calls with an empty value just for this part, so the editor offers the same list
  // that the shown text is taken from.
  if (editor) {
    editor->list = !list.empty();
    editor->names = list.empty() ? std::vector<std::string>() : SplitAt(list, ',');
  }
  if (list.empty()) return std::string(value);
  for (const NamedValue& named : kNamedValues) {
    if (value == named.stored) return std::string(named.name);
  }
  // Otherwise the stored value is a position counted from 0: with the list "a,b,c" a stored 1
  // shows "b", and a stored 7 shows nothing.
  const std::vector<std::string> names = SplitAt(list, ',');
  const long long position = LeadingInteger(value);
  return position >= 0 && position < static_cast<long long>(names.size()) ? names[std::size_t(position)]
                                                                          : std::string();
}

// The index must be that of an existing row; unlike Commit, this does not check it.
ValueEditor DocumentTypeController::EditorFor(int index) const {
  ValueEditor editor;
  const LayoutItem& item = items_[std::size_t(index)];
  const std::string path = item.Path();
  (void)ValueText(path, "", &editor);
  editor.text = item.value_text;
  // With a dot on both sides, S1 and S2 lock the entries below them but not the members
  // themselves, while "ZT" locks an entry wherever it stands in the path.
  editor.read_only = path.find(".S1.") != std::string::npos || path.find(".S2.") != std::string::npos ||
                     path.find("ZT") != std::string::npos;
  return editor;
}

std::string DocumentTypeController::Commit(int index, const ValueEditor& editor, std::string_view text,
                                           int list_index) {
  // An empty answer means no complaint, not that something was stored: a read-only entry or an
  // index outside the list is passed over silently.
  if (editor.read_only || index < 0 || index >= int(items_.size())) return {};
  LayoutItem& item = items_[std::size_t(index)];
  const std::string path = PathOf(item.names);
  // An entry counts as a width by the last letter of its path, and only when the guide gives it no
  // list.
  const bool width = !editor.list && item.Path().ends_with('w');
  if (width && !WholeTypedInteger(text)) return NotANumberText(kLayoutWidthField);
  // Set only after the width check, so a refused text leaves both the row and the layout as they
  // were.
  item.value_text = text;
  if (editor.list) {
    for (const NamedValue& named : kNamedValues) {
      if (text == named.name) {
        layout_.SetText(path, named.stored);
        return {};
      }
    }
    // The position in the editor's list is stored, which ValueText turns back into the name.
    layout_.SetNumber(path, list_index);
  } else if (width) {
    layout_.SetNumber(path, static_cast<double>(*WholeTypedInteger(text)));
  } else {
    // As typed: SetText would read the text's backslashes as escapes.
    layout_.SetJson(path, JsonQuote(text));
  }
  return {};
}

std::string_view DocumentTypeController::MoveUpRefusal(int index) const {
  const auto indent = [this](int i) { return items_[std::size_t(i)].indent; };
  // A shallower row directly above is the parent, so this entry is already its first member.
  if (index < 1 || indent(index - 1) < indent(index)) return kFirstMemberText;
  // MoveEntry trades two neighbouring rows, so both members must be closed. A deeper row above
  // belongs to the open member before this one, and a deeper row below means this one is open
  // itself.
  if (indent(index) < indent(index - 1) ||
      (index + 1 < int(items_.size()) && indent(index) < indent(index + 1)))
    return kCollapseFirstText;
  return {};
}

std::string_view DocumentTypeController::MoveDownRefusal(int index) const {
  const auto indent = [this](int i) { return items_[std::size_t(i)].indent; };
  const int count = int(items_.size());
  // With no row below, or a shallower one, the parent's members end here.
  if (index + 1 >= count || indent(index + 1) < indent(index)) return kLastMemberText;
  // A deeper next row means this member is open; a deeper row after that means the next member is.
  if (indent(index) < indent(index + 1) || (index + 2 < count && indent(index) < indent(index + 2)))
    return kCollapseFirstText;
  return {};
}

// Expects a step of one row, up or down, between two closed members of the same parent, which the
// two refusal methods test. On success index follows the moved entry; on failure the message is
// returned and layout_ is unchanged.
std::string DocumentTypeController::MoveEntry(int& index, int step) {
  const int other = index + step;
  if (index < 1 || other < 1 || other >= int(items_.size())) return std::string(kMemberTextFailedText);
  LayoutItem& item = items_[std::size_t(index)];
  LayoutItem& neighbour = items_[std::size_t(other)];
  if (PathOf(item.names).empty() || layout_.GetPathJson(PathOf(item.names)).empty() ||
      layout_.GetPathJson(PathOf(neighbour.names)).empty())
    return std::string(kMemberTextFailedText);
  // The two members trade places within their own parent only; equal members elsewhere stay.
  std::vector<std::string> parent = item.names;
  parent.pop_back();
  std::vector<std::string> order = layout_.GetMemberNames(PathOf(parent));
  const auto first = std::find(order.begin(), order.end(), item.names.back());
  const auto second = std::find(order.begin(), order.end(), neighbour.names.back());
  if (first == order.end() || second == order.end()) return std::string(kMemberTextFailedText);
  std::iter_swap(first, second);
  // The new order is made by writing the parent's object again, member by member, each with its
  // JSON as it stands.
  std::string text = "{";
  for (const std::string& name : order) {
    std::vector<std::string> names = parent;
    names.push_back(name);
    if (text.size() > 1) text += ',';
    text += JsonQuote(name) + ":" + layout_.GetPathJson(PathOf(names));
  }
  text += "}";
  JsonObject moved;
  // Parsed from text instead of copied, because copies share their value and a failure further
  // down would already have changed layout_.
  if (!moved.Parse(layout_.ToJson())) return std::string(kMovedTextUnreadableText);
  if (parent.empty()) {
    if (!moved.Parse(text)) return std::string(kMovedTextUnreadableText);
  } else {
    moved.SetJson(PathOf(parent), text);
  }
  // The order is read back before the result is taken over, so a text that lost or rearranged a
  // member never reaches layout_.
  if (moved.ToJson().empty() || moved.GetMemberNames(PathOf(parent)) != order)
    return std::string(kMovedTextUnreadableText);
  layout_ = moved;
  std::swap(item.caption, neighbour.caption);
  std::swap(item.value_text, neighbour.value_text);
  std::swap(item.names, neighbour.names);
  index = other;
  return {};
}

std::optional<std::string> DocumentTypeController::RestoreDefaults() {
  // There are three answers: nullopt when the kind has no key and nothing was tried, an empty text
  // when the restore went through, and otherwise the message of the failed batch.
  const std::string key = Trim(kind_.Get("KMC"));
  if (key.empty()) return std::nullopt;
  // The stored layout goes only as the window read it: one another desk saved or stored meanwhile is
  // kept, and the restore refused.
  SaveBatch batch;
  if (stored_layout_.GetID() > 0) {
    // The hold goes into the batch ahead of the delete and compares the hash read with the row, so
    // a layout changed since then is not deleted.
    batch.Add(StoredTextHold("sysinfo", stored_layout_.GetID(), "SZ", stored_layout_.Get("SZSHA256"),
                             kKindLayoutRestoreMovedText));
    batch.Add("delete from sysinfo where ID = '" + std::to_string(stored_layout_.GetID()) + "'");
  } else {
    // No row was read, so there is nothing to hold or delete. A row found under the key now was
    // stored by another desk and refuses the restore.
    batch.AddRefusal("select 1 from sysinfo where BH = '" + EscapeSqlText(key) + "' for update", true,
                     kKindLayoutRestoreMovedText);
  }
  if (std::string error = batch.Send(gateway_.runner()).error; !error.empty()) return error;
  // The state compared with now matches the database: no stored row, and the built-in layout in
  // loaded_. The next Save thus counts every difference from the built-in layout as this window's
  // change.
  stored_layout_ = Row();
  // What is stored now is the kind's built-in layout; the window keeps showing its layout as edited.
  if (!ParseLayoutText(layouts_.GetLayoutText(key, nullptr, true), loaded_)) loaded_.Parse("{}");
  ResetTree();
  return std::string();
}

std::string DocumentTypeController::Save(const KindNumbering& numbering) {
  // The layout's own "n" and "c" give the kind's code and name, which also go into the columns DM
  // and MC below.
  const std::string code = layout_.GetValue("n");
  const std::string name = layout_.GetValue("c");
  if (WithoutBlanks(code).empty() || WithoutBlanks(name).empty())
    return std::string(kKindNameOrCodeEmptyText);
  // The kind itself is left out by its id, so saving under an unchanged name and code is not
  // refused; one other match is enough.
  const RowSet same =
      gateway_.ListDocumentKinds(" where (MC ='" + EscapeSqlText(name) + "' OR DM ='" + EscapeSqlText(code) +
                                 "') and ID <>'" + kind_id_ + "' limit 0,1");
  if (same.GetCount() > 0) return std::string(kKindNameOrCodeTakenText);
  const std::string& date = numbering.date_part;
  // Each period needs its own mark in the date part: a monthly numbering with "YYYY" alone is
  // refused for want of "MM". A unified numbering has no such condition.
  if (numbering.period == NumberingPeriod::kYear && date.find("YYYY") == std::string::npos)
    return std::string(kYearPatternText);
  if (numbering.period == NumberingPeriod::kMonth && date.find("MM") == std::string::npos)
    return std::string(kMonthPatternText);
  if (numbering.period == NumberingPeriod::kDay && date.find("DD") == std::string::npos)
    return std::string(kDayPatternText);
  // The reverse of Numbering, where an empty CD reads as unified.
  const std::string_view period = numbering.period == NumberingPeriod::kYear    ? "1"
                                  : numbering.period == NumberingPeriod::kMonth ? "2"
                                  : numbering.period == NumberingPeriod::kDay   ? "3"
                                                                                : "";
  // Only what changed against the kind as read, each column held at that value: another desk's change
  // of it meanwhile, or its deletion, refuses the save.
  Row changed = kind_;
  changed.Set("MC", name);
  changed.Set("DM", code);
  changed.Set("CD", period);
  // The same numbering is stored twice: "YYYYMM", "-" and "001" give "YYYYMM-001" here and
  // "YYYYMM|-|001" in FGF, the form Numbering can split again.
  changed.Set("BMFS", date + numbering.separator + numbering.counter);
  changed.Set("FGF", date + "|" + numbering.separator + "|" + numbering.counter);
  std::string saved;
  // The attempt can run again when the stored text moved, so the batch, the stored row and the
  // merge are all made afresh inside it. Only the saved text leaves it, as the last attempt made
  // it.
  const std::string answer = SaveWhileStoredTextMoves([&]() -> std::string {
    SaveBatch batch;
    // When no column changed there is no update to carry a hold, so the row is held by its id
    // alone and a deleted kind still refuses the save.
    if (!batch.AddHeldUpdate("klb", LeadingInteger(kind_id_), kind_, changed,
                             {"MC", "DM", "CD", "BMFS", "FGF"}, kRecordChangedText, kRecordDeletedText))
      batch.AddHeld(
          {.table = "klb", .id = LeadingInteger(kind_id_), .gone_message = std::string(kRecordDeletedText)});
    // Only the entries this window changed go into the layout as stored now, held so in the same batch:
    // another desk's entries stay, and one it changed that this window changed too refuses the save.
    const Row stored = StoredLayoutRow();
    // A failed read must stop here, or it would look like a kind with no stored layout and lead to
    // the insert below.
    if (std::string error = data_.GetLastError(); !error.empty()) return error;
    // What counts as stored now is the row's text, then the built-in layout when that cannot be
    // read, and an empty object as the last resort.
    JsonObject now;
    if (!ParseLayoutText(stored.Get("SZ"), now) &&
        !ParseLayoutText(layouts_.GetLayoutText(kind_.Get("KMC"), nullptr, true), now))
      now.Parse("{}");
    LayoutMerge merge{loaded_, layout_, now, {}};
    const std::string text = merge.Object({});
    if (merge.refused) return "布局【" + EntryCaption(*merge.refused) + "】" + std::string(kEntryChangedText);
    JsonObject merged;
    // The merged text is read once more before it is stored, so one that does not parse ends the
    // save with a message instead of reaching the table.
    if (!ParseLayoutText(text, merged)) return std::string(kMovedTextUnreadableText);
    saved = StoredLayoutJson(merged);
    if (stored.GetID() > 0) {
      // The hash comes from the row read in this same attempt, so the update replaces exactly the
      // text that was merged.
      batch.Add(StoredTextHold("sysinfo", stored.GetID(), "SZ", stored.Get("SZSHA256")));
      batch.Add("update sysinfo set SZ ='" + EscapeSqlText(saved) + "' where ID ='" +
                std::to_string(stored.GetID()) + "'");
    } else {
      // No stored layout yet: the first desk's stands, and another's save of it since then is read again.
      const std::string key = EscapeSqlText(kind_.Get("KMC"));
      batch.AddRefusal("select 1 from sysinfo where BH ='" + key + "' for update", true,
                       kStoredTextMovedText);
      batch.Add("insert into sysinfo set BH='" + key + "', SZ ='" + EscapeSqlText(saved) + "'");
    }
    return batch.Send(gateway_.runner()).error;
  });
  // A refused save leaves here before any member is touched, so the window keeps its edits and can
  // try again.
  if (!answer.empty()) return answer;
  // From here on the saved values are what the next save compares with. The two layouts are each
  // parsed from the saved text so that they do not share one value.
  kind_ = changed;
  // The window goes on from what it stored, another desk's entries included.
  stored_layout_ = StoredLayoutRow();
  (void)ParseLayoutText(saved, layout_);
  (void)ParseLayoutText(saved, loaded_);
  ResetTree();
  // An error at this point comes from reading the row back, after the batch has gone through.
  return data_.GetLastError();
}

// Names an entry for a message by its captions from the top down, joined by "/". Each step takes
// the guide's caption, then the "c" text of the loaded layout, then the bare name.
std::string DocumentTypeController::EntryCaption(const std::vector<std::string>& names) const {
  std::string caption;
  std::vector<std::string> parent;
  for (const std::string& name : names) {
    std::vector<std::string> at = parent;
    at.push_back(name);
    std::string shown = NodeCaption(name, LayoutItem{.names = parent}.Path());
    if (shown.empty()) shown = TextAt(loaded_, LayoutItem{.names = at}.Path() + ".c");
    caption += (caption.empty() ? "" : "/") + (shown.empty() ? name : shown);
    parent = std::move(at);
  }
  // No names means the order of the top level was refused, which is shown as the root.
  return caption.empty() ? std::string(kDocumentTypeRootCaption) : caption;
}

// The database hashes SZ in the same read that returns it, so text and hash belong together. If
// the key has several rows, the one with the lowest ID counts. Save and RestoreDefaults take a row
// without a positive ID as no stored layout.
Row DocumentTypeController::StoredLayoutRow() {
  return data_.SelectRow("select ID, SZ, " + StoredTextSha256("SZ") + " as SZSHA256 from sysinfo where BH ='" +
                             EscapeSqlText(kind_.Get("KMC")) + "' order by ID limit 1",
                         0);
}

}  // namespace vz
