/*
 * Fills a new company database with generated data for the benchmarks. SeedCompany builds a
 * Company, whose Seed runs the steps in a fixed order: master data first, then the documents that
 * refer to it, then SQL statements that derive freight, stock and balances from the rows already
 * stored, and last the clock, SMS and call records. Rows travel through Inserter objects, which
 * batch them into multi-row inserts and send the remainder when they go out of scope. All steps
 * share one random stream, so an added, removed or moved draw changes everything generated after
 * it. They also share one error text, and once it is set no further batch is sent.
 */
#include "bench/company_seed.h"

#include <chrono>
#include <cmath>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "common/text.h"
#include "server/mysql/mysql_connection.h"

namespace vz::bench {
namespace {

// The company around the work orders, per 100,000 orders (or fixed where it does not grow with them).
constexpr int kStores = 4;
constexpr int kTechnicians = 60;
// The 6 new-part and 2 old-part warehouses are named after kStreets by index, so their sum must
// not exceed that array's eight entries.
constexpr int kCompanyNewWarehouses = 6;
constexpr int kCompanyOldWarehouses = 2;
constexpr int kBrands = 40;
constexpr int kPartCategories = 30;
constexpr int kParts = 5000;
constexpr double kCustomersPerOrder = 0.4;  // customers come back
constexpr int kSuppliers = 150;
constexpr double kPurchasesPerOrder = 0.06;
constexpr double kSalesPerOrder = 0.10;
constexpr double kLoansPerOrder = 0.12;
constexpr double kReturnsPerOrder = 0.04;
constexpr double kAdjustmentsPerOrder = 0.002;
constexpr double kSettledShare = 0.7;  // orders paid on the spot; the rest stays receivable
constexpr double kClockRecordsPerOrder = 1.0;  // the technicians' clock-in and clock-out records
// Larger batches mean fewer round trips, but a whole statement has to fit into the server's
// max_allowed_packet. The widest rows here are the work orders with 23 columns.
constexpr int kRowsPerStatement = 2000;

// Row IDs of this company start here, clear of the default rows of a new database.
constexpr long long kBase = 10001;
// Staff warehouses share the table kfsj with the company's own, which take 10001 to 10008. The
// separate start keeps the two ranges apart and lets StaffWarehouse compute an ID instead of
// looking it up.
constexpr long long kFirstStaffWarehouse = 20001;
// Work orders and goods documents share the table wxsj and this one numbering: with 100,000 orders
// the orders take 100001 to 200000 and the goods documents go on from 200001.
constexpr long long kFirstOrder = 100001;

// The code that picks from these lists uses their lengths as literals: 24 part words, 6 units, 12
// surnames, 12 given names, 8 streets, 5 states and 6 appliances. A shortened list would be read
// past its end, and entries added to a longer one would not be picked until the literal is raised
// too.
const char* const kPartWords[] = {"变频压缩机", "四通阀",   "空调铜管", "室外风机电机", "遥控器", "主控板",
                                  "温度传感器", "电容",     "排水泵",   "门封条",       "加热管", "进水阀",
                                  "电源板",     "显示板",   "蒸发器",   "冷凝器",       "毛细管", "压力开关",
                                  "风扇叶",     "导风电机", "过滤网",   "电磁阀",       "变压器", "继电器"};
const char* const kUnits[] = {"个", "台", "套", "卷", "米", "块"};
const char* const kSurnames[] = {"王", "李", "张", "刘", "陈", "杨", "黄", "赵", "吴", "周", "徐", "孙"};
const char* const kGivenNames[] = {"伟", "芳", "娜", "敏", "静", "强", "磊", "洋", "艳", "勇", "军", "杰"};
const char* const kStreets[] = {"文一路", "莫干山路", "延安路", "解放路",
                                "凤起路", "天目山路", "学院路", "庆春路"};
// The order states the desk writes and its list's state boxes name (the company's ztk rows), so a state
// page of the benchmarks measures a filter an operator can tick.
const char* const kStates[] = {"待修", "在修", "已完工", "待结算", "已交付"};
// Written as the shift's name and again into each clock record, so both must come from this one
// constant to match.
constexpr const char* kClockShift = "白班";
const char* const kAppliances[] = {"空调", "冰箱", "洗衣机", "热水器", "油烟机", "电视机"};

// Returns a complete SQL literal with its quotes. Inserter joins values as they are, so text has
// to pass through here, while numbers and literals such as '假' with their own quotes are handed
// over directly.
std::string Quote(std::string_view text) {
  return "'" + EscapeSqlText(text) + "'";
}

// Rounds to two decimals before formatting, so 12.344 becomes 1234.4, then 1234, then 12.34. The
// result is a bare SQL number, and callers wrap it in Quote where they store the amount as text.
std::string Number(double value) {
  return FormatNumber(std::round(value * 100) / 100);
}

// Multi-row inserts of one table, sent every kRowsPerStatement rows.
class Inserter {
 public:
  // Keeps references to the connection, the result and the error text, so these must outlive the
  // inserter. The error text belongs to the Company and is shared by its inserters, which is how a
  // failure in one table stops the others as well.
  Inserter(MysqlConnection& db, std::string table, std::string columns, SeedResult& result,
           std::string& error)
      : db_(db), table_(std::move(table)), columns_(std::move(columns)), result_(result), error_(error) {}
  // Sends the last, partly filled batch. The inserter's scope therefore decides when its rows are
  // in the table: a step that reads them with SQL must run after that scope has ended.
  ~Inserter() { Flush(); }

