#include "game/services/server.h"

#include "engine/core/log.h"
#include "engine/core/settings.h"
#include "engine/platform/system_info.h"
#include "engine/web/web.h"

namespace game {

namespace {

// The answer's body is the backend's to choose: the log gets its start only.
constexpr std::size_t kLoggedBodyChars = 200;

std::string LoggedBody(const std::string& body) {
  if (body.size() <= kLoggedBodyChars) return body;
  return body.substr(0, kLoggedBodyChars) + "... (" + std::to_string(body.size()) + " bytes)";
}

std::string BackendHost() { return engine::Settings::Current().GetString("backend.host"); }

}  // namespace

Server::Server() : serverURL("https://" + BackendHost() + "/kavo/api/") {}

void Server::Start() { StartCoroutine(SendDeviceIdToServer()); }

engine::Routine Server::SendDeviceIdToServer() {
  if (BackendHost().empty()) {
    engine::Log::Error("Error: no backend host is set (the setting \"backend.host\"); the device is not registered");
    co_return;
  }
  std::string deviceId = engine::SystemInfo::deviceUniqueIdentifier();
  engine::WebForm form;
  form.AddField("device_id", deviceId);
  // Owned by this routine: released however it ends, also when the routine is dropped mid-wait.
  std::unique_ptr<engine::WebRequest> www = engine::WebRequest::Post(serverURL, form);
  www->SendWebRequest();
  co_await *www;
  if (www->result() == engine::WebRequest::Result::Success) {
    engine::Log::Info("Device ID sent successfully!");
    engine::Log::Info("Response: " + LoggedBody(www->text()));
  } else {
    engine::Log::Error("Error: " + www->error());
  }
}

}  // namespace game
