// What every comm layer promises the serial library, as one suite of tests
// run against each layer: the tests' fake and the POSIX layer on a
// pseudo-terminal. Passing both shows the fake tells the truth about what
// the other tests lean on. Each binary links one layer (they define the same
// functions), so the suite is type-parameterised and each binary
// instantiates it with its own harness.
//
// A harness H has: bool Ready(); std::string Name() (a port that opens);
// void Arrive(CommHandle, const std::string&) (bytes the device sends, once
// the port can see them); std::string Sent(size_t) (what the device got).
// Times come from CommTickCount, the virtual clock with the fake.
#ifndef TCUDVNT_TESTS_CONFORMANCE_COMM_CONFORMANCE_H
#define TCUDVNT_TESTS_CONFORMANCE_COMM_CONFORMANCE_H

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdint>
#include <string>

#include "platform/comm.h"
#include "platform/fresh_port.h"
#include "serial/line.h"
#include "serial/sio.h"

namespace tcudv::test {

// Generous: a bound that only keeps a wrong wait from passing unnoticed.
inline constexpr uint32_t kPromptMs = 500;

template <typename Harness>
class CommConformance : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(harness.Ready()); }
  void TearDown() override {
    if (handle != 0 && handle != kInvalidHandle) CommClose(handle);
  }

  void Open() {
    handle = CommOpen(harness.Name().c_str());
    ASSERT_NE(handle, kInvalidHandle);
  }
  // Opened with SioOpen as ColdStart does, with a reply time-out of 40 ms.
  void OpenConfigured() {
    const LdiLineParams line{9600, 7, 0, 2};
    ASSERT_EQ(SioOpen(harness.Name().c_str(), &line, 0x0303, &handle), SIO_OK);
    ASSERT_GE(SioSetReadTimeout(handle, 4), 0);
  }
  void SetReadTimeouts(uint32_t interval, uint32_t multiplier, uint32_t constant) {
    ASSERT_TRUE(CommSetTimeouts(handle, CommTimeouts{interval, multiplier, constant, 0, 0}));
  }
  struct Read {
    bool ok;
    std::string bytes;
    uint32_t tookMs;
  };
  Read ReadUpTo(uint32_t count) {
    char buffer[2048] = {};
    uint32_t moved = 99999;
    const uint32_t start = CommTickCount();
    const bool ok = CommRead(handle, buffer, count, &moved);
    const uint32_t took = CommTickCount() - start;
    return {ok, ok ? std::string(buffer, moved) : std::string(), took};
  }
  uint32_t Waiting() {
    QueueCounts counts{};
    EXPECT_TRUE(CommClearError(handle, &counts));
    return counts.cbInQue;
  }

  Harness harness;
  CommHandle handle = 0;
};

TYPED_TEST_SUITE_P(CommConformance);

TYPED_TEST_P(CommConformance, APortOpensOnceAtATimeAndClosesOnce) {
  this->Open();
  EXPECT_NE(this->handle, 0u);
  EXPECT_EQ(CommOpen(this->harness.Name().c_str()), kInvalidHandle);
  EXPECT_TRUE(CommClose(this->handle));
  EXPECT_FALSE(CommClose(this->handle));
  LineState state{};
  EXPECT_FALSE(CommGetState(this->handle, &state));
  const CommHandle closed = this->handle;
  this->Open();
  EXPECT_NE(this->handle, 0u);
  EXPECT_TRUE(CommClose(this->handle));
  EXPECT_FALSE(CommGetState(closed, &state));
  this->handle = 0;
}

TYPED_TEST_P(CommConformance, UnknownNamesDoNotOpen) {
  for (const char* name : {"ttyNoSuchDevice", "/no/such/path", ""}) {
    EXPECT_EQ(CommOpen(name), kInvalidHandle) << "'" << name << "'";
  }
}