  // The values must be finished SQL literals in the order of the column list given to the
  // constructor; their number is not checked here.
  void Add(const std::vector<std::string>& values) {
    std::string tuple = "(";
    for (std::size_t i = 0; i < values.size(); ++i) tuple += (i ? "," : "") + values[i];
    pending_ += (count_ ? "," : "") + tuple + ")";
    if (++count_ == kRowsPerStatement) Flush();
  }
  void Flush() {
    // An empty batch would give an insert without tuples, which is a syntax error, so nothing is
    // sent for it. With an error already recorded the batch stays unsent, which keeps the first
    // message as the one reported.
    if (count_ == 0 || !error_.empty()) return;
    if (!db_.Execute("insert into " + table_ + " (" + columns_ + ") values " + pending_)) {
      error_ = table_ + ": " + db_.error();
    }
    result_.rows[table_] += count_;
    pending_.clear();
    count_ = 0;
  }

 private:
  MysqlConnection& db_;
  std::string table_;
  std::string columns_;
  SeedResult& result_;
  std::string& error_;
  std::string pending_;
  int count_ = 0;
};

// Holds what the steps have in common: the random stream, the date range, the number of customers
// and the phone numbers later calls are drawn from. It keeps plan and result by reference, so it
// must not outlive them.
class Company {
 public:
  Company(MysqlConnection& db, const SeedPlan& plan, SeedResult& result)
      : db_(db), plan_(plan), result_(result), random_(plan.random_seed) {
    // Popular parts are used far more often than the rest.
    std::vector<double> weights;
    // The weight falls with the rank to the power of 0.9: rank 1 has weight 1, rank 10 about 0.126
    // and rank 1000 about 0.002. Part 10001 is thus drawn about eight times as often as part
    // 10010, which gives the tables a few parts with very many lines.
    for (int rank = 1; rank <= kParts; ++rank) weights.push_back(1.0 / std::pow(rank, 0.9));
    part_choice_ = std::discrete_distribution<int>(weights.begin(), weights.end());
    // 100,000 orders give 40,000 customers. The floor of 100 keeps a small plan usable: 50 orders
    // would otherwise give only 20.
    customers_ = std::max<long long>(100, static_cast<long long>(plan.work_orders * kCustomersPerOrder));
    first_day_ = std::chrono::sys_days(std::chrono::year(plan.last_year - 1) / 1 / 1);
    // The range covers two full calendar years with both ends included, hence the added 1. For
    // last_year 2024 it runs from 2023-01-01 to 2024-12-31, and 730 days of difference become 731
    // days to pick from.
    days_ = (std::chrono::sys_days(std::chrono::year(plan.last_year) / 12 / 31) - first_day_).count() + 1;
  }

  // The order matters. Partners must exist before CallRecords can draw their numbers, and freight,
  // stock and balances work on rows the document steps have stored. Each step's inserters are
  // local to it, so their final flush is done, and any failure recorded, before the next check of
  // error_. Returns an empty text on success.
  std::string Seed() {
    MasterData();
    WorkOrders();
    GoodsDocuments();
    if (error_.empty()) Freight();
    if (error_.empty()) StockRows();
    if (error_.empty()) Balances();
    if (error_.empty()) ClockRecords();
    if (error_.empty()) SmsRecords();
    if (error_.empty()) CallRecords();
    return error_;
  }

 private:
  // Gives 0 to count - 1, so it can index an array directly. The count must be at least 1, because
  // the distribution needs a range that is not reversed.
  int Pick(int count) { return std::uniform_int_distribution<int>(0, count - 1)(random_); }
  double Uniform(double low, double high) {
    return std::uniform_real_distribution<double>(low, high)(random_);
  }
  bool Chance(double share) { return Uniform(0, 1) < share; }
  // The distribution returns the rank counted from 0, so the most popular part is the first one
  // Parts inserts.
  long long Part() { return kBase + part_choice_(random_); }
  long long Customer() {
    return kBase + std::uniform_int_distribution<long long>(0, customers_ - 1)(random_);
  }
  // Suppliers follow the customers in khsj. With 40,000 customers they have the IDs 50001 to
  // 50150, the same split Partners uses when it writes the rows.
  long long Supplier() { return kBase + customers_ + Pick(kSuppliers); }
  long long Technician() { return kBase + Pick(kTechnicians); }
  long long CompanyWarehouse() { return kBase + Pick(kCompanyNewWarehouses); }
  long long OldPartWarehouse() { return kBase + kCompanyNewWarehouses + Pick(kCompanyOldWarehouses); }
  // Maps a technician to the warehouse MasterData created in the same loop pass, for example 10005
  // to 20005.
  static long long StaffWarehouse(long long technician) {
    return kFirstStaffWarehouse + (technician - kBase);
  }
  // The cash account 1001 of the chart, or one of the banks.
  long long Cash() {
    // Four equally likely accounts: 0 gives row ID 1, and 1 to 3 give 10001 to 10003, the bank
    // accounts added at the end of MasterData. Adding a bank means changing both places.
    const int pick = Pick(4);
    return pick == 0 ? 1 : kBase + pick - 1;
  }
  std::string Store() { return std::to_string(kBase + Pick(kStores)); }

