#include "common/json_object.h"

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace vz {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

JsonObject Parsed(std::string_view text) {
  JsonObject json;
  EXPECT_TRUE(json.Parse(text)) << text;
  return json;
}

// ---------------------------------------------------------------------------------------------
// The edge cases that callers rely on.

TEST(JsonObjectBasics, UnquotedNameWithSingleQuotedTextParses) {
  JsonObject json;
  ASSERT_TRUE(json.Parse("{code:'200'}"));
  EXPECT_EQ(json.GetValue("code"), "200");
}

TEST(JsonObjectBasics, RejectedTextsLeaveNullAndEmptyTextLeavesNothing) {
  struct Case {
    const char* text;
    const char* json_after;
  };
  for (const Case& c : {Case{"null", "null"}, Case{"", ""}, Case{"{", "null"}}) {
    JsonObject json;
    EXPECT_FALSE(json.Parse(c.text)) << c.text;
    EXPECT_EQ(json.ToJson(), c.json_after) << c.text;
  }
}

TEST(JsonObjectBasics, ParseResultFollowsNullCheck) {
  struct Case {
    const char* text;
    bool result;
  };
  for (const Case& c : {Case{"0", true}, Case{"[]", true}, Case{"\"\"", true}, Case{"false", true},
                        Case{"NaN", true}, Case{"", false}, Case{"null", false}, Case{"undefined", false},
                        Case{"  // only a comment\n /* and another */ ", false}, Case{"{a:", false}}) {
    JsonObject json;
    EXPECT_EQ(json.Parse(c.text), c.result) << c.text;
  }
}

TEST(JsonObjectBasics, MissingElementOfEmptyDataGivesEmptyText) {
  JsonObject json = Parsed(R"({"code":"200","message":"","data":[]})");
  EXPECT_EQ(json.GetValue("data[0].ID"), "");
  EXPECT_EQ(json.GetArrayLength("data"), 0);
  EXPECT_EQ(json.GetArrayLength("missing"), 0);
}

TEST(JsonObjectBasics, LeadingBracketAddressesArrayRoot) {
  JsonObject json = Parsed(R"([{"ID":"7"},{"ID":"8"}])");
  EXPECT_EQ(json.GetValue("[0].ID"), "7");
  EXPECT_EQ(json.GetValue("[1].ID"), "8");
  EXPECT_EQ(json.GetPathJson("[1]"), R"({"ID":"8"})");
}

TEST(JsonObjectBasics, MemberNamesOfRowInOrder) {
  JsonObject json = Parsed(R"({"data":[{"ID":"1","MC":"a"}]})");
  EXPECT_THAT(json.GetMemberNames("data[0]"), ElementsAre("ID", "MC"));
  EXPECT_THAT(Parsed("{}").GetMemberNames(), IsEmpty());
  EXPECT_THAT(Parsed("[]").GetMemberNames(), IsEmpty());
  EXPECT_THAT(json.GetMemberNames("missing"), IsEmpty());
}

TEST(JsonObjectBasics, PushValueReplacesNonArrayByArray) {
  JsonObject json = Parsed(R"({"list":"abc"})");
  json.PushValue("x", "list");
  EXPECT_EQ(json.ToJson(), R"({"list":["x"]})");
  json.PushValue(R"({"a":1})", "list", true);
  EXPECT_EQ(json.ToJson(), R"({"list":["x",{"a":1}]})");
}

TEST(JsonObjectBasics, SetTextWithSingleQuoteChangesNothing) {
  JsonObject json = Parsed(R"({"a":"old"})");
  json.SetText("a", "it's");
  json.SetText("b", "it's");
  EXPECT_EQ(json.ToJson(), R"({"a":"old"})");
}

TEST(JsonObjectBasics, SetTextReadsBackslashTAsTab) {
  JsonObject json;
  json.SetText("a", R"(x\ty)");
  EXPECT_EQ(json.GetValue("a"), "x\ty");
  EXPECT_EQ(json.ToJson(), R"({"a":"x\ty"})");
}

TEST(JsonObjectBasics, SetElementAndRemoveElementActOnRoot) {
  JsonObject json = Parsed(R"({"a":1})");
  json.SetElement(0, "zero");
  EXPECT_EQ(json.ToJson(), R"({"a":1,"0":"zero"})");
  json.RemoveElement(0);
  EXPECT_EQ(json.ToJson(), R"({"a":1,"0":"zero"})");
}

TEST(JsonObjectBasics, ValueTypeCodes) {
  JsonObject json = Parsed(R"({"arr":[],"txt":"x","num":1.5,"obj":{},"yes":true,"nul":null})");
  struct Case {
    const char* path;
    int type;
  };
  for (const Case& c : {Case{"arr", kJsonTypeArray}, Case{"txt", kJsonTypeText}, Case{"num", kJsonTypeNumber},
                        Case{"obj", kJsonTypeObject}, Case{"yes", kJsonTypeObject},
                        Case{"nul", kJsonTypeNothing}, Case{"missing", kJsonTypeNothing},
                        Case{"missing.deeper", kJsonTypeNothing}, Case{"", kJsonTypeObject}}) {
    EXPECT_EQ(json.GetValueType(c.path), c.type) << c.path;
  }
}

TEST(JsonObjectBasics, ElementObjectIsIndependentCopy) {
  JsonObject json = Parsed(R"({"data":[{"ID":"1"},{"ID":"2"}]})");
  const std::string before = json.ToJson();
  JsonObject element = json.GetElementObject(1, "data");
  EXPECT_EQ(element.ToJson(), R"({"ID":"2"})");
  element.SetText("ID", "changed");
  element.SetText("new", "x");
  EXPECT_EQ(json.ToJson(), before);
  EXPECT_EQ(element.ToJson(), R"({"ID":"changed","new":"x"})");
}

TEST(JsonObjectBasics, CopiesShareTheValue) {
  JsonObject first;
  JsonObject second = first;
  second.SetText("a", "1");
  EXPECT_EQ(first.GetValue("a"), "1");
  first.Parse("[1]");
  EXPECT_EQ(second.ToJson(), "[1]");
}

// ---------------------------------------------------------------------------------------------
// The JavaScript literal forms that Parse accepts, and what it rejects.

TEST(JsonObjectParse, AcceptsJavaScriptLiterals) {
  struct Case {
    const char* text;
    const char* json;
  };
  const Case cases[] = {
      {R"({"a":1})", R"({"a":1})"},
      {"{a:1,b_2:'x',$c:\"y\"}", R"({"a":1,"b_2":"x","$c":"y"})"},
      {"{名称:'中文'}", R"({"名称":"中文"})"},
      {"{'single key':1}", R"({"single key":1})"},
      {"{1:'a',0x10:'b',1.50:'c'}", R"({"1":"a","16":"b","1.5":"c"})"},
      {"{a:1,}", R"({"a":1})"},
      {"[1,2,]", "[1,2]"},
      {"[1,,2]", "[1,null,2]"},
      {"[,]", "[null]"},
      {"// comment\n{a:/* inside */1} // after", R"({"a":1})"},
      {"/* multi\nline */ [1]", "[1]"},
      {" \t\r\n{ a : 1 }\n", R"({"a":1})"},
      {"\xEF\xBB\xBF{a:1}", R"({"a":1})"},    // a byte order mark is a blank
      {"\xE3\x80\x80[1]\xC2\xA0", "[1]"},     // full-width and no-break spaces too
      {"{a:1,a:2,b:3}", R"({"a":2,"b":3})"},  // a repeated name keeps its place
      {"[-1,+2,- -3,-0,.5,5.,1e3,1E-3,2.5e+2]", "[-1,2,3,0,0.5,5,1000,0.001,250]"},
      {"[0x1F,0XfF,017,019,0290,0,08e1,09.5]", "[31,255,15,19,290,0,80,9.5]"},
      {"[1e400,-1e400,1e-400]", "[null,null,0]"},
      {"[NaN,Infinity,-Infinity,undefined,null,true,false]", "[null,null,null,null,null,true,false]"},
      {"{a:undefined,b:NaN}", R"({"b":null})"},
      {"([1,(2)])", "[1,2]"},
      {"-(5)", "-5"},
      {"'text'", R"("text")"},
      {"123456789012345678901234567890", "1.2345678901234568e+29"},
      {"9007199254740993", "9007199254740992"},
  };
  for (const Case& c : cases) {
    JsonObject json;
    json.Parse(c.text);
    EXPECT_EQ(json.ToJson(), c.json) << c.text;
  }
}

TEST(JsonObjectParse, ReadsJavaScriptEscapes) {
  struct Case {
    const char* literal;
    const char* text;
  };
  const Case cases[] = {
      {R"('a\nb\tc\rd')", "a\nb\tc\rd"},
      {R"('\b\f')", "\b\f"},
      {R"('it\'s')", "it's"},
      {R"("say \"hi\"")", "say \"hi\""},
      {R"('back\\slash')", "back\\slash"},
      {R"('\x41\x7a')", "Az"},
      {R"('\u4e2d\u6587')", "中文"},
      {R"('\ud83d\ude00')", "\xF0\x9F\x98\x80"},  // a surrogate pair is one character
      {R"('\ud83d')", "\xEF\xBF\xBD"},            // an unpaired half becomes U+FFFD
      {R"('\ude00x')", "\xEF\xBF\xBDx"},
      {R"('\q\%\v')", "q%v"},  // JScript: any other escaped character, "\v" included, is itself
      {"'line\\\ncontinued'", "linecontinued"},
      {"'raw\ttab'", "raw\ttab"},
      {"'bad \xFF byte'", "bad \xEF\xBF\xBD byte"},
  };
  for (const Case& c : cases) {
    JsonObject json;
    ASSERT_TRUE(json.Parse(c.literal)) << c.literal;
    EXPECT_EQ(json.GetValue(""), c.text) << c.literal;
  }
  JsonObject json;
  ASSERT_TRUE(json.Parse(R"('\101\60\0')"));
  EXPECT_EQ(json.GetValue(""), std::string("A0\0", 3));
}

