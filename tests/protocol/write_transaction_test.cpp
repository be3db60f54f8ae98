// SingleWrite through LdiMain on the fake line: the frame sent (no reply is
// read), log lines and results.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "fake/fake_comm.h"
#include "fake_line.h"
#include "protocol/do_write.h"
#include "support/driver_instance.h"
#include "support/log_capture.h"

namespace tcudv::test {
namespace {

// Why the fake's write failed, as Send tells it after its own line.
const char kWriteFailedCause[] = "LDIYY> Send() cause: Write: EIO (Input/output error)";

using Texts = std::vector<std::string>;

constexpr uint32_t kTmp = 0, kSet = 2, kPwr = 3, kInt = 5, kRat = 14, kCtr = 16, kSem = 17,
                   kOst = 18, kA1r = 26, kA2r = 27;
constexpr const char kNoFit[] = "LDIYY> Value doesn't fitt in width.";

// Fixture that only renames FakeLine, so these tests share its workspace `ws`, the
// Gate/Write/LogTexts helpers and the fake port's recorded calls.
class WriteTransaction : public FakeLine {};

// One row of the table: a gate to write, the value in its cell and what should come out of it. The
// row's name is what a failing row prints.
struct WriteCase {
  const char* name;
  uint32_t node, param, type;
  Cell cell;
  int resolution;  // -1: the default
  // The value Write returns. Any nonzero value also adds SingleWrite's closing log line, which the
  // test builds itself.
  int32_t result;
  const char* frame;    // null: nothing sent
  const char* message;  // the transaction's own line before SingleWrite's, or null
};

// Lets gtest print a failing row by its name alone instead of dumping the struct's bytes.
void PrintTo(const WriteCase& c, std::ostream* out) {
  *out << c.name;
}

class Writes : public WriteTransaction, public testing::WithParamInterface<WriteCase> {};

// Covers the whole path for one row: set the resolution, leave stale input on the line, write
// once, then check the result, the frames sent, that no reply is read, the log and the cell.
TEST_P(Writes, SendTheFrameOrRefuse) {
  const WriteCase& c = GetParam();
  // Only a non-negative resolution is stored, so -1 leaves the fixture's own entry for that node
  // and parameter in place.
  if (c.resolution >= 0) ws.resolution[c.node][c.param] = static_cast<uint8_t>(c.resolution);
  Stale(" 1\r\n");
  // A copy is passed in, so the last check shows Write left the caller's cell exactly as it was.
  Cell cell = c.cell;
  // A bit of -1 asks for a whole-value write; the bit-write tests below use 0 to 3.
  LdiGateIo io = Gate(c.node, c.param, c.type, -1, cell);
  EXPECT_EQ(Write(io), c.result);
  EXPECT_EQ(fake::Writes(), c.frame ? Texts{c.frame} : Texts{});
  const auto& calls = fake::Calls();
  // Searches backwards for the last write call. If nothing was written, the search ends at rend().
  const auto lastWrite = std::find_if(calls.rbegin(), calls.rend(), [](const fake::Call& call) {
    return call.op == fake::Op::Write;
  });
  // Checks that no read follows the last write. When nothing was written, the range is every call,
  // so then no read may happen at all.
  EXPECT_TRUE(std::none_of(calls.rbegin(), lastWrite, [](const fake::Call& call) {
    return call.op == fake::Op::Read;
  })) << "a write reads no reply";
  Texts log;
  if (c.message) log.push_back(c.message);
  // The closing line names the label Gate gives, 'gate'. It appears only on failure; a successful
  // write logs nothing.
  if (c.result != 0)
    log.push_back("LDIYY> SingleWrite() , ret val is " + std::to_string(c.result) +
                  " block 'gate'");
  EXPECT_EQ(LogTexts(), log);
  EXPECT_EQ(cell, c.cell);
}

// NaN, -NaN and infinity must be refused with kNoFit rather than formatted into a frame.
const float kNan = std::numeric_limits<float>::quiet_NaN();
const float kInf = std::numeric_limits<float>::infinity();

// Worked rows: 150 at the default resolution goes out as "0150". 9999.5 rounds up to 10000, which
// needs five digits and is refused. At resolution 1, -12.35 rounds to "-012.4". -0.04 rounds to
// "0000.0" with no sign. The float nearest 2.675 is just below it, so at resolution 2 it is sent
// as "02.67". Word 0xFFFB is taken as -5, giving "-0005", while 0x7FFF (32767) does not fit.
INSTANTIATE_TEST_SUITE_P(
    Frames, Writes,
    testing::Values(
        WriteCase{"ResetA1r", 1, kA1r, 'B', WordCell(0), -1, 0, "N01RG*", nullptr},
        WriteCase{"ResetA2rWithValue", 9, kA2r, 'B', WordCell(7), -1, 0, "N09RH*", nullptr},
        WriteCase{"Control2", 5, kCtr, 'W', WordCell(2), -1, 0, "N05CS2*", nullptr},
        WriteCase{"ControlSem1", 5, kSem, 'W', WordCell(1), -1, 0, "N05CU1*", nullptr},
        WriteCase{"Control3", 5, kCtr, 'W', WordCell(3), -1, 1, nullptr, nullptr},
        WriteCase{"Control0", 5, kCtr, 'W', WordCell(0), -1, 1, nullptr, nullptr},
        WriteCase{"ControlAtResolution1", 5, kCtr, 'W', WordCell(1), 1, 1, nullptr, kNoFit},
        WriteCase{"Set150", 1, kSet, 'L', FloatCell(150.0f), -1, 0, "N01VB0150*", nullptr},
        WriteCase{"Set10000", 1, kSet, 'L', FloatCell(10000.0f), -1, 1, nullptr, kNoFit},
        WriteCase{"Set9999_5", 1, kSet, 'L', FloatCell(9999.5f), -1, 1, nullptr, kNoFit},
        WriteCase{"SetMinus12_35", 1, kSet, 'L', FloatCell(-12.35f), 1, 0, "N01VB-012.4*", nullptr},
        WriteCase{"SetMinus0_04", 1, kSet, 'L', FloatCell(-0.04f), 1, 0, "N01VB0000.0*", nullptr},
        WriteCase{"SetNegativeZero", 1, kSet, 'L', FloatCell(-0.0f), -1, 0, "N01VB0000*", nullptr},
        WriteCase{"SetMinus9999", 1, kSet, 'L', FloatCell(-9999.0f), -1, 0, "N01VB-9999*", nullptr},
        WriteCase{"Set2_675At2", 1, kSet, 'L', FloatCell(2.675f), 2, 0, "N01VB02.67*", nullptr},
        WriteCase{"Pwr50_5", 12, kPwr, 'L', FloatCell(50.5f), -1, 0, "N12VC050.5*", nullptr},
        WriteCase{"Rat1_25", 1, kRat, 'L', FloatCell(1.25f), -1, 0, "N01VO1.250*", nullptr},
        WriteCase{"IntWordMinus5", 1, kInt, 'W', WordCell(0xFFFB), -1, 0, "N01VE-0005*", nullptr},
        WriteCase{"IntWord32767", 1, kInt, 'W', WordCell(0x7FFF), -1, 1, nullptr, kNoFit},
        WriteCase{"SetNan", 1, kSet, 'L', FloatCell(kNan), -1, 1, nullptr, kNoFit},
        WriteCase{"SetMinusNan", 1, kSet, 'L', FloatCell(-kNan), -1, 1, nullptr, kNoFit},
        WriteCase{"SetInfinity", 1, kSet, 'L', FloatCell(kInf), -1, 1, nullptr, kNoFit},
        WriteCase{"SetOfTypeB", 1, kSet, 'B', FloatCell(150.0f), -1, 1, nullptr, nullptr},
        WriteCase{"TmpNotWritable", 1, kTmp, 'L', FloatCell(1.0f), -1, 1, nullptr,
                  "LDIYY> Gate 0 cannot be written."},
        WriteCase{"OstNotWritable", 1, kOst, 'W', WordCell(1), -1, 1, nullptr,
                  "LDIYY> Gate 18 cannot be written."}));

// A bit is given for kOst, yet the writability check refuses it before the read frame that a bit
// write would send, so nothing goes on the line.
TEST_F(WriteTransaction, OstBitGateIsRefusedBeforeAnyWordIsRead) {
  Cell cell = WordCell(1);
  LdiGateIo io = Gate(1, kOst, 'W', 3, cell);
  EXPECT_EQ(Write(io), 1);
  EXPECT_TRUE(fake::Writes().empty());
  EXPECT_EQ(LogTexts(), (Texts{"LDIYY> Gate 18 cannot be written.",
                               "LDIYY> SingleWrite() , ret val is 1 block 'gate'"}));
}

// A port handle of 0 is refused before any call to the fake, not even a read of the input, and
// only SingleWrite's line is logged.
TEST_F(WriteTransaction, PortClosedIsRefusedWithOnlySingleWritesLine) {
  ws.portHandle = 0;
  Cell cell = FloatCell(150.0f);
  LdiGateIo io = Gate(1, kSet, 'L', -1, cell);
  EXPECT_EQ(Write(io), 1);
  EXPECT_TRUE(fake::Calls().empty());
  EXPECT_EQ(LogTexts(), Texts{"LDIYY> SingleWrite() , ret val is 1 block 'gate'"});
}

// The failed attempt counts as a write call but not as a frame in Writes(). The retry succeeds, so
// the result is 0, with no SingleWrite line, and the stale input is gone.
TEST_F(WriteTransaction, SendFailingOnceIsRetried) {
  fake::FailNext(fake::Op::Write);
  Stale(" 1\r\n");
  Cell cell = FloatCell(150.0f);
  LdiGateIo io = Gate(1, kSet, 'L', -1, cell);
  EXPECT_EQ(Write(io), 0);
  EXPECT_EQ(fake::CallsOf(fake::Op::Write).size(), 2u);
  EXPECT_EQ(fake::Writes(), Texts{"N01VB0150*"});
  EXPECT_EQ(LogTexts(), (Texts{"LDIYY> Send() Unable to send message.", kWriteFailedCause,
                               "LDIYY> DoWrite() Send request error retry 1"}));
  EXPECT_EQ(PendingInput(), "");
}

// Three attempts in all, each logging Send's two lines and its retry count. Result 2 keeps a send
// failure apart from a refusal, which returns 1.
TEST_F(WriteTransaction, SendFailingThreeTimesFailsWithTwo) {
  fake::FailAlways(fake::Op::Write);
  Cell cell = FloatCell(150.0f);
  LdiGateIo io = Gate(1, kSet, 'L', -1, cell);
  EXPECT_EQ(Write(io), 2);
  EXPECT_EQ(fake::CallsOf(fake::Op::Write).size(), 3u);
  EXPECT_EQ(LogTexts(), (Texts{"LDIYY> Send() Unable to send message.", kWriteFailedCause,
                               "LDIYY> DoWrite() Send request error retry 1",
                               "LDIYY> Send() Unable to send message.", kWriteFailedCause,
                               "LDIYY> DoWrite() Send request error retry 2",
                               "LDIYY> Send() Unable to send message.", kWriteFailedCause,
                               "LDIYY> DoWrite() Send request error retry 3",
                               "LDIYY> SingleWrite() , ret val is 2 block 'gate'"}));
}

// The first two writes fail, so there are three attempts. Input arrives between them; each attempt
// must drain what is there just before its own frame.
TEST_F(WriteTransaction, EveryAttemptEmptiesTheInputRightBeforeItsFrame) {
  fake::FailNext(fake::Op::Write, 2);
  Cell cell = FloatCell(150.0f);
  LdiGateIo io = Gate(1, kSet, 'L', -1, cell);
  Stale("left over\r\n");
  // Bytes that come while the attempts go on: between the first and the second, and later.
  fake::Arrive("COM1", 150, "during\r\n");
  fake::Arrive("COM1", 300, "later\r\n");
  EXPECT_EQ(Write(io), 0);
  // Each frame goes right after a read of the input and the time-outs put back.
  const Texts trace = fake::Trace();
  // Counts the frames and checks the three calls before each one: a read, then the time-outs, then
  // RTS.
  size_t frames = 0;
  for (size_t i = 0; i < trace.size(); ++i) {
    if (trace[i].rfind("Write", 0) != 0) continue;
    ++frames;
    // Each frame needs three earlier trace entries; the assertion also keeps the indexing below in
    // range.
    ASSERT_GE(i, 3u);
    EXPECT_EQ(trace[i - 1], "SetRts");
    EXPECT_EQ(trace[i - 2].rfind("SetTimeouts", 0), 0u);
    EXPECT_EQ(trace[i - 3].rfind("Read", 0), 0u);
  }
  EXPECT_EQ(frames, 3u);
  std::string discarded;
  // Together, the reads must have taken every byte: the stale text and both arrivals, in order.
  for (const fake::Call& read : fake::CallsOf(fake::Op::Read)) discarded += read.bytes;
  EXPECT_EQ(discarded, "left over\r\nduring\r\nlater\r\n");
  EXPECT_EQ(PendingInput(), "");
}

// Every operation code other than single write is refused by DoWrite with "Block write not
// possible." and sends nothing.
TEST_F(WriteTransaction, OnlyTheSingleWriteCodeBuildsAFrame) {
  Cell cell = FloatCell(150.0f);
  LdiGateIo io = Gate(1, kSet, 'L', -1, cell);
  // 0x108 differs from the accepted 0x107 only in its low byte, so it is refused.
  for (uint32_t operation : {10u, 5u, 0u, 0x108u}) {
    ClearLog();
    LdiCall call = CallRecord(&ws, 0, operation, &io);
    EXPECT_EQ(DoWrite(&call, operation), 1) << operation;
    EXPECT_EQ(LogTexts(), Texts{"LDIYY> Block write not possible."});
  }
  EXPECT_TRUE(fake::Writes().empty());
  LdiCall call = CallRecord(&ws, 0, 0x107, &io);  // only the low 8 bits count
  EXPECT_EQ(DoWrite(&call, 0x107), 0);
  EXPECT_EQ(fake::Writes(), Texts{"N01VB0150*"});
}

// The label is the host's text: the log shows its first 63 characters and
// reads no further, whether or not it ends there.
TEST_F(WriteTransaction, LongLabelIsShownCutAtItsFirst63Characters) {
  // 263 characters in all; the log must stop after the 63 'a's.
  const std::string label = std::string(63, 'a') + std::string(200, 'b');
  Cell cell = FloatCell(150.0f);
  LdiGateIo io = Gate(1, kTmp, 'L', -1, cell);
  io.label = label.c_str();
  EXPECT_EQ(Write(io), 1);
  EXPECT_EQ(LogTexts().back(),
            "LDIYY> SingleWrite() , ret val is 1 block '" + std::string(63, 'a') + "'");
}

// A null label is logged as ''. Below, only a call with no record loses the label; calls missing
// the workspace or the cell still log 'gate'.
TEST_F(WriteTransaction, MissingLabelRecordOrCellIsRefusedWithAnEmptyLabel) {
  Cell cell = FloatCell(150.0f);
  LdiGateIo io = Gate(1, kTmp, 'L', -1, cell);
  io.label = nullptr;
  EXPECT_EQ(Write(io), 1);
  EXPECT_EQ(LogTexts(), (Texts{"LDIYY> Gate 0 cannot be written.",
                               "LDIYY> SingleWrite() , ret val is 1 block ''"}));

  LdiGateIo good = Gate(1, kSet, 'L', -1, cell);
  // Builds three single-write call records from a valid gate, each with one part left out, and
  // feeds them straight to LdiMain.
  CallsMissingAPart calls(ws, good, LDI_OP_SINGLE_WRITE);
  const struct {
    LdiCall* call;
    const char* line;
  } cases[] = {{&calls.noRecord, "LDIYY> SingleWrite() , ret val is 1 block ''"},
               {&calls.noWorkspace, "LDIYY> SingleWrite() , ret val is 1 block 'gate'"},
               {&calls.noCell, "LDIYY> SingleWrite() , ret val is 1 block 'gate'"}};
  for (const auto& c : cases) {
    ClearLog();
    EXPECT_EQ(LdiMain(c.call), 1);
    EXPECT_EQ(LogTexts(), Texts{c.line});
  }
  EXPECT_TRUE(fake::Writes().empty());
}

// Node 0 and 100, parameter 28 (one past kA2r) or 0xFFFFFFFF, and bit 4 or -2 are all out of
// range. Each is refused before the fake sees any call, even a read.
TEST_F(WriteTransaction, RecordsOutOfRangeAreRefusedBeforeAnythingIsSent) {
  struct Bad {
    uint32_t node, param;
    int32_t bit;
  } const cases[] = {{0, kSet, -1},       {100, kSet, -1}, {1, 28, -1},
                     {1, 0xFFFFFFFF, -1}, {1, kInt, 4},    {1, kInt, -2}};
  for (const Bad& c : cases) {
    // Clears the calls and the log per case so each check sees only that case.
    fake::ClearCalls();
    ClearLog();
    Cell cell = WordCell(1);
    LdiGateIo io = Gate(c.node, c.param, 'W', c.bit, cell);
    EXPECT_EQ(Write(io), 1) << c.node << " " << c.param << " " << c.bit;
    EXPECT_TRUE(fake::Calls().empty()) << c.node << " " << c.param << " " << c.bit;
    EXPECT_EQ(LogTexts(), Texts{"LDIYY> SingleWrite() , ret val is 1 block 'gate'"});
  }
}

// Bit writes: the word is read first, one digit replaced, the whole word sent.
struct BitWrite {
  const char* word;  // the controller's reply to the read
  // Selects a digit counted from the right, 0 to 3.
  int32_t bit;
  // The new decimal digit; values above 9 are refused.
  uint16_t digit;
  int32_t result;
  const char* frame;  // null: no write frame
};

void PrintTo(const BitWrite& c, std::ostream* out) {
  *out << "word" << c.word << " bit " << c.bit << " digit " << c.digit;
}

class BitWrites : public WriteTransaction, public testing::WithParamInterface<BitWrite> {};

// Scripts the reply to the read frame "N01TE*". From " 1010", bit 2 is the third digit from the
// right; setting it to 1 gives "1110".
TEST_P(BitWrites, ReadTheWordAndWriteItBack) {
  const BitWrite& c = GetParam();
  Answer("N01TE*", std::string(c.word) + "\r\n");
  Cell cell = WordCell(c.digit);
  LdiGateIo io = Gate(1, kInt, 'W', c.bit, cell);
  // Checked afterwards, together with the bit and the cell, to show the bit write changes none of
  // the caller's inputs.
  io.aux = 77;
  EXPECT_EQ(Write(io), c.result);
  Texts frames{"N01TE*"};
  if (c.frame) frames.push_back(c.frame);
  EXPECT_EQ(fake::Writes(), frames);
  EXPECT_EQ(io.bit, c.bit);
  EXPECT_EQ(io.aux, 77u);
  EXPECT_EQ(cell, WordCell(c.digit));
  if (c.result == 0) {
    EXPECT_TRUE(LogTexts().empty());
  } else {
    EXPECT_EQ(LogTexts().back(), "LDIYY> SingleWrite() , ret val is 1 block 'gate'");
  }
}

INSTANTIATE_TEST_SUITE_P(Digits, BitWrites,
                         testing::Values(BitWrite{" 1010", 2, 1, 0, "N01VE1110*"},
                                         BitWrite{" 105", 0, 0, 0, "N01VE0100*"},
                                         BitWrite{" 0", 3, 1, 0, "N01VE1000*"},
                                         BitWrite{" 9999", 1, 0, 0, "N01VE9909*"},
                                         BitWrite{" 1234", 3, 9, 0, "N01VE9234*"},
                                         BitWrite{" 1234", 1, 3, 0, "N01VE1234*"},
                                         // Words beyond four digits, and negative ones
                                         // taken as unsigned, fail the width check.
                                         BitWrite{" 65535", 0, 1, 1, nullptr},
                                         BitWrite{"-1", 2, 0, 1, nullptr},
                                         BitWrite{" 12345", 0, 0, 1, nullptr}));

// 12345 has five digits, so the word read back cannot be sent in four, and the width line comes
// before SingleWrite's.
TEST_F(WriteTransaction, BitWriteOfAWordTooWideLogsTheWidth) {
  Answer("N01TE*", " 12345\r\n");
  Cell cell = WordCell(1);
  LdiGateIo io = Gate(1, kInt, 'W', 0, cell);
  EXPECT_EQ(Write(io), 1);
  EXPECT_EQ(LogTexts(), (Texts{kNoFit, "LDIYY> SingleWrite() , ret val is 1 block 'gate'"}));
}

// Digits 10 and 0xFFFF are refused before the word is read, so not even "N01TE*" is sent.
TEST_F(WriteTransaction, BitWriteOfADigitAbove9SendsNothing) {
  for (uint16_t digit : {10, 0xFFFF}) {
    fake::ClearCalls();
    ClearLog();
    Cell cell = WordCell(digit);
    LdiGateIo io = Gate(1, kInt, 'W', 1, cell);
    EXPECT_EQ(Write(io), 1);
    EXPECT_TRUE(fake::Writes().empty());
    EXPECT_EQ(LogTexts(), Texts{"LDIYY> SingleWrite() , ret val is 1 block 'gate'"});
    EXPECT_EQ(cell, WordCell(digit));
  }
}

// The word read goes unanswered, so the inner read tests gate 0 three times and fails with 2. The
// bit write returns that 2 and logs the rc.
TEST_F(WriteTransaction, BitWriteWhoseReadFailsReturnsTheReadsResult) {
  // The node is silent: the inner read makes its gate-0 test and fails with 2.
  Cell cell = WordCell(1);
  LdiGateIo io = Gate(1, kInt, 'W', 2, cell);
  io.aux = 77;
  EXPECT_EQ(Write(io), 2);
  EXPECT_EQ(fake::Writes(), (Texts{"N01TE*", "N01TA*", "N01TA*", "N01TA*"}));
  EXPECT_EQ(LogTexts(), (Texts{"LDIYY> DoRead() Read reply error retry 1 for gate 0",
                               "LDIYY> DoRead() Read reply error retry 2 for gate 0",
                               "LDIYY> DoRead() Read reply error retry 3 for gate 0",
                               "LDIYY> DoRead() Test request error = PLC-comm. error",
                               "LDIYY> SingleRead(), ret val is 2",
                               "LDIYY> BuildWriteReq() WORD read for bit write, rc 2",
                               "LDIYY> SingleWrite() , ret val is 2 block 'gate'"}));
  EXPECT_EQ(io.bit, 2);
  EXPECT_EQ(io.aux, 77u);
  EXPECT_EQ(cell, WordCell(1));
}

// Gate 0 answers, but the word read still gets no reply, so the inner read's 1 becomes the bit
// write's result.
TEST_F(WriteTransaction, BitWriteOfAnUnansweredParameterReturnsOne) {
  AnswerAlways("N01TA*", " 20\r\n");
  Cell cell = WordCell(1);
  LdiGateIo io = Gate(1, kInt, 'W', 0, cell);
  EXPECT_EQ(Write(io), 1);
  EXPECT_EQ(fake::Writes(), (Texts{"N01TE*", "N01TA*", "N01TE*", "N01TE*"}));
  EXPECT_EQ(LogTexts().back(), "LDIYY> SingleWrite() , ret val is 1 block 'gate'");
  EXPECT_EQ(LogTexts()[LogTexts().size() - 2],
            "LDIYY> BuildWriteReq() WORD read for bit write, rc 1");
  EXPECT_EQ(cell, WordCell(1));
}

}  // namespace
}  // namespace tcudv::test