  std::string Day() {
    const std::chrono::year_month_day day(first_day_ + std::chrono::days(Pick(days_)));
    char text[16];
    std::snprintf(text, sizeof text, "%04d-%02u-%02u", static_cast<int>(day.year()),
                  static_cast<unsigned>(day.month()), static_cast<unsigned>(day.day()));
    return text;
  }
  // Starts with a blank so that Day() + Time() is a complete date and time. Hours run from 08 to
  // 18, so the latest value is 18:59.
  std::string Time() {
    char text[16];
    std::snprintf(text, sizeof text, " %02d:%02d", 8 + Pick(11), Pick(60));
    return text;
  }
  std::string Person() {
    return std::string(kSurnames[Pick(12)]) + kGivenNames[Pick(12)] + kGivenNames[Pick(12)];
  }
  // The number after 13 has nine digits whatever is drawn, so a phone number has 11 digits
  // throughout.
  std::string Phone() { return "13" + std::to_string(100000000 + Pick(899999999)); }
  std::string Address() {
    return "杭州市" + std::string(kStreets[Pick(8)]) + std::to_string(1 + Pick(400)) + "号";
  }

  void MasterData() {
    {
      Inserter stores(db_, "mdxx", "ID,BH,MC,XS", result_, error_);
      for (int i = 0; i < kStores; ++i) {
        stores.Add({std::to_string(kBase + i), Quote("MD" + std::to_string(i + 1)),
                    Quote(std::string(kStreets[i]) + "店"), "'假'"});
      }
    }
    {
      Inserter staff(db_, "ygsj", "ID,BH,MC,LB,XS", result_, error_);
      Inserter warehouses(db_, "kfsj", "ID,BH,MC,SX1,SX2,SXYGID,XS", result_, error_);
      for (int i = 0; i < kTechnicians; ++i) {
        const std::string name = Person();
        staff.Add({std::to_string(kBase + i), Quote("JS" + std::to_string(i + 1)), Quote(name), "'维修员'",
                   "'假'"});
        // The staff member's ID in SXYGID links the warehouse to its owner. SX1 is '1' for these
        // warehouses and '0' for the company's own.
        warehouses.Add({std::to_string(kFirstStaffWarehouse + i), Quote("YG" + std::to_string(i + 1)),
                        Quote(name + "库"), "'1'", "'0'", Quote(std::to_string(kBase + i)), "'假'"});
      }
      for (int i = 0; i < kCompanyNewWarehouses + kCompanyOldWarehouses; ++i) {
        // The first six are new-part warehouses and the last two old-part ones, the split
        // CompanyWarehouse and OldPartWarehouse draw by. The flag goes into SX2, which StockRows
        // reads to decide which quantity column a line counts for.
        const bool old = i >= kCompanyNewWarehouses;
        warehouses.Add({std::to_string(kBase + i), Quote("KF" + std::to_string(i + 1)),
                        Quote(std::string(kStreets[i]) + (old ? "旧件仓" : "仓")), "'0'", old ? "'1'" : "'0'",
                        "''", "'假'"});
      }
    }
    {
      Inserter brands(db_, "dqpp", "ID,BH,MC", result_, error_);
      for (int i = 0; i < kBrands; ++i) {
        brands.Add({std::to_string(kBase + i), Quote("P" + std::to_string(i + 1)),
                    Quote("品牌" + std::to_string(i + 1))});
      }
      Inserter categories(db_, "pjlbsj", "ID,MC,XMBH,FXMBH,PX", result_, error_);
      for (int i = 0; i < kPartCategories; ++i) {
        const long long id = kBase + i;
        categories.Add({std::to_string(id), Quote(std::string(kPartWords[i % 24]) + "类"), std::to_string(id),
                        "'0'", std::to_string(i)});
      }
    }
    Parts();
    Partners();
    {
      // The document kinds and the chart of accounts come with the database; the company adds its
      // bank accounts under 1002.
      Inserter accounts(db_, "kjkm", "ID,BH,MC,XMBH,FXMBH,FX,XS", result_, error_);
      const char* const banks[] = {"工商银行", "建设银行", "支付宝"};
      for (int i = 0; i < 3; ++i) {
        accounts.Add({std::to_string(kBase + i), Quote("100200" + std::to_string(i + 1)), Quote(banks[i]),
                      std::to_string(kBase + i), "'2'", "'借方'", "'假'"});
      }
    }
  }

