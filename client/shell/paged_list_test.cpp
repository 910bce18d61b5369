// The frame every paged list shares: which rows a page writes and how, what a failed load leaves and
// in which order the indicator, the message and the footer come, and the footer's page links.
#include "client/shell/paged_list.h"

#include "client/shell/grid_utilities.h"

#include <QWidget>

#include <vector>

#include "client/shell/busy_indicator.h"
#include "client/shell/paging_footer.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/grid.h"
#include "platform/ui/hypertext.h"
#include "platform/ui/testing/window_test_fixture.h"

namespace vz {
namespace {

// Page size and current page are fixed at 2, so a total of 4 makes two pages with the second
// shown. The total is handed in apart from the names, since it counts the whole list and the names
// only fill this page's rows.
Pager PageOf(std::vector<std::string> names, long long total) {
  RowSet rows;
  for (const std::string& name : names) {
    Row row;
    row.Set("MC", name);
    rows.Append(row);
  }
  Pager pager;
  pager.SetRows(rows);
  pager.SetTotal(total);
  pager.SetPageSize(2);
  pager.SetCurrentPage(2);
  return pager;
}

// Answers every message box, noting what the footer held and whether the indicator was up meanwhile.
class WatchingDialogs : public ui::DialogHost {
 public:
  // footer_ is declared before previous_, so it is bound before this host goes in. The host it
  // replaces is kept for the destructor to put back, so later tests don't ask a destroyed one.
  explicit WatchingDialogs(const ui::HypertextBox& footer)
      : footer_(footer), previous_(ui::SetDialogHost(this)) {}
  ~WatchingDialogs() override { ui::SetDialogHost(previous_); }

  // Copies the footer's text at the moment the box is asked for, so a later footer write can't
  // change what was noted. busy_while_shown only turns from false to true: one box under the
  // indicator is enough to fail a test, whatever boxes follow.
  ui::DialogAnswer Ask(const ui::DialogRequest& request) override {
    texts.push_back(request.text);
    footers.push_back(footer_.Hypertext());
    busy_while_shown = busy_while_shown || BusyIndicatorWindow() != nullptr;
    return {};
  }

  QStringList texts;
  QStringList footers;
  bool busy_while_shown = false;

 private:
  const ui::HypertextBox& footer_;
  ui::DialogHost* previous_;
};

// A list as an earlier page left it: a title row, three data rows and an old footer, so a test can
// tell what a load removed, rewrote or left alone.
class PagedListTest : public ui::WindowTest {
 protected:
  PagedListTest() {
    owner_.resize(400, 300);
    grid_ = new ui::Grid(&owner_);
    footer_ = new ui::HypertextBox(&owner_);
    grid_->SetColumnCount(3);
    grid_->SetRowCount(4);  // rows left from the page shown before
    grid_->SetText(3, 1, QStringLiteral("old"));
    // The rectangle counts cells, column and row first, then width and height: row 0 across three
    // columns.
    grid_->SetReadOnly(QRect(0, 0, 3, 1), true);  // the title row
    footer_->SetHypertext(QStringLiteral("old footer"));
  }

  PagedListControls Controls() { return {&owner_, grid_, footer_}; }

