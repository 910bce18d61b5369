// What deleting a document (a wxsj head) does with the records of other tables that name it, shared
// by every delete path of the desk and the host so that all of them leave the same rows behind:
//   - go with it: the order's own reminders (appointment and store dispatch; other kinds in tctx
//     carry other records' ids in the same column), follow-up answers (hfmx), the follow-up rewards
//     built from them (ygjlcf of the reward type), contact cards (khlx) with their reminders;
//   - keep it: a complaint naming it as the order complained about or as its rework order (a record
//     the company keeps), and its pictures (their files live on the host and go only through the
//     picture window, which also removes the file): a work order's kinds 1 and 2, a goods document's
//     kind 5 (not a staff message's attachment under the same number). The delete is refused while
//     one exists.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace vz {

// A record that keeps the document: `select` finds a row while one exists; `message` refuses the
// delete then.
struct DocumentKeeper {
  std::string select;
  std::string message;
};

// The kind of the old-part intake that a work order's save makes for the old parts it takes in (its
// ZDYGID names the order): it goes with the order when the order is deleted.
inline constexpr std::string_view kOldPartIntakeKind = "37";

inline constexpr std::string_view kKeptByComplaintText = "此单据已有投诉记录，不能删除！";
inline constexpr std::string_view kKeptByPictureText = "此单据已有图片，请先删除图片再删除单据！";
// A staff message's attachment shares its picture kind (5) with a goods document's pictures and names
// its message in DJID, so its row carries this mark in S1 (the upload's owner) to be told apart.
inline constexpr std::string_view kMessageAttachmentMark = "xx";

// `document_id` is the document's id as a number; anything else in the text is dropped.
std::vector<DocumentKeeper> DocumentKeepers(std::string_view document_id);
// The deletes of the rows that go with the document, to run in the delete's own transaction.
std::vector<std::string> DependentDeleteStatements(std::string_view document_id);

}  // namespace vz