TEST(JsonObjectParse, RejectsWhatTheEngineRejects) {
  const char* rejected[] = {
      "{a:1",
      "[1 2]",
      "{a b:1}",
      "'abc",
      "'a\nb'",
      "\"a\rb\"",
      "abc",
      "{a:1};",
      "1 2",
      "--1",
      "++1",
      "0x",
      "1e",
      "3in",
      "{,}",
      "[1,,",
      "/* open",
      "{a:b}",
      "{a:-'x'}",
      "'\\x4'",
      "'\\u12'",
      "{a:1,,b:2}",
      "{:1}",
      "[1]]",
      "(1",
      "-",
      ("'a\xE2\x80\xA8"
       "b'"),
      "new Array()",
      "08e",
      "[08e]",
      "{08e:1}",
  };
  for (const char* text : rejected) {
    JsonObject json;
    EXPECT_FALSE(json.Parse(text)) << text;
    EXPECT_EQ(json.ToJson(), "null") << text;
  }
}

TEST(JsonObjectParse, DeepNestingIsLimitedNotFatal) {
  auto nested = [](int depth) { return std::string(depth, '[') + std::string(depth, ']'); };
  JsonObject json;
  EXPECT_TRUE(json.Parse(nested(kJsonMaxDepth)));
  EXPECT_EQ(json.ToJson(), nested(kJsonMaxDepth));
  EXPECT_FALSE(json.Parse(nested(kJsonMaxDepth + 1)));
  EXPECT_FALSE(json.Parse(std::string(1000000, '[')));
  EXPECT_FALSE(json.Parse(std::string(1000000, '(') + "1" + std::string(1000000, ')')));
  EXPECT_FALSE(json.Parse("{a:" + std::string(100000, '{')));
}

