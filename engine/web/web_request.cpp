#include <curl/curl.h>

#include <algorithm>
#include <optional>

#include "engine/core/settings.h"
#include "engine/core/shared_library.h"
#include "engine/web/web.h"

namespace engine {
namespace {

// libcurl is loaded by the first request's worker thread, not when the game starts: it brings
// some twenty-five libraries (TLS, Kerberos, LDAP, SSH) whose loading would cost every start
// about 15 ms before the first frame.
constexpr const char* kCurlLibrary = "libcurl.so.4";

constexpr std::size_t kDefaultMaxBodyBytes = 64 * 1024;

// The pointer types come from curl.h, so calls through them are checked like direct ones. A new
// function needs a field here and a bind line in BindCurl.
struct Curl {
  decltype(&curl_global_init) global_init;
  decltype(&curl_easy_init) easy_init;
  decltype(&curl_easy_setopt) easy_setopt;
  decltype(&curl_easy_perform) easy_perform;
  decltype(&curl_easy_getinfo) easy_getinfo;
  decltype(&curl_easy_strerror) easy_strerror;
  decltype(&curl_easy_cleanup) easy_cleanup;
  decltype(&curl_slist_append) slist_append;
  decltype(&curl_slist_free_all) slist_free_all;
};

std::optional<Curl> BindCurl(std::string& failure) {
  static SharedLibrary library(kCurlLibrary);
  Curl c{};
  library.Bind(c.global_init, "curl_global_init");
  library.Bind(c.easy_init, "curl_easy_init");
  library.Bind(c.easy_setopt, "curl_easy_setopt");
  library.Bind(c.easy_perform, "curl_easy_perform");
  library.Bind(c.easy_getinfo, "curl_easy_getinfo");
  library.Bind(c.easy_strerror, "curl_easy_strerror");
  library.Bind(c.easy_cleanup, "curl_easy_cleanup");
  library.Bind(c.slist_append, "curl_slist_append");
  library.Bind(c.slist_free_all, "curl_slist_free_all");
  if (!library.ok()) {
    failure = library.failure();
    return std::nullopt;
  }
  c.global_init(CURL_GLOBAL_DEFAULT);
  return c;
}

// The library, loaded and initialised once for the run; null with the reason in `failure`.
const Curl* LoadCurl(std::string& failure) {
  static std::string why;
  // Initialised once even when several workers arrive together; the others wait. A failed load is
  // kept too, so later requests report the same reason without trying again.
  static const std::optional<Curl> curl = BindCurl(why);
  failure = why;
  return curl ? &*curl : nullptr;
}

// The answer's body, never more than `limit` bytes: past it the transfer stops.
struct BoundedBody {
  std::string* text;
  std::size_t limit;
  bool overflowed = false;
};

size_t CollectBody(char* data, size_t size, size_t count, void* out) {
  auto* body = static_cast<BoundedBody*>(out);
  if (body->text->size() + size * count > body->limit) {
    body->overflowed = true;
    return 0;  // libcurl ends the transfer with CURLE_WRITE_ERROR
  }
  body->text->append(data, size * count);
  return size * count;
}

// A duration setting in seconds as libcurl's milliseconds; `fallback` for anything but a positive
// number (a day at most).
long Milliseconds(const char* key, double fallback) {
  double seconds = Settings::Current().GetDouble(key, fallback);
  if (!(seconds > 0)) seconds = fallback;
  return static_cast<long>(std::min(seconds, 86400.0) * 1000 + 0.5);
}

// libcurl calls this often during a transfer, connecting included; non-zero aborts it.
int CheckAbort(void* flag, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
  return static_cast<std::atomic<bool>*>(flag)->load() ? 1 : 0;
}

// Percent-encoding of everything but the unreserved characters, as curl_easy_escape does.
std::string Escape(const std::string& text) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string out;
  // unsigned char keeps bytes above 127 positive for the shift and the table index: 0xC3 gives C
  // and 3, so %C3.
  for (unsigned char c : text) {
    bool unreserved = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' ||
                      c == '.' || c == '_' || c == '~';
    if (unreserved) {
      out += static_cast<char>(c);
    } else {
      out += '%';
      out += kHex[c >> 4];
      out += kHex[c & 15];
    }
  }
  return out;
}

}  // namespace

