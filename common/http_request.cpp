#include "common/http_request.h"

#include <curl/curl.h>

#include <algorithm>
#include <cctype>
#include <mutex>
#include <utility>
#include <vector>

#include "common/text.h"

namespace vz {

namespace {

std::string Lower(std::string_view text) {
  std::string out(text);
  std::transform(out.begin(), out.end(), out.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return out;
}

bool EqualsNoCase(std::string_view a, std::string_view b) {
  return a.size() == b.size() && Lower(a) == Lower(b);
}

std::string_view TrimBlanks(std::string_view text) {
  const auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
  while (!text.empty() && blank(text.front())) text.remove_prefix(1);
  while (!text.empty() && blank(text.back())) text.remove_suffix(1);
  return text;
}

void InitCurlOnce() {
  static std::once_flag once;
  std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

// The charset parameter of a Content-Type value, lower-cased; empty when there is none.
std::string CharsetOf(std::string_view content_type) {
  const std::string lower = Lower(content_type);
  const std::size_t at = lower.find("charset=");
  if (at == std::string::npos) return {};
  std::string_view rest = std::string_view(lower).substr(at + 8);
  rest = rest.substr(0, rest.find(';'));
  rest = TrimBlanks(rest);
  if (rest.size() >= 2 && (rest.front() == '"' || rest.front() == '\''))
    rest = rest.substr(1, rest.size() - 2);
  return std::string(rest);
}

bool IsGbkCharset(std::string_view charset) {
  return charset == "gbk" || charset == "gb2312" || charset == "gb18030" || charset == "cp936" ||
         charset == "x-gbk";
}

struct CurlHandle {
  CURL* curl = curl_easy_init();
  curl_slist* headers = nullptr;
  ~CurlHandle() {
    curl_slist_free_all(headers);
    if (curl != nullptr) curl_easy_cleanup(curl);
  }
};

}  // namespace

struct HttpRequest::State {
  bool opened = false;
  std::string method;
  std::string url;
  std::vector<std::pair<std::string, std::string>> request_headers;
  std::chrono::milliseconds connect_timeout = kDefaultConnectTimeout;
  std::chrono::milliseconds total_timeout = kDefaultTotalTimeout;

  int status = 0;
  std::string body;
  std::vector<std::pair<std::string, std::string>> response_headers;

  void ClearAnswer() {
    status = 0;
    body.clear();
    response_headers.clear();
  }

  void Perform(const std::string* request_body);
};

namespace {

size_t CollectBody(char* data, size_t size, size_t count, void* user) {
  static_cast<std::string*>(user)->append(data, size * count);
  return size * count;
}

size_t CollectHeader(char* data, size_t size, size_t count, void* user) {
  auto* headers = static_cast<std::vector<std::pair<std::string, std::string>>*>(user);
  const std::string_view line(data, size * count);
  // A redirect or an interim answer starts a new header block; only the final answer's headers count.
  if (line.starts_with("HTTP/")) {
    headers->clear();
  } else if (const std::size_t colon = line.find(':'); colon != std::string_view::npos) {
    headers->emplace_back(std::string(TrimBlanks(line.substr(0, colon))),
                          std::string(TrimBlanks(line.substr(colon + 1))));
  }
  return size * count;
}

}  // namespace

void HttpRequest::State::Perform(const std::string* request_body) {
  ClearAnswer();
  if (!opened) return;
  InitCurlOnce();
  CurlHandle handle;
  CURL* curl = handle.curl;
  if (curl == nullptr) return;

  curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
  curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
  // Only web requests: a URL from a setting must not reach files or other protocols.
  curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 1L);
  curl_easy_setopt(curl, CURLOPT_MAXREDIRS, 10L);
  curl_easy_setopt(curl, CURLOPT_REDIR_PROTOCOLS_STR,
                   Lower(url).starts_with("https") ? "https" : "http,https");
  curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(connect_timeout.count()));
  curl_easy_setopt(curl, CURLOPT_TIMEOUT_MS, static_cast<long>(total_timeout.count()));

