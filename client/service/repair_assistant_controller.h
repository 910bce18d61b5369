// The repair knowledge base without widgets: the articles of a group (wxzl, LBBM "1" 维修经验,
// "2" 集成电路, "3" 搜集管理) found by name or model, one article, its save and its deletion with its
// attachments, the pin table text of an integrated circuit, and the local copy of an attachment.
// Every typed text is escaped once where it is spliced (a search literally, through the LIKE form).
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/row.h"

namespace vz {

inline constexpr std::string_view kRepairDeleteQuestionText = "确定删除记录吗？删除后不能恢复！";
inline constexpr std::string_view kRepairDeleteAttachmentQuestionText = "确定要删除当前附件吗？";
inline constexpr std::string_view kRepairNoDataText = "数据不存在";
inline constexpr std::string_view kRepairSaveLocalFailedText = "保存图片到本地失败！";
inline constexpr std::string_view kRepairDownloadFailedText = "下载图片失败:\r\n\r\n  ";
inline constexpr std::string_view kRepairNotConnectedText = "图片服务器连接失败，不能操作此功能！";
inline constexpr std::string_view kRepairSaveFirstText = "请先保存数据";
inline constexpr std::string_view kRepairPinSeparatorText = "引脚内容中不能含有“@”或“#”字符，请修改后再保存！";
inline constexpr std::string_view kRepairExecutableText = "此类文件不能直接运行，请在文件夹中查看：";
inline constexpr std::string_view kRepairBadPathText = "附件的存放路径无效：";
inline constexpr std::string_view kRepairSearchPlaceholder = "输入搜索内容...";

// One pin of an integrated circuit: number, function, voltage, remark (blanks removed when read).
struct RepairPin {
  std::string number;
  std::string function;
  std::string voltage;
  std::string remark;
};
// The pins of a stored pin text; a pin with fewer than four fields has its missing ones empty.
std::vector<RepairPin> ReadPinTableText(std::string_view text);
// One grid row of the pin editor: its row number and its function, voltage and remark as typed.
struct RepairPinRow {
  int row = 0;
  std::string function;
  std::string voltage;
  std::string remark;
};
// The pin text of the rows: a row whose three texts are blank is skipped; the stored number is the
// row's number. "" in `refusal` unless a text holds "@" or "#", which the format cannot carry.
std::string WritePinTableText(const std::vector<RepairPinRow>& rows, std::string& refusal);

// The articles of the group (1..3) whose name or models contain the search text, in stored order.
RowSet ListRepairArticles(std::string_view search, int group);
Row GetRepairArticle(long long id);

struct RepairArticleInput {
  std::string name;
  std::string models;
  std::string file;
  std::string remark_rtf;
  std::string pins;  // a pin table text
  int group = 1;
};
// The group whose articles are integrated circuits with a pin table.
inline constexpr int kRepairPinGroup = 2;

// What the window showed of a stored article: the article as read, and its controls' values then.
struct ShownRepairArticle {
  Row stored;
  RepairArticleInput input;
};
// Adds (id 0) or updates the article, the remark stored as RTF (I1 1). An update writes only what the
// operator changed (the input unlike `shown.input`), each column held at its value as read: an article
// another desk deleted is refused with kRecordDeletedText, a column another desk changed meanwhile with
// a message naming its field, and nothing is written then. "" and the article's id in `id`, or the
// error text.
std::string SaveRepairArticle(const RepairArticleInput& input, long long& id,
                              const ShownRepairArticle& shown);
// Deletes the article, then its attachments through the host; "" or what went wrong (an article another
// desk deleted first is told).
std::string DeleteRepairArticle(long long id);

// The attachments (pic TYPE 4) of an article.
RowSet ListRepairAttachments(long long article_id);
Row GetRepairAttachment(long long picture_id);
// "" when the host deleted the attachment, else its text.
std::string DeleteRepairAttachment(long long picture_id);

// Where the attachment of that stored path (LJ, "db\12.pdf") is kept on this computer: below the
// program folder's "pic"; nothing for a path with an empty, "." or ".." part or a drive.
std::optional<std::filesystem::path> RepairAttachmentLocalPath(const std::filesystem::path& program_folder,
                                                               std::string_view stored_path);
// Writes downloaded bytes there (folders made as needed), readable and writable but never executable.
bool WriteRepairAttachment(const std::filesystem::path& path, std::string_view bytes);
// Whether a file of that name is a program or script that opening would run.
bool IsRepairExecutableName(std::string_view name);

}  // namespace vz