std::string WebForm::Encoded() const {
  std::string out;
  for (const auto& [name, value] : fields) {
    // Even an empty pair leaves '=' in out, so this test fails only before the first pair:
    // a=1&b=x%20y.
    if (!out.empty()) out += '&';
    out += Escape(name) + '=' + Escape(value);
  }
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
  worker = std::thread([this] { Run(); });
}

void WebRequest::Dispose() {
  // Set before the join, so that the join waits only until libcurl next calls CheckAbort, not for
  // the whole reply. The join itself is needed because the worker uses this object's members.
  abort = true;
  if (worker.joinable()) worker.join();
}

void WebRequest::Run() {
  std::string caBundle = Settings::Current().GetString("web.ca_bundle");
  std::string failure;
  const Curl* lib = LoadCurl(failure);
  if (!lib) {
    outcome = Result::ConnectionError;
    errorText = "no HTTP client: " + failure;
    done.store(true, std::memory_order_release);
    return;
  }
  char errorBuffer[CURL_ERROR_SIZE] = {};
  CURL* curl = lib->easy_init();
  curl_slist* headers = lib->slist_append(nullptr, "Content-Type: application/x-www-form-urlencoded");
  lib->easy_setopt(curl, CURLOPT_URL, url.c_str());
  lib->easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "https,http");
  lib->easy_setopt(curl, CURLOPT_POST, 1L);
  lib->easy_setopt(curl, CURLOPT_POSTFIELDS, requestBody.c_str());
  lib->easy_setopt(curl, CURLOPT_POSTFIELDSIZE, static_cast<long>(requestBody.size()));
  lib->easy_setopt(curl, CURLOPT_HTTPHEADER, headers);
  lib->easy_setopt(curl, CURLOPT_SSL_VERIFYPEER, 1L);
  lib->easy_setopt(curl, CURLOPT_SSL_VERIFYHOST, 2L);
  if (!caBundle.empty()) lib->easy_setopt(curl, CURLOPT_CAINFO, caBundle.c_str());
  lib->easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
  long long maxBody = Settings::Current().GetInt("web.max_body_bytes", kDefaultMaxBodyBytes);
  BoundedBody bounded{&body, maxBody > 0 ? static_cast<std::size_t>(maxBody) : kDefaultMaxBodyBytes};
  lib->easy_setopt(curl, CURLOPT_WRITEFUNCTION, CollectBody);
  lib->easy_setopt(curl, CURLOPT_WRITEDATA, &bounded);
  lib->easy_setopt(curl, CURLOPT_CONNECTTIMEOUT_MS, Milliseconds("web.connect_timeout_seconds", 10));
  lib->easy_setopt(curl, CURLOPT_TIMEOUT_MS, Milliseconds("web.timeout_seconds", 30));
  lib->easy_setopt(curl, CURLOPT_NOPROGRESS, 0L);
  lib->easy_setopt(curl, CURLOPT_XFERINFOFUNCTION, CheckAbort);
  lib->easy_setopt(curl, CURLOPT_XFERINFODATA, &abort);
  lib->easy_setopt(curl, CURLOPT_ERRORBUFFER, errorBuffer);

  CURLcode code = lib->easy_perform(curl);
  if (code == CURLE_OK) {
    lib->easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &status);
    // Redirects are not followed, so a 3xx answer is no more a success than a 4xx one.
    if (status < 200 || status >= 300) {
      outcome = Result::ProtocolError;
      errorText = "HTTP/1.1 " + std::to_string(status) + (status >= 400 ? " error" : ", not a success");
    } else {
      outcome = Result::Success;
    }
  } else if (bounded.overflowed) {
    outcome = Result::DataProcessingError;
    errorText = "the answer is larger than " + std::to_string(bounded.limit) + " bytes";
  } else {
    outcome = code == CURLE_WRITE_ERROR || code == CURLE_BAD_CONTENT_ENCODING ? Result::DataProcessingError
                                                                              : Result::ConnectionError;
    errorText = errorBuffer[0] ? errorBuffer : lib->easy_strerror(code);
  }
  if (outcome != Result::Success) body.clear();
  lib->slist_free_all(headers);
  lib->easy_cleanup(curl);
  done.store(true, std::memory_order_release);
}

}  // namespace engine