  void Parts() {
    Inserter parts(db_, "pjsj", "ID,BH,PJCB,MC,XH,GG,JLDW,PPID,LBBM,PJFL,JHJ,WXJ,XSJ,HW,XS", result_, error_);
    for (int i = 0; i < kParts; ++i) {
      // The cost has one decimal, and both selling prices derive from it: a cost of 100 gives 160
      // for WXJ and 140 for XSJ.
      const double cost = std::round(Uniform(2, 900) * 10) / 10;
      const long long category = kBase + Pick(kPartCategories);
      char code[16];
      std::snprintf(code, sizeof code, "PJ-%05d", i + 1);
      parts.Add({std::to_string(kBase + i), Quote(code), Quote("CJ" + std::to_string(100000 + i)),
                 Quote(std::string(kPartWords[Pick(24)])), Quote("XH-" + std::to_string(1000 + Pick(9000))),
                 "''", Quote(kUnits[Pick(6)]), Quote(std::to_string(kBase + Pick(kBrands))),
                 Quote("000" + std::to_string(category) + "#"), Quote(std::to_string(1 + Pick(4))),
                 Number(cost), Number(cost * 1.6), Number(cost * 1.4),
                 Quote(std::string(1, char('A' + Pick(6))) + "-" + std::to_string(1 + Pick(40))),
                 Chance(0.02) ? "'真'" : "'假'"});
    }
  }

  void Partners() {
    Inserter partners(db_, "khsj", "ID,BH,MC,GDDH,YDDH,LXDZ,LXR,KFBZ,CJBZ,MDID,XS", result_, error_);
    for (long long i = 0; i < customers_ + kSuppliers; ++i) {
      const bool supplier = i >= customers_;
      const std::string name = supplier ? "配件供应商" + std::to_string(i - customers_ + 1) : Person();
      const std::string fixed = Phone();
      const std::string mobile = Phone();
      // Remembers one number per customer, the fixed one for even positions and the mobile one for
      // odd ones, so that calls match customers through both columns. Suppliers are left out.
      if (!supplier) customer_phones_.push_back(i % 2 == 0 ? fixed : mobile);
      partners.Add({std::to_string(kBase + i), Quote("DW" + std::to_string(i + 1)), Quote(name),
                    Quote(fixed), Quote(mobile), Quote(Address()), Quote(supplier ? Person() : name),
                    supplier ? "'假'" : "'真'", supplier ? "'真'" : "'假'", Quote(Store()), "'假'"});
    }
  }

  // Taken from the order's number rather than the random stream, so the other tables stay as they were
  // seeded before: 30% of the labour to the technician, every seventh order a helper, every fifth an
  // other commission, every twentieth a reward or penalty entry.
  static void AddTechnicianRows(Inserter& technicians, Inserter& rewards, long long n,
                                const std::string& order, long long technician, double labour,
                                const std::string& day) {
    // Labour of 150 gives the technician 45, and the helper below 15. The first order, with n = 0,
    // meets each of the three divisibility tests and so gets all the extra rows.
    technicians.Add({Quote(order), Quote(std::to_string(technician)), Quote(Number(std::round(labour * 0.3))),
                     Quote(n % 5 == 0 ? "10" : "0"), Quote(day)});
    if (n % 7 == 0) {
      // The helper is the next technician, wrapping round at the end: 10060 gives (59 + 1) % 60 =
      // 0 and so 10001. With more than one technician the helper is never the technician of the
      // order.
      const long long helper = kBase + (technician - kBase + 1) % kTechnicians;
      technicians.Add({Quote(order), Quote(std::to_string(helper)), Quote(Number(std::round(labour * 0.1))),
                       "'0'", Quote(day)});
    }
    if (n % 20 == 0) {
      // Cycles through types 1 to 5 over successive entries: n = 0 gives type 1 with 50, n = 20
      // gives type 2 with -20, and n = 100 is back at type 1.
      const long long type = 1 + (n / 20) % 5;
      rewards.Add({Quote(order), Quote(day + " 12:00"), Quote(std::to_string(technician)),
                   Quote(std::to_string(type)), type == 1 ? "50" : "-20"});
    }
  }

  // The dispatch of the order taken on `day`: at 08:00 of that day or of one to three days before,
  // from the order's number, so that completion times spread over the technicians' hour buckets.
  static std::string DispatchTime(const std::string& day, long long n) {
    int year = 0;
    unsigned month = 0;
    unsigned date = 0;
    if (std::sscanf(day.c_str(), "%d-%u-%u", &year, &month, &date) != 3) return "";
    // Subtracting on sys_days carries over month and year ends: an order of 2024-03-01 with n = 1
    // is dispatched on 2024-02-29. Orders of the first seeded days can be dispatched before the
    // seeded range begins.
    const std::chrono::year_month_day dispatched(std::chrono::sys_days(std::chrono::year(year) / month / date) -
                                                 std::chrono::days(n % 4));
    char text[24];
    std::snprintf(text, sizeof text, "%04d-%02u-%02u 08:00", static_cast<int>(dispatched.year()),
                  static_cast<unsigned>(dispatched.month()), static_cast<unsigned>(dispatched.day()));
    return text;
  }

