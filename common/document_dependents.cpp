#include "common/document_dependents.h"

#include <algorithm>

#include "common/text.h"

namespace vz {
namespace {

std::string IdOf(std::string_view text) {
  return std::to_string(std::max(LeadingInteger(text), 0LL));
}

}  // namespace

std::vector<DocumentKeeper> DocumentKeepers(std::string_view document_id) {
  const std::string id = IdOf(document_id);
  return {
      {"select ID from ts where WXID ='" + id + "' or XID ='" + id + "'", std::string(kKeptByComplaintText)},
      // The work order's picture kinds (counted on its head in TPSL) and, for any other document, a
      // goods document's pictures, which share their kind with staff messages' attachments (marked):
      // a work order's own pictures are never of that kind.
      {"select ID from pic where DJID ='" + id +
           "' and (TYPE ='1' or TYPE ='2' or (TYPE ='5' and ifnull(S1,'') <> '" +
           std::string(kMessageAttachmentMark) + "' and exists (select ID from wxsj where ID ='" + id +
           "' and KID <> '1')))",
       std::string(kKeptByPictureText)},
  };
}

std::vector<std::string> DependentDeleteStatements(std::string_view document_id) {
  const std::string id = IdOf(document_id);
  return {
      "delete from tctx where DJID ='" + id + "' and (KID ='预约' or KID ='派单')",
      // A card's reminder names the card, so it goes before the card.
      "delete from tctx where KID ='khlx' and DJID in (select ID from khlx where DJID ='" + id + "')",
      "delete from khlx where DJID ='" + id + "'",
      "delete from hfmx where DJID ='" + id + "'",
      "delete from ygjlcf where DJID ='" + id + "' and TYPE ='4'",
  };
}

}  // namespace vz
