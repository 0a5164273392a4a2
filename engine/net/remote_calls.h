#pragma once
// Commands (owning client to server) and remote calls (server to every client), registered once
// per process under their signature text, e.g.
// "System.Void PlayerMovementOnline::CmdMove(System.Single,System.Boolean)".

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <tuple>
#include <typeindex>

#include "engine/core/log.h"
#include "engine/core/math.h"
#include "engine/net/message_id.h"
#include "engine/net/network_reader.h"
#include "engine/net/network_writer.h"

namespace engine {

class NetworkBehaviour;

/// How an argument type is written into a signature and onto the wire.
template <class T>
struct NetArg;
template <>
struct NetArg<float> {
  static constexpr std::string_view name = "System.Single";
  static void Write(NetworkWriter& w, float v) { w.WriteFloat(v); }
  static float Read(NetworkReader& r) { return r.ReadFloat(); }
};
template <>
struct NetArg<bool> {
  static constexpr std::string_view name = "System.Boolean";
  static void Write(NetworkWriter& w, bool v) { w.WriteBool(v); }
  static bool Read(NetworkReader& r) { return r.ReadBool(); }
};
template <>
struct NetArg<Vector3> {
  static constexpr std::string_view name = "engine.Vector3";
  static void Write(NetworkWriter& w, Vector3 v) { w.WriteVector3(v); }
  static Vector3 Read(NetworkReader& r) { return r.ReadVector3(); }
};

/// "System.Void Class::Method(Arg1,Arg2)", the text the id is derived from and warnings quote.
template <class... Args>
std::string MethodSignature(std::string_view className, std::string_view method) {
  std::string s = "System.Void " + std::string(className) + "::" + std::string(method) + "(";
  bool first = true;
  ((s += (first ? "" : ","), s += NetArg<Args>::name, first = false), ...);
  return s + ")";
}

enum class RemoteCallKind { Command, ClientRpc };

struct RemoteCall {
  RemoteCallKind kind = RemoteCallKind::Command;
  std::string signature;
  /// The component class that carries it; a message naming an object without one is refused.
  std::type_index component = typeid(void);
  /// Reads the arguments (throwing NetworkFormatError for a bad payload), then runs the method,
  /// or logs the guard error when this process lacks the role.
  std::function<void(NetworkBehaviour&, NetworkReader&)> invoke;
};

/// Process-wide table of remote calls by id. Registration happens at start-up on the main thread.
class RemoteCalls {
 public:
  /// Registers a call; throws std::logic_error when another signature already has its id.
  static uint16_t Register(RemoteCall call);
  static const RemoteCall* Find(uint16_t id);

  /// A command: on receipt the server runs `method` on its copy of the sender's object.
  template <class T, class... Args>
  static uint16_t RegisterCommand(std::string_view className, std::string_view name, void (T::*method)(Args...)) {
    return Register(Make<T, Args...>(RemoteCallKind::Command, className, name, method,
                                     "Command " + std::string(name) + " called on client."));
  }
  /// A remote call: every client runs `method` on its copy of the object.
  template <class T, class... Args>
  static uint16_t RegisterClientRpc(std::string_view className, std::string_view name, void (T::*method)(Args...)) {
    return Register(Make<T, Args...>(RemoteCallKind::ClientRpc, className, name, method,
                                     "RPC " + std::string(name) + " called on server."));
  }

 private:
  /// True when this process holds the role a call of `kind` runs in.
  static bool RoleActive(RemoteCallKind kind);

  template <class T, class... Args>
  static RemoteCall Make(RemoteCallKind kind, std::string_view className, std::string_view name,
                         void (T::*method)(Args...), std::string guard) {
    RemoteCall call;
    call.kind = kind;
    call.signature = MethodSignature<std::decay_t<Args>...>(className, name);
    call.component = typeid(T);
    call.invoke = [kind, method, guard](NetworkBehaviour& target, NetworkReader& r) {
      // Braced initialisation reads the arguments in order.
      std::tuple<std::decay_t<Args>...> args{NetArg<std::decay_t<Args>>::Read(r)...};
      r.ExpectEnd();
      if (!RoleActive(kind)) {
        Log::Error(guard);
        return;
      }
      std::apply([&](auto&... a) { (static_cast<T&>(target).*method)(a...); }, args);
    };
    return call;
  }
};

/// Writes a call's arguments as its payload.
template <class... Args>
std::vector<uint8_t> CallPayload(const Args&... args) {
  NetworkWriter w;
  (NetArg<Args>::Write(w, args), ...);
  return w.Bytes();
}

}  // namespace engine
