#include "server/request/request_server.h"

#include <exception>
#include <memory>
#include <string>

#include "common/text.h"
#include "server/request/company_readiness.h"
#include "server/request/open_files_limit.h"
#include "server/request/output_log.h"
#include "server/request/reply.h"
#include "server/request/request_handler.h"
#include "server/request/request_memory.h"

namespace vz {

namespace {

constexpr std::string_view kServerLabel = "http";

// Where the text's `count`-th character begins (or its end), counting UTF-8 characters.
std::size_t CharacterOffset(std::string_view text, std::size_t count) {
  std::size_t i = 0;
  for (std::size_t seen = 0; i < text.size() && seen < count; ++seen) {
    ++i;
    while (i < text.size() && (static_cast<unsigned char>(text[i]) & 0xC0) == 0x80) ++i;
  }
  return i;
}

std::size_t CharacterCount(std::string_view text) {
  std::size_t count = 0;
  for (unsigned char c : text) count += (c & 0xC0) != 0x80;
  return count;
}

std::string LastCharacters(std::string_view text, std::size_t count) {
  std::size_t total = CharacterCount(text);
  return std::string(text.substr(CharacterOffset(text, total > count ? total - count : 0)));
}

std::string Prefix(net::ConnectionId id, std::string_view event) {
  return " > [" + std::string(kServerLabel) + ",#" + std::to_string(id) + "," + std::string(event) + "]";
}

void LogRequest(net::ConnectionId id, std::string_view request) {
  std::string line = Prefix(id, "OnWSMessageComplete") + " --> buffer(GBK_IN) :";
  if (CharacterCount(request) <= 200) {
    line += request;
  } else {
    line += request.substr(0, CharacterOffset(request, 150));
    line += "...";
    line += LastCharacters(request, 100);
  }
  LogOutput(line);
}

void LogReply(net::ConnectionId id, std::string_view reply) {
  std::string line = Prefix(id, "OnWSMessageComplete") + " --> buffer(UTF_OUT) :";
  line += reply.substr(0, CharacterOffset(reply, 200));
  if (CharacterCount(reply) > 200) line += "\r\n..." + LastCharacters(reply, 100);
  LogOutput(line);
}

}  // namespace

RequestServer::RequestServer(RequestContext& context) : context_(context), server_(Callbacks()) {
  context_.peer_address = [this](std::uint32_t id) { return server_.GetRemoteAddress(id); };
  context_.send_text = [this](std::uint32_t id, std::string text) {
    return server_.SendWSMessage(id, std::move(text));
  };
}

RequestServer::~RequestServer() {
  Stop();
  context_.peer_address = nullptr;
  context_.send_text = nullptr;
}

net::ServerCallbacks RequestServer::Callbacks() {
  net::ServerCallbacks callbacks;
  callbacks.on_upgrade = [this](net::ConnectionId id, const net::UpgradeRequest& request) {
    return HandleUpgrade(id, request);
  };
  callbacks.on_message_room = [this](net::ConnectionId id, std::size_t bytes) {
    return HandleMessageRoom(id, bytes);
  };
  callbacks.on_message_dropped = [this](net::ConnectionId id) { HandleDroppedMessage(id); };
  callbacks.on_message_body = [this](net::ConnectionId id, std::string_view data) {
    return HandleWSMessageBody(id, data);
  };
  callbacks.on_message_complete = [this](net::ConnectionId id, const net::MessageState& state) {
    HandleWSMessageComplete(id, state);
  };
  callbacks.on_close = [this](net::ConnectionId id, const net::CloseInfo& info) {
    HandleConnectionClose(id, info);
  };
  callbacks.on_shutdown = [] { LogOutput(" > [" + std::string(kServerLabel) + " OnShutdown]"); };
  return callbacks;
}

bool RequestServer::Start(std::uint16_t port) {
  // Raised where the listener starts, so that the headless host and the console alike run with it.
  LogOutput(DescribeOpenFilesLimit(RaiseOpenFilesLimit()));
  net::ServerOptions options;
  options.address = "0.0.0.0";
  options.port = port;
  options.max_message_bytes = context_.settings.max_request_bytes;
  // A desk frozen or cut off is found out as soon as the desk would find a silent host out: until then
  // it counts as logged in, and what is pushed to it would go nowhere.
  options.idle_timeout = context_.settings.dead_link_timeout;
  // A link holds a thread of its own: those that have not logged in are few, brief and small.
  options.max_unadmitted = context_.settings.unlogged_links;
  options.max_unadmitted_per_address = context_.settings.unlogged_links_per_address;
  options.admission_timeout = context_.settings.login_time;
  options.unadmitted_message_bytes = kUnloggedRequestBytes;
  options.unadmitted_empty_frames = kUnloggedEmptyFrames;
  // A relay peer's link is never ended to make room for a stranger's.
  options.steady_addresses = context_.settings.relay_peers;
  if (!server_.Start(options)) {
    LogOutput("$ " + std::string(kServerLabel) + " Server Start Fail --> " + server_.GetLastErrorDesc() +
              " (" + std::to_string(server_.GetLastError()) + ")");
    return false;
  }
  LogOutput("$ " + std::string(kServerLabel) + " Server Start OK --> (" + options.address + " : " +
            std::to_string(server_.ListenPort()) + ")");
  return true;
}

void RequestServer::Stop() {
  server_.Stop();
}

net::UpgradeAnswer RequestServer::HandleUpgrade(net::ConnectionId id, const net::UpgradeRequest& request) {
  LogOutput(Prefix(id, "OnUpgrade"));
  switch (request.type) {
    case net::UpgradeType::kWebSocket:
      return request.Header("Sec-WebSocket-Key").empty() ? net::UpgradeAnswer::kDrop
                                                         : net::UpgradeAnswer::kAcceptWebSocket;
    case net::UpgradeType::kHttpTunnel:
      return net::UpgradeAnswer::kTunnelEstablished;
    default:
      return net::UpgradeAnswer::kDrop;
  }
}

bool RequestServer::HandleMessageRoom(net::ConnectionId id, std::size_t bytes) {
  // A link that has not logged in sends little, under the caps of such links.
  const std::optional<ConnectionRecord> record = context_.connections.Find(id);
  if (!record) return true;
  if (context_.request_memory.Hold(id, record->relay_peer ? std::string() : record->database_name, bytes))
    return true;
  // The request goes whole: what came of it before is let go with the rest.
  context_.message_buffers.Discard(id);
  context_.request_memory.Release(id);
  LogOutput(Prefix(id, "OnWSMessageBody") + " --> " +
            RequestShareFullText(context_.request_memory.company_bytes()));
  return false;
}

void RequestServer::HandleDroppedMessage(net::ConnectionId id) {
  server_.SendWSMessage(id, BuildReply("300", RequestShareFullText(context_.request_memory.company_bytes())));
}

bool RequestServer::HandleWSMessageBody(net::ConnectionId id, std::string_view data) {
  if (context_.message_buffers.Append(id, data)) return true;
  LogOutput(Prefix(id, "OnWSMessageBody") + " --> request larger than " +
            std::to_string(context_.message_buffers.max_bytes()) + " bytes, connection closed");
  return false;
}

void RequestServer::HandleWSMessageComplete(net::ConnectionId id, const net::MessageState&) {
  std::optional<std::string> request = context_.message_buffers.TakeComplete(id);
  if (!request) {
    server_.SendWSMessage(id, std::string());  // each unfinished part gets an empty answer
    return;
  }
  // The request's room in its company's share is given back once it has been answered.
  struct Answered {
    RequestMemory& memory;
    net::ConnectionId id;
    ~Answered() { memory.Release(id); }
  } answered{context_.request_memory, id};
  if (!IsValidUtf8(*request)) {
    LogOutput(Prefix(id, "OnWSMessageComplete") + " --> request is not UTF-8, connection closed");
    server_.Close(id, net::CloseCode::kInvalidPayload);
    return;
  }
  bool logging = ProcessOutputLog().recording();
  if (logging) LogRequest(id, MaskSecretFields(*request));
  std::string reply;
  std::shared_ptr<ReplyClaim> claim;
  try {
    RequestHandler handler(context_);
    reply = handler.Dispatch(id, *request);
    claim = handler.TakeReplyClaim();
    // A link that has logged in (a company's login or a relay peer's) leaves the caps of links that have
    // not: it has a record from then on. So does a relay peer's backup download, whose archive may take
    // longer to send than a stranger is given to log in.
    if (const std::string verb = handler.GetField(*request, "sign"); verb == "login" || verb == "loginpic") {
      if (context_.connections.Find(id)) server_.Admit(id);
    } else if (verb == "downback" && context_.settings.IsRelayPeer(server_.GetRemoteAddress(id))) {
      server_.Admit(id);
    }
  } catch (const std::exception& e) {
    LogOutput(Prefix(id, "OnWSMessageComplete") + " --> " + e.what());
    reply = NotAvailableReply(*request);
  }
  if (logging) LogReply(id, MaskPasswordMembers(reply));
  // The reply's room in its company's share is given back once it has left.
  server_.SendWSMessage(id, std::move(reply), net::Opcode::kText, std::move(claim));
}

void RequestServer::HandleConnectionClose(net::ConnectionId id, const net::CloseInfo& info) {
  if (info.error_code == 0) {
    LogOutput(Prefix(id, "OnClose"));
  } else {
    LogOutput(" > [" + std::string(kServerLabel) + ",#" + std::to_string(id) + ",OnError] -> (OP: " +
              std::to_string(info.operation) + ", CODE: " + std::to_string(info.error_code) + ")");
  }
  context_.message_buffers.Discard(id);
  context_.request_memory.Release(id);
  // The record leaves the table under the lock and is dropped here, outside it, which closes its
  // MySQL connection.
  std::optional<ConnectionRecord> record = context_.connections.Remove(id);
  // A desk gone in the middle of its restore holds its database no longer: the next login has it checked.
  // Its link is closed first, then its hold's keeper lets go, so that no statement of the desk runs after
  // any host finds the hold let go of.
  if (record) {
    const std::string database = record->database_name;
    record.reset();
    Readiness().Release(database, id);
  }
}

}  // namespace vz
