// The request service's process-wide objects, made once by the host's start-up and handed to the
// listener and to every RequestHandler.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "server/request/attachment_handler.h"
#include "server/request/connection_table.h"
#include "server/request/message_buffer_table.h"
#include "server/request/picture_relay.h"
#include "server/request/reply_memory.h"
#include "server/request/request_memory.h"
#include "server/request/server_settings.h"
#include "server/request/sms_request_handler.h"
#include "server/request/sql_handler.h"
#include "server/request/staff_table_wait.h"

namespace vz {

// Makes the handler objects of one dispatch. The subsystems that serve verbs install their derived
// handlers here at start-up; by default the base classes answer.
struct HandlerFactories {
  std::function<std::unique_ptr<SqlHandler>()> make_sql_handler = [] {
    return std::make_unique<SqlHandler>();
  };
  // Set by RequestContext to the picture verbs of its own context.
  std::function<std::unique_ptr<AttachmentHandler>()> make_attachment_handler;
  std::function<std::unique_ptr<SmsRequestHandler>()> make_sms_handler = [] {
    return std::make_unique<SmsRequestHandler>();
  };
  // `yzcode`: the verification code of a new account; answers a reply text. Given the peer's
  // address, by which requests are limited.
  std::function<std::string(std::string_view request, std::string_view peer_address)> send_verification_code =
      [](std::string_view, std::string_view) { return std::string(); };
};

struct RequestContext {
  RequestContext(ServerSettings server_settings, std::filesystem::path folder)
      : settings(std::move(server_settings)),
        program_folder(std::move(folder)),
        message_buffers(connection_lock, settings.max_request_bytes),
        reply_memory(settings.max_reply_bytes, settings.company_reply_bytes),
        request_memory(settings.company_request_bytes) {
    handlers.make_attachment_handler = [this] { return std::make_unique<AttachmentHandler>(*this); };
  }
  RequestContext(const RequestContext&) = delete;
  RequestContext& operator=(const RequestContext&) = delete;

  const ServerSettings settings;
  const std::filesystem::path program_folder;
  ConnectionLock connection_lock;
  ConnectionTable connections{connection_lock};
  LoginLock login_lock;
  KnownLogins known_logins;
  MessageBufferTable message_buffers;
  ReplyMemory reply_memory;
  RequestMemory request_memory;
  HandlerFactories handlers;
  PictureRelayGate picture_relay;
  // For tests only: the file naming the now() of every client's session (HostOptions::test_clock_file).
  std::filesystem::path test_clock_file;
  // The peer address of a connection; the listener sets it.
  std::function<std::string(std::uint32_t connection_id)> peer_address;
  // The daily automatic backup check, which the reminder cycle runs on each database it visits
  // (after its reminders and SMS bridge, with the cycle's own connection and on the cycle's thread).
  // The host's start-up sets it, and the console replaces it with its own.
  std::function<void(MysqlConnection& connection, const std::string& database)> daily_backup;
  // Sends one text message to a connection (pushes); false when the connection is gone. The
  // listener sets it.
  std::function<bool(std::uint32_t connection_id, std::string text)> send_text;
};

}  // namespace vz