TYPED_TEST_P(CommConformance, TheNullDeviceOpensAnyNumberOfTimesAndHasNoPortState) {
  const CommHandle a = CommOpen("NUL");
  const CommHandle b = CommOpen("NUL");
  ASSERT_NE(a, kInvalidHandle);
  ASSERT_NE(b, kInvalidHandle);
  EXPECT_NE(a, b);
  LineState state{};
  CommTimeouts timeouts{};
  QueueCounts counts{};
  EXPECT_FALSE(CommGetState(a, &state));
  EXPECT_FALSE(CommSetState(a, state));
  EXPECT_FALSE(CommSetupQueues(a, 1200, 1200));
  EXPECT_FALSE(CommGetTimeouts(a, &timeouts));
  EXPECT_FALSE(CommSetTimeouts(a, timeouts));
  EXPECT_FALSE(CommClearError(a, &counts));
  EXPECT_FALSE(CommSetRts(a));
  EXPECT_FALSE(CommClearRts(a));
  uint32_t moved = 99;
  EXPECT_TRUE(CommWrite(a, "abc", 3, &moved));
  EXPECT_EQ(moved, 3u);
  char byte = 0;
  EXPECT_TRUE(CommRead(a, &byte, 1, &moved));
  EXPECT_EQ(moved, 0u);
  EXPECT_TRUE(CommClose(a));
  EXPECT_TRUE(CommClose(b));
  EXPECT_FALSE(CommClose(b));
}

TYPED_TEST_P(CommConformance, AWriteReachesTheDeviceWhole) {
  this->Open();
  uint32_t moved = 0;
  ASSERT_TRUE(CommWrite(this->handle, "N01TA*\r\n", 8, &moved));
  EXPECT_EQ(moved, 8u);
  EXPECT_EQ(this->harness.Sent(8), "N01TA*\r\n");
}

TYPED_TEST_P(CommConformance, QueueCountsFollowWhatArrivesAndWhatIsRead) {
  this->Open();
  this->SetReadTimeouts(0, 0, 40);
  EXPECT_EQ(this->Waiting(), 0u);
  this->harness.Arrive(this->handle, "12345");
  EXPECT_EQ(this->Waiting(), 5u);
  EXPECT_EQ(this->ReadUpTo(2).bytes, "12");
  EXPECT_EQ(this->Waiting(), 3u);
}

TYPED_TEST_P(CommConformance, AReadOfWhatIsThereReturnsWithoutWaiting) {
  this->Open();
  this->SetReadTimeouts(0, 0, 2000);
  this->harness.Arrive(this->handle, "\r\n\x03 ab");
  const auto read = this->ReadUpTo(6);
  EXPECT_TRUE(read.ok);
  EXPECT_EQ(read.bytes, "\r\n\x03 ab");  // raw: nothing translated
  EXPECT_LT(read.tookMs, kPromptMs);
}

// Waits are time-outs of the whole read, not of each byte: what came is returned.
TYPED_TEST_P(CommConformance, ATimedOutReadSucceedsWithTheBytesThatCame) {
  struct Case {
    uint32_t multiplier;
    uint32_t constant;
    const char* arrived;
    uint32_t asked;
  };
  const Case cases[] = {{0, 40, "", 4}, {0, 40, "ab", 4}, {10, 250, "", 4}, {10, 100, "x", 8}};
  this->Open();
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.multiplier << " x " << c.asked << " + " << c.constant
                                    << " ms, '" << c.arrived << "' there");
    this->SetReadTimeouts(0, c.multiplier, c.constant);
    if (*c.arrived != '\0') this->harness.Arrive(this->handle, c.arrived);
    const auto read = this->ReadUpTo(c.asked);
    EXPECT_TRUE(read.ok);
    EXPECT_EQ(read.bytes, c.arrived);
    const uint32_t bound = c.multiplier * c.asked + c.constant;
    EXPECT_GE(read.tookMs, bound);
    EXPECT_LT(read.tookMs, bound + kPromptMs);
  }
}

TYPED_TEST_P(CommConformance, IntervalMaxWithNoTotalReturnsAtOnce) {
  this->Open();
  this->SetReadTimeouts(0xFFFFFFFFu, 0, 0);
  const auto empty = this->ReadUpTo(1);
  EXPECT_TRUE(empty.ok);
  EXPECT_EQ(empty.bytes, "");
  EXPECT_LT(empty.tookMs, kPromptMs);
  this->harness.Arrive(this->handle, "abc");
  EXPECT_EQ(this->ReadUpTo(8).bytes, "abc");
}

