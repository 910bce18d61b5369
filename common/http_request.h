// One synchronous HTTP request to an outside web service (form posts of the cloud SMS clients), on
// libcurl. No operation reports an error: a failed request reads back as status 0 and empty results.
#pragma once

#include <chrono>
#include <memory>
#include <sstream>
#include <string>
#include <string_view>

namespace vz {

class HttpRequest {
 public:
  // A hung outside service must not hang the program, so every request is bounded by these.
  static constexpr std::chrono::milliseconds kDefaultConnectTimeout{10'000};
  static constexpr std::chrono::milliseconds kDefaultTotalTimeout{60'000};

  // Creates a fresh request object; a copy is another handle to the same request object.
  HttpRequest();

  // Prepares a request and forgets the headers and the answer of the previous one. A URL that does not
  // begin with "http" (in any case) gets "http://" in front. Requests are always synchronous; the
  // asynchronous flag is accepted for the callers' sake and has no effect.
  void Open(std::string_view method, std::string_view url, bool asynchronous = false);
  void Open(std::string_view url) { Open("GET", url); }

  // Sends the request and returns when the answer is complete, the time-out ends it or it fails.
  // Without Open before it, it has no effect.
  void Send();
  void Send(std::string_view body);

  void SetRequestHeader(std::string_view name, std::string_view value);
  // Bounds the connection set-up and the whole request (connect included) of later sends.
  void SetTimeouts(std::chrono::milliseconds connect, std::chrono::milliseconds total);

  // A header of the answer by name (any case), empty when absent.
  std::string GetResponseHeader(std::string_view name) const;
  // The answer's bytes as received.
  std::string GetResponseBody() const;
  // The answer as UTF-8 text: a body whose Content-Type names a GBK charset is converted.
  std::string GetResponseText() const;
  std::istringstream GetResponseStream() const { return ReadResponseStream(); }
  std::istringstream ReadResponseStream() const;
  // The HTTP status of the answer, 0 when there is none.
  int GetStatus() const;

 private:
  struct State;
  std::shared_ptr<State> state_;
};

}  // namespace vz
