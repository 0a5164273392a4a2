# Writes the seed messages of the network reader's regression corpus (tests/fuzz/corpus/net_message):
# one valid message of each kind and the malformed ones the reader must refuse, and series of
# messages from a host that a client must refuse past its limits.
# Usage: python3 tests/fuzz/make_net_corpus.py tests/fuzz/corpus/net_message
import struct, sys, os
out = sys.argv[1]
def varint(v):
    b = b""
    while v >= 0x80:
        b += bytes([(v & 0x7f) | 0x80]); v >>= 7
    return b + bytes([v])
def fnv(s):
    h = 0x811c9dc5
    for c in s.encode():
        h ^= c; h = (h * 16777619) & 0xffffffff
    return (h ^ (h >> 16)) & 0xffff
push = fnv("System.Void Pawn::CmdPush(System.Single)")
beep = fnv("System.Void Pawn::RpcBeep()")
owner = fnv("System.Void NetworkTransform::CmdSyncOwnerState(engine.Vector3,System.Boolean)")
def call(kind, net, comp, cid, payload):
    return bytes([kind]) + varint(net) + bytes([comp]) + struct.pack("<H", cid) + varint(len(payload)) + payload
f = lambda *v: b"".join(struct.pack("<f", x) for x in v)
def spawn(net, prefab, owned, state=b""):
    return bytes([2]) + varint(net) + varint(prefab) + bytes([owned]) + f(-2, 1, 0) + f(0, 0, 0, 1) + f(1, 1, 1) + state
pawn_state = varint(7) + varint(0)
transform_state = f(-2, 1, 0) + f(0, 0, 0, 1) + f(1, 1, 1) + f(0, 0) + b"\x00"
seeds = {
    "scene": bytes([1]) + varint(8) + b"NetArena",
    "scene_other": bytes([1]) + varint(9) + b"NetLobby2",
    "spawn_owned": spawn(5, 0, 1, pawn_state + transform_state),
    "spawn_bad_template": spawn(5, 9, 0, pawn_state + transform_state),
    "unspawn": bytes([3]) + varint(1),
    "syncvars_score": bytes([4]) + varint(1) + b"\x00" + varint(1) + varint(42),
    "syncvars_transform": bytes([4]) + varint(1) + b"\x01" + varint(1) + transform_state,
    "rpc_beep": call(5, 1, 0, beep, b""),
    "ready": bytes([16]),
    "command_push": call(17, 1, 0, push, f(1.5)),
    "command_owner_state": call(17, 1, 1, owner, f(1, 1, 1) + b"\x01"),
    "command_nan": call(17, 1, 0, push, struct.pack("<I", 0x7fc00000)),
    "command_unknown_id": call(17, 1, 0, 0xffff, b""),
    "command_truncated": call(17, 1, 0, push, f(1.5))[:-1],
    "command_long_length": bytes([17]) + varint(1) + b"\x00" + struct.pack("<H", push) + varint(1 << 40),
    "varint_padded": bytes([17, 0x80, 0x00]),
    "varint_too_long": bytes([17]) + b"\xff" * 11,
    "oversized": call(17, 1, 0, push, b"\x00" * 1300),
    "empty": b"",
    "unknown_kind": bytes([0x63]),
}
# Series of messages from a host to a client (0xff, then each message after its length byte).
def series(*messages):
    return b"\xff" + b"".join(bytes([len(m)]) + m for m in messages)
seeds["series_spawn_flood"] = series(*[spawn(n, 0, 0, pawn_state + transform_state) for n in range(5, 12)])
seeds["series_two_own_players"] = series(spawn(5, 0, 1, pawn_state + transform_state),
                                         spawn(6, 0, 1, pawn_state + transform_state))
seeds["series_spawn_then_rpc"] = series(spawn(5, 0, 1, pawn_state + transform_state), call(5, 5, 0, beep, b""))
os.makedirs(out, exist_ok=True)
for name, data in seeds.items():
    open(os.path.join(out, name), "wb").write(data)
