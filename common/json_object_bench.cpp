// JsonObject against nlohmann::json on a reply of 1,000 rows x 40 columns, as the client reads a
// select answer: parse the text, then read every value by its path ("data[i].COL").
// The goal (issue 2): JsonObject no slower than twice nlohmann::json for parse-and-read.
#include <string>
#include <vector>

#include <benchmark/benchmark.h>
#include <nlohmann/json.hpp>

#include "common/json_object.h"

namespace {

constexpr int kRows = 1000;
constexpr int kColumns = 40;

const std::vector<std::string>& ColumnNames() {
  static const std::vector<std::string> names = [] {
    std::vector<std::string> result = {"ID",   "BH",     "RQ",   "KHID", "KHMC", "DH",   "DZ",   "CPMC",
                                       "PP",   "XH",     "JQBH", "GZMS", "WXLB", "YGID", "YGMC", "ZT",
                                       "JE",   "SL",     "DJ",   "BZ",   "CJRQ", "XGRQ", "CZY",  "KFID",
                                       "ZHID", "JSDWID", "YYSJ", "WCSJ", "PJ",   "HFJG", "SFJE", "YFJE",
                                       "ZK",   "FPH",    "LXR",  "SJ",   "QY",   "LY",   "SFBX", "BXQ"};
    return result;
  }();
  return names;
}

// Mixed Chinese and ASCII values of varied length, as real rows hold them.
std::string CellValue(int row, int column) {
  static const char* const kSamples[] = {
      "海尔冰箱 BCD-215STPH",
      "格力空调 KFR-35GW 不制冷",
      "13800138000",
      "北京市朝阳区建国路88号 3单元",
      "2024-05-17 14:30",
      "已完工",
      "128.50",
      "美的洗衣机 MG80V330WDX",
      "客户要求上门时间：下午",
      "WX20240517001",
      "张师傅",
      "",
      "外机噪音大，需更换风扇电机",
      "1",
      "保修期内 (in warranty)",
  };
  if (column == 0) return std::to_string(row + 1);
  if (column == 1) return "WX2024" + std::to_string(100000 + row);
  return kSamples[(row * 7 + column * 3) % (sizeof kSamples / sizeof kSamples[0])];
}

const std::string& ReplyText() {
  static const std::string text = [] {
    std::string out = R"({"code":"200","message":"","data":[)";
    for (int row = 0; row < kRows; ++row) {
      if (row > 0) out += ',';
      out += '{';
      for (int column = 0; column < kColumns; ++column) {
        if (column > 0) out += ',';
        out += vz::JsonQuote(ColumnNames()[column]);
        out += ':';
        out += vz::JsonQuote(CellValue(row, column));
      }
      out += '}';
    }
    out += "]}";
    return out;
  }();
  return text;
}

// Reads every value the way the client does: one path per value, built on the fly.
std::size_t ReadAllByPath(const vz::JsonObject& json) {
  std::size_t bytes = 0;
  std::string path;
  for (int row = 0; row < kRows; ++row) {
    for (const std::string& column : ColumnNames()) {
      path = "data[";
      path += std::to_string(row);
      path += "].";
      path += column;
      const std::string value = json.GetValue(path);
      bytes += value.size();
    }
  }
  return bytes;
}

std::size_t ReadAllNlohmann(const nlohmann::json& json) {
  std::size_t bytes = 0;
  for (int row = 0; row < kRows; ++row) {
    for (const std::string& column : ColumnNames()) {
      const std::string value = json.at("data").at(row).at(column).get<std::string>();
      bytes += value.size();
    }
  }
  return bytes;
}

void SetBytes(benchmark::State& state) {
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) *
                          static_cast<int64_t>(ReplyText().size()));
}

void BM_JsonObject_ParseAndReadAll(benchmark::State& state) {
  const std::string& text = ReplyText();
  for (auto _ : state) {
    vz::JsonObject json;
    if (!json.Parse(text)) state.SkipWithError("parse failed");
    benchmark::DoNotOptimize(ReadAllByPath(json));
  }
  SetBytes(state);
}
BENCHMARK(BM_JsonObject_ParseAndReadAll)->Unit(benchmark::kMillisecond);

void BM_Nlohmann_ParseAndReadAll(benchmark::State& state) {
  const std::string& text = ReplyText();
  for (auto _ : state) {
    const nlohmann::json json = nlohmann::json::parse(text);
    benchmark::DoNotOptimize(ReadAllNlohmann(json));
  }
  SetBytes(state);
}
BENCHMARK(BM_Nlohmann_ParseAndReadAll)->Unit(benchmark::kMillisecond);

// The two halves on their own.
void BM_JsonObject_Parse(benchmark::State& state) {
  const std::string& text = ReplyText();
  for (auto _ : state) {
    vz::JsonObject json;
    benchmark::DoNotOptimize(json.Parse(text));
  }
  SetBytes(state);
}
BENCHMARK(BM_JsonObject_Parse)->Unit(benchmark::kMillisecond);

void BM_Nlohmann_Parse(benchmark::State& state) {
  const std::string& text = ReplyText();
  for (auto _ : state) benchmark::DoNotOptimize(nlohmann::json::parse(text));
  SetBytes(state);
}
BENCHMARK(BM_Nlohmann_Parse)->Unit(benchmark::kMillisecond);

void BM_JsonObject_ReadAll(benchmark::State& state) {
  vz::JsonObject json;
  if (!json.Parse(ReplyText())) state.SkipWithError("parse failed");
  for (auto _ : state) benchmark::DoNotOptimize(ReadAllByPath(json));
}
BENCHMARK(BM_JsonObject_ReadAll)->Unit(benchmark::kMillisecond);

void BM_Nlohmann_ReadAll(benchmark::State& state) {
  const nlohmann::json json = nlohmann::json::parse(ReplyText());
  for (auto _ : state) benchmark::DoNotOptimize(ReadAllNlohmann(json));
}
BENCHMARK(BM_Nlohmann_ReadAll)->Unit(benchmark::kMillisecond);

// Writing the reply text back (the server's side).
void BM_JsonObject_ToJson(benchmark::State& state) {
  vz::JsonObject json;
  if (!json.Parse(ReplyText())) state.SkipWithError("parse failed");
  for (auto _ : state) benchmark::DoNotOptimize(json.ToJson());
  SetBytes(state);
}
BENCHMARK(BM_JsonObject_ToJson)->Unit(benchmark::kMillisecond);

void BM_Nlohmann_Dump(benchmark::State& state) {
  const nlohmann::json json = nlohmann::json::parse(ReplyText());
  for (auto _ : state) benchmark::DoNotOptimize(json.dump());
  SetBytes(state);
}
BENCHMARK(BM_Nlohmann_Dump)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