TEST(JsonObjectParse, AssignmentsCannotNestDeeperThanTheLimit) {
  const std::string inner = std::string(kJsonMaxDepth - 1, '[') + std::string(kJsonMaxDepth - 1, ']');
  JsonObject json;
  json.SetJson("a", inner);  // the root object adds the last level
  EXPECT_EQ(json.GetValueType("a"), kJsonTypeArray);
  json.SetJson("b", "[" + inner + "]");
  EXPECT_EQ(json.GetValueType("b"), kJsonTypeNothing);
  json.PushValue(inner, "c", true);  // root, the new array c and the value: one level too many
  EXPECT_EQ(json.GetValueType("c"), kJsonTypeNothing);
}

// ---------------------------------------------------------------------------------------------
// Serialisation by json2's rules.

TEST(JsonObjectSerialise, EscapeSetOfJson2) {
  struct Case {
    char32_t code_point;
    const char* quoted;  // nullptr: written unchanged
  };
  const Case cases[] = {
      {0x00, R"("\u0000")"}, {0x08, R"("\b")"},       {0x09, R"("\t")"},       {0x0A, R"("\n")"},
      {0x0B, R"("\u000b")"}, {0x0C, R"("\f")"},       {0x0D, R"("\r")"},       {0x1F, R"("\u001f")"},
      {0x20, nullptr},       {0x22, R"("\"")"},       {0x27, nullptr},         {0x2F, nullptr},
      {0x5C, R"("\\")"},     {0x7E, nullptr},         {0x7F, R"("\u007f")"},   {0x80, R"("\u0080")"},
      {0x9F, R"("\u009f")"}, {0xA0, nullptr},         {0xAC, nullptr},         {0xAD, R"("\u00ad")"},
      {0xAE, nullptr},       {0x5FF, nullptr},        {0x600, R"("\u0600")"},  {0x604, R"("\u0604")"},
      {0x605, nullptr},      {0x70E, nullptr},        {0x70F, R"("\u070f")"},  {0x710, nullptr},
      {0x17B3, nullptr},     {0x17B4, R"("\u17b4")"}, {0x17B5, R"("\u17b5")"}, {0x17B6, nullptr},
      {0x200B, nullptr},     {0x200C, R"("\u200c")"}, {0x200F, R"("\u200f")"}, {0x2010, nullptr},
      {0x2027, nullptr},     {0x2028, R"("\u2028")"}, {0x202F, R"("\u202f")"}, {0x2030, nullptr},
      {0x205F, nullptr},     {0x2060, R"("\u2060")"}, {0x206F, R"("\u206f")"}, {0x2070, nullptr},
      {0x4E2D, nullptr},     {0xFEFE, nullptr},       {0xFEFF, R"("\ufeff")"}, {0xFF00, nullptr},
      {0xFFEF, nullptr},     {0xFFF0, R"("\ufff0")"}, {0xFFFD, R"("\ufffd")"}, {0xFFFF, R"("\uffff")"},
      {0x10000, nullptr},    {0x1F600, nullptr},
  };
  for (const Case& c : cases) {
    std::string text;
    const char32_t cp = c.code_point;
    if (cp < 0x80) {
      text += static_cast<char>(cp);
    } else if (cp < 0x800) {
      text += static_cast<char>(0xC0 | (cp >> 6));
      text += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
      text += static_cast<char>(0xE0 | (cp >> 12));
      text += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
      text += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
      text += static_cast<char>(0xF0 | (cp >> 18));
      text += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
      text += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
      text += static_cast<char>(0x80 | (cp & 0x3F));
    }
    const std::string expected = c.quoted != nullptr ? c.quoted : "\"" + text + "\"";
    EXPECT_EQ(JsonQuote(text), expected) << "U+" << std::hex << static_cast<unsigned>(cp);

    // The same text stored in a value serialises the same way and reads back unchanged.
    JsonObject json;
    json.SetJson("v", JsonQuote(text));
    EXPECT_EQ(json.ToJson(), "{\"v\":" + expected + "}") << std::hex << static_cast<unsigned>(cp);
    EXPECT_EQ(json.GetValue("v"), text) << std::hex << static_cast<unsigned>(cp);
  }
}