  // Work orders with their technician's part lines, a service line each, the technicians' commission
  // rows, and their payment or receivable; some orders bring their technician a reward or a penalty.
  void WorkOrders() {
    Inserter orders(
        db_, "wxsj",
        "ID,KID,BH,ZH,DWID,KHXM,GDDH,LXDZ,DQPP,DQLB,YGID,KFID,RQ,WGRQ,HHZT,WXF,CLF,HJJE,BCJS,SH,MDID,NO,PGRQ",
        result_, error_);
    Inserter lines(db_, "wxmx", "DJID,GDID,KID,PJID,KFID,SL,DJ,JE,RQ,YGID,DWID,MDID", result_, error_);
    Inserter services(db_, "wxfwxm", "DJID,FWID,FWJE,RQ", result_, error_);
    Inserter money(db_, "sfkmx", "DWID,DJID,RQ,JE,MDID,TYPE,KID,JSLB,ZHID", result_, error_);
    Inserter postings(db_, "djfygl", "DJID,ZHID,DWID,YGID,RQ,JE,KID,MDID", result_, error_);
    Inserter technicians(db_, "wxyg", "DJID,YGID,WXYTC,WXYQTTC,RQ", result_, error_);
    Inserter rewards(db_, "ygjlcf", "DJID,RQ,YGID,TYPE,JE", result_, error_);
    for (long long n = 0; n < plan_.work_orders && error_.empty(); ++n) {
      const long long id = kFirstOrder + n;
      const long long customer = Customer();
      const long long technician = Technician();
      const std::string day = Day();
      const std::string store = Store();
      const std::string order = std::to_string(id);
      double material = 0;
      // One order in four has no parts. The others have one or two lines, and one in ten of them
      // gets another, so the count lies between 0 and 3.
      const int part_lines = Pick(4) == 0 ? 0 : 1 + Pick(2) + (Chance(0.1) ? 1 : 0);
      for (int l = 0; l < part_lines; ++l) {
        const int quantity = 1 + (Chance(0.1) ? 1 : 0);
        const double price = std::round(Uniform(5, 600));
        material += quantity * price;
        // The quantity is negative because the part leaves the technician's own warehouse, while
        // the amount stays positive. StockRows sums these signed quantities.
        lines.Add({Quote(order), Quote(order), "'1'", Quote(std::to_string(Part())),
                   Quote(std::to_string(StaffWarehouse(technician))), std::to_string(-quantity),
                   Number(price), Number(quantity * price), Quote(day), Quote(std::to_string(technician)),
                   Quote(std::to_string(customer)), Quote(store)});
      }
      const double labour = 30 + 10 * Pick(20);
      services.Add(
          {Quote(order), Quote(std::to_string(1 + Pick(30))), Quote(Number(labour)), Quote(day + Time())});
      const double total = labour + material;
      const bool settled = Chance(kSettledShare);
      AddTechnicianRows(technicians, rewards, n, order, technician, labour, day);
      // Entries of a braced list are evaluated from left to right, so the draws inside it happen
      // in column order. Moving an entry changes the values of the columns after it, even with the
      // same seed.
      orders.Add({order,
                  "'1'",
                  Quote("WX" + day.substr(0, 4) + std::to_string(100000 + n)),
                  Chance(0.2) ? "'1'" : "'0'",
                  Quote(std::to_string(customer)),
                  Quote(Person()),
                  Quote(Phone()),
                  Quote(Address()),
                  Quote("品牌" + std::to_string(1 + Pick(kBrands))),
                  Quote(kAppliances[Pick(6)]),
                  Quote(std::to_string(technician)),
                  Quote(std::to_string(StaffWarehouse(technician))),
                  Quote(day + Time()),
                  Quote(day + Time()),
                  Quote(kStates[Pick(5)]),
                  Number(labour),
                  Number(material),
                  Number(total),
                  Number(settled ? total : 0),
                  settled ? "'3'" : "'1'",
                  Quote(store),
                  std::to_string(n + 1),
                  Quote(DispatchTime(day, n))});
      // An order leaves either a money row or a posting, not both. Balances later adds the money
      // to an account and the posting to the customer's receivable, so writing both would count
      // the order twice.
      if (settled) {
        money.Add({std::to_string(customer), order, Quote(day), Quote(Number(total)), Quote(store), "'进'",
                   "'1'", "'2'", std::to_string(Cash())});
      } else {
        postings.Add({Quote(order), "'19'", Quote(std::to_string(customer)),
                      Quote(std::to_string(technician)), Quote(day), Quote(Number(total)), "'1'",
                      Quote(store)});
      }
    }
  }

