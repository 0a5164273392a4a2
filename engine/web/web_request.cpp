#include <curl/curl.h>

#include <mutex>

#include "engine/core/settings.h"
#include "engine/web/web.h"

namespace engine {
namespace {

void GlobalInitOnce() {
  static std::once_flag once;
  std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

size_t CollectBody(char* data, size_t size, size_t count, void* out) {
  static_cast<std::string*>(out)->append(data, size * count);
  return size * count;
}

// libcurl calls this often during a transfer, connecting included; non-zero aborts it.
int CheckAbort(void* flag, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
  return static_cast<std::atomic<bool>*>(flag)->load() ? 1 : 0;
}

std::string Escape(CURL* curl, const std::string& text) {
  char* escaped = curl_easy_escape(curl, text.data(), static_cast<int>(text.size()));
  std::string out = escaped ? escaped : "";
  curl_free(escaped);
  return out;
}

}  // namespace

std::string WebForm::Encoded() const {
  GlobalInitOnce();
  CURL* curl = curl_easy_init();
  std::string out;
  for (const auto& [name, value] : fields) {
    if (!out.empty()) out += '&';
    out += Escape(curl, name) + '=' + Escape(curl, value);
  }
  curl_easy_cleanup(curl);
  return out;
}

std::unique_ptr<WebRequest> WebRequest::Post(std::string url, const WebForm& form) {
  std::unique_ptr<WebRequest> request(new WebRequest());
  request->url = std::move(url);
  request->requestBody = form.Encoded();
  return request;
}

WebRequest::~WebRequest() { Dispose(); }

void WebRequest::SendWebRequest() {
  if (worker.joinable() || IsDone()) return;
  GlobalInitOnce();
  worker = std::thread([this] { Run(); });
}

void WebRequest::Dispose() {
  abort = true;
  if (worker.joinable()) worker.join();
}

void WebRequest::Run() {
  std::string caBundle = Settings::Current().GetString("web.ca_bundle");
  char errorBuffer[CURL_ERROR_SIZE] = {};
  CURL* curl = curl_easy_init();
  curl_slist* headers = curl_slist_append(nullptr, "Content-Type: application/x-www-form-urlencoded");
  curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
  curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "https,http");
  curl_easy_setopt(curl, CURLOPT_POST, 1L);
  curl_easy_setopt(curl, CURLOPT_POSTFIELDS, requestBody.c_str());
  curl_easy_setopt(curl, CURLOPT_POSTFIELDSIZE, static_cast<long>(requestBody.size()));
  curl_easy_setopt(curl, CURLOPT_HTTPHEADER, headers);
  curl_easy_setopt(curl, CURLOPT_SSL_VERIFYPEER, 1L);
  curl_easy_setopt(curl, CURLOPT_SSL_VERIFYHOST, 2L);
  if (!caBundle.empty()) curl_easy_setopt(curl, CURLOPT_CAINFO, caBundle.c_str());
  curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, CollectBody);
  curl_easy_setopt(curl, CURLOPT_WRITEDATA, &body);
  curl_easy_setopt(curl, CURLOPT_NOPROGRESS, 0L);
  curl_easy_setopt(curl, CURLOPT_XFERINFOFUNCTION, CheckAbort);
  curl_easy_setopt(curl, CURLOPT_XFERINFODATA, &abort);
  curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, errorBuffer);

  CURLcode code = curl_easy_perform(curl);
  if (code == CURLE_OK) {
    curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &status);
    if (status >= 400) {
      outcome = Result::ProtocolError;
      errorText = "HTTP/1.1 " + std::to_string(status) + " error";
    } else {
      outcome = Result::Success;
    }
  } else {
    outcome = code == CURLE_WRITE_ERROR || code == CURLE_BAD_CONTENT_ENCODING ? Result::DataProcessingError
                                                                              : Result::ConnectionError;
    errorText = errorBuffer[0] ? errorBuffer : curl_easy_strerror(code);
  }
  curl_slist_free_all(headers);
  curl_easy_cleanup(curl);
  done.store(true, std::memory_order_release);
}

}  // namespace engine
