// DocumentService's table operations against the host, and its helpers: reply values, stock lines,
// line copies, account balances and the picture upload.
#include "client/documents/document_service.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QImage>

#include <filesystem>
#include <fstream>
#include <vector>

#include "client/data/testing/stand_in_host.h"
#include "client/documents/testing/document_service_fixture.h"
#include "common/base64.h"

namespace vz {
namespace {

using DocumentServiceOnHost = testing_support::DocumentServiceFixture;

// The row is handed over with id 5 to show that an insert takes no notice of an id already there:
// the stored row gets a new one, and that id is written back into the caller's row.
TEST_F(DocumentServiceOnHost, InsertFromRowAlwaysInsertsAndGivesTheRowItsNewId) {
  Row head;
  head.SetID(5);
  head.Set("BH", "TS-INSERT");
  head.Set("BZ", "it's a \\ path \"quoted\"");
  ASSERT_EQ(service_->InsertHead(head), "");
  EXPECT_GT(head.GetID(), 0);
  EXPECT_EQ(Count("wxsj where BH='TS-INSERT'"), 1);
  // An insert that honoured the preset id would have put TS-INSERT under ID 5.
  EXPECT_EQ(Value("select BH from wxsj where ID='5'", "BH"), "");
  const Row stored = service_->GetHeadById(std::to_string(head.GetID()));
  EXPECT_EQ(stored.Get("BH"), "TS-INSERT");
  // Escaped once: the remark comes back as it was written.
  EXPECT_EQ(stored.Get("BZ"), "it's a \\ path \"quoted\"");
  // A lookup that finds nothing answers a row with id 0, so the id is what tells a caller whether
  // there was a match.
  EXPECT_EQ(service_->GetHeadById("999999").GetID(), 0);
  EXPECT_EQ(service_->GetHeadWhere(" where BH='TS-INSERT'").GetID(), head.GetID());
}

// (A reminder: the one table of these whose rows a save may write whole without holding them.)
TEST_F(DocumentServiceOnHost, UpdateFromRowRewritesEveryColumnAndNeedsAnId) {
  Row reminder;
  reminder.Set("LB", "指定");
  reminder.Set("TXSZ", "每月{1}");
  reminder.Set("NR", "first");
  ASSERT_EQ(service_->InsertReminder(reminder), "");
  Row update;
  // Only the id and NR are set here. An update writes the columns the row lacks as empty texts, so
  // the TXSZ and LB stored above are lost; a caller who wants to keep them must fill the row
  // completely first.
  update.SetID(reminder.GetID());
  update.Set("NR", "second");
  service_->UpdateReminder(update);
  EXPECT_EQ(client_->GetLastError(), "");
  const Row stored =
      service_->Query("select * from tctx where ID='" + std::to_string(reminder.GetID()) + "'").GetItem(1);
  EXPECT_EQ(stored.Get("NR"), "second");
  EXPECT_EQ(stored.Get("TXSZ"), "");
  EXPECT_EQ(stored.Get("LB"), "");

  // With ID 0 the builder gives the values form, which the host refuses.
  Row no_id;
  no_id.Set("NR", "x");
  service_->UpdateReminder(no_id);
  // The test learns of the refusal from the client's last error, not from the update call itself.
  EXPECT_NE(client_->GetLastError(), "");
}

TEST_F(DocumentServiceOnHost, DeletesAndReadsByIdTakeTheIdAsANumber) {
  Row keep, drop;
  keep.Set("NR", "keep");
  drop.Set("NR", "drop");
  ASSERT_EQ(service_->InsertReminder(keep), "");
  ASSERT_EQ(service_->InsertReminder(drop), "");
  const std::string drop_id = std::to_string(drop.GetID());
  // A quote in an id cannot widen the statement.
  EXPECT_EQ(service_->GetReminderById(drop_id + "' or '1'='1").Get("NR"), "drop");
  // The delete gets the same altered id as the read above. If the whole text reached the
  // statement, its or-part would match every reminder and the keep row would vanish too.
  EXPECT_EQ(service_->DeleteById(DocumentService::Table::kTctx, drop_id + "' or '1'='1"), "");
  EXPECT_EQ(client_->GetLastError(), "");
  EXPECT_EQ(service_->GetReminderById(drop_id).GetID(), 0);
  EXPECT_EQ(service_->GetReminderById(std::to_string(keep.GetID())).Get("NR"), "keep");
}

TEST_F(DocumentServiceOnHost, AssignmentTextsAndConditionsReachTheirTable) {
  // The value holds a comma, an equals sign and escaped quotes, so the list cannot be taken apart
  // at each comma or equals sign. The answer is the new row's id as text, which the next lines
  // check and reuse.
  const std::string id = service_->InsertReminderText("DJID ='77',KID ='预约',NR ='a, b=c \\'q\\''");
  ASSERT_GT(LeadingInteger(id), 0) << id;
  EXPECT_EQ(service_->GetReminderById(id).Get("NR"), "a, b=c 'q'");
  // The three calls want their condition in different forms: the update takes assignments and
  // where in one text, the select a condition that brings its own where, and the delete a bare
  // condition without the word.
  service_->UpdateRemindersFields("NR='changed' where DJID='77'");
  EXPECT_EQ(service_->GetReminderWhere(" where DJID='77'").Get("NR"), "changed");
  EXPECT_EQ(service_->SelectReminders(" where DJID='77'").GetCount(), 1);
  service_->DeleteRemindersWhere("DJID='77'");
  EXPECT_EQ(service_->SelectReminders(" where DJID='77'").GetCount(), 0);
  EXPECT_EQ(service_->QueryRows("select ID from tctx where DJID='77'").GetCount(), 0);
}

TEST_F(DocumentServiceOnHost, WritesWithoutWhereAreRefusedByTheLink) {
  const std::string answer = service_->UpdateHeadFields("BZ='x'");
  // Only the start of the answer is compared, so further text may follow it. The size is counted
  // in bytes, which suits substr on the same encoding.
  EXPECT_EQ(answer.substr(0, std::string("更新语句中没有where关键字").size()), "更新语句中没有where关键字");
  EXPECT_EQ(client_->GetLastError(), answer);
}

TEST_F(DocumentServiceOnHost, MaxHeadNumberIsTheLargestNoOfTheCondition) {
  // With no matching row the maximum is 0, not an error.
  EXPECT_EQ(service_->GetMaxHeadNumber(" where KID='9901'"), 0);
  // The numbers 7 and 12 tell a numeric maximum from a textual one, since as text '7' sorts after
  // '12'. The 40 belongs to another KID and must stay out.
  Exec("insert into wxsj (BH,KID,NO) values ('MX-1','9901','7')");
  Exec("insert into wxsj (BH,KID,NO) values ('MX-2','9901','12')");
  Exec("insert into wxsj (BH,KID,NO) values ('MX-3','9902','40')");
  EXPECT_EQ(service_->GetMaxHeadNumber(" where KID='9901'"), 12);
}

TEST_F(DocumentServiceOnHost, AccountBalanceSumsTheAccountsMoneyLinesOfTheOperatorsStore) {
  EXPECT_EQ(service_->GetAccountBalance("8801"), 0.0);
  Exec("insert into sfkmx (ZHID,JE,MDID) values ('8801','10.5','1')");
  Exec("insert into sfkmx (ZHID,JE,MDID) values ('8801','4','2')");
  Exec("insert into sfkmx (ZHID,JE,MDID) values ('8802','100','1')");
  const OperatorInfo before = service_->GetOperator();
  // Store "0" sums over all stores: 10.5 + 4 = 14.5, without the 100 of account 8802. Store "2"
  // below leaves only its own line, 4.
  service_->SetOperator({before.staff_id, before.name, "0"});
  EXPECT_DOUBLE_EQ(service_->GetAccountBalance("8801"), 14.5);
  service_->SetOperator({before.staff_id, before.name, "2"});
  EXPECT_DOUBLE_EQ(service_->GetAccountBalance("8801"), 4);
  // The checks above are EXPECTs, which do not leave the test, so the operator is put back even
  // when a sum is wrong.
  service_->SetOperator(before);
}

TEST_F(DocumentServiceOnHost, TheSystemRowIsReadWithItsColumns) {
  const Row system = service_->GetSystemRow("");
  EXPECT_GT(system.GetID(), 0);
  EXPECT_NE(system.Get("XTBB"), "");
}

// A key the object lacks, an empty data array, an empty reply and a reply that is not JSON all
// give the empty text, so a caller cannot tell these cases apart by the value.
TEST(DocumentServiceHelpers, ReplyValuesComeFromTheFirstDataObject) {
  struct Case {
    const char* reply;
    const char* key;
    const char* expected;
  } cases[] = {
      {R"({"code":"200","message":"","data":[{"_invoiceid_":"31"}]})", "_invoiceid_", "31"},
      {R"({"code":"200","message":"","data":[{"_invoiceid_":"31"}]})", "_baseid_", ""},
      {R"({"code":"200","message":"","data":[]})", "_invoiceid_", ""},
      {"", "_invoiceid_", ""},
      {"ok", "_invoiceid_", ""},
  };
  for (const Case& c : cases)
    EXPECT_EQ(DocumentService::GetReplyValue(c.reply, c.key), c.expected) << c.reply;
}

TEST(DocumentServiceHelpers, StockLinesTakeTheKindsBusinessNatureAsCostMode) {
  DocumentTypeOptions purchase;
  purchase.SetOption("S1_a", "3");
  // The kind's S1_a value "3" lands between the fourth argument "7" and the last one "5". Empty
  // parts keep their commas, as the second line shows, so each part stays at its position.
  EXPECT_EQ(DocumentService::MakeStockDeltaLine("2", "9", 10, "7", purchase, "5"), "_pjkc,2,9,10,7,3,5,");
  EXPECT_EQ(DocumentService::MakeStockDeltaLine("2", "9", -2.25, "", DocumentTypeOptions(), ""),
            "_pjkc,2,9,-2.25,,,,");
}

TEST(DocumentServiceHelpers, LineCopiesKeepOnlyTheirListedFields) {
  // Each field's value is "v" plus its own name, so a value copied under the wrong field would
  // show. ZHID separates the two copies: the posting line keeps it and the money line drops it.
  Row line;
  for (const char* field :
       {"ID", "DJID", "ZHID", "DWID", "JE", "TYPE", "JSLB", "FYLX", "S1", "D1", "SFKDID", "XJE"})
    line.Set(field, std::string("v") + field);
  const struct {
    const char* what;
    Row (*copy)(const Row&);
    std::vector<const char*> kept;
    std::vector<const char*> dropped;
  } cases[] = {
      {"posting line", &DocumentService::CopyPostingLine, {"ZHID", "FYLX", "D1"}, {"ID", "TYPE"}},
      {"money line", &DocumentService::CopyMoneyLine, {"SFKDID", "JSLB"}, {"ID", "ZHID", "XJE"}},
  };
  for (const auto& c : cases) {
    const Row copy = c.copy(line);
    for (const char* field : c.kept) EXPECT_EQ(copy.Get(field), std::string("v") + field) << c.what;
    for (const char* field : c.dropped) EXPECT_EQ(copy.Get(field), "") << c.what << ": " << field;
  }
}

// The value of a request field, up to the next "&".
std::string FieldOf(const std::string& request, const std::string& name) {
  const std::size_t at = request.find("&" + name + "=");
  if (at == std::string::npos) return {};
  // The 2 skips the "&" and the "=". In "&djid=12&type=3" the name djid is found at 0, its value
  // starts at 6 and the next "&" is at 8, giving "12". For the last field find returns npos, and
  // substr stops at the end of the text.
  const std::size_t start = at + name.size() + 2;
  return request.substr(start, request.find('&', start) - start);
}

TEST(DocumentServicePictures, UploadSendsTheFileAsALowQualityJpegUnderItsBaseName) {
  // The host must exist before the client, which connects to its port. It gives every request the
  // same successful reply and keeps the requests for the checks below.
  testing_support::StandInHost stand_in([](const std::string&) {
    return std::vector<std::string>{R"({"code":"200","message":"","data":[]})"};
  });
  DataClient client(std::filesystem::temp_directory_path() / "vz_docs1_no_settings.ini", stand_in.port());
  ASSERT_TRUE(client.Connect(""));
  DocumentService service(client);
  int shown = 0, hidden = 0;
  service.SetBusyIndicator([&] { ++shown; }, [&] { ++hidden; });

  // The process id in the name keeps test runs going on at the same time out of each other's
  // files.
  const auto folder = std::filesystem::temp_directory_path() / ("vz_docs1_pic_" + std::to_string(::getpid()));
  std::filesystem::create_directories(folder);
  const std::string empty = (folder / "empty.png").string();
  std::ofstream(empty).close();
  EXPECT_EQ(service.UploadPicture(empty, 1, "12"), kNoPictureDataText);
  EXPECT_EQ(service.UploadPicture((folder / "missing.png").string(), 1, "12"), kNoPictureDataText);
  EXPECT_TRUE(stand_in.requests().empty());
  // Both uploads ended before anything was sent, yet the busy indicator was shown and hidden once
  // for each. An early return that skipped the hiding would leave the two counts unequal.
  EXPECT_EQ(shown, 2);
  EXPECT_EQ(hidden, 2);

  QImage image(40, 30, QImage::Format_RGB32);
  image.fill(Qt::red);
  const std::string picture = (folder / "front.png").string();
  ASSERT_TRUE(image.save(QString::fromStdString(picture), "PNG"));
  EXPECT_EQ(service.UploadPicture(picture, 3, "12"), "");
  EXPECT_EQ(shown, 3);
  EXPECT_EQ(hidden, 3);
  // This has to be an ASSERT, because the next line indexes the first request.
  ASSERT_EQ(stand_in.requests().size(), 1u);
  const std::string request = stand_in.requests()[0];
  EXPECT_EQ(FieldOf(request, "name"), "front.png");
  EXPECT_EQ(FieldOf(request, "djid"), "12");
  EXPECT_EQ(FieldOf(request, "type"), "3");
  const std::string sent = DecodeBase64(FieldOf(request, "img"));
  ASSERT_GE(sent.size(), 2u);
  EXPECT_EQ(static_cast<unsigned char>(sent[0]), 0xFF);  // a JPEG, not the PNG
  EXPECT_EQ(static_cast<unsigned char>(sent[1]), 0xD8);

  // A name that carries the field separator cannot move the picture to another owner or kind.
  const std::string tricky = (folder / "a&djid=99&type=1&.png").string();
  ASSERT_TRUE(image.save(QString::fromStdString(tricky), "PNG"));
  EXPECT_EQ(service.UploadPicture(tricky, 3, "12"), "");
  ASSERT_EQ(stand_in.requests().size(), 2u);
  // Each "&" of the file name is sent as the full-width sign. Left unchanged, the first one would
  // end the field and the name would read just "a".
  EXPECT_EQ(FieldOf(stand_in.requests()[1], "name"), "a＆djid=99＆type=1＆.png");
  EXPECT_EQ(FieldOf(stand_in.requests()[1], "djid"), "12");
  EXPECT_EQ(FieldOf(stand_in.requests()[1], "type"), "3");
  std::filesystem::remove_all(folder);
}

}  // namespace
}  // namespace vz
