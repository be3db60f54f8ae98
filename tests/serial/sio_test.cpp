// The serial port library on the fake comm layer: exact call sequences and results.
#include "serial/sio.h"

#include <gtest/gtest.h>

#include "fake/fake_comm.h"
#include "serial_test_support.h"

namespace tcudv::test {
namespace {

using fake::Op;
using Lines = std::vector<std::string>;

// The fields map to the port state out of order: the third value becomes stopBits and the fourth
// parity, so this line is written as SetState 9600 7 2 0 (baud, byte size, parity 2, stop bits 0).
const LdiLineParams kLine{9600, 7, 0, 2};  // 9600 baud, 7 bits, one stop bit, even parity

// Every test starts from a reset fake with COM1 only; tests that loop over cases call SetUp again,
// so each case opens a fresh port with the same starting state.
class SioOpenTest : public ::testing::Test {
 protected:
  void SetUp() override {
    fake::Reset();
    fake::Device& port = fake::AddDevice("COM1");
    // A port state unlike anything SioOpen sets, to see what is kept.
    port.state = LineState{};
    port.state.baudRate = 1200;
    port.state.byteSize = 8;
    port.state.parity = 0;
    port.state.stopBits = 2;
    port.state.fBinary = true;
    port.state.fParity = false;
    port.state.fDtrControl = DTR_CONTROL_DISABLE;
    port.state.fRtsControl = RTS_CONTROL_DISABLE;
    port.state.fTXContinueOnXoff = true;
    port.state.fOutX = true;
    port.state.fInX = true;
    port.state.fErrorChar = true;
    port.state.fNull = true;
    port.state.fAbortOnError = true;
    port.state.xonLim = 111;
    port.state.xoffLim = 222;
    port.state.xonChar = 'a';
    port.state.xoffChar = 'b';
    port.state.errorChar = 'c';
    port.state.eofChar = 'd';
    port.state.evtChar = 'e';
    // Five distinct time-outs, so a trace shows which fields the open keeps: with the word 0 the
    // read fields 1 2 3 survive and the write fields become 10 and 5000.
    port.timeouts = CommTimeouts{1, 2, 3, 4, 5};
    // A snapshot of the state before the open, for the tests that check what the word leaves
    // alone.
    before = port.state;
  }

  // Opens COM1 with the word and the line parameters; the state written.
  LineState OpenWith(uint16_t word, LdiLineParams line = kLine) {
    // Returns the state handed to the one SetState call; if there was none, the failed expectation
    // is reported and an empty state comes back instead of reading past an empty list.
    CommHandle handle = 0;
    EXPECT_EQ(SioOpen("COM1", &line, word, &handle), SIO_OK);
    const auto sets = fake::CallsOf(Op::SetState);
    EXPECT_EQ(sets.size(), 1u);
    return sets.empty() ? LineState{} : sets.front().state;
  }

