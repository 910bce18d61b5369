// Small helpers of the record windows: folder creation, placeholders in stored formulas and their
// evaluation by the database server, and the trace hook.
#pragma once

#include <string>
#include <string_view>

namespace vz {

class TableGateway;

// The refusal of a formula that holds anything but numbers and arithmetic.
inline constexpr std::string_view kFormulaRefusedText = "公式中只能有数字和运算符：";

// Creates every missing folder of the path (separators "\" and "/"); true when at least one was
// created and none failed, false when all existed or a creation failed.
bool CreateDirectoryPath(std::string_view path);

// The text with every "<" + name + ">" replaced by the value.
std::string ReplacePlaceholder(std::string_view text, std::string_view name, std::string_view value);

// The value of an arithmetic expression computed by the database server, as text; "" after showing
// the error when the server refuses it. Only digits, decimal points, blanks, + - * / and brackets are
// sent; any other expression is refused (and shown) without sending, since it would run as SQL.
std::string EvaluateOnServer(TableGateway& gateway, std::string_view expression);
// True when the expression is what EvaluateOnServer sends: digits with decimal points, blanks, + - * /
// and brackets only, and at least one digit.
bool IsArithmeticExpression(std::string_view expression);

// Tracing is switched off in this build: does nothing.
void WriteDebugLog(std::string_view line);

}  // namespace vz
