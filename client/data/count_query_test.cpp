#include "client/data/count_query.h"

#include <gtest/gtest.h>

namespace vz {
namespace {

TEST(CountQueryTest, ASelectBecomesACountOverItsTablesAndConditions) {
  struct Case {
    const char* statement;
    const char* count_query;
  } cases[] = {
      // The select list gives way to the first table's id; a trailing "desc" ordering goes.
      {"select ID,BH,MC from khsj where XS<>'真' order by ID desc",
       " select count(*) as count from ( select khsj.id from khsj where xs<>'真' ) as a"},
      // A first item with a parenthesis is kept through its ")" and stands as the inner select.
      {"select distinct(KHID),MC,BH from wxsj where ZT='1' order by ID desc",
       " select count(*) as count from (select distinct(khid) from wxsj where zt='1' ) as a"},
      {"select ID,ifnull(MC,'') as MC from khsj",
       " select count(*) as count from ( select ifnull(mc,'') from khsj) as a"},
      // Calls nest in it: the item runs to the ")" that closes its first "(".
      {"select sum(if(ifnull(ZT,'') = 'DB', 0, abs(SL))) as SL,PJID from wxmx group by PJID",
       " select count(*) as count from (select sum(if(ifnull(zt,'') = 'db', 0, abs(sl))) from wxmx group by "
       "pjid) as a"},
      {"select BH,if(ifnull(ZT,'') = ')', 0, JE) as JE,ID from wxmx",
       " select count(*) as count from ( select if(ifnull(zt,'') = ')', 0, je) from wxmx) as a"},
      // The item after the last comma is not looked at.
      {"select ID,sum(JE) from sfkmx", " select count(*) as count from ( select sfkmx.id from sfkmx) as a"},
      // The statement's own ordering goes with all its keys, also without "desc"; a nested select's stays.
      {"select ID,MC from khsj order by MC",
       " select count(*) as count from ( select khsj.id from khsj ) as a"},
      {"select ID,MC from wxsj where KID='1' order by wxsj.WXYXM, wxsj.ID desc",
       " select count(*) as count from ( select wxsj.id from wxsj where kid='1' ) as a"},
      {"select ID,MC from wxsj where KID='1' order by wxsj.WXYXM, wxsj.ID",
       " select count(*) as count from ( select wxsj.id from wxsj where kid='1' ) as a"},
      {"select ID from wxsj where KHID in (select ID from khsj order by MC desc) order by ID limit 0,20",
       " select count(*) as count from ( select wxsj.id from wxsj where khid in (select id from khsj order by "
       "mc desc) limit 0,20) as a"},
      // A statement that already counts is only lower-cased.
      {"SELECT COUNT(*) as count FROM khsj WHERE MC='Ab'",
       "select count(*) as count from khsj where mc='ab'"},
      // One that counts per group counts its groups; grouping inside a nested select or a text is not its own.
      {"select YGID,count(*) as n from wxyg group by YGID order by YGID",
       " select count(*) as count from (select ygid,count(*) as n from wxyg group by ygid order by ygid) as a"},
      {"select count(*) as count from wxsj where KHID in (select KHID from wxsj group by KHID)",
       "select count(*) as count from wxsj where khid in (select khid from wxsj group by khid)"},
      {"select count(*) as count from khsj where MC='a group by b'",
       "select count(*) as count from khsj where mc='a group by b'"},
      // The tables begin at the statement's own "from", not at one in a typed text or a nested select.
      {"select ID,MC from khsj where MC like '%from here%' order by ID desc",
       " select count(*) as count from ( select khsj.id from khsj where mc like '%from here%' ) as a"},
      {"select ID,MC from khsj where ID in (select KHID from wxsj where ZT='1') order by ID desc",
       " select count(*) as count from ( select khsj.id from khsj where id in (select khid from wxsj where "
       "zt='1') ) as a"},
      // A union is counted by the rows it answers; a union inside a nested select or a text is not its own.
      {"select ID from khsj where GDDH='1' union all select ID from khsj where YDDH='1' order by ID desc",
       " select count(*) as count from (select id from khsj where gddh='1' union all select id from khsj where "
       "yddh='1' order by id desc) as a"},
      {"select count(*) as count from khsj where ID in (select ID from khsj union select 1)",
       "select count(*) as count from khsj where id in (select id from khsj union select 1)"},
      {"select ID,MC from khsj where MC='a union b'",
       " select count(*) as count from ( select khsj.id from khsj where mc='a union b') as a"},
  };
  for (const auto& c : cases) EXPECT_EQ(CountQueryFor(c.statement), c.count_query) << c.statement;
}

}  // namespace
TEST(CountQueryTest, OnlyTheStatementsOwnOrderingCounts) {
  const struct {
    const char* statement;
    bool ordered;
  } cases[] = {
      {" where MC like '%%' ORDER BY SH DESC ", true},
      {"select * from khsj order\n by ID", true},
      {" where MC like '%order by%'", false},
      {" where ID in (select ID from khsj order by MC)", false},
      {" where BZ = 'it''s order by' and XS<>'真'", false},
      {" where reorder_by=1", false},
  };
  for (const auto& c : cases) EXPECT_EQ(HasOwnOrdering(c.statement), c.ordered) << c.statement;
}

}  // namespace vz
