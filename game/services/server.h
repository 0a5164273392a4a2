#pragma once
// The device's registration with the maker's backend: each start posts the device id in a form
// over HTTPS and logs the answer.

#include <string>

#include "engine/core/component.h"
#include "engine/core/routine.h"

namespace game {

/// Placed on a scene object; one registration each time it starts. Nothing is retried or stored.
class Server : public engine::Behaviour {
 public:
  /// The registration address: https, the backend host (the setting "backend.host") and
  /// "/kavo/api/".
  Server();

  /// Starts SendDeviceIdToServer.
  void Start() override;

  const std::string& ServerUrl() const { return serverURL; }

 private:
  /// Posts device_id and logs the outcome; a request still under way when the object goes is
  /// released with the routine, and nothing is logged for it.
  engine::Routine SendDeviceIdToServer();

  std::string serverURL;
};

}  // namespace game