TEST(JsonObjectSerialise, QuoteReplacesBytesThatAreNotUtf8) {
  EXPECT_EQ(JsonQuote("a\xFF"
                      "b"),
            R"("a\ufffdb")");
  EXPECT_EQ(JsonQuote("\xE4\xB8"), R"("\ufffd\ufffd")");            // a cut character
  EXPECT_EQ(JsonQuote("\xED\xA0\x80"), R"("\ufffd\ufffd\ufffd")");  // an encoded surrogate
  EXPECT_EQ(JsonQuote("维修 repair"), "\"维修 repair\"");
}

TEST(JsonObjectSerialise, NoBlanksAndMembersInCreationOrder) {
  JsonObject json;
  json.SetText("code", "200");
  json.SetText("message", "");
  json.SetJson("data", "[ { ID : '1' , MC : '空调' } ]");
  EXPECT_EQ(json.ToJson(), R"({"code":"200","message":"","data":[{"ID":"1","MC":"空调"}]})");
}

TEST(JsonObjectSerialise, IntegerLikeNamesKeepCreationOrder) {
  // JScript, which wrote the stored texts, lists names in creation order; newer engines list "1" and "2" first.
  JsonObject json = Parsed(R"({"b":1,"2":2,"a":3,"1":4})");
  EXPECT_THAT(json.GetMemberNames(), ElementsAre("b", "2", "a", "1"));
  EXPECT_EQ(json.ToJson(), R"({"b":1,"2":2,"a":3,"1":4})");
}