TYPED_TEST_P(CommConformance, TimeoutsAndLineStateComeBackAsSet) {
  this->Open();
  const CommTimeouts set{0, 10, 250, 5, 1000};
  ASSERT_TRUE(CommSetTimeouts(this->handle, set));
  CommTimeouts got{};
  ASSERT_TRUE(CommGetTimeouts(this->handle, &got));
  EXPECT_EQ(got.readIntervalTimeout, set.readIntervalTimeout);
  EXPECT_EQ(got.readTotalTimeoutMultiplier, set.readTotalTimeoutMultiplier);
  EXPECT_EQ(got.readTotalTimeoutConstant, set.readTotalTimeoutConstant);
  EXPECT_EQ(got.writeTotalTimeoutMultiplier, set.writeTotalTimeoutMultiplier);
  EXPECT_EQ(got.writeTotalTimeoutConstant, set.writeTotalTimeoutConstant);

  // 8 bits without parity: what a pseudo-terminal can hold as well.
  LineState state{};
  ASSERT_TRUE(CommGetState(this->handle, &state));
  state.baudRate = 19200;
  state.byteSize = 8;
  state.parity = 0;
  state.stopBits = 0;
  ASSERT_TRUE(CommSetState(this->handle, state));
  LineState back{};
  ASSERT_TRUE(CommGetState(this->handle, &back));
  EXPECT_EQ(back.baudRate, 19200u);
  EXPECT_EQ(back.byteSize, 8);
  EXPECT_EQ(back.parity, 0);
  EXPECT_EQ(back.stopBits, 0);
}

// A port no one has configured reports the fresh state; the rate is the device's own.
TYPED_TEST_P(CommConformance, AFreshPortReportsTheFreshState) {
  this->Open();
  LineState state{};
  ASSERT_TRUE(CommGetState(this->handle, &state));
  state.baudRate = kFreshLineState.baudRate;
  EXPECT_TRUE(state == kFreshLineState);
  CommTimeouts timeouts{};
  ASSERT_TRUE(CommGetTimeouts(this->handle, &timeouts));
  EXPECT_TRUE(timeouts == kFreshTimeouts);
}

// The purge takes every waiting byte and leaves the read time-outs as they were.
TYPED_TEST_P(CommConformance, APurgeEmptiesTheInputAndKeepsTheTimeouts) {
  this->Open();
  ASSERT_GE(SioSetReadTimeout(this->handle, 4), 0);
  this->harness.Arrive(this->handle, std::string(1100, 'x'));
  EXPECT_EQ(SioPurgeInput(this->handle), SIO_OK);
  EXPECT_EQ(this->Waiting(), 0u);
  CommTimeouts t{};
  ASSERT_TRUE(CommGetTimeouts(this->handle, &t));
  EXPECT_EQ(t.readTotalTimeoutConstant, 40u);
  EXPECT_EQ(this->ReadUpTo(1).bytes, "");
}

// Reads hand out every byte once, in order, whatever sizes they ask for, and
// the count of waiting bytes follows each.
TYPED_TEST_P(CommConformance, ReadsDeliverEveryByteOnceInOrder) {
  this->OpenConfigured();
  std::string sent;
  for (int i = 0; i < 150; ++i) sent += static_cast<char>('!' + i % 90);
  this->harness.Arrive(this->handle, sent.substr(0, 100));
  std::string got;
  for (const uint32_t size : {1u, 1u, 3u, 70u, 25u}) {
    got += this->ReadUpTo(size).bytes;
    EXPECT_EQ(this->Waiting(), 100u - got.size()) << "after " << got.size() << " bytes";
  }
  this->harness.Arrive(this->handle, sent.substr(100));
  got += this->ReadUpTo(50).bytes;
  EXPECT_EQ(got, sent);
  EXPECT_EQ(this->ReadUpTo(1).bytes, "");
}