  // Goods documents in the shares of a repair company: purchases into the company's warehouses,
  // sales out of them, loans to and returns from the technicians' warehouses, a few adjustments.
  void GoodsDocuments() {
    Inserter heads(db_, "wxsj", "ID,KID,BH,DWID,YGID,KFID,TOKFID,RQ,HJJE,BCJS,SH,MDID,NO", result_, error_);
    Inserter lines(db_, "wxmx", "DJID,KID,PJID,KFID,SL,DJ,JE,RQ,YGID,DWID,MDID,SM", result_, error_);
    Inserter money(db_, "sfkmx", "DWID,DJID,RQ,JE,MDID,TYPE,KID,JSLB,ZHID", result_, error_);
    Inserter postings(db_, "djfygl", "DJID,ZHID,DWID,YGID,RQ,JE,KID,MDID", result_, error_);
    const double orders = static_cast<double>(plan_.work_orders);
    const struct {
      int kind;
      double per_order;
      int lines;
    } plans[] = {{2, kPurchasesPerOrder, 8},
                 {3, kSalesPerOrder, 3},
                 {15, kLoansPerOrder, 2},
                 {16, kReturnsPerOrder, 2},
                 {6, kAdjustmentsPerOrder, 10}};
    // Continues after the last work order and runs on across the kinds, since they share wxsj. The
    // counter n restarts for each kind and gives the number in NO.
    long long id = kFirstOrder + plan_.work_orders;
    for (const auto& kind_plan : plans) {
      // 100,000 orders give 6,000 purchases, 10,000 sales, 12,000 loans, 4,000 returns and 200
      // adjustments. The fraction is cut off, so a very small plan may have no documents of some
      // kinds.
      const auto count = static_cast<long long>(orders * kind_plan.per_order);
      for (long long n = 0; n < count && error_.empty(); ++n, ++id) {
        const std::string doc = std::to_string(id);
        const std::string day = Day();
        const std::string store = Store();
        const long long technician = Technician();
        const long long warehouse = CompanyWarehouse();
        // Only purchases and sales have a partner. For the other kinds 0 stands for none, which
        // becomes an empty text in the rows and skips the money and posting below.
        const long long partner = kind_plan.kind == 2 ? Supplier() : kind_plan.kind == 3 ? Customer() : 0;
        const std::string partner_text = partner ? std::to_string(partner) : "";
        const std::string kind = std::to_string(kind_plan.kind);
        double amount = 0;
        // Gives 1 to 2 * lines - 1 lines with the planned number as the average: purchases have 1
        // to 15 lines, 8 on average.
        const int line_count = 1 + Pick(kind_plan.lines * 2 - 1);
        auto line = [&](long long part, long long in_warehouse, int quantity, double price,
                        const char* note) {
          lines.Add({Quote(doc), Quote(kind), Quote(std::to_string(part)),
                     Quote(std::to_string(in_warehouse)), std::to_string(quantity), Number(price),
                     Number(std::abs(quantity) * price), Quote(day), Quote(std::to_string(technician)),
                     Quote(partner_text), Quote(store), Quote(note)});
        };
        for (int l = 0; l < line_count; ++l) {
          const long long part = Part();
          const double price = std::round(Uniform(5, 600));
          const int quantity = 1 + Pick(kind_plan.kind == 2 ? 20 : 3);
          amount += quantity * price;
          switch (kind_plan.kind) {
            case 2:
              line(part, warehouse, quantity, price, "");
              break;
            case 3:
              line(part, warehouse, -quantity, price, "");
              break;
            case 15:
              // A loan is two lines with opposite quantities, so the part moves between warehouses
              // and the total stock stays the same. The amount was added once above, not once per
              // line.
              line(part, warehouse, -quantity, price, "借出");
              line(part, StaffWarehouse(technician), quantity, price, "借入");
              break;
            case 16: {
              // A third of the returns are the old parts taken out of appliances.
              if (Chance(0.33)) {
                // An old part comes out of an appliance and not out of a warehouse, so this line
                // has no counterpart that takes stock away.
                line(part, OldPartWarehouse(), quantity, price, "旧件入库");
              } else {
                line(part, StaffWarehouse(technician), -quantity, price, "还新件");
                line(part, warehouse, quantity, price, "还入");
              }
              break;
            }
            default:
              line(part, warehouse, Chance(0.5) ? quantity : -quantity, price, "盘点调整");
              break;
          }
        }
        const bool goods_in = kind_plan.kind == 2;
        // Written after the lines because the total is only known then. Purchases carry a negative
        // total, and only loans name a target warehouse in TOKFID.
        heads.Add({doc, Quote(kind), Quote("D" + kind + "-" + std::to_string(id)), Quote(partner_text),
                   Quote(std::to_string(technician)), Quote(std::to_string(warehouse)),
                   Quote(kind_plan.kind == 15 ? std::to_string(StaffWarehouse(technician)) : ""),
                   Quote(day + Time()), Number(goods_in ? -amount : amount),
                   Number(goods_in ? -amount : amount), "'3'", Quote(store), std::to_string(n + 1)});
        if (!partner) continue;
        if (Chance(0.6)) {
          money.Add({std::to_string(partner), doc, Quote(day), Quote(Number(amount)), Quote(store),
                     goods_in ? "'出'" : "'进'", Quote(kind), "'2'", std::to_string(Cash())});
        } else {
          // A purchase is posted with a negative amount, which makes the partner's sum in Balances
          // a payable. The money row above keeps its amount positive instead and gives the
          // direction in TYPE.
          postings.Add({Quote(doc), goods_in ? "'101'" : "'19'", Quote(partner_text),
                        Quote(std::to_string(technician)), Quote(day),
                        Quote(Number(goods_in ? -amount : amount)), Quote(kind), Quote(store)});
        }
      }
    }
  }