  LineState before{};
};

// With the word 0 the open reads the state but never writes it and sets up no queues; it rewrites
// only the write time-outs, so the read constant stays 3.
TEST_F(SioOpenTest, WordZeroOpensAndReadsTheStateOnly) {
  CommHandle handle = 0;
  EXPECT_EQ(SioOpen("COM1", &kLine, 0, &handle), SIO_OK);
  EXPECT_EQ(fake::Trace(),
            (Lines{"Open COM1", "GetState", "GetTimeouts", "SetTimeouts 1 2 3 10 5000"}));
  EXPECT_EQ(handle, fake::DeviceNamed("COM1").handle);
  EXPECT_NE(handle, 0u);
  EXPECT_NE(handle, kInvalidHandle);
  EXPECT_TRUE(fake::DeviceNamed("COM1").open);
  EXPECT_EQ(fake::DeviceNamed("COM1").timeouts.readTotalTimeoutConstant, 3u);
}

// 0x0303 replaces the read time-outs outright (0 0 1000) without reading them first, then writes
// the state and sizes both queues at 1200.
TEST_F(SioOpenTest, TheColdStartWordConfiguresEverything) {
  CommHandle handle = 0;
  EXPECT_EQ(SioOpen("COM1", &kLine, 0x0303, &handle), SIO_OK);
  EXPECT_EQ(fake::Trace(), (Lines{"Open COM1", "GetState", "SetTimeouts 0 0 1000 10 5000",
                                  "SetState 9600 7 2 0", "SetupQueues 1200 1200"}));
  const LineState s = fake::DeviceNamed("COM1").state;
  EXPECT_EQ(s.fDtrControl, DTR_CONTROL_ENABLE);
  EXPECT_EQ(s.fRtsControl, RTS_CONTROL_ENABLE);
  EXPECT_TRUE(s.fParity);
  // No write waits for ever: 5 s and 10 ms a byte.
  EXPECT_EQ(ValuesOf(fake::DeviceNamed("COM1").timeouts), (TimeoutValues{0, 0, 1000, 10, 5000}));
}

// None of these bits belongs to a group, yet the state is still written: line parameters, fParity
// for parity 2, and errorChar 0xFC with fErrorChar cleared even though the fixture set it; DTR,
// RTS and handshake flags come through from before.
TEST_F(SioOpenTest, AWordThatSelectsNothingStillAppliesLineTimeoutsAndErrorChar) {
  for (const uint16_t word : {0x0004, 0x0008, 0x0040, 0x0080, 0x0400, 0x0800}) {
    SCOPED_TRACE(word);
    SetUp();
    const LineState s = OpenWith(word);
    EXPECT_EQ(s.baudRate, 9600u);
    EXPECT_EQ(s.byteSize, 7);
    EXPECT_EQ(s.parity, 2);
    EXPECT_EQ(s.stopBits, 0);
    EXPECT_TRUE(s.fParity);
    EXPECT_EQ(s.errorChar, static_cast<char>(0xFC));
    EXPECT_FALSE(s.fErrorChar);
    EXPECT_EQ(s.fDtrControl, before.fDtrControl);
    EXPECT_EQ(s.fRtsControl, before.fRtsControl);
    EXPECT_EQ(s.fOutxCtsFlow, before.fOutxCtsFlow);
    EXPECT_EQ(s.fOutxDsrFlow, before.fOutxDsrFlow);
    EXPECT_EQ(s.fDsrSensitivity, before.fDsrSensitivity);
    EXPECT_EQ(fake::CallsOf(Op::SetTimeouts).size(), 1u);
    EXPECT_EQ(fake::CallsOf(Op::SetupQueues).size(), 1u);
  }
}

// Only the fields the open's steps own change; flow-control characters, limits and the other flags
// carry over from the state read by GetState.
TEST_F(SioOpenTest, EveryFieldTheStepsDoNotSetKeepsItsValue) {
  const LineState s = OpenWith(0x0303);
  EXPECT_EQ(s.fBinary, before.fBinary);
  EXPECT_EQ(s.fTXContinueOnXoff, before.fTXContinueOnXoff);
  EXPECT_EQ(s.fOutX, before.fOutX);
  EXPECT_EQ(s.fInX, before.fInX);
  EXPECT_EQ(s.fNull, before.fNull);
  EXPECT_EQ(s.fAbortOnError, before.fAbortOnError);
  EXPECT_EQ(s.xonLim, before.xonLim);
  EXPECT_EQ(s.xoffLim, before.xoffLim);
  EXPECT_EQ(s.xonChar, before.xonChar);
  EXPECT_EQ(s.xoffChar, before.xoffChar);
  EXPECT_EQ(s.eofChar, before.eofChar);
  EXPECT_EQ(s.evtChar, before.evtChar);
  EXPECT_EQ(s.fOutxCtsFlow, before.fOutxCtsFlow);
  EXPECT_EQ(s.fOutxDsrFlow, before.fOutxDsrFlow);
  EXPECT_EQ(s.fDsrSensitivity, before.fDsrSensitivity);
}

// In each group of the word one bit wins; every case opens a fresh port.
TEST_F(SioOpenTest, DtrAndRtsGroups) {
  // A pointer to member lets one table check both the DTR and the RTS field; the expected values
  // show the priority, e.g. 0x0001 with 0x8000 gives enable, and 0x0200 beats 0x1000, which beats
  // 0x2000.
  const struct {
    const char* what;
    uint16_t word;
    uint8_t LineState::*field;
    uint8_t expected;
  } cases[] = {
      {"DTR enable over handshake", 0x0001 | 0x8000, &LineState::fDtrControl, DTR_CONTROL_ENABLE},
      {"DTR enable by the offset bit", 0x0100, &LineState::fDtrControl, DTR_CONTROL_ENABLE},
      {"DTR handshake", 0x8000, &LineState::fDtrControl, DTR_CONTROL_HANDSHAKE},
      {"RTS handshake over toggle", 0x1000 | 0x2000, &LineState::fRtsControl,
       RTS_CONTROL_HANDSHAKE},
      {"RTS enable over all", 0x0200 | 0x1000 | 0x2000, &LineState::fRtsControl,
       RTS_CONTROL_ENABLE},
      {"RTS toggle", 0x2000, &LineState::fRtsControl, RTS_CONTROL_TOGGLE},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // SetUp resets the fake, so one case's open port and state do not carry into the next.
    SetUp();
    EXPECT_EQ(OpenWith(c.word).*c.field, c.expected);
  }
}

// Bits 0x0010, 0x0020 and 0x4000 pick CTS flow, DSR flow and DSR sensitivity; with several set
// only the first in that order is turned on.
TEST_F(SioOpenTest, HandshakeGroup) {
  const struct {
    const char* what;
    uint16_t word;
    bool cts;
    bool dsrFlow;
    bool dsrSensitivity;
  } cases[] = {
      {"only CTS when all three", 0x0010 | 0x0020 | 0x4000, true, false, false},
      {"DSR flow before sensitivity", 0x0020 | 0x4000, false, true, false},
      {"sensitivity", 0x4000, false, false, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    SetUp();
    const LineState s = OpenWith(c.word);
    EXPECT_EQ(s.fOutxCtsFlow, c.cts);
    EXPECT_EQ(s.fOutxDsrFlow, c.dsrFlow);
    EXPECT_EQ(s.fDsrSensitivity, c.dsrSensitivity);
  }
}

// The port already has DSR flow and sensitivity on; 0x0010 adds CTS and leaves them on, so the
// group only ever sets a flag.
TEST_F(SioOpenTest, TheWordNeverClearsAHandshakeFlag) {
  fake::DeviceNamed("COM1").state.fOutxDsrFlow = true;
  fake::DeviceNamed("COM1").state.fDsrSensitivity = true;
  const LineState s = OpenWith(0x0010);
  EXPECT_TRUE(s.fOutxCtsFlow);
  EXPECT_TRUE(s.fOutxDsrFlow);
  EXPECT_TRUE(s.fDsrSensitivity);
}

// With parity 0 the open leaves fParity as it found it; here it was already on and stays on. The
// record {19200, 8, 2, 0} gives stop bits 2 and parity 0.
TEST_F(SioOpenTest, ParityZeroLeavesFParityOn) {
  fake::DeviceNamed("COM1").state.fParity = true;
  fake::DeviceNamed("COM1").state.parity = 2;
  const LineState s = OpenWith(0x0303, LdiLineParams{19200, 8, 2, 0});
  EXPECT_EQ(s.parity, 0);
  EXPECT_TRUE(s.fParity);
  EXPECT_EQ(s.stopBits, 2);
  EXPECT_EQ(s.baudRate, 19200u);
}

// Same parity 0, but the fixture's fParity was off, so it stays off.
TEST_F(SioOpenTest, ParityZeroLeavesFParityOff) {
  const LineState s = OpenWith(0x0303, LdiLineParams{9600, 8, 0, 0});
  EXPECT_FALSE(s.fParity);
}

// Only the low byte of each code field counts: 0x0107 gives byte size 7, 0x0201 stop bits 1,
// 0x0304 parity 4 (nonzero, so fParity on); the baud rate is taken whole.
TEST_F(SioOpenTest, OnlyTheLowByteOfTheCodeFieldsIsUsed) {
  const LineState s = OpenWith(0x0303, LdiLineParams{65535, 0x0107, 0x0201, 0x0304});
  EXPECT_EQ(s.baudRate, 65535u);
  EXPECT_EQ(s.byteSize, 7);
  EXPECT_EQ(s.stopBits, 1);
  EXPECT_EQ(s.parity, 4);
  EXPECT_TRUE(s.fParity);
}

// The name NUL is opened but gets no state, time-out or queue calls, whatever the word asks for.
TEST_F(SioOpenTest, NulOpensAndConfiguresNothing) {
  CommHandle handle = 0;
  EXPECT_EQ(SioOpen("NUL", &kLine, 0x0303, &handle), SIO_OK);
  EXPECT_EQ(fake::Trace(), (Lines{"Open NUL"}));
  EXPECT_NE(handle, 0u);
  EXPECT_NE(handle, kInvalidHandle);
  EXPECT_TRUE(fake::DeviceOf(handle).open);
}

// The NUL check matches only that exact spelling: "nul" goes through the full configuration for
// 0x0303.
TEST_F(SioOpenTest, LowerCaseNulIsConfiguredLikeAnyPort) {
  fake::AddDevice("nul");
  CommHandle handle = 0;
  EXPECT_EQ(SioOpen("nul", &kLine, 0x0303, &handle), SIO_OK);
  EXPECT_EQ(Ops(), (std::vector<Op>{Op::Open, Op::GetState, Op::SetTimeouts, Op::SetState,
                                    Op::SetupQueues}));
}

// COM9 was never added to the fake, so the open fails; the handle is still written, as
// kInvalidHandle.
TEST_F(SioOpenTest, AFailedOpenLeavesInvalidHandleValue) {
  CommHandle handle = 0;
  EXPECT_EQ(SioOpen("COM9", &kLine, 0x0303, &handle), SioCode(SioResult::kOpenFailed));
  EXPECT_EQ(handle, kInvalidHandle);
  EXPECT_EQ(fake::Trace(), (Lines{"Open COM9 failed"}));
}

// COM1 is still held by the first open, so the second open fails and gives kInvalidHandle.
TEST_F(SioOpenTest, AHeldPortDoesNotOpenTwice) {
  CommHandle first = 0;
  CommHandle second = 0;
  EXPECT_EQ(SioOpen("COM1", &kLine, 0x0303, &first), SIO_OK);
  EXPECT_EQ(SioOpen("COM1", &kLine, 0x0303, &second), SioCode(SioResult::kOpenFailed));
  EXPECT_EQ(second, kInvalidHandle);
}

// One call of the open failing: the result it gives, the calls made, and
// whether the port stays open (only a refused queue size leaves it usable).
TEST_F(SioOpenTest, AFailingCallGivesItsResultAndClosesThePortOrNot) {
  // Each case fails one call and lists the whole trace; every failure after the open closes the
  // port except SetupQueues, whose failure still gives kOk.
  const struct {
    const char* what;
    Op failing;
    uint16_t word;
    SioResult result;
    Lines trace;
    bool open;
  } cases[] = {
      {"GetState", Op::GetState, 0x0303, SioResult::kGetStateFailed,
       Lines{"Open COM1", "GetState failed", "Close"}, false},
      {"GetState with the word 0", Op::GetState, 0, SioResult::kGetStateFailed,
       Lines{"Open COM1", "GetState failed", "Close"}, false},
      {"SetTimeouts", Op::SetTimeouts, 0x0303, SioResult::kTimeoutsFailed,
       Lines{"Open COM1", "GetState", "SetTimeouts 0 0 1000 10 5000 failed", "Close"}, false},
      {"SetState", Op::SetState, 0x0303, SioResult::kSetStateFailed,
       Lines{"Open COM1", "GetState", "SetTimeouts 0 0 1000 10 5000", "SetState 9600 7 2 0 failed",
             "Close"},
       false},
      {"SetupQueues", Op::SetupQueues, 0x0303, SioResult::kOk,
       Lines{"Open COM1", "GetState", "SetTimeouts 0 0 1000 10 5000", "SetState 9600 7 2 0",
             "SetupQueues 1200 1200 failed"},
       true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // A plain reset instead of SetUp: these cases need COM1 only in its default state.
    fake::Reset();
    fake::AddDevice("COM1");
    // FailNext fails just the next call of that operation; later calls succeed again.
    fake::FailNext(c.failing);
    CommHandle handle = 0;
    // The SioResult form is checked here because several results share a numeric code.
    EXPECT_EQ(SioOpenResult("COM1", &kLine, c.word, &handle), c.result);
    EXPECT_EQ(fake::Trace(), c.trace);
    EXPECT_EQ(fake::DeviceNamed("COM1").open, c.open);
  }
}

// COM1 starts with the time-outs SioOpen leaves (read constant 1000 ms) and is opened directly
// through the fake; the call log is then cleared, so each trace starts with the library call under
// test.
class SioPortTest : public ::testing::Test {
 protected:
  void SetUp() override {
    fake::Reset();
    ConfiguredDevice("COM1");
    handle = OpenOnFake("COM1");
  }
  fake::Device& Port() { return fake::DeviceNamed("COM1"); }
  CommHandle handle = 0;
};

// Time-outs go in units of 10 ms: the 1000 ms in force is returned as 100, and asking for 100
// again writes nothing.
TEST_F(SioPortTest, SetReadTimeoutWithTheValueInForceWritesNothing) {
  EXPECT_EQ(SioSetReadTimeout(handle, 100), 100);
  EXPECT_EQ(fake::Trace(), (Lines{"GetTimeouts"}));
}

// 7 becomes a read constant of 70 ms; the call returns the previous setting, 1000 ms as 100.
TEST_F(SioPortTest, SetReadTimeoutSevenAfterOpen) {
  EXPECT_EQ(SioSetReadTimeout(handle, 7), 100);
  EXPECT_EQ(fake::Trace(), (Lines{"GetTimeouts", "SetTimeouts 0 0 70 0 0"}));
  EXPECT_EQ(Port().timeouts.readTotalTimeoutConstant, 70u);
}

// The previous 15 ms returns as 1, truncated; 3 becomes 30 ms and the other four fields are
// written back unchanged.
TEST_F(SioPortTest, SetReadTimeoutTruncatesThePreviousAndKeepsTheOtherFields) {
  Port().timeouts = CommTimeouts{5, 6, 15, 8, 9};
  EXPECT_EQ(SioSetReadTimeout(handle, 3), 1);
  EXPECT_EQ(ValuesOf(Port().timeouts), (TimeoutValues{5, 6, 30, 8, 9}));
}

// 0 is written as it is, a read constant of 0.
TEST_F(SioPortTest, SetReadTimeoutZero) {
  EXPECT_EQ(SioSetReadTimeout(handle, 0), 100);
  EXPECT_EQ(Port().timeouts.readTotalTimeoutConstant, 0u);
}

// Either failing call gives 0; after the failed SetTimeouts the port still has its 1000 ms.
TEST_F(SioPortTest, SetReadTimeoutFailuresGiveZero) {
  fake::FailNext(Op::GetTimeouts);
  EXPECT_EQ(SioSetReadTimeout(handle, 7), 0);
  fake::FailNext(Op::SetTimeouts);
  EXPECT_EQ(SioSetReadTimeout(handle, 7), 0);
  EXPECT_EQ(Port().timeouts.readTotalTimeoutConstant, 1000u);
}

// The null device gets 0, as after a failure.
TEST_F(SioPortTest, SetReadTimeoutOnTheNullDeviceGivesZero) {
  const CommHandle nul = OpenOnFake("NUL");
  EXPECT_EQ(SioSetReadTimeout(nul, 7), 0);
}

// With ClearError reporting an empty input queue the purge stops there: no reads and no time-out
// changes.
TEST_F(SioPortTest, PurgeOfAnEmptyInputReadsNothing) {
  EXPECT_EQ(SioPurgeInput(handle), SIO_OK);
  EXPECT_EQ(fake::Trace(), (Lines{"ClearError"}));
}

// For the purge the read constant drops to 50 ms and the input goes in 512-byte reads: 512, 512,
// then 76 of the 1100; the short third read ends the drain and 70 ms is put back.
TEST_F(SioPortTest, PurgeOf1100Bytes) {
  Port().timeouts.readTotalTimeoutConstant = 70;
  Port().input = std::string(1100, 'x');
  EXPECT_EQ(SioPurgeInput(handle), SIO_OK);
  EXPECT_EQ(Ops(), (std::vector<Op>{Op::ClearError, Op::GetTimeouts, Op::SetTimeouts, Op::Read,
                                    Op::Read, Op::Read, Op::SetTimeouts}));
  const auto reads = fake::CallsOf(Op::Read);
  ASSERT_EQ(reads.size(), 3u);
  EXPECT_EQ(reads[0].count, 512u);
  EXPECT_EQ(reads[0].moved, 512u);
  EXPECT_EQ(reads[1].moved, 512u);
  EXPECT_EQ(reads[2].count, 512u);
  EXPECT_EQ(reads[2].moved, 76u);
  const auto sets = fake::CallsOf(Op::SetTimeouts);
  EXPECT_EQ(sets[0].timeouts.readTotalTimeoutConstant, 50u);
  EXPECT_EQ(sets[1].timeouts.readTotalTimeoutConstant, 70u);
  EXPECT_EQ(Port().timeouts.readTotalTimeoutConstant, 70u);
  EXPECT_TRUE(Port().input.empty());
  EXPECT_EQ(fake::NowMs(), 50u);  // the short read waited out its 50 ms
}

// Two full reads take all 1024 bytes; the third, issued at 0 ms, gets nothing and returns after 50
// ms before the 1000 ms is restored.
TEST_F(SioPortTest, PurgeOfExactly1024BytesWaitsOutAThirdRead) {
  Port().input = std::string(1024, 'x');
  EXPECT_EQ(SioPurgeInput(handle), SIO_OK);
  const auto reads = fake::CallsOf(Op::Read);
  ASSERT_EQ(reads.size(), 3u);
  EXPECT_EQ(reads[2].moved, 0u);
  EXPECT_EQ(reads[2].atMs, 0u);
  EXPECT_EQ(fake::NowMs(), 50u);
  EXPECT_EQ(Port().timeouts.readTotalTimeoutConstant, 1000u);
}

// Without a status there is no queue count to check, so the purge drains anyway: one short read of
// 3 bytes, then the time-outs are restored.
TEST_F(SioPortTest, PurgeWhenTheStatusFailsStillDrains) {
  fake::FailNext(Op::ClearError);
  Port().input = "abc";
  EXPECT_EQ(SioPurgeInput(handle), SIO_OK);
  EXPECT_EQ(Ops(), (std::vector<Op>{Op::ClearError, Op::GetTimeouts, Op::SetTimeouts, Op::Read,
                                    Op::SetTimeouts}));
  EXPECT_TRUE(Port().input.empty());
}

// The first and only read fails: the result is kDrainFailed (code 1), the 1000 ms is still
// restored and all 600 bytes stay queued.
TEST_F(SioPortTest, PurgeWhoseLastReadFailsGives1AndRestores) {
  Port().input = std::string(600, 'x');
  fake::FailNext(Op::Read);
  EXPECT_EQ(SioPurgeInput(handle), SioCode(SioResult::kDrainFailed));
  EXPECT_EQ(Port().timeouts.readTotalTimeoutConstant, 1000u);
  EXPECT_EQ(Port().input.size(), 600u);
}

// Whatever the port had, it has again: the purge's 50 ms never stay behind.
TEST_F(SioPortTest, PurgeRestoresTheTimeoutsExactly) {
  // Includes an all-zero set, so a restore from a zero value is checked too.
  for (const CommTimeouts kept : {CommTimeouts{0, 0, 5, 10, 5000}, CommTimeouts{0, 0, 0, 0, 0},
                                  CommTimeouts{7, 3, 400, 1, 2}}) {
    Port().timeouts = kept;
    Port().input = "x";
    EXPECT_EQ(SioPurgeInput(handle), SIO_OK);
    EXPECT_EQ(ValuesOf(Port().timeouts), ValuesOf(kept));
  }
}

// A device that never stops sending: the purge takes what was waiting and one
// chunk more, then lets the caller go.
TEST_F(SioPortTest, PurgeOfAFloodEndsAfterWhatWasWaitingAndOneChunk) {
  // 512 more bytes arrive every millisecond for 200 ms; the 600 waiting bytes fit in two 512-byte
  // reads and the purge stops after a third, 1536 bytes in all, under 10 ms of fake time.
  Port().input = std::string(600, 'x');
  for (uint64_t ms = 1; ms <= 200; ++ms) fake::Arrive("COM1", ms, std::string(512, 'y'));
  EXPECT_EQ(SioPurgeInput(handle), SIO_OK);
  uint32_t taken = 0;
  for (const auto& read : fake::CallsOf(Op::Read)) taken += read.moved;
  EXPECT_EQ(taken, 1536u);
  EXPECT_LT(fake::NowMs(), 10u);
}

// The fake takes only 8 of the 10 bytes: the result is kShortWrite (code 2) and the count written
// is 8.
TEST_F(SioPortTest, WriteOfTenOfWhichEightAreTaken) {
  Port().writeLimit = 8;
  uint32_t written = 99;
  EXPECT_EQ(SioWrite(handle, "0123456789", 10, &written), SioCode(SioResult::kShortWrite));
  EXPECT_EQ(written, 8u);
  EXPECT_EQ(fake::Trace(), (Lines{"Write 0123456789 -> 8"}));
}

// A null count pointer is allowed; each call reaches the port as one write.
TEST_F(SioPortTest, WriteOfEverything) {
  uint32_t written = 99;
  EXPECT_EQ(SioWrite(handle, "0123456789", 10, &written), SIO_OK);
  EXPECT_EQ(written, 10u);
  EXPECT_EQ(SioWrite(handle, "01", 2, nullptr), SIO_OK);
  EXPECT_EQ(fake::Writes(), (Lines{"0123456789", "01"}));
}

// On a failed write the count is not touched, so 99 stays.
TEST_F(SioPortTest, AFailedWriteGives7AndLeavesTheCount) {
  fake::FailNext(Op::Write);
  uint32_t written = 99;
  EXPECT_EQ(SioWrite(handle, "0123456789", 10, &written), SioCode(SioResult::kCallFailed));
  EXPECT_EQ(written, 99u);
}

// The single read waits out the port's whole 1000 ms read constant; the buffer and count show
// nothing arrived, and the result is kNoByte.
TEST_F(SioPortTest, ReadWithNothingArriving) {
  char byte = 'q';
  uint32_t got = 99;
  EXPECT_EQ(SioReadResult(handle, &byte, 1, &got), SioResult::kNoByte);
  EXPECT_EQ(got, 0u);
  EXPECT_EQ(byte, 'q');
  EXPECT_EQ(fake::NowMs(), 1000u);
  EXPECT_EQ(fake::Trace(), (Lines{"Read 1 -> ''"}));
}

// The first read gets 'a' and the second asks only for the 2 missing bytes; 'bc' arrives at 1500
// ms, past the first 1000 ms, which succeeds only because each read has its own time-out.
TEST_F(SioPortTest, ReadAsksForTheMissingBytesAndTheBoundIsPerCall) {
  Port().input = "a";
  fake::Arrive("COM1", 1500, "bc");
  char bytes[4] = {};
  uint32_t got = 0;
  EXPECT_EQ(SioRead(handle, bytes, 3, &got), SIO_OK);
  EXPECT_EQ(got, 3u);
  EXPECT_STREQ(bytes, "abc");
  EXPECT_EQ(fake::Trace(), (Lines{"Read 3 -> 'a'", "Read 2 -> 'bc'"}));
  EXPECT_EQ(fake::NowMs(), 1500u);
}

// The second read gets nothing, so the result is kNoByte, but the 2 bytes already read stay
// counted.
TEST_F(SioPortTest, ReadThatStopsHalfWayKeepsTheCount) {
  Port().input = "ab";
  char bytes[4] = {};
  uint32_t got = 0;
  EXPECT_EQ(SioReadResult(handle, bytes, 3, &got), SioResult::kNoByte);
  EXPECT_EQ(got, 2u);
}

// A count of 0 gives kNoByte, code 7; across the two calls only one Read reaches the fake.
TEST_F(SioPortTest, ReadOfZeroBytesGives7) {
  char byte = 0;
  EXPECT_EQ(SioReadResult(handle, &byte, 0, nullptr), SioResult::kNoByte);
  EXPECT_EQ(SioRead(handle, &byte, 0, nullptr), 7);
  EXPECT_EQ(fake::CallsOf(Op::Read).size(), 1u);
}

// A failing Read gives kCallFailed, not kNoByte, though both map to code 7.
TEST_F(SioPortTest, AFailedReadGives7) {
  Port().input = "abc";
  fake::FailNext(Op::Read);
  char bytes[4] = {};
  EXPECT_EQ(SioReadResult(handle, bytes, 3, nullptr), SioResult::kCallFailed);
}

// Each case its own name; the numbers the library's callers know, several shared.
TEST(SioCodes, AreTheLibrarysNumbers) {
  // Codes are shared: 1 for a failed open, time-outs or drain, and 7 for a failed call or no byte,
  // so only SioResult tells those cases apart.
  const struct {
    SioResult result;
    int32_t code;
  } cases[] = {{SioResult::kOk, 0},
               {SioResult::kOpenFailed, 1},
               {SioResult::kTimeoutsFailed, 1},
               {SioResult::kDrainFailed, 1},
               {SioResult::kShortWrite, 2},
               {SioResult::kGetStateFailed, 4},
               {SioResult::kSetStateFailed, 5},
               {SioResult::kCallFailed, 7},
               {SioResult::kNoByte, 7}};
  for (const auto& c : cases) EXPECT_EQ(SioCode(c.result), c.code);
}

// A second close of the same handle fails with code 7.
TEST_F(SioPortTest, Close) {
  EXPECT_EQ(SioClose(handle), SIO_OK);
  EXPECT_FALSE(Port().open);
  EXPECT_EQ(SioClose(handle), SioCode(SioResult::kCallFailed));
}

// The duration comes before the handle; the break is held by sleeping that long, and failures of
// SetBreak and ClearBreak still give SIO_OK.
TEST_F(SioPortTest, SendBreakIgnoresItsCalls) {
  EXPECT_EQ(SioSendBreak(250, handle), SIO_OK);
  EXPECT_EQ(fake::Trace(), (Lines{"SetBreak", "Sleep 250", "ClearBreak"}));
  fake::ClearCalls();
  fake::FailAlways(Op::SetBreak);
  fake::FailAlways(Op::ClearBreak);
  EXPECT_EQ(SioSendBreak(5, handle), SIO_OK);
  EXPECT_EQ(fake::Trace(), (Lines{"SetBreak failed", "Sleep 5", "ClearBreak failed"}));
}

// The sleep advances the fake clock by exactly the milliseconds asked for.
TEST_F(SioPortTest, Sleep) {
  EXPECT_EQ(SioSleep(42), SIO_OK);
  EXPECT_EQ(fake::Trace(), (Lines{"Sleep 42"}));
  EXPECT_EQ(fake::NowMs(), 42u);
}

}  // namespace
}  // namespace tcudv::test