// Stray bytes behind a reply wait for whoever reads next, and a purge takes them.
TYPED_TEST_P(CommConformance, BytesBehindAReplyStayUntilThePurgeTakesThem) {
  this->OpenConfigured();
  this->harness.Arrive(this->handle, " 21.0\r\nxyz");
  char reply[32];
  size_t length = 0;
  // No frame went: the line is read whole, but it answers none.
  ASSERT_EQ(ReadReply(reply, sizeof reply, this->handle, &length), REPLY_UNPROVEN);
  EXPECT_STREQ(reply, " 21.0\r\n");
  EXPECT_EQ(this->Waiting(), 3u);
  EXPECT_EQ(this->ReadUpTo(1).bytes, "x");
  EXPECT_EQ(SioPurgeInput(this->handle), SIO_OK);
  EXPECT_EQ(this->Waiting(), 0u);
  EXPECT_EQ(this->ReadUpTo(1).bytes, "");
}

// The serial library's notes of a port: zero when it opens, kept while it is
// open, and none for a handle that names no open port.
TYPED_TEST_P(CommConformance, EachOpenPortHasNotesOfItsOwn) {
  EXPECT_EQ(CommNotes(0), nullptr);
  EXPECT_EQ(CommNotes(kInvalidHandle), nullptr);
  this->Open();
  PortNotes* notes = CommNotes(this->handle);
  ASSERT_NE(notes, nullptr);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(notes->bytes), kPortNotesSize),
            std::string(kPortNotesSize, '\0'));
  notes->bytes[0] = 7;
  EXPECT_EQ(CommNotes(this->handle)->bytes[0], 7);
  EXPECT_EQ(CommNotes(this->handle + 1), nullptr);
  EXPECT_TRUE(CommClose(this->handle));
  EXPECT_EQ(CommNotes(this->handle), nullptr);
  this->Open();
  ASSERT_NE(CommNotes(this->handle), nullptr);
  EXPECT_EQ(CommNotes(this->handle)->bytes[0], 0);
}

// Why a call failed: kept where the serial library finds it, taken once; a
// call the device cannot make (the null device has no state) keeps nothing.
TYPED_TEST_P(CommConformance, AFailedCallIsKeptWithItsErrorAndTakenOnce) {
  CommFailure failure{};
  EXPECT_EQ(CommOpen("ttyNoSuchDevice"), kInvalidHandle);
  ASSERT_TRUE(CommTakeFailure(kInvalidHandle, &failure));
  EXPECT_NE(failure.call, nullptr);
  EXPECT_EQ(failure.error, static_cast<uint32_t>(ENOENT));
  EXPECT_FALSE(CommTakeFailure(kInvalidHandle, &failure));

  // An open that succeeds leaves no failure of an earlier one behind.
  EXPECT_EQ(CommOpen("ttyNoSuchDevice"), kInvalidHandle);
  this->Open();
  EXPECT_FALSE(CommTakeFailure(kInvalidHandle, nullptr));
  EXPECT_FALSE(CommTakeFailure(this->handle, nullptr));

  const CommHandle null = CommOpen("NUL");
  ASSERT_NE(null, kInvalidHandle);
  LineState state{};
  EXPECT_FALSE(CommGetState(null, &state));
  EXPECT_FALSE(CommTakeFailure(null, nullptr));
  EXPECT_TRUE(CommClose(null));

  EXPECT_TRUE(CommClose(this->handle));
  EXPECT_FALSE(CommClose(this->handle));
  ASSERT_TRUE(CommTakeFailure(kInvalidHandle, &failure));
  EXPECT_EQ(failure.error, static_cast<uint32_t>(EBADF));
  this->handle = 0;
}

REGISTER_TYPED_TEST_SUITE_P(
    CommConformance, APortOpensOnceAtATimeAndClosesOnce, UnknownNamesDoNotOpen,
    AFailedCallIsKeptWithItsErrorAndTakenOnce, TheNullDeviceOpensAnyNumberOfTimesAndHasNoPortState,
    AWriteReachesTheDeviceWhole, QueueCountsFollowWhatArrivesAndWhatIsRead,
    AReadOfWhatIsThereReturnsWithoutWaiting, ATimedOutReadSucceedsWithTheBytesThatCame,
    IntervalMaxWithNoTotalReturnsAtOnce, TimeoutsAndLineStateComeBackAsSet,
    AFreshPortReportsTheFreshState, APurgeEmptiesTheInputAndKeepsTheTimeouts,
    ReadsDeliverEveryByteOnceInOrder, BytesBehindAReplyStayUntilThePurgeTakesThem,
    EachOpenPortHasNotesOfItsOwn);

}  // namespace tcudv::test

#endif