  // The stock rows the lines leave: new-part quantities in new-part warehouses, old-part quantities
  // in old-part warehouses, the average line price as the cost.
  void StockRows() {
    // Lets the server group the lines of work orders and goods documents, one stock row for each
    // pair of part and warehouse. It needs both the lines and the warehouses in place, since a
    // line without a row in kfsj drops out of the join.
    if (!db_.Execute("insert into pjkc (PJID, KFID, Qty, JJSL, Price) select wxmx.PJID, wxmx.KFID, "
                     "sum(if(kfsj.SX2 = '1', 0, wxmx.SL)), sum(if(kfsj.SX2 = '1', wxmx.SL, 0)), avg(wxmx.DJ) "
                     "from wxmx join kfsj on wxmx.KFID = kfsj.ID group by wxmx.PJID, wxmx.KFID")) {
      error_ = "pjkc: " + db_.error();
      return;
    }
    const auto count = db_.Query("select count(*) as n from pjkc");
    // This table is not filled through an Inserter, so its row count has to be read back. If this
    // query or the next one fails, the figures are just left unset and the seeding still succeeds.
    if (count && !count->rows.empty()) result_.rows["pjkc"] = LeadingInteger(count->rows[0][0].value_or("0"));
    const auto busiest =
        db_.Query("select PJID, count(*) as n from wxmx group by PJID order by n desc limit 1");
    if (busiest && !busiest->rows.empty()) {
      result_.busiest_part = LeadingInteger(busiest->rows[0][0].value_or("0"));
      result_.busiest_part_lines = LeadingInteger(busiest->rows[0][1].value_or("0"));
    }
  }

  // The balances the postings and money lines leave: a partner's receivable (payables negative) and
  // an account's money in less money out.
  void Balances() {
    // Both joins touch only rows that have something to sum, so partners without postings and
    // accounts without money lines keep the balance they had. An account with 500 in and 300 out
    // ends at 200.
    const char* const statements[] = {
        "update khsj join (select DWID, sum(JE) as s from djfygl group by DWID) as t on khsj.ID = t.DWID "
        "set khsj.YE = t.s",
        "update kjkm join (select ZHID, sum(if(TYPE = '出', -JE, JE)) as s from sfkmx group by ZHID) as t "
        "on kjkm.ID = t.ZHID set kjkm.YE = t.s",
    };
    for (const char* sql : statements) {
      if (!db_.Execute(sql)) {
        error_ = "balances: " + db_.error();
        return;
      }
    }
  }

  // One SMS per work order: most sent to the customer (sent, waiting or failed), one in ten received.
  void SmsRecords() {
    static constexpr const char* kTexts[] = {
        "，您好！维修师傅将于今天上门，请保持电话畅通。",
        "，您的电器已修好，请凭单号取机。",
        "，感谢您的信任，欢迎对本次服务评价。",
    };
    Inserter sms(db_, "dxsj", "HM,MC,NR,ZT,SF,ZDRQ,RQ,DQ", result_, error_);
    for (long long i = 0; i < plan_.work_orders; ++i) {
      const bool received = Chance(0.1);
      const std::string when = Day() + Time();
      // One message in ten is received and gets '5'. Of the sent ones nine in ten get '3', and the
      // rest split evenly between '1' and '4', about 4.5% of all messages each.
      const std::string status = received ? "5" : (Chance(0.9) ? "3" : (Chance(0.5) ? "1" : "4"));
      const std::string text = received ? "师傅什么时候到？" : "尊敬的" + Person() + kTexts[Pick(3)];
      sms.Add({Quote(Phone()), Quote(received ? "" : Person()), Quote(text), Quote(status),
               received ? "'1'" : "'2'", Quote(when), Quote(when), Quote(std::to_string(kBase + i))});
    }
  }

  // One call per work order, seeded last so that every other table stays as it was: seven in ten from
  // a customer's fixed or mobile number, the rest from unknown numbers; one in five outgoing, one in
  // four with a note, one in three recorded.
  void CallRecords() {
    Inserter calls(db_, "ldrz", "LDHM,XL,FX,RQ,SJ,LY,LYWJ,YDBZ", result_, error_);
    for (long long i = 0; i < plan_.work_orders; ++i) {
      // The share is drawn first and the list checked before Pick, which must not be called with a
      // count of 0. Without customer numbers each call gets a random one.
      const std::string number =
          Chance(0.7) && !customer_phones_.empty() ? customer_phones_[Pick(static_cast<int>(customer_phones_.size()))]
                                                    : Phone();
      const std::string time = Time();
      const std::string day = Day();
      // Time() begins with a blank, which RQ needs between date and time and SJ must not have: "
      // 09:05" becomes "09:05". For recorded calls only a path is stored; no file is created here.
      calls.Add({Quote(number), Quote(std::to_string(1 + Pick(2))), Chance(0.2) ? "'2'" : "'1'",
                 Quote(day + time), Quote(time.substr(1, 5)), Quote(Chance(0.25) ? "客户要求上门时间改到下午" : ""),
                 Quote(Chance(0.33) ? "/srv/desk/record/" + day + "_" + std::to_string(1 + Pick(9)) + "_ly.wav" : ""),
                 "''"});
    }
  }

