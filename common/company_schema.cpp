// The tables of a company database in the order they are created (kctzmx before kctz). Each column
// after ID: its name as the system spells it, its type as the definition states it, and its default
// clause ("" when the definition has none).
#include "common/company_schema.h"

#include <cctype>
#include <charconv>

namespace vz {
namespace {

constexpr ColumnDefinition kCd[] = {
    {"MC", "varchar(150)", "''"},
    {"CDSZ", "varchar(50)", "''"},
    {"FCDSZ", "varchar(50)", "''"},
    {"FQXSZ", "varchar(50)", "''"},
    {"MXXS", "double", ""},
    {"XT", "varchar(50)", "''"},
    {"TBH", "int", ""},
    {"RDTS", "varchar(50)", "''"},
    {"CZ", "varchar(50)", "''"},
    {"PX", "int", ""},
};

constexpr ColumnDefinition kCgDjfygl[] = {
    {"DJID", "varchar(25)", "''"}, {"ZHID", "varchar(25)", "''"}, {"DWID", "varchar(25)", "''"},
    {"YGID", "varchar(25)", "''"}, {"KFID", "varchar(25)", "''"}, {"RQ", "varchar(25)", "''"},
    {"JE", "varchar(25)", "''"},   {"KID", "varchar(25)", "''"},  {"MDID", "varchar(25)", "''"},
    {"BZ", "varchar(250)", "''"},  {"FYLX", "varchar(50)", "''"}, {"S1", "varchar(100)", "''"},
    {"S2", "varchar(200)", "''"},  {"D1", "datetime", ""},        {"D2", "datetime", ""},
    {"I1", "double", "0"},         {"I2", "double", "0"},
};

constexpr ColumnDefinition kCgSfkmx[] = {
    {"DWID", "varchar(25)", "''"},
    {"DJID", "varchar(25)", "''"},
    {"RQ", "varchar(25)", "''"},
    {"SFKDID", "varchar(25)", "''"},
    {"SFKDKID", "varchar(25)", "''"},
    {"JE", "varchar(25)", "''"},
    {"BZ", "varchar(250)", "''"},
    {"MDID", "varchar(25)", "''"},
    {"TYPE", "varchar(50)", "''"},
    {"KID", "varchar(25)", "''"},
    {"S1", "varchar(100)", "''"},
    {"S2", "varchar(200)", "''"},
    {"D1", "datetime", ""},
    {"D2", "datetime", ""},
    {"I1", "double", "0"},
    {"JSLB", "varchar(50)", "''"},
    {"ZHID", "INT", "0"},
};

constexpr ColumnDefinition kCgmx[] = {
    {"DJID", "varchar(25)", "''"}, {"YGID", "varchar(25)", "''"}, {"DWID", "varchar(25)", "''"},
    {"ZHID", "varchar(25)", "''"}, {"PJID", "varchar(25)", "''"}, {"KFID", "varchar(25)", "''"},
    {"RQ", "varchar(25)", "''"},   {"SL", "varchar(25)", "''"},   {"DJ", "varchar(25)", "''"},
    {"JE", "varchar(25)", "''"},   {"JJRK", "varchar(25)", "''"}, {"XSL", "varchar(25)", "''"},
    {"MDID", "varchar(25)", "''"}, {"ZDYG", "varchar(50)", "''"}, {"ZDRQ", "varchar(25)", "''"},
    {"KID", "varchar(25)", "''"},  {"GDID", "varchar(25)", "''"}, {"GDBH", "varchar(50)", "''"},
    {"CBDJ", "varchar(25)", "''"}, {"ZT", "varchar(50)", "''"},
};

constexpr ColumnDefinition kCjjs[] = {
    {"BH", "varchar(25)", "''"},   {"RQ", "varchar(25)", "''"},   {"DWID", "varchar(25)", "''"},
    {"YGID", "varchar(25)", "''"}, {"ZHID", "varchar(25)", "''"}, {"KFID", "varchar(25)", "''"},
    {"HJJE", "double", ""},        {"BCJS", "double", ""},        {"YE", "double", ""},
    {"JSFS", "varchar(50)", "''"}, {"BZ", "varchar(250)", "''"},  {"SH", "varchar(25)", "''"},
    {"S1", "varchar(100)", "''"},  {"S2", "varchar(200)", "''"},  {"D1", "datetime", ""},
    {"D2", "datetime", ""},        {"I1", "double", "0"},         {"I2", "double", "0"},
};

constexpr ColumnDefinition kCzjl[] = {
    {"BH", "varchar(25)", "''"}, {"MC", "varchar(150)", "''"},  {"RQ", "varchar(25)", "''"},
    {"SZ", "text", ""},          {"DJID", "varchar(25)", "''"},
};

constexpr ColumnDefinition kDjfygl[] = {
    {"DJID", "varchar(25)", "''"}, {"ZHID", "varchar(25)", "''"}, {"DWID", "varchar(25)", "''"},
    {"YGID", "varchar(25)", "''"}, {"KFID", "varchar(25)", "''"}, {"RQ", "varchar(25)", "''"},
    {"JE", "varchar(25)", "''"},   {"KID", "varchar(25)", "''"},  {"MDID", "varchar(25)", "''"},
    {"BZ", "varchar(250)", "''"},  {"FYLX", "varchar(50)", "''"}, {"S1", "varchar(100)", "''"},
    {"S2", "varchar(200)", "''"},  {"D1", "datetime", ""},        {"D2", "datetime", ""},
    {"I1", "double", "0"},         {"I2", "double", "0"},
};

constexpr ColumnDefinition kDqlb[] = {
    {"BH", "varchar(25)", "''"},   {"MC", "varchar(150)", "''"}, {"SPYM", "varchar(25)", "''"},
    {"PPID", "varchar(25)", "''"}, {"BZ", "varchar(250)", "''"}, {"DQCS", "text", ""},
    {"S1", "varchar(100)", "''"},  {"S2", "varchar(200)", "''"}, {"D1", "datetime", ""},
    {"I1", "double", "0"},
};

constexpr ColumnDefinition kDqpp[] = {
    {"BH", "varchar(25)", "''"},
    {"MC", "varchar(150)", "''"},
    {"MDBH", "varchar(50)", "''"},
    {"SPYM", "varchar(50)", "''"},
    {"SH", "int", ""},
    {"DWID", "varchar(25)", "''"},
    {"BZ", "varchar(250)", "''"},
    {"S1", "varchar(100)", "''"},
    {"S2", "varchar(200)", "''"},
    {"D1", "datetime", ""},
    {"I1", "double", "0"},
};

constexpr ColumnDefinition kDqxh[] = {
    {"BH", "varchar(25)", "''"},   {"PPID", "varchar(25)", "''"},
    {"LBID", "varchar(25)", "''"}, {"MC", "varchar(150)", "''"},
    {"JCF", "varchar(25)", "''"},  {"JH", "varchar(100)", "''"},
    {"CPU", "varchar(100)", "''"}, {"NC", "varchar(100)", "''"},
    {"YP", "varchar(100)", "''"},  {"CDROM", "varchar(100)", "''"},
    {"XSP", "varchar(100)", "''"}, {"RQ", "varchar(25)", "''"},
    {"DC", "varchar(100)", "''"},  {"ACDY", "varchar(100)", "''"},
    {"QT", "varchar(100)", "''"},  {"BZ", "text", ""},
    {"S1", "varchar(100)", "''"},  {"S2", "varchar(200)", "''"},
    {"D1", "datetime", ""},        {"I1", "double", "0"},
};

constexpr ColumnDefinition kDxsj[] = {
    {"HM", "varchar(25)", "''"},   {"MC", "varchar(150)", "''"},  {"RQ", "varchar(50)", "''"},
    {"ZT", "varchar(50)", "''"},   {"DQ", "varchar(50)", "''"},   {"SF", "varchar(50)", "''"},
    {"ZDYG", "varchar(50)", "''"}, {"ZDRQ", "varchar(50)", "''"}, {"NR", "text", ""},
    {"YDBZ", "text", ""},          {"S1", "varchar(100)", "''"},  {"S2", "varchar(200)", "''"},
    {"D1", "datetime", ""},        {"I1", "double", "0"},
};

constexpr ColumnDefinition kDygxb[] = {
    {"DJID", "varchar(50)", "''"},   {"DJMXID", "varchar(50)", "''"},
    {"DJDYID", "varchar(50)", "''"}, {"DJMXDYID", "varchar(50)", "''"},
    {"DJMXDYQTY", "double", "0"},    {"TYPE", "varchar(50)", "''"},
    {"RQ", "datetime", ""},          {"S1", "varchar(100)", "''"},
    {"S2", "varchar(200)", "''"},    {"D1", "datetime", ""},
    {"D2", "datetime", ""},          {"I1", "double", "0"},
    {"I2", "double", "0"},
};

constexpr ColumnDefinition kDylb[] = {
    {"MC", "varchar(150)", "''"},  {"KID", "varchar(25)", "''"}, {"LBBM", "varchar(25)", "''"},
    {"WJM", "varchar(150)", "''"}, {"HLX", "varchar(50)", "''"}, {"XT", "varchar(25)", "''"},
    {"FKID", "varchar(25)", "''"}, {"BZ", "mediumblob", ""},     {"S1", "varchar(100)", "''"},
    {"S2", "varchar(200)", "''"},  {"D1", "datetime", ""},       {"I1", "double", "0"},
    {"BBWB", "text", ""},
};

constexpr ColumnDefinition kFwxm[] = {
    {"BH", "varchar(50)", "''"},
    {"MC", "varchar(200)", "''"},
    {"JE", "varchar(50)", "''"},
    {"FWTC", "varchar(50)", "''"},
    {"LBID", "varchar(50)", "''"},
    {"PPID", "varchar(50)", "''"},
    {"BZ", "text", ""},
    {"XS", "varchar(25)", "''"},
    {"S1", "varchar(50)", "''"},
    {"S2", "varchar(100)", "''"},
};

constexpr ColumnDefinition kGzmx[] = {
    {"DJID", "varchar(25)", "''"}, {"YGID", "varchar(25)", "''"}, {"GH", "varchar(25)", "''"},
    {"YF", "varchar(25)", "''"},   {"XM", "varchar(25)", "''"},   {"JBGZ", "double", ""},
    {"TC", "double", ""},          {"QTTC", "double", ""},        {"GZBZ", "double", ""},
    {"JL", "double", ""},          {"KC", "double", ""},          {"HJ", "double", ""},
    {"WTCHJ", "double", ""},       {"BZ", "varchar(250)", "''"},  {"JSLX", "varchar(25)", "''"},
    {"KQKK", "varchar(25)", "''"}, {"S1", "varchar(100)", "''"},  {"I1", "double", "0"},
    {"I2", "double", "0"},
};

constexpr ColumnDefinition kHfmx[] = {
    {"DJID", "varchar(25)", "''"}, {"HFID", "varchar(25)", "''"}, {"S1", "varchar(50)", "''"},
    {"S2", "varchar(100)", "''"},  {"S3", "varchar(200)", "''"},  {"RQ", "varchar(50)", "''"},
};

constexpr ColumnDefinition kHfxx[] = {
    {"isgroup", "double", ""},     {"nodeid", "varchar(50)", "''"},
    {"BH", "varchar(50)", "''"},   {"MC", "varchar(200)", "''"},
    {"JE", "double", ""},          {"XS", "varchar(25)", "''"},
    {"SPYM", "varchar(50)", "''"}, {"BZ", "text", ""},
    {"S1", "varchar(50)", "''"},   {"S2", "varchar(100)", "''"},
    {"S3", "varchar(200)", "''"},
};

constexpr ColumnDefinition kJcxx[] = {
    {"BM", "varchar(25)", "''"}, {"MC", "varchar(200)", "''"},  {"PP", "varchar(50)", "''"},
    {"BZ", "text", ""},          {"LBBM", "varchar(25)", "''"}, {"XT", "int", ""},
    {"S1", "varchar(50)", "''"}, {"S2", "varchar(100)", "''"},  {"D1", "datetime", ""},
    {"I1", "double", "0"},
};

constexpr ColumnDefinition kJggl[] = {
    {"PJID", "varchar(25)", "''"}, {"DWID", "varchar(25)", "''"}, {"KID", "varchar(25)", "''"},
    {"XJHJ", "varchar(25)", "''"}, {"XXSJ", "varchar(25)", "''"}, {"XWXJ", "varchar(25)", "''"},
    {"XJRQ", "varchar(25)", "''"}, {"XXRQ", "varchar(25)", "''"}, {"XWRQ", "varchar(25)", "''"},
    {"B1", "varchar(25)", "''"},   {"S1", "varchar(50)", "''"},   {"S2", "varchar(100)", "''"},
    {"D1", "datetime", ""},        {"I1", "double", "0"},         {"I2", "double", "0"},
};

constexpr ColumnDefinition kKctzmx[] = {
    {"DJID", "varchar(25)", "''"}, {"BH", "varchar(25)", "''"},
    {"YGID", "varchar(25)", "''"}, {"RQ", "date", ""},
    {"DWID", "varchar(25)", "''"}, {"ZHID", "varchar(25)", "''"},
    {"PJID", "varchar(25)", "''"}, {"JE", "double", ""},
    {"SL", "double", ""},          {"DJ", "double", ""},
    {"KFID", "varchar(25)", "''"}, {"ZDYGID", "varchar(25)", "''"},
    {"MDID", "varchar(25)", "''"},
};

constexpr ColumnDefinition kKctz[] = {
    {"BH", "varchar(25)", "''"},
    {"RQ", "date", ""},
    {"DWID", "varchar(25)", "''"},
    {"YGID", "varchar(25)", "''"},
    {"ZHID", "varchar(25)", "''"},
    {"KFID", "varchar(25)", "''"},
    {"HJJE", "double", ""},
    {"BCJS", "double", ""},
    {"YE", "double", ""},
    {"JSFS", "varchar(25)", "''"},
    {"BZ", "varchar(250)", "''"},
    {"SH", "varchar(25)", "''"},
    {"ZDYGID", "varchar(25)", "''"},
    {"MDID", "varchar(25)", "''"},
    {"PJID", "varchar(25)", "''"},
    {"SL", "varchar(25)", "''"},
    {"ZDYG", "varchar(25)", "''"},
    {"ZDRQ", "varchar(25)", "''"},
    {"SHYG", "varchar(25)", "''"},
    {"SHRQ", "varchar(25)", "''"},
};

constexpr ColumnDefinition kKfsj[] = {
    {"BH", "varchar(25)", "''"},  {"MC", "varchar(150)", "''"},    {"KFDZ", "varchar(150)", "''"},
    {"DH", "varchar(100)", "''"}, {"YGID", "varchar(25)", "''"},   {"LXR", "varchar(100)", "''"},
    {"BZ", "text", ""},           {"XS", "varchar(25)", "''"},     {"SX1", "varchar(50)", "''"},
    {"SX2", "varchar(50)", "''"}, {"SXYGID", "varchar(50)", "''"}, {"SPYM", "varchar(100)", "''"},
};

constexpr ColumnDefinition kKhlbsj[] = {
    {"MC", "varchar(150)", "''"}, {"XMBH", "double", ""}, {"FXMBH", "varchar(125)", "''"},
    {"BZ", "text", ""},           {"PX", "double", ""},
};

constexpr ColumnDefinition kKhlx[] = {
    {"RQ", "varchar(25)", "''"},   {"TZRQ", "varchar(25)", "''"}, {"TZNR", "text", ""},
    {"HFRQ", "varchar(25)", "''"}, {"HFNR", "text", ""},          {"LB", "varchar(25)", "''"},
    {"DJID", "varchar(25)", "''"}, {"YGID", "varchar(25)", "''"}, {"ZDYG", "varchar(50)", "''"},
    {"ZDRQ", "varchar(50)", "''"}, {"TXSZ", "text", ""},          {"S1", "varchar(100)", "''"},
    {"S2", "varchar(200)", "''"},  {"D1", "datetime", ""},        {"D2", "datetime", ""},
    {"I1", "double", "0"},         {"I2", "double", "0"},
};

constexpr ColumnDefinition kKhsj[] = {
    {"BH", "varchar(25)", "''"},
    {"MC", "varchar(150)", "''"},
    {"GDDH", "varchar(250)", "''"},
    {"YDDH", "varchar(100)", "''"},
    {"LXDZ", "varchar(150)", "''"},
    {"CZ", "varchar(100)", "''"},
    {"LXR", "varchar(50)", "''"},
    {"DJ", "varchar(100)", "''"},
    {"YZBM", "varchar(100)", "''"},
    {"DZYJ", "varchar(100)", "''"},
    {"PYBM", "varchar(100)", "''"},
    {"BZ", "text", ""},
    {"LBBM", "text", ""},
    {"LBMC", "text", ""},
    {"YE", "double", ""},
    {"YSJE", "double", ""},
    {"KHYH", "varchar(50)", "''"},
    {"YHZH", "varchar(50)", "''"},
    {"WZ", "varchar(50)", "''"},
    {"QQ", "varchar(50)", "''"},
    {"DWLX", "varchar(50)", "''"},
    {"JDRQ", "varchar(25)", "''"},
    {"GXRQ", "varchar(25)", "''"},
    {"ZH", "varchar(50)", "''"},
    {"SC", "int", ""},
    {"XT", "varchar(25)", "''"},
    {"MDID", "varchar(25)", "''"},
    {"CSJE", "double", ""},
    {"XS", "varchar(25)", "''"},
    {"ZMP", "varchar(50)", "''"},
    {"CJBZ", "varchar(50)", "''"},
    {"KFBZ", "varchar(50)", "''"},
    {"WLBZ", "varchar(50)", "''"},
    {"S1", "varchar(50)", "''"},
    {"S2", "varchar(100)", "''"},
    {"S3", "varchar(200)", "''"},
    {"D1", "datetime", ""},
    {"D2", "datetime", ""},
    {"I1", "double", "0"},
    {"I2", "double", "0"},
};

constexpr ColumnDefinition kKjkm[] = {
    {"MC", "varchar(150)", "''"},   {"BH", "varchar(25)", "''"}, {"XMBH", "double", ""},
    {"FXMBH", "varchar(25)", "''"}, {"FX", "varchar(25)", "''"}, {"PX", "double", ""},
    {"YE", "varchar(25)", "''"},    {"QC", "varchar(25)", "''"}, {"BZ", "varchar(150)", "''"},
    {"XT", "varchar(25)", "''"},    {"XS", "varchar(25)", "''"}, {"SPYM", "varchar(100)", "''"},
};

constexpr ColumnDefinition kKlb[] = {
    {"MC", "varchar(50)", "''"},   {"KMC", "varchar(50)", "''"}, {"DM", "varchar(50)", "''"},
    {"BMFS", "varchar(50)", "''"}, {"FGF", "varchar(50)", "''"}, {"CD", "varchar(50)", "''"},
    {"XS", "varchar(25)", "''"},   {"FX", "varchar(25)", "''"},  {"XT", "varchar(25)", "''"},
    {"PX", "double", ""},          {"NO", "varchar(25)", "''"},  {"RQ", "varchar(25)", "''"},
    {"SHWL", "text", ""},
};

constexpr ColumnDefinition kKqdk[] = {
    {"YGID", "varchar(25)", "''"}, {"RQ", "varchar(25)", "''"},  {"LX", "varchar(25)", "''"},
    {"BC", "varchar(25)", "''"},   {"SJ", "varchar(25)", "''"},  {"JE", "varchar(25)", "''"},
    {"S1", "varchar(100)", "''"},  {"S2", "varchar(200)", "''"}, {"D1", "datetime", ""},
    {"D2", "datetime", ""},        {"I1", "double", "0"},        {"I2", "double", "0"},
};

constexpr ColumnDefinition kKqsz[] = {
    {"MC", "varchar(25)", "''"},   {"RQ", "varchar(25)", "''"}, {"RQ1", "varchar(25)", "''"},
    {"YCSJ", "varchar(25)", "''"}, {"LX", "varchar(25)", "''"},
};

constexpr ColumnDefinition kLdrz[] = {
    {"LDHM", "varchar(25)", "''"}, {"RQ", "varchar(25)", "''"},
    {"SJ", "varchar(25)", "''"},   {"LY", "text", ""},
    {"XL", "varchar(100)", "''"},  {"LYWJ", "varchar(250)", "''"},
    {"FX", "varchar(25)", "''"},   {"YDBZ", "text", ""},
    {"S1", "varchar(50)", "''"},   {"S2", "varchar(100)", "''"},
    {"D1", "datetime", ""},        {"I1", "double", "0"},
};

constexpr ColumnDefinition kMdxx[] = {
    {"BH", "varchar(25)", "''"},  {"MC", "varchar(150)", "''"}, {"CSJE", "double", ""},
    {"YE", "double", ""},         {"BZ", "varchar(250)", "''"}, {"XS", "varchar(25)", "''"},
    {"S1", "varchar(100)", "''"}, {"S2", "varchar(200)", "''"}, {"D1", "datetime", ""},
    {"I1", "double", "0"},
};

constexpr ColumnDefinition kPic[] = {
    {"MC", "varchar(25)", "''"},   {"DJID", "varchar(150)", "''"}, {"LJ", "varchar(250)", "''"},
    {"TYPE", "varchar(25)", "''"}, {"S1", "varchar(50)", "''"},    {"S2", "varchar(100)", "''"},
    {"S3", "varchar(200)", "''"},
};

constexpr ColumnDefinition kPjkc[] = {
    {"PJID", "varchar(25)", "''"}, {"KFID", "varchar(25)", "''"}, {"Qty", "double", ""},
    {"JJSL", "double", ""},        {"JCSL", "double", ""},        {"JRSL", "double", ""},
    {"Price", "double", ""},       {"Total", "double", ""},
};

constexpr ColumnDefinition kPjlbsj[] = {
    {"MC", "varchar(150)", "''"},
    {"XMBH", "double", ""},
    {"FXMBH", "varchar(25)", "''"},
    {"PX", "double", ""},
};

constexpr ColumnDefinition kPjsj[] = {
    {"BH", "varchar(25)", "''"},    {"PJCB", "varchar(100)", "''"}, {"MC", "varchar(150)", "''"},
    {"XH", "varchar(150)", "''"},   {"GG", "varchar(150)", "''"},   {"JLDW", "varchar(50)", "''"},
    {"SYJX", "varchar(150)", "''"}, {"PJDJ", "varchar(100)", "''"}, {"BXQ", "varchar(100)", "''"},
    {"JHJ", "varchar(50)", "''"},   {"WXJ", "varchar(50)", "''"},   {"XSJ", "varchar(50)", "''"},
    {"XJHJ", "varchar(50)", "''"},  {"XWXJ", "varchar(50)", "''"},  {"XXSJ", "varchar(50)", "''"},
    {"ZDKC", "varchar(50)", "''"},  {"ZXKC", "varchar(50)", "''"},  {"BZ", "text", ""},
    {"LBBM", "text", ""},           {"LBMC", "varchar(50)", "''"},  {"PJFL", "varchar(25)", "''"},
    {"KC", "varchar(25)", "''"},    {"KFID", "varchar(25)", "''"},  {"KFMC", "varchar(100)", "''"},
    {"PPID", "varchar(25)", "''"},  {"LBID", "varchar(25)", "''"},  {"QC", "varchar(25)", "''"},
    {"XS", "varchar(25)", "''"},    {"WJ", "varchar(250)", "''"},   {"HW", "varchar(50)", "''"},
    {"S1", "varchar(50)", "''"},    {"S2", "varchar(100)", "''"},   {"S3", "varchar(200)", "''"},
    {"D1", "datetime", ""},         {"D2", "datetime", ""},         {"I1", "double", "0"},
    {"I2", "double", "0"},
};

constexpr ColumnDefinition kQc[] = {
    {"DJID", "varchar(25)", "''"},
    {"BH", "varchar(25)", "''"},
    {"YGID", "varchar(25)", "''"},
    {"RQ", "date", ""},
    {"DWID", "varchar(25)", "''"},
    {"ZHID", "varchar(25)", "''"},
    {"PJID", "varchar(25)", "''"},
    {"JE", "double", ""},
    {"SL", "double", ""},
    {"DJ", "double", ""},
    {"KFID", "varchar(25)", "''"},
    {"SH", "varchar(25)", "''"},
    {"ZDYGID", "varchar(25)", "''"},
    {"MDID", "varchar(25)", "''"},
};

constexpr ColumnDefinition kSfkmx[] = {
    {"DWID", "int", "0"},
    {"DJID", "int", "0"},
    {"RQ", "varchar(25)", "''"},
    {"SFKDID", "int", "0"},
    {"SFKDKID", "varchar(25)", "''"},
    {"JE", "varchar(25)", "''"},
    {"BZ", "varchar(250)", "''"},
    {"MDID", "varchar(25)", "''"},
    {"TYPE", "varchar(50)", "''"},
    {"KID", "varchar(25)", "''"},
    {"JSLB", "varchar(50)", "''"},
    {"S1", "varchar(100)", "''"},
    {"S2", "varchar(200)", "''"},
    {"D1", "datetime", ""},
    {"D2", "datetime", ""},
    {"I1", "double", "0"},
    {"XJE", "double", "0"},
    {"ZHID", "int", "0"},
};

constexpr ColumnDefinition kSysinfo[] = {
    {"BH", "varchar(25)", "''"},
    {"MC", "varchar(150)", "''"},
    {"SZ", "text", ""},
    {"XS", "varchar(25)", "''"},
};

constexpr ColumnDefinition kTcgs[] = {
    {"BH", "varchar(25)", "''"}, {"MC", "varchar(150)", "''"}, {"GSMX", "text", ""},
    {"S1", "varchar(50)", "''"}, {"S2", "varchar(100)", "''"}, {"D1", "datetime", ""},
    {"I1", "double", "0"},
};

constexpr ColumnDefinition kTctx[] = {
    {"BH", "varchar(25)", "''"},   {"DJID", "varchar(25)", "''"}, {"KID", "varchar(25)", "''"},
    {"RQ", "varchar(25)", "''"},   {"TXSZ", "text", ""},          {"NR", "text", ""},
    {"TXRQ", "varchar(50)", "''"}, {"SJ", "varchar(50)", "''"},   {"LB", "varchar(50)", "''"},
    {"YDBZ", "text", ""},          {"S1", "varchar(100)", "''"},  {"S2", "varchar(200)", "''"},
    {"D1", "datetime", ""},        {"D2", "datetime", ""},        {"I1", "double", "0"},
    {"I2", "double", "0"},
};

constexpr ColumnDefinition kTs[] = {
    {"BH", "varchar(25)", "''"},     {"RQ", "varchar(25)", "''"},
    {"DJID", "varchar(25)", "''"},   {"WXID", "varchar(25)", "''"},
    {"YGID", "varchar(100)", "''"},  {"CHYGID", "varchar(100)", "''"},
    {"CHMX", "varchar(100)", "''"},  {"CHHJ", "varchar(25)", "''"},
    {"CSYY", "varchar(150)", "''"},  {"FYNR", "varchar(150)", "''"},
    {"CLYJ", "varchar(150)", "''"},  {"CLRQ", "varchar(25)", "''"},
    {"CLYGID", "varchar(25)", "''"}, {"LB", "varchar(50)", "''"},
    {"BZ", "varchar(250)", "''"},    {"CLFF", "varchar(100)", "''"},
    {"LSID", "varchar(25)", "''"},   {"XID", "varchar(25)", "''"},
    {"KID", "varchar(25)", "''"},    {"ZDYG", "varchar(25)", "''"},
    {"ZDRQ", "varchar(25)", "''"},   {"SHYG", "varchar(25)", "''"},
    {"SHRQ", "varchar(25)", "''"},   {"MDID", "varchar(25)", "''"},
    {"S1", "varchar(50)", "''"},     {"S2", "varchar(100)", "''"},
    {"S3", "varchar(200)", "''"},    {"D1", "datetime", ""},
    {"D2", "datetime", ""},          {"I1", "double", "0"},
    {"I2", "double", "0"},           {"NO", "int", "0"},
};

constexpr ColumnDefinition kWxfwxm[] = {
    {"DJID", "varchar(50)", "''"}, {"FWID", "varchar(50)", "''"}, {"FWJE", "varchar(50)", "''"},
    {"JSLX", "varchar(50)", "''"}, {"RQ", "datetime", ""},        {"BZ", "text", ""},
    {"S1", "varchar(50)", "''"},   {"S2", "varchar(100)", "''"},  {"S3", "varchar(200)", "''"},
    {"D1", "datetime", ""},        {"I1", "double", "0"},
};

constexpr ColumnDefinition kWxmx[] = {
    {"DJID", "varchar(25)", "''"},
    {"BH", "varchar(100)", "''"},
    {"YGID", "varchar(25)", "''"},
    {"RQ", "date", ""},
    {"DWID", "varchar(25)", "''"},
    {"ZHID", "varchar(25)", "''"},
    {"PJID", "varchar(25)", "''"},
    {"JE", "double", ""},
    {"SL", "double", ""},
    {"DJ", "double", ""},
    {"KFID", "varchar(25)", "''"},
    {"SH", "varchar(25)", "''"},
    {"YE", "double", ""},
    {"JJRK", "varchar(25)", "''"},
    {"ZDYGID", "varchar(25)", "''"},
    {"MDID", "varchar(25)", "''"},
    {"XSL", "varchar(25)", "''"},
    {"ZDYG", "varchar(25)", "''"},
    {"ZDRQ", "varchar(25)", "''"},
    {"SHRQ", "varchar(25)", "''"},
    {"SHYG", "varchar(25)", "''"},
    {"GDID", "varchar(25)", "''"},
    {"GDBH", "varchar(25)", "''"},
    {"KID", "varchar(25)", "''"},
    {"CBDJ", "varchar(25)", "''"},
    {"ZT", "varchar(25)", "''"},
    {"TDWID", "varchar(25)", "''"},
    {"TYGID", "varchar(25)", "''"},
    {"TPPID", "varchar(25)", "''"},
    {"TDWJSID", "varchar(25)", "''"},
    {"SM", "text", ""},
    {"XHY", "varchar(25)", "''"},
    {"XAZ", "varchar(25)", "''"},
    {"TYSL", "varchar(50)", "''"},
    {"TYDID", "varchar(50)", "''"},
    {"S1", "varchar(50)", "''"},
    {"S2", "varchar(100)", "''"},
    {"S3", "varchar(100)", "''"},
    {"S4", "varchar(200)", "''"},
    {"S5", "varchar(200)", "''"},
    {"D1", "datetime", ""},
    {"D2", "datetime", ""},
    {"D3", "datetime", ""},
    {"D4", "datetime", ""},
    {"I1", "double", "0"},
    {"I2", "double", "0"},
    {"I3", "double", "0"},
    {"I4", "double", "0"},
    // What the line moved in its warehouse's stock, signed as the stock moved (NULL: stored before the
    // line carried it, when only the kind's stock option tells).
    {"KCSL", "double", ""},
    // An old-part intake line: the work-order line whose old part it took in.
    {"GDMXID", "varchar(25)", "''"},
};

constexpr ColumnDefinition kWxsj[] = {
    {"BH", "varchar(25)", "''"},
    {"DWID", "varchar(25)", "''"},
    {"KHXM", "varchar(100)", "''"},
    {"GDDH", "varchar(120)", "''"},
    {"YDDH", "varchar(25)", "''"},
    {"YZBM", "varchar(25)", "''"},
    {"LXDZ", "varchar(150)", "''"},
    {"LBID", "varchar(25)", "''"},
    {"PPID", "varchar(25)", "''"},
    {"XHID", "varchar(25)", "''"},
    {"DQLB", "varchar(50)", "''"},
    {"DQPP", "varchar(50)", "''"},
    {"DQXH", "varchar(50)", "''"},
    {"LBBH", "varchar(25)", "''"},
    {"PPBH", "varchar(25)", "''"},
    {"XHBH", "varchar(25)", "''"},
    {"JH1", "varchar(50)", "''"},
    {"JH2", "varchar(50)", "''"},
    {"JH3", "varchar(50)", "''"},
    {"BXGZ", "varchar(150)", "''"},
    {"FJ", "varchar(150)", "''"},
    {"XXLY", "varchar(100)", "''"},
    {"YSFY", "varchar(25)", "''"},
    {"DJLX", "varchar(25)", "''"},
    {"GJRQ", "varchar(25)", "''"},
    {"GMSD", "varchar(100)", "''"},
    {"FPHM", "varchar(25)", "''"},
    {"FWLX", "varchar(25)", "''"},
    {"BX", "varchar(25)", "''"},
    {"YGID", "varchar(25)", "''"},
    {"RQ", "varchar(25)", "''"},
    {"YYRQ", "varchar(25)", "''"},
    {"GZCXQK", "varchar(25)", "''"},
    {"JQWG", "varchar(50)", "''"},
    {"QJRQ", "varchar(25)", "''"},
    {"PGRQ", "varchar(25)", "''"},
    {"WXYID", "varchar(150)", "''"},
    {"WXYGH", "varchar(150)", "''"},
    {"WXYXM", "varchar(150)", "''"},
    {"WXYTC", "varchar(150)", "''"},
    {"WXYQTTC", "varchar(150)", "''"},
    {"GZYYBH", "varchar(25)", "''"},
    {"GZYY", "varchar(150)", "''"},
    {"BXKH", "varchar(25)", "''"},
    {"WXCSBH", "varchar(25)", "''"},
    {"WXCS", "varchar(150)", "''"},
    {"CQYYBH", "varchar(25)", "''"},
    {"CQYY", "varchar(150)", "''"},
    {"CLJGBH", "varchar(25)", "''"},
    {"CLJG", "varchar(150)", "''"},
    {"JCF", "double", ""},
    {"YYWH", "varchar(150)", "''"},
    {"SYPJ", "varchar(150)", "''"},
    {"KHLX", "varchar(25)", "''"},
    {"WGRQ", "varchar(25)", "''"},
    {"WXF", "double", ""},
    {"CLF", "double", ""},
    {"QTF", "double", ""},
    {"HJJE", "double", ""},
    {"BCJS", "double", ""},
    {"HJFXX", "varchar(150)", "''"},
    {"JFFS", "varchar(150)", "''"},
    {"JFSM", "varchar(150)", "''"},
    {"FJRQ", "varchar(50)", "''"},
    {"FJPH", "varchar(100)", "''"},
    {"HHZT", "varchar(100)", "''"},
    {"CPBH", "varchar(50)", "''"},
    {"ZH", "varchar(50)", "''"},
    {"ZHID", "varchar(25)", "''"},
    {"KF", "varchar(100)", "''"},
    {"KFID", "varchar(25)", "''"},
    {"YJYGID", "varchar(25)", "''"},
    {"HFSJ", "varchar(25)", "''"},
    {"HFRY", "varchar(25)", "''"},
    {"HFJG", "varchar(50)", "''"},
    {"HFXS", "varchar(25)", "''"},
    {"HFNR", "varchar(150)", "''"},
    {"BFHR", "varchar(25)", "''"},
    {"YHYJ", "varchar(25)", "''"},
    {"BHFR", "varchar(25)", "''"},
    {"HFSM", "varchar(150)", "''"},
    {"JSBH", "varchar(25)", "''"},
    {"JSLB", "varchar(25)", "''"},
    {"SH", "varchar(25)", "''"},
    {"SFTS", "varchar(25)", "''"},
    {"SFFX", "varchar(25)", "''"},
    {"WXBX", "varchar(50)", "''"},
    {"BZ", "text", ""},
    {"YE", "double", ""},
    {"JSDWID", "varchar(25)", "''"},
    {"JSID", "varchar(25)", "''"},
    {"ZDYGID", "varchar(25)", "''"},
    {"MDID", "varchar(25)", "''"},
    {"PDBMID", "varchar(25)", "''"},
    {"PDRQ", "varchar(25)", "''"},
    {"JDRQ", "varchar(25)", "''"},
    {"JDYID", "varchar(25)", "''"},
    {"DQCS", "text", ""},
    {"ZDSX", "varchar(25)", "''"},
    {"JSFS", "varchar(25)", "''"},
    {"ZDYG", "varchar(25)", "''"},
    {"ZDRQ", "varchar(25)", "''"},
    {"SHYG", "varchar(25)", "''"},
    {"SHRQ", "varchar(25)", "''"},
    {"KID", "varchar(25)", "''"},
    {"GDID", "varchar(25)", "''"},
    {"GDBH", "varchar(25)", "''"},
    {"BY1", "varchar(25)", "''"},
    {"BY2", "varchar(25)", "''"},
    {"ZDY1", "varchar(100)", "''"},
    {"ZDY2", "varchar(100)", "''"},
    {"ZDY3", "varchar(100)", "''"},
    {"YHJS", "varchar(50)", "''"},
    {"TOKFID", "varchar(25)", "''"},
    {"FPKFID", "varchar(25)", "''"},
    {"YHJE", "varchar(50)", "''"},
    {"NO", "double", "0"},
    {"DYCS", "int", "0"},
    {"FDXCS", "int", "0"},
    {"TPSL", "int", "0"},
    {"S1", "varchar(50)", "''"},
    {"S2", "varchar(100)", "''"},
    {"S3", "varchar(100)", "''"},
    {"S4", "varchar(200)", "''"},
    {"S5", "varchar(200)", "''"},
    {"S6", "varchar(200)", "''"},
    {"D1", "datetime", ""},
    {"D2", "datetime", ""},
    {"D3", "datetime", ""},
    {"D4", "datetime", ""},
    {"I1", "double", "0"},
    {"I2", "double", "0"},
    {"I3", "double", "0"},
    {"I4", "double", "0"},
    {"YHHJ", "varchar(50)", "''"},
    {"CJHJ", "varchar(50)", "''"},
    {"JCFJSLX", "varchar(50)", "''"},
    {"XXFDWID", "varchar(50)", "''"},
    {"XXFJE", "varchar(50)", "''"},
};

constexpr ColumnDefinition kWxxm[] = {
    {"BH", "varchar(25)", "''"},   {"MC", "varchar(150)", "''"}, {"PPID", "varchar(25)", "''"},
    {"LBID", "varchar(25)", "''"}, {"BZ", "varchar(250)", "''"}, {"LBBM", "varchar(100)", "''"},
    {"APP", "varchar(50)", "''"},  {"S1", "varchar(100)", "''"}, {"S2", "varchar(100)", "''"},
    {"S3", "varchar(200)", "''"},  {"D1", "datetime", ""},       {"I1", "double", "0"},
};

// A work order's shipment: its freight state, carrier, way, vehicle and remark, apart from the head,
// whose columns of those names hold its follow-up visit. One row per order (DJID), written only by a
// shipment.
constexpr ColumnDefinition kWxhy[] = {
    {"DJID", "int", "0"},          {"HFJG", "varchar(50)", "''"},  {"BFHR", "varchar(25)", "''"},
    {"HFXS", "varchar(25)", "''"}, {"HFNR", "varchar(150)", "''"}, {"HFSM", "varchar(150)", "''"},
};

constexpr ColumnDefinition kWxyg[] = {
    {"DJID", "varchar(25)", "''"},  {"YGID", "varchar(25)", "''"},
    {"WXYTC", "varchar(25)", "''"}, {"WXYQTTC", "varchar(25)", "''"},
    {"RQ", "varchar(25)", "''"},    {"S1", "varchar(50)", "''"},
    {"S2", "varchar(100)", "''"},   {"D1", "datetime", ""},
    {"D2", "datetime", ""},         {"I1", "double", "0"},
    {"I2", "double", "0"},
};

constexpr ColumnDefinition kWxzl[] = {
    {"BH", "varchar(25)", "''"}, {"MC", "varchar(150)", "''"},  {"XH", "text", ""},
    {"BZ", "text", ""},          {"LBBM", "varchar(50)", "''"}, {"YJ", "text", ""},
    {"FJ", "text", ""},          {"S1", "varchar(100)", "''"},  {"S2", "varchar(200)", "''"},
    {"S3", "text", ""},          {"D1", "datetime", ""},        {"D2", "datetime", ""},
    {"I1", "double", "0"},       {"I2", "double", "0"},
};

constexpr ColumnDefinition kXt[] = {
    {"XTM", "varchar(50)", "''"},  {"XTBB", "varchar(50)", "''"}, {"Build", "varchar(50)", "''"},
    {"XTRQ", "varchar(25)", "''"}, {"YXRQ", "varchar(25)", "''"}, {"BZ", "blob", ""},
    {"DXBZ", "varchar(50)", "''"},
};

constexpr ColumnDefinition kXx[] = {
    {"BH", "varchar(25)", "''"},     {"MC", "varchar(150)", "''"},
    {"RQ", "datetime", ""},          {"YGID", "varchar(25)", "''"},
    {"SYGID", "varchar(150)", "''"}, {"SYGMC", "varchar(150)", "''"},
    {"YDBZ", "varchar(150)", "''"},  {"BZ", "text", ""},
    {"XS", "varchar(25)", "''"},     {"S1", "varchar(100)", "''"},
    {"S2", "varchar(100)", "''"},
};

constexpr ColumnDefinition kYgjlcf[] = {
    {"DJID", "varchar(25)", "''"}, {"RQ", "datetime", ""},       {"YGID", "varchar(25)", "''"},
    {"TYPE", "varchar(25)", "''"}, {"JE", "double", ""},         {"S1", "varchar(50)", "''"},
    {"S2", "varchar(100)", "''"},  {"S3", "varchar(200)", "''"}, {"BZ", "text", ""},
    {"WXID", "int", "0"},
};

constexpr ColumnDefinition kYgpjkc[] = {
    {"PJID", "varchar(25)", "''"}, {"YGID", "varchar(25)", "''"}, {"KFID", "varchar(25)", "''"},
    {"Qty", "double", "0"},        {"JJSL", "double", "0"},       {"JCSL", "double", "0"},
    {"JRSL", "double", "0"},       {"Price", "double", "0"},      {"Total", "double", "0"},
};

constexpr ColumnDefinition kYgsj[] = {
    {"BH", "varchar(25)", "''"},
    {"MC", "varchar(150)", "''"},
    {"MM", "varchar(100)", "''"},
    {"LB", "varchar(25)", "''"},
    {"DH", "varchar(100)", "''"},
    {"SJ", "varchar(100)", "''"},
    {"DZ", "varchar(150)", "''"},
    {"EMAIL", "varchar(100)", "''"},
    {"XL", "varchar(100)", "''"},
    {"ZW", "varchar(100)", "''"},
    {"CSRQ", "varchar(25)", "''"},
    {"DZRQ", "varchar(25)", "''"},
    {"BMid", "varchar(25)", "''"},
    {"BMMC", "varchar(100)", "''"},
    {"JBGZ", "varchar(100)", "''"},
    {"BZ", "varchar(250)", "''"},
    {"XS", "varchar(25)", "''"},
    {"CZY", "varchar(25)", "''"},
    {"ZCRQ", "date", ""},
    {"DLCS", "int", ""},
    {"SCDLRQ", "int", ""},
    {"QXZID", "varchar(25)", "''"},
    {"XT", "varchar(25)", "''"},
    {"YWY", "varchar(25)", "''"},
    {"QX", "text", ""},
    {"TCID", "varchar(25)", "''"},
    {"MDID", "varchar(25)", "''"},
    {"S1", "varchar(50)", "''"},
    {"S2", "varchar(100)", "''"},
    {"S3", "varchar(200)", "''"},
    {"D1", "datetime", ""},
    {"D2", "datetime", ""},
    {"I1", "double", "0"},
    {"I2", "double", "0"},
    {"SPYM", "varchar(50)", "''"},
};

constexpr ColumnDefinition kYzmx[] = {
    {"GH", "varchar(25)", "''"},  {"XM", "varchar(150)", "''"}, {"JBGZ", "double", ""}, {"TC", "double", ""},
    {"QTTC", "double", ""},       {"BZ", "double", ""},         {"JL", "double", ""},   {"KC", "double", ""},
    {"sm", "varchar(150)", "''"}, {"NY", "varchar(50)", "''"},
};

constexpr ColumnDefinition kZdylm[] = {
    {"KID", "varchar(25)", "''"},
    {"LM", "varchar(50)", "''"},
    {"YMC", "varchar(100)", "''"},
    {"SZMC", "varchar(100)", "''"},
    {"LK", "varchar(25)", "''"},
    {"XS", "text", ""},
    {"LPZXS", "varchar(25)", "''"},
    {"DYXS", "varchar(25)", "''"},
    {"PX", "int", ""},
    {"XSBJ", "varchar(25)", "''"},
    {"XT", "int", ""},
    {"FZ", "varchar(25)", "''"},
};

constexpr ColumnDefinition kZtk[] = {
    {"MC", "varchar(100)", "''"}, {"YS", "varchar(50)", "''"},  {"BJSJ", "varchar(25)", "''"},
    {"XZ", "varchar(25)", "''"},  {"XT", "varchar(25)", "''"},  {"ZHSJ", "varchar(25)", "''"},
    {"BZ", "text", ""},           {"APP", "varchar(50)", "''"}, {"S1", "varchar(100)", "''"},
    {"S2", "varchar(200)", "''"}, {"D1", "datetime", ""},       {"I1", "double", "0"},
};

constexpr TableDefinition kCompanyTables[] = {
    {"cd", kCd},
    {"cg_djfygl", kCgDjfygl},
    {"cg_sfkmx", kCgSfkmx},
    {"cgmx", kCgmx},
    {"cjjs", kCjjs},
    {"czjl", kCzjl},
    {"djfygl", kDjfygl},
    {"dqlb", kDqlb},
    {"dqpp", kDqpp},
    {"dqxh", kDqxh},
    {"dxsj", kDxsj},
    {"dygxb", kDygxb},
    {"dylb", kDylb},
    {"fwxm", kFwxm},
    {"gzmx", kGzmx},
    {"hfmx", kHfmx},
    {"hfxx", kHfxx},
    {"jcxx", kJcxx},
    {"jggl", kJggl},
    {"kctzmx", kKctzmx},
    {"kctz", kKctz},
    {"kfsj", kKfsj},
    {"khlbsj", kKhlbsj},
    {"khlx", kKhlx},
    {"khsj", kKhsj},
    {"kjkm", kKjkm},
    {"klb", kKlb},
    {"kqdk", kKqdk},
    {"kqsz", kKqsz},
    {"ldrz", kLdrz},
    {"mdxx", kMdxx},
    {"pic", kPic},
    {"pjkc", kPjkc},
    {"pjlbsj", kPjlbsj},
    {"pjsj", kPjsj},
    {"qc", kQc},
    {"sfkmx", kSfkmx, {"sfkdid", "SFKDID,DJID,DWID,ZHID"}},
    {"sysinfo", kSysinfo},
    {"tcgs", kTcgs},
    {"tctx", kTctx},
    {"ts", kTs},
    {"wxfwxm", kWxfwxm},
    {"wxhy", kWxhy, {"djid", "DJID", true}},
    {"wxmx", kWxmx},
    {"wxsj", kWxsj},
    {"wxxm", kWxxm},
    {"wxyg", kWxyg},
    {"wxzl", kWxzl},
    {"xt", kXt},
    {"xx", kXx},
    {"ygjlcf", kYgjlcf},
    {"ygpjkc", kYgpjkc},
    {"ygsj", kYgsj},
    {"yzmx", kYzmx},
    {"zdylm", kZdylm},
    {"ztk", kZtk},
};

bool SameName(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
      return false;
  }
  return true;
}

// The characters of a "varchar(n)" or "char(n)" type; 0 for any other type.
int DeclaredCharacters(std::string_view type) {
  const std::size_t open = type.find('(');
  if (open == std::string_view::npos || type.back() != ')') return 0;
  const std::string_view kind = type.substr(0, open);
  if (!SameName(kind, "varchar") && !SameName(kind, "char")) return 0;
  int size = 0;
  const std::string_view digits = type.substr(open + 1, type.size() - open - 2);
  const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), size);
  return error == std::errc() && end == digits.data() + digits.size() ? size : 0;
}

}  // namespace

std::span<const TableDefinition> CompanySchema() {
  return kCompanyTables;
}

bool MadeByMigration(std::string_view table) {
  for (std::string_view made : kTablesMadeByMigrations)
    if (SameName(made, table)) return true;
  return false;
}

int TextColumnSize(std::string_view table, std::string_view column) {
  for (const TableDefinition& definition : kCompanyTables) {
    if (!SameName(definition.name, table)) continue;
    for (const ColumnDefinition& stored : definition.columns) {
      if (SameName(stored.name, column)) return DeclaredCharacters(stored.type);
    }
    return 0;
  }
  return 0;
}

}  // namespace vz