  QWidget owner_;
  ui::Grid* grid_;
  ui::HypertextBox* footer_;
};

TEST_F(PagedListTest, WritesOneRowPerRecordNumberedOnThePageThenThePagersFooter) {
  struct Case {
    const char* name;
    PagedListStyle style;
    bool data_read_only;  // the data cell a row's writer did not touch
  };
  const Case cases[] = {
      {"sized once", {}, false},
      {"rows like the title row", {.rows_like_title = true}, true},
      {"all read-only", {.read_only = true}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case starts from four rows with rows 1 to 3 editable, because the case before ends with
    // three rows and may have left their cells read-only.
    grid_->SetRowCount(4);
    grid_->SetReadOnly(QRect(0, 1, 3, 3), false);
    const Pager pager = PageOf({"甲", "乙"}, 4);
    std::vector<int> numbers;
    ShowPagedRecords(
        Controls(), [&](std::string&) { return pager; },
        [&](int i, const Row& record) {
          numbers.push_back(i);
          grid_->SetText(i, 1, QString::fromStdString(record.Get("MC")));
        },
        c.style);
    EXPECT_EQ(numbers, (std::vector<int>{1, 2}));
    ASSERT_EQ(grid_->RowCount(), 3);
    EXPECT_EQ(grid_->Text(1, 1), QStringLiteral("甲"));
    EXPECT_EQ(grid_->Text(2, 1), QStringLiteral("乙"));
    // Column 2 is not touched by the row's writer, so its state comes from the style alone: taken
    // from the title row, set for the whole grid, or neither.
    EXPECT_EQ(grid_->IsReadOnly(2, 2), c.data_read_only);
    EXPECT_EQ(footer_->Hypertext().toStdString(), BuildPagerHtml(pager));
    EXPECT_EQ(BusyIndicatorWindow(), nullptr);
  }
}

// After a load, rows the window adds (a saved record) or removes (a deleted one) are counted by the
// footer, with the pages they make; a footer text set again keeps the count, and the next load counts
// afresh.
TEST_F(PagedListTest, TheFooterCountsTheRowsAddedOrRemovedAfterTheLoad) {
  // -1 stands for a footer without a count. No expected count equals it, so a lost count can't
  // pass for an empty list.
  const auto count_of = [this] {
    const std::optional<long long> total = FooterTotal(footer_->Hypertext().toStdString());
    return total ? *total : -1;
  };
  const auto show = [this](std::vector<std::string> names, long long total) {
    ShowPagedRecords(
        Controls(), [&](std::string&) { return PageOf(names, total); },
        [this](int i, const Row& record) { grid_->SetText(i, 1, QString::fromStdString(record.Get("MC"))); });
  };
  show({"甲", "乙"}, 4);  // page 2 of 2
  ASSERT_EQ(count_of(), 4);
  // 4 records become 5, which at 2 to a page makes 3 pages; the current page stays 2.
  InsertGridRowAt(*grid_, 1);
  EXPECT_EQ(count_of(), 5);
  EXPECT_NE(footer_->Hypertext().indexOf(QStringLiteral("共[3]页，当前第[2]页")), -1)
      << footer_->Hypertext().toStdString();
  // Row 1 is removed twice because the row below moves up into its place: 5 records go down to 3.
  grid_->RemoveRow(1);
  grid_->RemoveRow(1);
  EXPECT_EQ(count_of(), 3);
  const QString shown = footer_->Hypertext();
  RecountListFooter(*grid_, *footer_);
  EXPECT_EQ(footer_->Hypertext(), shown) << "a count already right stays";

  show({}, 0);  // an empty list, then the first record saved into it
  ASSERT_EQ(count_of(), 0);
  InsertGridRowAt(*grid_, 1);
  EXPECT_EQ(count_of(), 1);
  // One record makes one page, so the current page has to read 1, though PageOf asked for page 2.
  EXPECT_NE(footer_->Hypertext().indexOf(QStringLiteral("共[1]页，当前第[1]页")), -1)
      << footer_->Hypertext().toStdString();
  // This text says 0 again while the grid still holds the added row, so the recount has to bring
  // it back to 1.
  footer_->SetHypertext(QString::fromStdString(BuildPagerHtml(PageOf({}, 0))));  // written again as loaded
  RecountListFooter(*grid_, *footer_);
  EXPECT_EQ(count_of(), 1);
}

TEST_F(PagedListTest, AFailedLoadClosesTheIndicatorShowsTheErrorAndWritesNoRows) {
  struct Case {
    const char* name;
    FooterOnFailure footer;
    QString footer_at_message;
    QString footer_after;
  };
  // BuildPagerHtml writes the total, page size and pages, not the rows, so this equals the footer
  // of the failing load below even though that load answers a row.
  const QString pager_footer = QString::fromStdString(BuildPagerHtml(PageOf({}, 0)));
  const Case cases[] = {
      {"footer left", FooterOnFailure::kLeft, QStringLiteral("old footer"), QStringLiteral("old footer")},
      {"footer before the message", FooterOnFailure::kBeforeMessage, pager_footer, pager_footer},
      {"footer after the message", FooterOnFailure::kAfterMessage, QStringLiteral("old footer"),
       pager_footer},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    footer_->SetHypertext(QStringLiteral("old footer"));
    WatchingDialogs watching(*footer_);
    bool filled = false;
    ShowPagedRecords(
        Controls(),
        [&](std::string& error) {
          // A row comes along with the error to show that the error decides: fill_row must not be
          // called for it.
          error = "Table 'x' doesn't exist";
          return PageOf({"甲"}, 0);
        },
        [&](int, const Row&) { filled = true; }, {.read_only = true, .footer_on_failure = c.footer});
    EXPECT_EQ(watching.texts, QStringList{QStringLiteral("Table 'x' doesn't exist")});
    EXPECT_FALSE(watching.busy_while_shown);
    // value(0) gives an empty text when no box was shown, so the check fails instead of reading
    // past the list's end.
    EXPECT_EQ(watching.footers.value(0), c.footer_at_message);
    EXPECT_EQ(footer_->Hypertext(), c.footer_after);
    EXPECT_FALSE(filled);
    EXPECT_EQ(grid_->RowCount(), 1);
    EXPECT_EQ(BusyIndicatorWindow(), nullptr);
  }
}

TEST_F(PagedListTest, WithoutTheIndicatorNoneIsShownWhileRowsAreWritten) {
  // Starts as the opposite of what the first check expects, and the second page finds it false, so
  // a writer that is not called fails either check.
  bool busy_while_writing = true;
  ShowListPage(Controls(),
               [&] {
                 busy_while_writing = BusyIndicatorWindow() != nullptr;
                 return ListPageOutcome{"footer", {}};
               },
               {.busy_indicator = false});
  EXPECT_FALSE(busy_while_writing);
  EXPECT_EQ(footer_->Hypertext(), QStringLiteral("footer"));

  ShowListPage(Controls(), [&] {
    busy_while_writing = BusyIndicatorWindow() != nullptr;
    return ListPageOutcome{"footer 2", {}};
  });
  EXPECT_TRUE(busy_while_writing);
  EXPECT_EQ(BusyIndicatorWindow(), nullptr);
}

TEST_F(PagedListTest, PageLinksAskForTheirPageAndOtherLinksForNothing) {
  std::vector<int> asked;
  ConnectPageLinks(*footer_, &owner_, [&](int page) { asked.push_back(page); });
  emit footer_->LinkClicked(QStringLiteral("page:3"));
  emit footer_->LinkClicked(QStringLiteral("open:3"));
  emit footer_->LinkClicked(QStringLiteral("page:"));
  // The link without a number still asks, for page 0; the one with another prefix asks for
  // nothing.
  EXPECT_EQ(asked, (std::vector<int>{3, 0}));
}

TEST_F(PagedListTest, AnAppendedRowComesLastWithItsHeightAndTakesTextsFromItsFirstColumnOn) {
  // The fixture's four rows are numbered 0 to 3, so the new one is 4.
  EXPECT_EQ(AppendGridRow(*grid_, 30), 4);
  EXPECT_EQ(grid_->RowCount(), 5);
  EXPECT_EQ(grid_->RowHeight(4), 30);
  grid_->SetText(4, 1, QStringLiteral("kept"));
  const std::string first = "a";
  const std::string last = "c";
  // The null must leave "kept" in column 1. The list written to row 2 starts at column 2, so that
  // row's column 0 stays empty.
  SetRowTexts(*grid_, 4, {&first, nullptr}, 0);
  SetRowTexts(*grid_, 3, {&first, nullptr, &last}, 0);
  SetRowTexts(*grid_, 2, {&last}, 2);
  EXPECT_EQ(grid_->Text(4, 0), QStringLiteral("a"));
  EXPECT_EQ(grid_->Text(4, 1), QStringLiteral("kept"));
  EXPECT_EQ(grid_->Text(3, 2), QStringLiteral("c"));
  EXPECT_EQ(grid_->Text(3, 1), QStringLiteral("old"));
  EXPECT_EQ(grid_->Text(2, 2), QStringLiteral("c"));
  EXPECT_EQ(grid_->Text(2, 0), QString());
}

}  // namespace
}  // namespace vz