  // Goods that travel: two sales in five carry freight lines; of all sales six in ten have their
  // receipt signed off, two are shipped with a waybill, two wait.
  void Freight() {
    // Works from the IDs and not the random stream. ID % 5 picks the freight sales and ID div 5
    // the state, so each state has sales with and without freight. Sale 206001 has remainder 1, so
    // it carries freight, and 41200 % 10 = 0 gives '3' with a waybill; 206031 gives 6 and so '2',
    // and 206041 gives 8 and stays empty.
    const char* const statements[] = {
        "update wxmx set XHY = '真' where KID = '3' and DJID % 5 < 2",
        "update wxsj set HFJG = if((ID div 5) % 10 < 6, '3', if((ID div 5) % 10 < 8, '2', '')), "
        "FJPH = if((ID div 5) % 10 < 8, concat('SF', ID), '') where KID = '3'",
    };
    for (const char* sql : statements) {
      if (!db_.Execute(sql)) {
        error_ = "freight: " + db_.error();
        return;
      }
    }
  }

  // One day shift; the technicians clock in and out on most days, now and then late or early, and take
  // a day's leave on some; the records run back from the last seeded day until there are enough.
  void ClockRecords() {
    {
      Inserter shifts(db_, "kqsz", "ID,MC,RQ,RQ1,YCSJ,LX", result_, error_);
      shifts.Add({std::to_string(kBase), Quote(kClockShift), "'08:00'", "'18:00'", "'5'", "'0'"});
    }
    const long long wanted = static_cast<long long>(plan_.work_orders * kClockRecordsPerOrder);
    Inserter records(db_, "kqdk", "YGID,RQ,LX,BC,SJ", result_, error_);
    // Turns minutes since midnight into a literal that already has its quotes, so it must not go
    // through Quote: 460 becomes '07:40'. The date text below is built the same way.
    auto clock = [](int minutes) {
      char text[16];
      std::snprintf(text, sizeof text, "'%02d:%02d'", minutes / 60, minutes % 60);
      return std::string(text);
    };
    long long written = 0;
    const auto last_day = std::chrono::sys_days(std::chrono::year(plan_.last_year) / 12 / 31);
    // The number of records ends this loop, not the date. A day yields about 113 records, so
    // 100,000 of them reach back roughly 890 days, further than the two years of the orders.
    for (auto day = last_day; written < wanted && error_.empty(); day -= std::chrono::days(1)) {
      const std::chrono::year_month_day date(day);
      char text[16];
      std::snprintf(text, sizeof text, "'%04d-%02u-%02u'", static_cast<int>(date.year()),
                    static_cast<unsigned>(date.month()), static_cast<unsigned>(date.day()));
      for (int t = 0; t < kTechnicians && written < wanted; ++t) {
        const std::string staff = std::to_string(kBase + t);
        // Below 0.02 is a day of leave with one record, up to 0.95 a working day with two, and the
        // rest an absence without any. A working day is written as a pair, so the total can exceed
        // the wanted number by one.
        const double roll = Uniform(0, 1);
        if (roll < 0.02) {
          records.Add({staff, text, "'事假'", Quote(kClockShift), clock(8 * 60)});
          ++written;
        } else if (roll < 0.95) {
          // Clocking in falls between 07:40 and 08:24 and clocking out between 17:35 and 18:19, on
          // both sides of the shift's 08:00 and 18:00, so late and early records occur.
          records.Add({staff, text, "'上班'", Quote(kClockShift), clock(7 * 60 + 40 + Pick(45))});
          records.Add({staff, text, "'下班'", Quote(kClockShift), clock(17 * 60 + 35 + Pick(45))});
          written += 2;
        }
      }
    }
  }

  MysqlConnection& db_;
  const SeedPlan& plan_;
  SeedResult& result_;
  std::string error_;
  std::mt19937 random_;
  std::discrete_distribution<int> part_choice_;
  long long customers_ = 0;
  std::vector<std::string> customer_phones_;
  std::chrono::sys_days first_day_;
  int days_ = 0;
};

}  // namespace

// Row counts are added to those already in result, so pass a fresh one for each run. The time is
// set after a failure too, and the rows sent before the failure are not removed here; the returned
// text is empty on success.
std::string SeedCompany(MysqlConnection& db, const SeedPlan& plan, SeedResult& result) {
  const auto start = std::chrono::steady_clock::now();
  std::string error = Company(db, plan, result).Seed();
  result.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  return error;
}

}  // namespace vz::bench
