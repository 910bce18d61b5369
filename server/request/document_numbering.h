// Settles the number of a document or master record inside a save batch's transaction: the running
// number of the document kind (row lock on its `klb` row) or the code after the previous record's.
// Both operations only read and lock; the batch runs the UPDATE they hand back.
#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "server/mysql/mysql_connection.h"

namespace vz {

// The number text of a pattern such as "YYMMDD-[000000]": prefix + the pattern in upper case with the
// date groups YYYY, YY, MM, M, DD, D of `today` (local date) replaced, in that order. With
// `with_running_number` the bracketed part becomes largest + 1, padded with zeros to the count of
// characters between the brackets. A pattern without a bracketed part gets no running number.
std::string ExpandNumberPattern(
    std::string_view pattern, std::string_view prefix, long long largest, bool with_running_number,
    std::chrono::system_clock::time_point today = std::chrono::system_clock::now());

// Document directive "clBH,<record id>,<number text>,<kind id>," with the record id already in place
// of its placeholder. Locks the kind's `klb` row, reads the largest `NO` of the period `now` falls in,
// and answers either
//   "update wxsj set NO ='<n>',BH = '<number>',ZDRQ = '<now>' where ID ='<id>'" (or `ts` for kinds of
//       class "3"): the record is stamped with the time the period was read at, so that it is
//       counted in that period whatever the sender's clock said;
//       the batch runs it (its `where` passes CheckWhereClause); a result that still holds "[自动]"
//       must fail the batch as the batch's own rule says;
//   a text containing "error:": the batch rolls back and answers that text.
// Must run inside the batch's transaction on the batch's connection, so the lock lasts to the commit.
// Without `now`, the time is MariaDB's, read with the kind's row (no exchange of its own): the number's
// date, the stamp and now() in the batch's statements come from one clock, whatever the host machine's
// clock reads.
[[nodiscard]] std::string AllocateDocumentNumber(
    MysqlConnection& conn, std::string_view directive,
    std::optional<std::chrono::system_clock::time_point> now = {});

// Numbers several records of one kind at once, each as AllocateDocumentNumber numbers one "[自动]":
// one read of the kind and of its period's largest number, then largest + 1, + 2, ... in the order
// given, so that numbering many records takes one read, not one per record. Answers the statements
// to run, or one text containing "error:" (nothing is to be run then). Same locking and transaction.
[[nodiscard]] std::vector<std::string> AllocateDocumentNumbers(
    MysqlConnection& conn, std::string_view kind, const std::vector<std::string>& record_ids,
    std::optional<std::chrono::system_clock::time_point> now = {});

// The kind's `klb` row locked for numbering, with MariaDB's time of the read as its column kKindRowNow.
inline constexpr std::string_view kKindRowNow = "VZ_NOW";
std::string LockedKindRowQuery(std::string_view kind_id);
// The time kKindRowNow of a row read by LockedKindRowQuery (the host's clock when it cannot be read).
std::chrono::system_clock::time_point KindRowTime(const MysqlResult& row);

// Master-record directive "clbasebh,<record id>,<table>,<prefix>". Locks the previous record of the
// table and answers "update <table> set BH = '<code>' where ID ='<id>'" for the batch to run, or a
// text containing "error:" (the batch rolls back). The table must be a plain identifier.
[[nodiscard]] std::string AllocateBaseNumber(MysqlConnection& conn, std::string_view directive);

}  // namespace vz