TEST(JsonObjectSerialise, NumbersAsJavaScriptWritesThem) {
  struct Case {
    double number;
    const char* text;
  };
  const Case cases[] = {
      {1, "1"},
      {-1.5, "-1.5"},
      {0.1, "0.1"},
      {0.1 + 0.2, "0.30000000000000004"},
      {1.0 / 3, "0.3333333333333333"},
      {100, "100"},
      {-0.0, "0"},
      {9007199254740992.0, "9007199254740992"},
      {1e20, "100000000000000000000"},
      {123456789012345680000.0, "123456789012345680000"},
      {1e21, "1e+21"},
      {1.5e300, "1.5e+300"},
      {0.000001, "0.000001"},
      {0.0000012, "0.0000012"},
      {1e-7, "1e-7"},
      {1.25e-10, "1.25e-10"},
      {5e-324, "5e-324"},
      {1.7976931348623157e308, "1.7976931348623157e+308"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(JsonNumberText(c.number), c.text) << c.text;
    JsonObject json;
    json.SetNumber("n", c.number);
    EXPECT_EQ(json.ToJson(), std::string(R"({"n":)") + c.text + "}");
    EXPECT_EQ(json.GetValue("n"), c.text);
  }
  EXPECT_EQ(JsonNumberText(std::numeric_limits<double>::quiet_NaN()), "NaN");
  EXPECT_EQ(JsonNumberText(-std::numeric_limits<double>::infinity()), "-Infinity");
}

TEST(JsonObjectSerialise, NonFiniteNumbersBecomeNull) {
  JsonObject json;
  json.SetNumber("nan", std::numeric_limits<double>::quiet_NaN());
  json.SetNumber("inf", std::numeric_limits<double>::infinity());
  EXPECT_EQ(json.ToJson(), R"({"nan":null,"inf":null})");
}

TEST(JsonObjectSerialise, UndefinedMembersAreDroppedAndElementsNull) {
  JsonObject json = Parsed(R"({"a":1,"b":2})");
  json.SetJson("a", "");  // eval() of nothing: undefined
  EXPECT_EQ(json.ToJson(), R"({"b":2})");
  EXPECT_THAT(json.GetMemberNames(), ElementsAre("a", "b"));  // the name still exists
  EXPECT_FALSE(json.HasMember("a"));
  json.Parse("[]");
  json.SetElement(2, "x");
  EXPECT_EQ(json.ToJson(), R"([null,null,"x"])");
}

// ---------------------------------------------------------------------------------------------
// Paths.

TEST(JsonObjectPath, ReadsJavaScriptMemberAccess) {
  const JsonObject json =
      Parsed(R"({"code":"200","data":[{"ID":"1","MC":"冰箱"},{"ID":"2","x y":"s"}],"0":"zero","名称":"n",)"
             R"("nested":{"deep":{"n":5}},"flag":true,"nothing":null})");
  struct Case {
    const char* path;
    const char* text;
  };
  const Case cases[] = {
      {"code", "200"},
      {"data[0].ID", "1"},
      {"data[0].MC", "冰箱"},
      {"data[1]['x y']", "s"},
      {"data[1][\"ID\"]", "2"},
      {"data['1'].ID", "2"},
      {"data[ 1 ] . ID", "2"},
      {"data[01].ID", "2"},   // an octal literal is still 1
      {"data[1.0].ID", "2"},  // [1.0] names "1"
      {"data[2].ID", ""},
      {"data[-1]", ""},
      {"data.length", "2"},
      {"code.length", "3"},
      {"code[0]", "2"},
      {"data[0].MC.length", "2"},
      {"data[0].MC[1]", "箱"},
      {"['0']", "zero"},
      {"[0]", "zero"},  // on an object, [0] names the member "0"
      {"名称", "n"},
      {"nested.deep.n", "5"},
      {"nested.deep", R"({"n":5})"},
      {"flag", "true"},
      {"nothing", ""},
      {"missing", ""},
      {"missing.deeper", ""},
      {"nothing.deeper", ""},
      {"code.deeper", ""},
      {"data[0]ID", ""},
      {"data.", ""},
      {".code", ""},
      {"data[x]", ""},
      {"data[0", ""},
      {"data[08e]", ""},
      {"data..ID", ""},
      {"1abc", ""},
      {" ", ""},
      {"code;", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(json.GetValue(c.path), c.text) << c.path;
}

TEST(JsonObjectPath, JsonFlagDistinguishesNullFromMissing) {
  const JsonObject json = Parsed(R"({"a":null,"t":"x","n":[1,{"b":2}]})");
  EXPECT_EQ(json.GetValue("a", true), "null");
  EXPECT_EQ(json.GetValue("missing", true), "");
  EXPECT_EQ(json.GetValue("t", true), R"("x")");
  EXPECT_EQ(json.GetValue("n", true), R"([1,{"b":2}])");
  EXPECT_EQ(json.GetPathJson("n[1]"), R"({"b":2})");
  EXPECT_EQ(json.GetMemberJson("n[1].b"), "2");
  EXPECT_EQ(json.GetMemberJson(""), "");
  EXPECT_EQ(json.GetValue("", true), json.ToJson());
}

TEST(JsonObjectPath, SettersCreateLastMemberOnly) {
  JsonObject json;
  json.SetText("a", "1");
  json.SetJson("obj", "{}");
  json.SetText("obj.inner", "2");
  json.SetText("missing.inner", "3");  // the parent must exist
  json.SetNumber("obj['with space']", 4);
  json.SetText("", "5");
  EXPECT_EQ(json.ToJson(), R"({"a":"1","obj":{"inner":"2","with space":4}})");
}

TEST(JsonObjectPath, SettersWriteArrayElementsAndLength) {
  JsonObject json = Parsed(R"({"data":[{"ID":"1"},{"ID":"2"}]})");
  json.SetText("data[1].ID", "20");
  json.SetText("data[2]", "new");
  EXPECT_EQ(json.ToJson(), R"({"data":[{"ID":"1"},{"ID":"20"},"new"]})");
  json.SetNumber("data.length", 1);
  EXPECT_EQ(json.ToJson(), R"({"data":[{"ID":"1"}]})");
  json.SetText("data.name", "x");         // arrays hold no named members
  json.SetNumber("data.length", -1);      // an invalid length
  json.SetText("data[2000000000]", "x");  // far beyond the end
  EXPECT_EQ(json.ToJson(), R"({"data":[{"ID":"1"}]})");
}

TEST(JsonObjectPath, AssignmentToTextOrNumberMemberDoesNothing) {
  JsonObject json = Parsed(R"({"t":"abc","n":1})");
  json.SetText("t.x", "1");
  json.SetText("n.x", "1");
  json.PushValue("1", "t.x");
  EXPECT_EQ(json.ToJson(), R"({"t":"abc","n":1})");
}

TEST(JsonObjectPath, LookupInLargeObjects) {
  JsonObject json;
  for (int i = 0; i < 200; ++i) json.SetNumber("m" + std::to_string(i), i);
  json.SetNumber("m17", 1700);  // replaces, keeps its place
  EXPECT_EQ(json.GetNumber("m17"), 1700);
  EXPECT_EQ(json.GetNumber("m199"), 199);
  EXPECT_EQ(json.GetMemberNames().size(), 200u);
  EXPECT_EQ(json.GetMemberNames()[17], "m17");
  JsonObject copy = json.GetElementObject(0, "");  // {}[0] is missing
  EXPECT_EQ(copy.ToJson(), "");
  JsonObject parsed = Parsed(json.ToJson());
  EXPECT_EQ(parsed.ToJson(), json.ToJson());
  EXPECT_EQ(parsed.GetNumber("m150"), 150);
}

// ---------------------------------------------------------------------------------------------
// The operations one by one.

TEST(JsonObjectOperations, GetNumberUsesJavaScriptConversion) {
  const JsonObject json = Parsed(
      R"({"n":12.5,"t":"12.5","blank":" 7 ","empty":"","word":"abc","hex":"0x1A","exp":"1e3","neg":"-3",)"
      R"("lead":"12abc","inf":"Infinity","yes":true,"no":false,"nul":null,"one":[5],"two":[1,2],"obj":{},)"
      R"("full":"　8　"})");
  struct Case {
    const char* key;
    double number;
  };
  const Case cases[] = {
      {"n", 12.5}, {"t", 12.5}, {"blank", 7},   {"empty", 0},     {"word", 0}, {"hex", 26}, {"exp", 1000},
      {"neg", -3}, {"lead", 0}, {"yes", 1},     {"no", 0},        {"nul", 0},  {"one", 5},  {"two", 0},
      {"obj", 0},  {"full", 8}, {"missing", 0}, {"missing.x", 0}, {"", 0},
  };
  for (const Case& c : cases) EXPECT_EQ(json.GetNumber(c.key), c.number) << c.key;
  EXPECT_EQ(json.GetNumber("inf"), std::numeric_limits<double>::infinity());
}

TEST(JsonObjectOperations, GetArrayLengthReadsLength) {
  const JsonObject json = Parsed(R"({"a":[1,2,3],"t":"中文😀","o":{"length":"7"},"n":5})");
  EXPECT_EQ(json.GetArrayLength("a"), 3);
  EXPECT_EQ(json.GetArrayLength("t"), 4);  // UTF-16 units, as JavaScript counts
  EXPECT_EQ(json.GetArrayLength("o"), 7);
  EXPECT_EQ(json.GetArrayLength("n"), 0);
  EXPECT_EQ(json.GetArrayLength(), 0);
  EXPECT_EQ(Parsed("[[],[]]").GetArrayLength(), 2);
}

TEST(JsonObjectOperations, PushValueVariants) {
  JsonObject json;
  json.PushValue("a");  // the root becomes an array
  json.PushValue("b\\u4e2d");
  json.PushValue("[1,2]", "", true);
  json.PushValue("", "", true);      // push(): nothing appended
  json.PushValue("it's");            // fails
  json.PushValue("{bad", "", true);  // fails
  EXPECT_EQ(json.ToJson(), R"(["a","b中",[1,2]])");
  json.PushValue("x", "[2]");
  EXPECT_EQ(json.ToJson(), R"(["a","b中",[1,2,"x"]])");

  JsonObject object;
  object.PushValue("", "list", true);  // makes the array, appends nothing
  object.PushValue("1", "missing.list");
  EXPECT_EQ(object.ToJson(), R"({"list":[]})");
}

TEST(JsonObjectOperations, GetElementReadsByIndex) {
  const JsonObject json = Parsed(R"({"rows":[{"ID":"1"},"two",3,null],"o":{"0":"zero"}})");
  EXPECT_EQ(json.GetElement(0, "rows", true), R"({"ID":"1"})");
  EXPECT_EQ(json.GetElement(1, "rows"), "two");
  EXPECT_EQ(json.GetElement(2, "rows"), "3");
  EXPECT_EQ(json.GetElement(3, "rows", true), "null");
  EXPECT_EQ(json.GetElement(4, "rows"), "");
  EXPECT_EQ(json.GetElement(-1, "rows"), "");
  EXPECT_EQ(json.GetElement(0, "o"), "zero");
  EXPECT_EQ(json.GetElement(0, "missing"), "");
  EXPECT_EQ(Parsed("['a','b']").GetElement(1), "b");
}

TEST(JsonObjectOperations, ElementObjectOfMissingElementHoldsNothing) {
  const JsonObject json = Parsed(R"({"rows":[{"a":undefined,"b":NaN}]})");
  EXPECT_EQ(json.GetElementObject(0, "rows").ToJson(), R"({"b":null})");
  EXPECT_EQ(json.GetElementObject(0, "rows").GetMemberNames().size(), 1u);
  EXPECT_EQ(json.GetElementObject(5, "rows").ToJson(), "");
  EXPECT_EQ(json.GetElementObject(0, "missing.x").ToJson(), "");
}

TEST(JsonObjectOperations, SetElementOnArrayRoot) {
  JsonObject json = Parsed("['a','b']");
  json.SetElement(1, "B");
  json.SetElement(3, "{x:1}", true);
  json.SetElement(0, "", true);  // "N[0]=" is a syntax error
  json.SetElement(-1, "neg");    // no element of an array
  EXPECT_EQ(json.ToJson(), R"(["a","B",null,{"x":1}])");
  json.RemoveElement(-1);
  EXPECT_EQ(json.ToJson(), R"(["a","B",null])");
  json.RemoveElement(0);
  json.RemoveElement(10);
  EXPECT_EQ(json.ToJson(), R"(["B",null])");
  json.RemoveElement(-10);  // splice(-10) starts at 0
  EXPECT_EQ(json.ToJson(), "[null]");
}

TEST(JsonObjectOperations, SetElementOnNullRootFails) {
  JsonObject json;
  json.Parse("null");
  json.SetElement(0, "x");
  EXPECT_EQ(json.ToJson(), "null");
  json.Parse("'text'");
  json.SetElement(0, "x");
  EXPECT_EQ(json.ToJson(), R"("text")");
}

TEST(JsonObjectOperations, ResetRootAndClear) {
  struct Case {
    int type;
    const char* json;
  };
  for (const Case& c : {Case{0, "{}"}, Case{4, "{}"}, Case{5, "[]"}, Case{2, "[1]"}, Case{6, "[1]"}}) {
    JsonObject json = Parsed("[1]");
    json.ResetRoot(c.type);
    EXPECT_EQ(json.ToJson(), c.json) << c.type;
  }
  JsonObject json = Parsed("[1]");
  json.Clear();
  EXPECT_EQ(json.ToJson(), "{}");
}

TEST(JsonObjectOperations, SetRootVariants) {
  JsonObject json;
  json.SetRoot("plain");
  EXPECT_EQ(json.ToJson(), R"("plain")");
  json.SetRoot("{a:[1]}", true);
  EXPECT_EQ(json.ToJson(), R"({"a":[1]})");
  json.SetRoot("it's");         // fails
  json.SetRoot("", true);       // "N=" fails
  json.SetRoot("line\nbreak");  // fails
  EXPECT_EQ(json.ToJson(), R"({"a":[1]})");
  json.SetRoot("");
  EXPECT_EQ(json.ToJson(), R"("")");
}

TEST(JsonObjectOperations, HasMemberMeansNotNull) {
  const JsonObject json = Parsed(R"({"a":"","b":null,"c":0,"d":{"e":false}})");
  EXPECT_TRUE(json.HasMember("a"));
  EXPECT_FALSE(json.HasMember("b"));
  EXPECT_TRUE(json.HasMember("c"));
  EXPECT_TRUE(json.HasMember("d.e"));
  EXPECT_FALSE(json.HasMember("d.f"));
  EXPECT_FALSE(json.HasMember("x.y"));
  EXPECT_FALSE(json.HasMember(""));
}

TEST(JsonObjectOperations, MemberNamesSplitAtCommas) {
  const JsonObject json = Parsed(R"({"a,b":1,"":2,"c":3,"list":[5,6,7],"t":"text"})");
  EXPECT_THAT(json.GetMemberNames(), ElementsAre("a", "b", "", "c", "list", "t"));
  EXPECT_THAT(json.GetMemberNames("list"), ElementsAre("0", "1", "2"));
  EXPECT_THAT(json.GetMemberNames("t"), IsEmpty());
}

TEST(JsonObjectOperations, InitGivesHandleItsOwnValue) {
  JsonObject first = Parsed("[1]");
  JsonObject second = first;
  InitJsonObject(second);
  EXPECT_EQ(second.ToJson(), "{}");
  EXPECT_EQ(first.ToJson(), "[1]");
  first.Clear();  // Clear changes the shared value
  EXPECT_EQ(first.ToJson(), "{}");
}

TEST(JsonObjectOperations, ReleasedInstanceFailsQuietly) {
  JsonObject json = Parsed(R"({"a":"1"})");
  JsonObject other = json;
  json.Release();
  EXPECT_FALSE(json.Parse("[1]"));
  EXPECT_EQ(json.ToJson(), "");
  EXPECT_EQ(json.GetValue("a"), "");
  EXPECT_EQ(json.GetNumber("a"), 0);
  EXPECT_FALSE(json.HasMember("a"));
  EXPECT_THAT(json.GetMemberNames(), IsEmpty());
  EXPECT_EQ(json.GetValueType(), kJsonTypeNothing);
  EXPECT_EQ(json.GetElementObject(0).ToJson(), "");
  json.SetText("a", "2");
  json.PushValue("x");
  EXPECT_EQ(other.ToJson(), R"({"a":"1"})");  // the other handle keeps the value
  json.Init();
  EXPECT_EQ(json.ToJson(), "{}");
}

TEST(JsonObjectOperations, MovedFromInstanceFailsQuietly) {
  JsonObject json = Parsed("[1]");
  JsonObject moved = std::move(json);
  EXPECT_EQ(moved.ToJson(), "[1]");
  EXPECT_EQ(json.ToJson(), "");  // NOLINT(bugprone-use-after-move): the quiet failure is the point
}

TEST(JsonObjectOperations, SerialisationRoundTripsThroughParse) {
  const char* texts[] = {
      R"({"code":"200","message":"","data":[{"ID":"1","BH":"WX-2024-001","MC":"海尔冰箱 BCD-215"}]})",
      R"([1,-2.5,1e+21,0.1,true,false,null,"\u0000\u2028\ufeff",{"":{"":[]}}])",
      R"({"esc":"\"\\\b\f\n\r\t\u007f\u00ad"})",
  };
  for (const char* text : texts) {
    JsonObject json = Parsed(text);
    EXPECT_EQ(json.ToJson(), text);
  }
}

}  // namespace
}  // namespace vz
