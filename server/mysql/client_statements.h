// What the host accepts from a client as SQL: one statement, read as MariaDB reads it, from a short list
// for the kind of verb that carries it. The reader knows MariaDB's lexical rules for the host's sessions
// (utf8mb4, sql_mode ''): quoted values with backslash escapes and doubled quotes, names in backquotes,
// and comments ("#", "-- " before a blank or control character, "/* ... */" not nested). A comment is a
// blank to both readers, except one MariaDB runs ("/*!", "/*M!", of any version, and "/*+"): a text
// holding one is refused whole, so the host never decides which of its readings MariaDB takes. So is a
// text it cannot read to its end (a quote, name or comment left open), and one holding several statements.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace vz {

// The verbs that read (`select`, `selectpc`, `selectpcmap`, `readblob`, `intofiles`) take SELECT (also in
// parentheses and behind WITH), SHOW TABLES and SHOW COLUMNS. The verbs that write one statement (`upd`,
// `saveblob`) take INSERT, REPLACE, UPDATE, DELETE and SELECT, and a compound only in the shape of a save's
// hold (IsHoldCompound); a `begin` batch's statements take those and LOCK TABLES and UNLOCK TABLES (the
// desk's rebuild locks what it resets within its batch, and the host lets go of any lock a batch leaves).
// Nothing else, and no SET of any kind.
enum class ClientVerbKind { kReads, kWrites, kSaveBatch };

// "" when a client's verb of that kind may send the text; else the refusal, which names the statement's
// first word.
std::string ClientStatementRefusal(std::string_view text, ClientVerbKind kind);

// The refusal of a text holding a comment MariaDB runs.
inline constexpr std::string_view kExecutableCommentRefusal = "语句中不能有可执行注释，没有执行！";

// A save's hold: "BEGIN NOT ATOMIC" followed by one or more checks "IF <condition> THEN SIGNAL SQLSTATE '…'
// SET MESSAGE_TEXT = '…'; END IF;" and "END", read token by token as MariaDB reads it (comments as
// blanks, quoted values as values). A condition holds no ";", so no statement can stand in it: the compound
// reads rows and ends the batch with a message, nothing else.
bool IsHoldCompound(std::string_view text);

// The words of a text as the reader reads them, comments left out and quoted values and names kept as
// written with their quotes; empty when the text is refused as unreadable or holds a comment MariaDB runs.
// For tests that compare the reader's split with MariaDB's.
std::vector<std::string> ClientStatementWords(std::string_view text);

}  // namespace vz
