/*
 * Runs the device registration of Server against real sockets on the loopback address and judges
 * it by the log lines it leaves. Backend is an HTTPS server whose status, body, pace and
 * certificate each test chooses; SilentListener and ClosedPort stand for hosts that never speak or
 * are not there. The certificates are made once and shared, and the fixture points the client at
 * the authority that signed them. A test sets the host, calls Register, and lets AwaitOutcome step
 * frames until a success or error line appears, because the request runs while frames go on.
 */
#include <gtest/gtest.h>

#include <httplib.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <condition_variable>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <string>
#include <thread>

#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "game/services/server.h"
#include "tests/game/services/services_fixture.h"

namespace game::test {

/// The registration is a real request over the network, so it is waited for in wall time; a
/// healthy run never comes near this.
constexpr std::chrono::seconds kRequestTimeout{5};
namespace {

namespace fs = std::filesystem;
using engine::LogLevel;

/// A throwaway certificate authority and a server certificate for 127.0.0.1 that it signed, one it
/// signed for another name, and a second authority that signed nothing here. Made with the openssl
/// tool once per run.
struct TestCertificates {
  fs::path dir;
  // Both server certificates are issued for the same key, so a Backend can present either of them
  // with the one key file.
  fs::path ca, otherCa, cert, key, otherNameCert;
};

const TestCertificates& Certificates() {
  static const TestCertificates certs = [] {
    TestCertificates c;
    // The process id keeps test processes running side by side out of each other's directory.
    c.dir = fs::temp_directory_path() / ("trapstage-certs-" + std::to_string(::getpid()));
    fs::create_directories(c.dir);
    c.ca = c.dir / "ca.pem";
    c.otherCa = c.dir / "other-ca.pem";
    c.cert = c.dir / "server.pem";
    c.key = c.dir / "server.key";
    c.otherNameCert = c.dir / "other-name.pem";
    std::ofstream(c.dir / "san.ext") << "subjectAltName=IP:127.0.0.1\n";
    std::ofstream(c.dir / "other-san.ext") << "subjectAltName=DNS:other.example\n";
    std::string d = c.dir.string();
    // The commands are chained with &&, so the first failure stops the script and an exit status
    // of 0 means that all the files were made. The two extension files have to exist by then,
    // because the signing steps read them.
    std::string script = "cd '" + d + "' && "
        "openssl req -x509 -newkey rsa:2048 -nodes -keyout ca.key -out ca.pem -days 2 -subj /CN=trapstage-test-ca && "
        "openssl req -x509 -newkey rsa:2048 -nodes -keyout other-ca.key -out other-ca.pem -days 2 -subj /CN=other-ca && "
        "openssl req -newkey rsa:2048 -nodes -keyout server.key -out server.csr -subj /CN=127.0.0.1 && "
        "openssl x509 -req -in server.csr -CA ca.pem -CAkey ca.key -CAcreateserial -out server.pem -days 2 "
        "-extfile san.ext && "
        "openssl req -new -key server.key -out other-name.csr -subj /CN=other.example && "
        "openssl x509 -req -in other-name.csr -CA ca.pem -CAkey ca.key -CAcreateserial -out other-name.pem -days 2 "
        "-extfile other-san.ext";
    EXPECT_EQ(std::system((script + " >/dev/null 2>&1").c_str()), 0) << "openssl could not make the test certificates";
    // atexit takes a plain function, so the handler cannot capture the path and uses this static
    // copy. The copy is built before the handler is registered and is therefore destroyed after it
    // has run; certs is finished later and would already be gone.
    static const fs::path made = c.dir;
    std::atexit([] {
      std::error_code ignored;
      fs::remove_all(made, ignored);
    });
    return c;
  }();
  return certs;
}

/// An HTTPS server on 127.0.0.1 at a port the system picks, answering the registration path.
class Backend {
 public:
  /// `trickle`: the answer's body comes a byte at a time, 20 a second, without end. `cert`: the
  /// certificate it presents.
  Backend(int status, std::string body, bool trickle = false, const fs::path& cert = Certificates().cert)
      : server(cert.c_str(), Certificates().key.c_str()), status(status), answer(std::move(body)) {
    server.Post("/kavo/api/", [this, trickle](const httplib::Request& req, httplib::Response& res) {
      {
        // The request is recorded and announced before the wait, so AwaitRequest can return while
        // the answer is still held back. Waiting on released gives up the mutex, which lets
        // Release in.
        std::unique_lock lock(mutex);
        received = req.body;
        contentType = req.get_header_value("Content-Type");
        ++requests;
        seen.notify_all();
        released.wait(lock, [this] { return !holding; });
      }
      // The plain name would mean the constructor's parameter, which the lambda does not capture.
      res.status = this->status;
      // The target is plain HTTP, so a client that followed it would leave the encrypted
      // connection.
      if (this->status / 100 == 3) res.set_header("Location", "http://127.0.0.1/elsewhere");
      if (trickle) {
        // The provider never says it is done, so the body ends only when the client goes away. A
        // byte arrives every 50 ms, so a limit on silence would not be reached; only a limit on
        // the whole exchange can end it.
        res.set_chunked_content_provider("text/plain", [](size_t, httplib::DataSink& sink) {
          std::this_thread::sleep_for(std::chrono::milliseconds(50));
          return sink.write("x", 1);
        });
      } else {
        res.set_content(answer, "text/plain");
      }
    });
    // Binding happens before the thread starts, so the port is known and Host is usable as soon as
    // the constructor returns.
    port = server.bind_to_any_port("127.0.0.1");
    // Bound and listening already: connections wait in the backlog until the loop accepts them.
    thread = std::thread([this] { server.listen_after_bind(); });
  }
  ~Backend() {
    // A handler still waiting in a held answer would keep the server thread from finishing, so it
    // is let go before stop and join.
    Release();
    server.stop();
    thread.join();
  }
  /// Makes the next answers wait until Release.
  void Hold() {
    std::lock_guard lock(mutex);
    holding = true;
  }
  void Release() {
    std::lock_guard lock(mutex);
    holding = false;
    released.notify_all();
  }
  // Counts from the construction of the Backend, so a request that has already arrived returns
  // true at once; false means that none came within kRequestTimeout.
  bool AwaitRequest() {
    std::unique_lock lock(mutex);
    return seen.wait_for(lock, kRequestTimeout, [this] { return requests > 0; });
  }
  std::string Host() const { return "127.0.0.1:" + std::to_string(port); }

