// Settles the number of a document or master record inside a save batch's transaction: the running
// number of the document kind (row lock on its `klb` row) or the code after the previous record's.
// Both operations only read and lock; the batch runs the UPDATE they hand back.
#pragma once

#include <chrono>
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
//       class "3"): the record is stamped with the host's time the period was read at, so that it is
//       counted in that period whatever the sender's clock said;
//       the batch runs it (its `where` passes CheckWhereClause); a result that still holds "[自动]"
//       must fail the batch as the batch's own rule says;
//   a text containing "error:": the batch rolls back and answers that text.
// Must run inside the batch's transaction on the batch's connection, so the lock lasts to the commit.
[[nodiscard]] std::string AllocateDocumentNumber(
    MysqlConnection& conn, std::string_view directive,
    std::chrono::system_clock::time_point now = std::chrono::system_clock::now());

// Numbers several records of one kind at once, each as AllocateDocumentNumber numbers one "[自动]":
// one read of the kind and of its period's largest number, then largest + 1, + 2, ... in the order
// given, so that numbering many records takes one read, not one per record. Answers the statements
// to run, or one text containing "error:" (nothing is to be run then). Same locking and transaction.
[[nodiscard]] std::vector<std::string> AllocateDocumentNumbers(
    MysqlConnection& conn, std::string_view kind, const std::vector<std::string>& record_ids,
    std::chrono::system_clock::time_point now = std::chrono::system_clock::now());

// Master-record directive "clbasebh,<record id>,<table>,<prefix>". Locks the previous record of the
// table and answers "update <table> set BH = '<code>' where ID ='<id>'" for the batch to run, or a
// text containing "error:" (the batch rolls back). The table must be a plain identifier.
[[nodiscard]] std::string AllocateBaseNumber(MysqlConnection& conn, std::string_view directive);

}  // namespace vz
