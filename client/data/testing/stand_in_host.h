// A scripted stand-in host for the DataClient tests, for what the real host never shows: overlapping
// requests, replies it never sends, a link that stops mid-wait.
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/net/websocket_server.h"

namespace vz::testing_support {

using namespace std::chrono_literals;

// A WebSocket server that answers each request with the messages its script gives (none: the
// request stays unanswered). Answers leave from a thread of their own, after the delay, so a second
// request that the client sent before the first one's answer is seen and counted as an overlap.
class StandInHost {
 public:
  using Script = std::function<std::vector<std::string>(const std::string& request)>;

  explicit StandInHost(Script script) : script_(std::move(script)), server_(Callbacks()) {
    net::ServerOptions options;
    options.address = "127.0.0.1";
    options.worker_threads = 4;
    started_ = server_.Start(options);
    replier_ = std::thread([this] { Reply(); });
  }
  ~StandInHost() {
    {
      std::lock_guard lock(mutex_);
      stopping_ = true;
      changed_.notify_all();
    }
    replier_.join();
    server_.Stop();
  }

  // 0 when the server did not start.
  std::uint16_t port() const { return started_ ? server_.ListenPort() : 0; }
  void SetDelay(std::chrono::milliseconds delay) {
    std::lock_guard lock(mutex_);
    delay_ = delay;
  }
  // Closes every connection and the listener.
  void Stop() { server_.Stop(); }
  // Sends a message to every connection, outside any request.
  void Broadcast(const std::string& text) {
    for (auto id : server_.GetAllConnectionIDs()) server_.SendWSMessage(id, text);
  }
  std::vector<std::string> requests() {
    std::lock_guard lock(mutex_);
    return requests_;
  }
  bool WaitForRequests(std::size_t count) {
    std::unique_lock lock(mutex_);
    return changed_.wait_for(lock, 10s, [&] { return requests_.size() >= count; });
  }
  int overlaps() {
    std::lock_guard lock(mutex_);
    return overlaps_;
  }
  int closes() {
    std::lock_guard lock(mutex_);
    return closes_;
  }

 private:
  struct Job {
    net::ConnectionId id;
    std::vector<std::string> answers;
    std::chrono::steady_clock::time_point due;
  };

  net::ServerCallbacks Callbacks() {
    net::ServerCallbacks cb;
    cb.on_upgrade = [](net::ConnectionId, const net::UpgradeRequest&) {
      return net::UpgradeAnswer::kAcceptWebSocket;
    };
    cb.on_message_body = [this](net::ConnectionId id, std::string_view data) {
      std::lock_guard lock(mutex_);
      bodies_[id].append(data);
      return true;
    };
    cb.on_message_complete = [this](net::ConnectionId id, const net::MessageState&) {
      std::lock_guard lock(mutex_);
      std::string request;
      request.swap(bodies_[id]);
      requests_.push_back(request);
      if (unanswered_[id]++ > 0) ++overlaps_;
      auto answers = script_(request);
      if (!answers.empty())
        jobs_.push_back({id, std::move(answers), std::chrono::steady_clock::now() + delay_});
      changed_.notify_all();
    };
    cb.on_close = [this](net::ConnectionId id, const net::CloseInfo&) {
      std::lock_guard lock(mutex_);
      ++closes_;
      unanswered_.erase(id);
      changed_.notify_all();
    };
    return cb;
  }

  void Reply() {
    std::unique_lock lock(mutex_);
    for (;;) {
      changed_.wait(lock, [&] { return stopping_ || !jobs_.empty(); });
      if (stopping_) return;
      Job job = std::move(jobs_.front());
      jobs_.pop_front();
      lock.unlock();
      std::this_thread::sleep_until(job.due);
      lock.lock();
      // Counted as answered before the answer leaves: the client may send its next request at once.
      if (unanswered_[job.id] > 0) --unanswered_[job.id];
      lock.unlock();
      for (auto& answer : job.answers) server_.SendWSMessage(job.id, answer);
      lock.lock();
    }
  }

  Script script_;
  std::mutex mutex_;
  std::condition_variable changed_;
  std::chrono::milliseconds delay_{0};
  std::map<net::ConnectionId, std::string> bodies_;
  std::map<net::ConnectionId, int> unanswered_;
  std::vector<std::string> requests_;
  std::deque<Job> jobs_;
  int overlaps_ = 0;
  int closes_ = 0;
  bool stopping_ = false;
  bool started_ = false;
  net::WebSocketServer server_;
  std::thread replier_;
};

}  // namespace vz::testing_support
