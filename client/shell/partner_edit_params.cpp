/*
 * Passes a customer to the partner editor and takes back the saved partner, with window parameters
 * carrying both ways. The record travels as JSON text holding the columns of kPartnerColumns, so a
 * column missing from that list is lost in either direction. The parameters are set before the
 * editor opens, and the answer is read before they are cleared.
 */
#include "client/shell/partner_edit_params.h"

#include <QString>

#include "client/shell/message_window.h"
#include "client/shell/module_registry.h"
#include "common/json_object.h"
#include "common/text.h"

namespace vz {

namespace {

// The record's ID and every column the editor writes.
constexpr std::string_view kPartnerColumns[] = {
    "ID", "BH",   "MC",   "GDDH", "YDDH", "LXDZ", "CZ",   "LXR",  "DJ",   "YZBM", "DZYJ", "PYBM",
    "BZ", "LBBM", "LBMC", "YE",   "YSJE", "KHYH", "YHZH", "WZ",   "QQ",   "DWLX", "JDRQ", "GXRQ",
    "ZH", "SC",   "XT",   "MDID", "CSJE", "XS",   "ZMP",  "CJBZ", "KFBZ", "WLBZ"};

}  // namespace

std::string PartnerRowText(const Row& partner) {
  JsonObject json;
  json.Init();
  for (std::string_view column : kPartnerColumns) json.SetText(column, partner.Get(column));
  return json.ToJson();
}

Row PartnerRowFromText(std::string_view text) {
  Row partner;
  JsonObject json;
  // Empty or unreadable text gives a row with no columns set.
  if (text.empty() || !json.Parse(text)) return partner;
  for (std::string_view column : kPartnerColumns) {
    if (json.HasMember(column)) partner.Set(column, json.GetValue(column));
  }
  return partner;
}

long long CorrectCustomerInPartnerEditor(const Row& customer, const std::string& message) {
  ShowMessageBox(QString::fromStdString(message));
  SetWindowParam(kPartnerEditIdParam, "-2");
  SetWindowParam(kPartnerEditManufacturerParam, "0");
  SetWindowParam(kPartnerEditCategoryParam, "-1");
  // Cleared first, so a "1" left by an earlier save can't pass for one made now.
  SetWindowParam(kPartnerEditSavedParam, "");
  SetWindowParam(kPartnerEditRowParam, PartnerRowText(customer));
  (void)OpenMenuWindow(kPartnerEditorItem);
  const bool saved = WindowParam(kPartnerEditSavedParam) == "1";
  const long long id = saved ? PartnerRowFromText(WindowParam(kPartnerEditRowParam)).GetID() : 0;
  SetWindowParam(kPartnerEditSavedParam, "");
  SetWindowParam(kPartnerEditRowParam, "");
  return id > 0 ? id : 0;
}

}  // namespace vz
