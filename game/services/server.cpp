/*
 * Runs one form post as a routine when the component starts and logs the reply or the error. The
 * address is put together at construction, so a later change of the host setting does not reach an
 * existing object.
 */
#include "game/services/server.h"

#include "engine/core/log.h"
#include "engine/core/settings.h"
#include "engine/platform/system_info.h"
#include "engine/web/web.h"

namespace game {

Server::Server() : serverURL("https://" + engine::Settings::Current().GetString("backend.host") + "/kavo/api/") {}

void Server::Start() { StartCoroutine(SendDeviceIdToServer()); }

engine::Routine Server::SendDeviceIdToServer() {
  std::string deviceId = engine::SystemInfo::deviceUniqueIdentifier();
  engine::WebForm form;
  form.AddField("device_id", deviceId);
  // Owned by this routine: released however it ends, also when the routine is dropped mid-wait.
  std::unique_ptr<engine::WebRequest> www = engine::WebRequest::Post(serverURL, form);
  www->SendWebRequest();
  // Suspends the routine until the request is over; result, text and error are read only after
  // that.
  co_await *www;
  if (www->result() == engine::WebRequest::Result::Success) {
    engine::Log::Info("Device ID sent successfully!");
    engine::Log::Info("Response: " + www->text());
  } else {
    engine::Log::Error("Error: " + www->error());
  }
}

}  // namespace game
