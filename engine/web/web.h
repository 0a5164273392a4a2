#pragma once
// HTTP requests through libcurl on a worker thread. A pausing routine waits for one with
// `co_await *request` (it resumes on the main thread in the frame after the exchange ended).
//
//   auto request = WebRequest::Post(url, form);
//   request->SendWebRequest();
//   co_await *request;
//   if (request->result() == WebRequest::Result::Success) Use(request->text());
//
// Certificates are always checked: against the CA bundle named by the setting "web.ca_bundle",
// or libcurl's default bundle when that is unset. Only https and http addresses are fetched and
// redirects are not followed. Every exchange is bounded: "web.connect_timeout_seconds" (10) to
// connect, "web.timeout_seconds" (30) in all, and an answer's body of "web.max_body_bytes"
// (65536) at most.

#include <atomic>
#include <memory>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace engine {

/// Fields of a URL-encoded form ("application/x-www-form-urlencoded", UTF-8).
class WebForm {
 public:
  void AddField(std::string name, std::string value) { fields.emplace_back(std::move(name), std::move(value)); }
  /// The body: name=value pairs joined with '&', each part percent-encoded.
  std::string Encoded() const;

 private:
  std::vector<std::pair<std::string, std::string>> fields;
};

/// One HTTP exchange. Create, send and read it on the main thread; the transfer runs on a worker
/// thread of its own. Releasing it (Dispose or destruction) aborts a transfer still under way and
/// joins its thread, so a request dropped with its routine leaves nothing running.
class WebRequest {
 public:
  enum class Result { InProgress, Success, ConnectionError, ProtocolError, DataProcessingError };

  /// A POST of `form` to `url`, not yet sent.
  static std::unique_ptr<WebRequest> Post(std::string url, const WebForm& form);
  ~WebRequest();
  WebRequest(const WebRequest&) = delete;
  WebRequest& operator=(const WebRequest&) = delete;

  /// Starts the transfer. Once only.
  void SendWebRequest();
  /// True once the exchange has ended, however it ended.
  bool IsDone() const { return done.load(std::memory_order_acquire); }

  /// Meaningful once done. Success: the exchange completed with an HTTP status of 2xx;
  /// ProtocolError: any other status (a redirect included); ConnectionError: no exchange
  /// (refused, name resolution, certificate, a timeout, aborted); DataProcessingError: an answer
  /// the client could not take (its body past the bound).
  Result result() const { return IsDone() ? outcome : Result::InProgress; }
  /// The answer's body as text (empty unless the request succeeded).
  const std::string& text() const { return body; }
  /// What went wrong, in the HTTP client's words; empty on success.
  const std::string& error() const { return errorText; }
  long responseCode() const { return status; }

  /// Aborts the transfer if it is still running and waits for its thread. Idempotent.
  void Dispose();

 private:
  WebRequest() = default;
  void Run();

  std::string url;
  std::string requestBody;
  std::thread worker;
  std::atomic<bool> abort = false;
  std::atomic<bool> done = false;
  // Written by the worker before `done` is set, read after.
  Result outcome = Result::InProgress;
  std::string body;
  std::string errorText;
  long status = 0;
};

}  // namespace engine
