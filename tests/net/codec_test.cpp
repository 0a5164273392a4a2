// The wire format: varints both ways, checked reads, message ids from signature texts.

#include <gtest/gtest.h>

#include <bit>
#include <limits>

#include "engine/net/net.h"

namespace engine {
namespace {

using Bytes = std::vector<uint8_t>;

// `bytes` is the one accepted encoding of `value`: seven bits per byte, lowest first, with the top
// bit set while more bytes follow. 300 is 0b10'0101100, so the low seven bits 0x2c go out as 0xac
// and the remaining 2 as 0x02.
struct VarintCase {
  const char* name;
  uint64_t value;
  Bytes bytes;
};

class VarintTest : public ::testing::TestWithParam<VarintCase> {};

TEST_P(VarintTest, WritesAndReadsBack) {
  const VarintCase& c = GetParam();
  NetworkWriter w;
  w.WriteVarUInt(c.value);
  // Comparing with fixed bytes catches a mistake made the same way in writer and reader, which a
  // plain round trip would let through.
  EXPECT_EQ(w.Bytes(), c.bytes);
  NetworkReader r(c.bytes);
  EXPECT_EQ(r.ReadVarUInt(), c.value);
  // Throws if bytes are left, so the read must have used up the whole encoding.
  r.ExpectEnd();
}

// The values sit where the length changes: 127 is the last to fit in one byte. 32 bits need five
// bytes, the last with 4 bits (0x0f), and 64 bits need ten, the last with a single bit (0x01).
INSTANTIATE_TEST_SUITE_P(
    Values, VarintTest,
    ::testing::Values(VarintCase{"Zero", 0, {0x00}}, VarintCase{"One", 1, {0x01}},
                      VarintCase{"LargestOneByte", 127, {0x7f}}, VarintCase{"SmallestTwoBytes", 128, {0x80, 0x01}},
                      VarintCase{"ThreeHundred", 300, {0xac, 0x02}},
                      VarintCase{"Largest32Bit", 0xffffffffu, {0xff, 0xff, 0xff, 0xff, 0x0f}},
                      VarintCase{"Largest64Bit", std::numeric_limits<uint64_t>::max(),
                                 {0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0x01}}),
    [](const auto& info) { return std::string(info.param.name); });

// `read` is the one call that has to throw when run on `bytes`.
struct BadCase {
  const char* name;
  Bytes bytes;
  std::function<void(NetworkReader&)> read;
};

class MalformedTest : public ::testing::TestWithParam<BadCase> {};

TEST_P(MalformedTest, IsAFormatError) {
  NetworkReader r(GetParam().bytes);
  EXPECT_THROW(GetParam().read(r), NetworkFormatError);
}

// Goes through the raw bits as an integer, so NaN and infinity reach the reader unchanged whatever
// WriteFloat does with them.
Bytes FloatBytes(float f) {
  NetworkWriter w;
  w.WriteUInt32(std::bit_cast<uint32_t>(f));
  return w.Bytes();
}

// 0x80 0x00 would decode to 0, which already has the encoding 0x00, so padding is refused and a
// value keeps a single form. Ten 0xff bytes all announce another byte. The tenth byte of a varint
// starts at bit 63, so 0x02 there is bit 64; the fifth starts at bit 28, so 0x10 is bit 32.
// Sixteen zero bytes are a quaternion of length 0, which can't be normalised to a rotation.
INSTANTIATE_TEST_SUITE_P(
    Reads, MalformedTest,
    ::testing::Values(
        BadCase{"VarintCutShort", {0x80}, [](NetworkReader& r) { r.ReadVarUInt(); }},
        BadCase{"VarintPadded", {0x80, 0x00}, [](NetworkReader& r) { r.ReadVarUInt(); }},
        BadCase{"VarintElevenBytes", Bytes(10, 0xff), [](NetworkReader& r) { r.ReadVarUInt(); }},
        BadCase{"VarintBeyond64Bits", {0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0x02},
                [](NetworkReader& r) { r.ReadVarUInt(); }},
        BadCase{"VarintBeyond32Bits", {0x80, 0x80, 0x80, 0x80, 0x10}, [](NetworkReader& r) { r.ReadVarUInt32(); }},
        BadCase{"FloatCutShort", {0x00, 0x00, 0x80}, [](NetworkReader& r) { r.ReadFloat(); }},
        BadCase{"FloatNaN", FloatBytes(std::numeric_limits<float>::quiet_NaN()), [](NetworkReader& r) { r.ReadFloat(); }},
        BadCase{"FloatInfinity", FloatBytes(std::numeric_limits<float>::infinity()),
                [](NetworkReader& r) { r.ReadFloat(); }},
        BadCase{"FloatMinusInfinity", FloatBytes(-std::numeric_limits<float>::infinity()),
                [](NetworkReader& r) { r.ReadFloat(); }},
        BadCase{"BoolTwo", {0x02}, [](NetworkReader& r) { r.ReadBool(); }},
        BadCase{"TextLongerThanAllowed", {0x05, 'a', 'b', 'c', 'd', 'e'}, [](NetworkReader& r) { r.ReadString(4); }},
        BadCase{"TextBeyondMessage", {0x04, 'a'}, [](NetworkReader& r) { r.ReadString(64); }},
        BadCase{"VectorOutOfRange", [] {
                  // The writer takes the value as it is; the range is checked on reading, against
                  // the limit of 1e5 that the caller passes.
                  NetworkWriter w;
                  w.WriteVector3({0, 2e6f, 0});
                  return w.Bytes();
                }(),
                [](NetworkReader& r) { r.ReadVector3(1e5f); }},
        BadCase{"ZeroRotation", Bytes(16, 0x00), [](NetworkReader& r) { r.ReadQuaternion(); }},
        BadCase{"BytesLeftOver", {0x01, 0x01}, [](NetworkReader& r) {
                  r.ReadByte();
                  r.ExpectEnd();
                }}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(NetworkCodec, FixedValuesAreLittleEndian) {
  NetworkWriter w;
  w.WriteUInt16(2039);
  w.WriteFloat(1.0f);
  w.WriteBool(true);
  // 2039 is 0x07f7 and goes out as f7 07; 1.0f has the bits 0x3f800000 and goes out as 00 00 80
  // 3f; true is a single 01.
  EXPECT_EQ(w.Bytes(), (Bytes{0xf7, 0x07, 0x00, 0x00, 0x80, 0x3f, 0x01}));
  NetworkReader r(w.Bytes());
  EXPECT_EQ(r.ReadUInt16(), 2039);
  EXPECT_EQ(r.ReadFloat(), 1.0f);
  EXPECT_TRUE(r.ReadBool());
}

TEST(MessageId, FoldsTheFnvHashOfTheSignature) {
  struct Case {
    std::string text;
    uint16_t id;
  };
  // Ids travel in messages, so both ends must compute the same ones, and these fixed numbers pin
  // that down. The class name and argument types count too: the two CmdMove methods get 2039 and
  // 47115.
  for (const Case& c : {Case{"System.Void PlayerMovementOnline::CmdMove(System.Single,System.Boolean)", 2039},
                        Case{"System.Void PlayerMovementOnline::CmdReportDeath()", 19075},
                        Case{"System.Void PlayerMovementOnline::RpcExecuteRespawn()", 55748},
                        Case{"System.Void NetworkPlayerController::CmdMove(System.Single)", 47115},
                        Case{"System.Void NetworkPlayerController::CmdJump()", 15369}})
    EXPECT_EQ(MessageIdFromSignature(c.text), c.id) << c.text;
}

TEST(MessageId, SignatureTextNamesTheArgumentTypes) {
  // The text has to match to the character, with no space after the comma, because the id is
  // computed from it; this one is the text that gives 2039 above. The extra parentheses keep the
  // macro from splitting at the comma between the template arguments.
  EXPECT_EQ((MethodSignature<float, bool>("PlayerMovementOnline", "CmdMove")),
            "System.Void PlayerMovementOnline::CmdMove(System.Single,System.Boolean)");
  EXPECT_EQ(MethodSignature<>("PlayerMovementOnline", "CmdReportDeath"),
            "System.Void PlayerMovementOnline::CmdReportDeath()");
}

}  // namespace
}  // namespace engine