  std::mutex mutex;
  std::condition_variable seen, released;
  bool holding = false;
  // Tests read these without the lock, after the outcome has been logged and the handler has
  // therefore recorded its request.
  std::string received, contentType;
  int requests = 0;

 private:
  httplib::SSLServer server;
  int status;
  std::string answer;
  int port = 0;
  std::thread thread;
};

/// A TCP listener on 127.0.0.1 that never accepts: the system completes the handshake and the
/// connection then hears nothing.
class SilentListener {
 public:
  // The zeroed address leaves the port at 0, which lets the system pick a free one; getsockname
  // then reads back which it was, in network byte order. accept is never called, so the client's
  // TLS greeting stays unanswered.
  SilentListener() : socket(::socket(AF_INET, SOCK_STREAM, 0)) {
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(socket, reinterpret_cast<sockaddr*>(&a), sizeof a);
    ::listen(socket, 4);
    socklen_t len = sizeof a;
    ::getsockname(socket, reinterpret_cast<sockaddr*>(&a), &len);
    port = ntohs(a.sin_port);
  }
  ~SilentListener() { ::close(socket); }
  std::string Host() const { return "127.0.0.1:" + std::to_string(port); }

 private:
  int socket;
  int port = 0;
};

/// A port on 127.0.0.1 where nothing listens: bound, then closed again.
int ClosedPort() {
  // Binding first gets a number the system regards as free, where a fixed number might belong to a
  // running service.
  int s = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  ::bind(s, reinterpret_cast<sockaddr*>(&a), sizeof a);
  socklen_t len = sizeof a;
  ::getsockname(s, reinterpret_cast<sockaddr*>(&a), &len);
  ::close(s);
  return ntohs(a.sin_port);
}

class ServerTest : public ServicesTest {
 protected:
  ServerTest() {
    // The space, the slash and the non-ASCII letter each need escaping in a form body, so the id
    // also tests the encoding.
    Set("device_id", "device 42/é");
    Set("web.ca_bundle", Certificates().ca.string());
  }
  void Register() { engine::GameObject::Create("Registration")->AddComponent<Server>(); }
  /// Steps frames until the registration has logged its outcome.
  void AwaitOutcome() {
    auto ended = [this] { return h.Log().Contains("Device ID sent successfully!") || h.Log().Contains("Error: "); };
    // 500 rounds of 10 ms give the request about five seconds. The sleep is needed because frames
    // alone pass far faster than a network exchange.
    for (int i = 0; i < 500 && !ended(); ++i) {
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
      h.Step();
    }
    ASSERT_TRUE(ended());
    // The extra frames give a second, unwanted line the chance to appear before the outcome is
    // judged.
    h.Step(3);
  }
  // Keeps only lines with the registration's own wording, in order and with their level prefix, so
  // that unrelated log output does not disturb exact comparisons.
  std::vector<std::string> Outcome() {
    std::vector<std::string> lines;
    for (const auto& l : h.Log().Lines())
      if (l.find("Device ID") != std::string::npos || l.find("Response:") != std::string::npos || l.find("Error:") != std::string::npos)
        lines.push_back(l);
    return lines;
  }
};

TEST_F(ServerTest, TheAddressIsTheBackendHostsRegistrationPath) {
  Set("backend.host", "backend.example");
  EXPECT_EQ(Server().ServerUrl(), "https://backend.example/kavo/api/");
}

TEST_F(ServerTest, AnEmptyAnswerLogsTheTwoInformationLinesAndTheFormCarriesTheDeviceId) {
  Backend backend(200, "");
  Set("backend.host", backend.Host());
  Register();
  AwaitOutcome();
  EXPECT_EQ(Outcome(), (std::vector<std::string>{"[info] Device ID sent successfully!", "[info] Response: "}));
  // The space becomes %20, the slash %2F and the é its two UTF-8 bytes, %C3%A9.
  EXPECT_EQ(backend.received, "device_id=device%2042%2F%C3%A9");
  EXPECT_EQ(backend.contentType, "application/x-www-form-urlencoded");
  EXPECT_EQ(backend.requests, 1);
}

TEST_F(ServerTest, TheAnswersBodyIsLogged) {
  Backend backend(201, "registered");
  Set("backend.host", backend.Host());
  Register();
  AwaitOutcome();
  EXPECT_TRUE(h.Log().Has(LogLevel::Info, "Response: registered"));
}

// Of the 5000 characters the first 200 are logged, followed by the full size.
TEST_F(ServerTest, ALongAnswerIsLoggedByItsStartAndItsSize) {
  Backend backend(200, std::string(5000, 'a'));
  Set("backend.host", backend.Host());
  Register();
  AwaitOutcome();
  EXPECT_EQ(Outcome(), (std::vector<std::string>{"[info] Device ID sent successfully!",
                                                 "[info] Response: " + std::string(200, 'a') + "... (5000 bytes)"}));
}

struct FailureCase {
  const char* name;
  int status;            // 0: no backend listening
  bool trustedCa;
  const char* errorPart;  // a fragment of the client's description
  // An answer that fails must not have its body logged as a response; the check for a single line
  // would catch that.
  std::string body = "not for you";
  bool otherName = false;  // the certificate names another host than 127.0.0.1
};

class RegistrationFailureTest : public ServerTest, public ::testing::WithParamInterface<FailureCase> {};

TEST_P(RegistrationFailureTest, FailuresLogOneErrorLineAndNothingElse) {
  const FailureCase& c = GetParam();
  std::unique_ptr<Backend> backend;
  // Bounds the answer's body: the 100000 characters of AnswerPastTheBound go over it, while the
  // short default body stays well within.
  Set("web.max_body_bytes", 1000);
  if (c.status) {
    backend = std::make_unique<Backend>(c.status, c.body, false,
                                        c.otherName ? Certificates().otherNameCert : Certificates().cert);
    Set("backend.host", backend->Host());
  } else {
    Set("backend.host", "127.0.0.1:" + std::to_string(ClosedPort()));
  }
  // The server's certificate stays the same and the client is given the authority that did not
  // sign it, so verification has to fail on trust alone.
  if (!c.trustedCa) Set("web.ca_bundle", Certificates().otherCa.string());
  Register();
  AwaitOutcome();
  std::vector<std::string> lines = Outcome();
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_TRUE(lines[0].starts_with("[error] Error: ")) << lines[0];
  EXPECT_NE(lines[0].find(c.errorPart), std::string::npos) << lines[0];
  if (backend) {
    // The certificate is checked during the TLS handshake, before the form is sent, so a rejected
    // server counts 0 requests. The other rows expect 1, which also shows that a failure is not
    // retried.
    EXPECT_EQ(backend->requests, c.trustedCa && !c.otherName ? 1 : 0) << "an untrusted server is never sent the form";
  }
}

// "onnect" matches the word with either a capital or a small first letter. In the redirect row the
// error has to name 302 itself, so the redirect is reported instead of followed.
INSTANTIATE_TEST_SUITE_P(Failures, RegistrationFailureTest,
                         ::testing::Values(FailureCase{"NotFound", 404, true, "404"},
                                           FailureCase{"ServerError", 500, true, "500"},
                                           FailureCase{"ConnectionRefused", 0, true, "onnect"},
                                           FailureCase{"RedirectToHttp", 302, true, "302"},
                                           FailureCase{"AnswerPastTheBound", 200, true, "larger than 1000 bytes",
                                                       std::string(100000, 'z')},
                                           FailureCase{"UntrustedCertificate", 200, false, "certificate"},
                                           FailureCase{"CertificateForAnotherName", 200, true, "subject name",
                                                       "not for you", true}),
                         [](const auto& info) { return std::string(info.param.name); });

// Each stalled exchange ends at its timeout (set short here) with one error line.
struct StallCase {
  const char* name;
  enum { NeverAccepted, NeverAnswered, Trickled } stall;
  const char* timeoutSetting;  // the one set short; the other stays long
  const char* says;            // in the client's words
};

// GoogleTest picks this up when it prints a parameter; without it the struct would be shown as raw
// bytes.
void PrintTo(const StallCase& c, std::ostream* os) { *os << c.name; }

class RegistrationStallTest : public ServerTest, public ::testing::WithParamInterface<StallCase> {};

TEST_P(RegistrationStallTest, EndsAtItsTimeoutWithOneErrorLine) {
  const StallCase& c = GetParam();
  // Both limits start far beyond the roughly five seconds AwaitOutcome allows, then the row's own
  // limit is cut to 0.3 seconds. Only that one can end the exchange in time, so the order of these
  // calls matters.
  Set("web.connect_timeout_seconds", 600);
  Set("web.timeout_seconds", 600);
  Set(c.timeoutSetting, 0.3);
  SilentListener listener;
  std::unique_ptr<Backend> backend;
  if (c.stall == StallCase::NeverAccepted) {
    Set("backend.host", listener.Host());
  } else {
    backend = std::make_unique<Backend>(200, "", c.stall == StallCase::Trickled);
    // The hold has to be in place before the request is sent. The Backend's destructor releases it
    // when the test ends.
    if (c.stall == StallCase::NeverAnswered) backend->Hold();
    Set("backend.host", backend->Host());
  }
  Register();
  AwaitOutcome();
  std::vector<std::string> lines = Outcome();
  ASSERT_EQ(lines.size(), 1u) << testing::PrintToString(lines);
  EXPECT_TRUE(lines[0].starts_with("[error] Error: ")) << lines[0];
  EXPECT_NE(lines[0].find(c.says), std::string::npos) << lines[0];
}

// NeverAccepted completes the TCP handshake, so its connection timeout also has to cover the TLS
// handshake. Trickled gets about six bytes in its 0.3 seconds, which shows that arriving data does
// not extend the limit.
INSTANTIATE_TEST_SUITE_P(Stalls, RegistrationStallTest,
                         ::testing::Values(StallCase{"NeverAccepted", StallCase::NeverAccepted, "web.connect_timeout_seconds",
                                                                     "connection timeout"},
                                           StallCase{"NeverAnswered", StallCase::NeverAnswered, "web.timeout_seconds", "timed out"},
                                           StallCase{"Trickled", StallCase::Trickled, "web.timeout_seconds", "timed out"}),
                         [](const auto& info) { return std::string(info.param.name); });

// The missing host is reported through the same "Error: " wording as a failed request, which is
// what lets AwaitOutcome end here.
TEST_F(ServerTest, WithoutABackendHostNothingIsSentAndOneErrorLineSaysSo) {
  Register();
  AwaitOutcome();
  EXPECT_EQ(Outcome(), (std::vector<std::string>{
                           "[error] Error: no backend host is set (the setting \"backend.host\"); the device is not "
                           "registered"}));
}

TEST_F(ServerTest, AnObjectDestroyedWhileWaitingReleasesTheRequestAndLogsNothing) {
  Backend backend(200, "late");
  backend.Hold();
  Set("backend.host", backend.Host());
  Register();
  h.Step();
  // Waiting for the request makes sure it is really under way; destroying the object earlier might
  // only test a request that was never sent.
  ASSERT_TRUE(backend.AwaitRequest());
  engine::Destroy(engine::GameObject::Find("Registration"));
  h.Step(2);  // the routine goes with its object; the request is aborted and its thread joined
  // The answer is let go only after the object is gone, and the frames that follow give a late
  // result the chance to be logged by mistake.
  backend.Release();
  h.Step(3);
  EXPECT_TRUE(Outcome().empty());
}

}  // namespace
}  // namespace game::test