  std::string body_received;
  std::vector<std::pair<std::string, std::string>> headers_received;
  curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, CollectBody);
  curl_easy_setopt(curl, CURLOPT_WRITEDATA, &body_received);
  curl_easy_setopt(curl, CURLOPT_HEADERFUNCTION, CollectHeader);
  curl_easy_setopt(curl, CURLOPT_HEADERDATA, &headers_received);

  const bool is_post = EqualsNoCase(method, "POST");
  if (request_body != nullptr || is_post) {
    const std::string empty;
    const std::string& payload = request_body != nullptr ? *request_body : empty;
    curl_easy_setopt(curl, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(payload.size()));
    curl_easy_setopt(curl, CURLOPT_COPYPOSTFIELDS, payload.c_str());
    if (method != "POST") curl_easy_setopt(curl, CURLOPT_CUSTOMREQUEST, method.c_str());
  } else if (EqualsNoCase(method, "HEAD")) {
    curl_easy_setopt(curl, CURLOPT_NOBODY, 1L);
  } else if (method == "GET") {
    curl_easy_setopt(curl, CURLOPT_HTTPGET, 1L);
  } else {
    curl_easy_setopt(curl, CURLOPT_CUSTOMREQUEST, method.c_str());
  }

  // The whole body goes in one request; no waiting for an interim "100 Continue".
  handle.headers = curl_slist_append(handle.headers, "Expect:");
  for (const auto& [name, value] : request_headers) {
    const std::string line = name + ": " + value;
    handle.headers = curl_slist_append(handle.headers, line.c_str());
  }
  curl_easy_setopt(curl, CURLOPT_HTTPHEADER, handle.headers);

  if (curl_easy_perform(curl) != CURLE_OK) return;
  long code = 0;
  curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &code);
  status = static_cast<int>(code);
  body = std::move(body_received);
  response_headers = std::move(headers_received);
}

HttpRequest::HttpRequest() : state_(std::make_shared<State>()) {}

void HttpRequest::Open(std::string_view method, std::string_view url, bool /*asynchronous*/) {
  State& s = *state_;
  s.method = method.empty() ? "GET" : std::string(method);
  s.url = Lower(url).starts_with("http") ? std::string(url) : "http://" + std::string(url);
  s.request_headers.clear();
  s.ClearAnswer();
  s.opened = true;
}

void HttpRequest::Send() {
  state_->Perform(nullptr);
}

void HttpRequest::Send(std::string_view body) {
  const std::string copy(body);
  state_->Perform(&copy);
}

void HttpRequest::SetRequestHeader(std::string_view name, std::string_view value) {
  if (!state_->opened) return;
  auto& headers = state_->request_headers;
  // Setting a header again replaces its value rather than sending it twice.
  const auto same = [&](const auto& h) { return EqualsNoCase(h.first, name); };
  headers.erase(std::remove_if(headers.begin(), headers.end(), same), headers.end());
  headers.emplace_back(std::string(name), std::string(value));
}

void HttpRequest::SetTimeouts(std::chrono::milliseconds connect, std::chrono::milliseconds total) {
  // libcurl reads 0 as "no limit"; the smallest limit is 1 ms.
  state_->connect_timeout = std::max(connect, std::chrono::milliseconds(1));
  state_->total_timeout = std::max(total, std::chrono::milliseconds(1));
}

std::string HttpRequest::GetResponseHeader(std::string_view name) const {
  for (const auto& [key, value] : state_->response_headers) {
    if (EqualsNoCase(key, name)) return value;
  }
  return {};
}

std::string HttpRequest::GetResponseBody() const {
  return state_->body;
}

std::string HttpRequest::GetResponseText() const {
  if (IsGbkCharset(CharsetOf(GetResponseHeader("Content-Type")))) return GbkToUtf8(state_->body);
  return state_->body;
}

std::istringstream HttpRequest::ReadResponseStream() const {
  return std::istringstream(state_->body);
}

int HttpRequest::GetStatus() const {
  return state_->status;
}

}  // namespace vz
