/*
 * Drives ColdStart, WarmStart, CloseCom, ReOpenCom and ChangeLdiParams through the LifecycleTest
 * fixture against the fake comm layer. Each test checks the workspace fields, the fake devices'
 * line state and open flag, the read time-out set on the port, and the exact log. Opens use the
 * name, line, settings word and reply time-out stored in the workspace, so a later ReOpenCom or
 * ChangeLdiParams reuses what an earlier call stored even when that call failed. The fake's
 * FailNext and FailAlways make chosen calls refuse, and its call list shows which handle each call
 * used.
 */
#include <cstring>

#include "base/parameter_table.h"
#include "core/lifecycle_fixture.h"
#include "serial/line.h"

namespace tcudv::test {
namespace {

using fake::DeviceNamed;
using fake::Op;

// The line a ColdStart without port stores: 9600 baud, 7 data bits.
const LdiLineParams kDefined{9600, 7, 0, 2};

// Field by field, so a failure names the field that differs.
void ExpectLineParams(const LdiLineParams& actual, const LdiLineParams& expected) {
  EXPECT_EQ(actual.baudRate, expected.baudRate);
  EXPECT_EQ(actual.dataBits, expected.dataBits);
  EXPECT_EQ(actual.stopBits, expected.stopBits);
  EXPECT_EQ(actual.parity, expected.parity);
}

// The device's line as the last successful open configured it.
void ExpectLine(const char* device, const LdiLineParams& expected) {
  // The fake keeps the LineState the layer last set, so this checks what reached the device, not
  // the workspace copy; byteSize holds the data bits.
  const LineState& state = DeviceNamed(device).state;
  EXPECT_EQ(state.baudRate, expected.baudRate) << device;
  EXPECT_EQ(state.byteSize, expected.dataBits) << device;
  EXPECT_EQ(state.stopBits, expected.stopBits) << device;
  EXPECT_EQ(state.parity, expected.parity) << device;
}

// Every byte must be zero, so a name left partly written fails as well as a whole one.
bool NameIsEmpty(const Workspace& workspace) {
  for (char c : workspace.portName) {
    if (c != '\0') return false;
  }
  return true;
}

using ColdStart = LifecycleTest;

// With 0 as the second argument no port opens; 9 is the reply time-out, and the name is not kept,
// as NameIsEmpty below shows.
TEST_F(ColdStart, WithoutPortSetsTheWorkingStateAndOpensNothing) {
  EXPECT_EQ(RunColdStart(Startup("COM1", 0, 9)), LDI_OK);
  EXPECT_EQ(coldStartLog, (Log{kNoInitFile, kInstalled}));
  EXPECT_EQ(workspace.portHandle, 0u);
  EXPECT_EQ(workspace.replyTimeout, 9);
  // 100 is the gap used when no init file sets IFG; the file test below gets 250.
  EXPECT_EQ(workspace.frameGap, 100);
  EXPECT_EQ(workspace.resolution[7][14], 3);  // RAT
  EXPECT_EQ(workspace.resolution[7][0], 0);   // TMP
  EXPECT_FALSE(DeviceNamed("COM1").open);
  // Defined port description: a later open fails cleanly instead of using garbage.
  EXPECT_TRUE(NameIsEmpty(workspace));
  // Even without a port the defined line and settings word are stored, so a later ChangeLdiParams
  // has them to open with.
  ExpectLineParams(workspace.lineParams, kDefined);
  EXPECT_EQ(workspace.portSettings, 0x0303);
}

TEST_F(ColdStart, OpensTheRequestedPortWithItsLineAndTimeout) {
  // DTR and RTS start disabled, so the settings word must be what enables them.
  DeviceNamed("COM1").state.fDtrControl = DTR_CONTROL_DISABLE;
  DeviceNamed("COM1").state.fRtsControl = RTS_CONTROL_DISABLE;
  // Every field differs from kDefined, so ExpectLine proves each one reached the device.
  const LdiLineParams line{19200, 8, 2, 1};
  EXPECT_EQ(RunColdStart(Startup("COM1", 1, 7, line)), LDI_OK);
  const CommHandle handle = DeviceNamed("COM1").handle;
  EXPECT_EQ(coldStartLog, (Log{kNoInitFile, {8, OpenedLine(handle)}, kInstalled}));
  EXPECT_EQ(workspace.portHandle, handle);
  EXPECT_STREQ(workspace.portName, "COM1");
  ExpectLineParams(workspace.lineParams, line);
  EXPECT_EQ(workspace.portSettings, 0x0303);
  ExpectLine("COM1", line);
  EXPECT_EQ(DeviceNamed("COM1").state.fDtrControl, DTR_CONTROL_ENABLE);
  EXPECT_EQ(DeviceNamed("COM1").state.fRtsControl, RTS_CONTROL_ENABLE);
  EXPECT_FALSE(DeviceNamed("COM1").state.fOutxCtsFlow);
  // The read time-out constant is the reply time-out times 10: 7 gives 70 ms.
  EXPECT_EQ(ReadConstant("COM1"), 70u);
}

// A time-out of 0 would make every read wait for ever and a negative one wraps
// into weeks; a huge one would wrap when made milliseconds.
TEST_F(ColdStart, ReplyTimeoutOutsideItsRangeIsReplacedAndSaidOnce) {
  struct {
    int32_t requested;
    int32_t used;
    const char* line;  // what the log says, or null
  } const cases[] = {
      {0, 4, "LDIYY> ColdStart() reply time-out 0 replaced by 4"},
      {-1, 4, "LDIYY> ColdStart() reply time-out -1 replaced by 4"},
      {INT32_MIN, 4, "LDIYY> ColdStart() reply time-out -2147483648 replaced by 4"},
      {429496730, 6000, "LDIYY> ColdStart() reply time-out 429496730 replaced by 6000"},
      {6001, 6000, "LDIYY> ColdStart() reply time-out 6001 replaced by 6000"},
      {6000, 6000, nullptr},
      {1, 1, nullptr},
  };
  // SetUp runs again for each case, so each ColdStart finds COM1 closed; otherwise the held port
  // would refuse the second open.
  for (const auto& c : cases) {
    SCOPED_TRACE("time-out " + std::to_string(c.requested));
    SetUp();
    EXPECT_EQ(RunColdStart(Startup("COM1", 1, c.requested)), LDI_OK);
    EXPECT_EQ(workspace.replyTimeout, c.used);
    // Worked case: 429496730 x 10 = 4294967300 is past the 32-bit range, so it is clamped to 6000
    // and the constant becomes 60000.
    EXPECT_EQ(ReadConstant("COM1"), static_cast<uint32_t>(c.used) * 10);
    Log expected{kNoInitFile, {8, OpenedLine(workspace.portHandle)}, kInstalled};
    // A replacement line comes first, ahead of the missing-file line.
    if (c.line != nullptr) expected.insert(expected.begin(), {8, c.line});
    EXPECT_EQ(coldStartLog, expected);
  }
}

TEST_F(ColdStart, FailedOpenIsReportedAndReOpenComTriesTheSamePort) {
  // COM9 does not exist yet: the open fails, but the name is kept, which lets ReOpenCom reach it
  // once the device is added.
  EXPECT_EQ(RunColdStart(Startup("COM9", 1, 6)), LDI_FAILED);
  EXPECT_EQ(coldStartLog, (Log{kNoInitFile,
                               kOpenFailed,
                               kNoSuchPort,
                               {32, "LDIYY> ColdStart() error opening COM port"}}));
  EXPECT_EQ(workspace.portHandle, 0u);
  EXPECT_STREQ(workspace.portName, "COM9");

  fake::AddDevice("COM9");
  EXPECT_EQ(Call(LDI_OP_RE_OPEN_COM), LDI_OK);
  const CommHandle handle = DeviceNamed("COM9").handle;
  EXPECT_EQ(CapturedLog(), (Log{{8, OpenedLine(handle)}, {8, "LDIYY> ReOpenCom() exited 0"}}));
  EXPECT_EQ(workspace.portHandle, handle);
  // The time-out 6 from the failed ColdStart was kept as well: 6 x 10 = 60 ms.
  EXPECT_EQ(ReadConstant("COM9"), 60u);
}

TEST_F(ColdStart, SecondColdStartForgetsTheHeldPortAndCannotOpenIt) {
  const CommHandle first = OpenCom1();
  // COM1 is still open from OpenCom1, so the fake refuses a second open and ColdStart drops its
  // handle while the port stays open.
  EXPECT_EQ(RunColdStart(Startup("COM1")), LDI_FAILED);
  EXPECT_EQ(
      coldStartLog,
      (Log{
          kNoInitFile, kOpenFailed, kPortHeld, {32, "LDIYY> ColdStart() error opening COM port"}}));
  EXPECT_EQ(workspace.portHandle, 0u);
  EXPECT_TRUE(DeviceNamed("COM1").open);
  EXPECT_EQ(DeviceNamed("COM1").handle, first);
}

TEST_F(ColdStart, InitFileMessagesComeBetweenVersionAndInstallation) {
  // Both messages appear in file order, and the missing-file line is gone because the file exists.
  TempCurrentDirectory::Write("TCUDV03.INT", "PWR 5 = 0\nIFG = 250\n");
  EXPECT_EQ(RunColdStart(Startup("COM1", 0)), LDI_OK);
  EXPECT_EQ(coldStartLog, (Log{{8, "LDIYY> ReadInitFile() plc 5 uses 0 as resolution for PWR"},
                               {8, "LDIYY> ReadInitFile() IFG = 250"},
                               kInstalled}));
  EXPECT_EQ(workspace.frameGap, 250);
}

TEST_F(ColdStart, InitFileDecidesTheGateTypeOfPwr) {
  TempCurrentDirectory::Write("TCUDV03.INT", "PWR 5 = 0\nTMP 5 = 0\n");
  ASSERT_EQ(RunColdStart(Startup("COM1", 0)), LDI_OK);
  // The two digits pick the plc and the letters the gate; the file gave resolution 0 to plc 5
  // only.
  struct {
    const char* address;
    int32_t kind;
    uint32_t type;
    uint32_t width;
  } cases[] = {
      {"05PWR", LDI_KIND_ANALOG16, LDI_TYPE_WORD, 16},  // resolution 0 from the file
      {"06PWR", LDI_KIND_FLOAT, LDI_TYPE_FLOAT, 32},    // the default 1
      {"05TMP", LDI_KIND_FLOAT, LDI_TYPE_FLOAT, 32},    // a float whatever its resolution
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.address);
    LdiGateAddress gate{};
    gate.address = c.address;
    gate.kind = c.kind;
    EXPECT_EQ(Call(LDI_OP_SINGLE_ADDRESS_PARSER, &gate), LDI_OK);
    EXPECT_EQ(gate.type, c.type);
    EXPECT_EQ(gate.width, c.width);
  }
}

TEST_F(ColdStart, PortNameWithoutNulIsStoredEmptyAndOpensNothing) {
  // Were the name cut to 11 characters, it would open this device.
  fake::AddDevice("COM1COM1COM");
  // The line is stored though the name is not, as the check below shows.
  const LdiLineParams line{4800, 8, 0, 0};
  // Twelve characters, one more than the device added above: the name is stored empty, so the open
  // fails as for a missing port.
  EXPECT_EQ(RunColdStart(Startup("COM1COM1COM1", 1, 4, line)), LDI_FAILED);
  EXPECT_EQ(coldStartLog, (Log{kNoInitFile,
                               kOpenFailed,
                               kNoSuchPort,
                               {32, "LDIYY> ColdStart() error opening COM port"}}));
  EXPECT_TRUE(NameIsEmpty(workspace));
  ExpectLineParams(workspace.lineParams, line);
  EXPECT_FALSE(DeviceNamed("COM1COM1COM").open);
}

using WarmStart = LifecycleTest;

TEST_F(WarmStart, WithoutPortOnlyLogs) {
  RunColdStart(Startup("COM1", 0));
  EXPECT_EQ(Call(LDI_OP_WARM_START), LDI_OK);
  EXPECT_EQ(CapturedLog(), (Log{{8, "LDIYY> WarmStart()"}}));
  // Without a handle WarmStart makes no comm call at all.
  EXPECT_TRUE(fake::Calls().empty());
}

TEST_F(WarmStart, EmptiesTheInputOfTheOpenPort) {
  const CommHandle handle = OpenCom1();
  DeviceNamed("COM1").input = "stale bytes";
  EXPECT_EQ(Call(LDI_OP_WARM_START), LDI_OK);
  EXPECT_EQ(CapturedLog(), (Log{{8, "LDIYY> WarmStart()"}}));
  EXPECT_TRUE(DeviceNamed("COM1").input.empty());
  ASSERT_FALSE(fake::Calls().empty());
  // Every call WarmStart made used the handle ColdStart got.
  for (const fake::Call& call : fake::Calls()) EXPECT_EQ(call.handle, handle);
}

TEST_F(WarmStart, FailedPurgeGoesUnnoticed) {
  OpenCom1();
  DeviceNamed("COM1").input = "stale bytes";
  // Every read fails, so the input cannot be emptied; WarmStart still returns LDI_OK and logs
  // nothing more.
  fake::FailAlways(Op::Read);
  EXPECT_EQ(Call(LDI_OP_WARM_START), LDI_OK);
  EXPECT_EQ(CapturedLog(), (Log{{8, "LDIYY> WarmStart()"}}));
}

using CloseCom = LifecycleTest;

TEST_F(CloseCom, ClosesSilentlyAndASecondCloseDoesNothing) {
  const CommHandle handle = OpenCom1();
  EXPECT_EQ(Call(LDI_OP_CLOSE_COM), LDI_OK);
  EXPECT_EQ(workspace.portHandle, 0u);
  EXPECT_FALSE(DeviceNamed("COM1").open);
  // Close is the only comm call, made with the handle ColdStart got.
  EXPECT_EQ(fake::Trace(), (std::vector<std::string>{"Close"}));
  EXPECT_EQ(fake::Calls()[0].handle, handle);
  fake::ClearCalls();
  // The handle is now 0, so a second CloseCom returns LDI_OK with no call and no log line.
  EXPECT_EQ(Call(LDI_OP_CLOSE_COM), LDI_OK);
  EXPECT_TRUE(fake::Calls().empty());
  EXPECT_TRUE(LogLines().empty());
}

TEST_F(CloseCom, RefusedCloseKeepsTheHandleAndThePort) {
  const CommHandle handle = OpenCom1();
  // Only the next close fails; the handle stays in the workspace, so the second CloseCom closes
  // the port without a log line.
  fake::FailNext(Op::Close);
  EXPECT_EQ(Call(LDI_OP_CLOSE_COM), LDI_FAILED);
  EXPECT_EQ(CapturedLog(), (Log{{8, "LDIYY> CloseCom() exited 2"}, kCloseFailedCause}));
  EXPECT_EQ(workspace.portHandle, handle);
  EXPECT_TRUE(DeviceNamed("COM1").open);
  ClearLog();
  EXPECT_EQ(Call(LDI_OP_CLOSE_COM), LDI_OK);
  EXPECT_TRUE(LogLines().empty());
  EXPECT_FALSE(DeviceNamed("COM1").open);
}

using ReOpenCom = LifecycleTest;

TEST_F(ReOpenCom, WhileOpenFailsAndKeepsTheOldPort) {
  const CommHandle handle = OpenCom1();
  // The fake will not open COM1 while it is held, and the failure leaves the old handle in place.
  EXPECT_EQ(Call(LDI_OP_RE_OPEN_COM), LDI_FAILED);
  EXPECT_EQ(CapturedLog(), (Log{kOpenFailed, kPortHeld, {32, "LDIYY> ReOpenCom() exited 2"}}));
  EXPECT_EQ(workspace.portHandle, handle);
  // Still usable: WarmStart empties it through the old handle.
  DeviceNamed("COM1").input = "x";
  fake::ClearCalls();
  EXPECT_EQ(Call(LDI_OP_WARM_START), LDI_OK);
  EXPECT_TRUE(DeviceNamed("COM1").input.empty());
  // Every call succeeded, so the kept handle still names the open port.
  for (const fake::Call& call : fake::Calls()) EXPECT_TRUE(call.ok) << fake::OpName(call.op);
}

TEST_F(ReOpenCom, AfterCloseOpensWithTheStoredDescription) {
  const LdiLineParams line{2400, 8, 0, 0};
  OpenCom1(12, line);
  ASSERT_EQ(Call(LDI_OP_CLOSE_COM), LDI_OK);
  // Changing the device's rate while it is closed shows the reopen sets the stored line again
  // rather than keeping the device's.
  DeviceNamed("COM1").state.baudRate = 110;
  EXPECT_EQ(Call(LDI_OP_RE_OPEN_COM), LDI_OK);
  const CommHandle handle = DeviceNamed("COM1").handle;
  EXPECT_EQ(CapturedLog(), (Log{{8, OpenedLine(handle)}, {8, "LDIYY> ReOpenCom() exited 0"}}));
  EXPECT_EQ(workspace.portHandle, handle);
  ExpectLine("COM1", line);
  // 12 x 10 = 120 ms, from the reply time-out OpenCom1 stored.
  EXPECT_EQ(ReadConstant("COM1"), 120u);
}

// The workspace has no room for the trace switch: ColdStart, ReOpenCom and
// ChangeLdiParams each read it from the instance's file when they open, silently.
TEST_F(ReOpenCom, EachOpenTakesTheTraceSwitchFromTheInstancesFile) {
  // Sends a write frame and looks for its trace line; true only when tracing is on for the current
  // open.
  const auto traced = [&] {
    ClearLog();
    EXPECT_EQ(Send("N01TA*", 6, workspace.portHandle, 0, FrameKind::kWrite), SEND_OK);
    for (const std::string& text : LogTexts()) {
      if (text == "LDIYY> Trace sent \"N01TA*\"") return true;
    }
    return false;
  };
  TempCurrentDirectory::Write("TCUDV03.INT", "TRACE = 1\n");
  OpenCom1();
  EXPECT_TRUE(traced());

  // The file changes before the reopen, so the switch read then is 0 though the first open saw 1.
  TempCurrentDirectory::Write("TCUDV03.INT", "TRACE = 0\n");
  ASSERT_EQ(Call(LDI_OP_CLOSE_COM), LDI_OK);
  ClearLog();
  EXPECT_EQ(Call(LDI_OP_RE_OPEN_COM), LDI_OK);
  EXPECT_EQ(CapturedLog(),
            (Log{{8, OpenedLine(workspace.portHandle)}, {8, "LDIYY> ReOpenCom() exited 0"}}));
  EXPECT_FALSE(traced());

  // ChangeLdiParams to COM2 opens again and picks the switch up from the file.
  TempCurrentDirectory::Write("TCUDV03.INT", "TRACE = 1\n");
  LdiPortParams params = PortParams("COM2");
  EXPECT_EQ(Call(LDI_OP_CHANGE_LDI_PARAMS, &params), LDI_OK);
  EXPECT_TRUE(traced());
}

TEST_F(ReOpenCom, AfterColdStartWithoutPortFailsCleanly) {
  RunColdStart(Startup("COM1", 0));
  // The stored name is empty after a ColdStart without port, so the open fails as for a missing
  // port and COM1 stays closed.
  EXPECT_EQ(Call(LDI_OP_RE_OPEN_COM), LDI_FAILED);
  EXPECT_EQ(CapturedLog(), (Log{kOpenFailed, kNoSuchPort, {32, "LDIYY> ReOpenCom() exited 2"}}));
  EXPECT_EQ(workspace.portHandle, 0u);
  EXPECT_FALSE(DeviceNamed("COM1").open);
}

using ChangeLdiParams = LifecycleTest;

TEST_F(ChangeLdiParams, SameNameAfterCloseReopensWithTheStoredSettings) {
  const LdiLineParams line{19200, 8, 0, 0};
  OpenCom1(12, line);
  ASSERT_EQ(Call(LDI_OP_CLOSE_COM), LDI_OK);
  DeviceNamed("COM1").state.baudRate = 110;
  // 0xFFFFFFFF reads as -1 and keeps 12; baud 0 keeps the stored line, as the table in the next
  // test shows, so the reopen uses both.
  LdiPortParams params = PortParams("COM1", 0xFFFFFFFFu, {0, 5, 1, 3});
  EXPECT_EQ(Call(LDI_OP_CHANGE_LDI_PARAMS, &params), LDI_OK);
  const CommHandle handle = DeviceNamed("COM1").handle;
  // Keeping the time-out for -1 is no replacement, so only the open is logged.
  EXPECT_EQ(CapturedLog(), (Log{{8, OpenedLine(handle)}}));
  EXPECT_EQ(workspace.portHandle, handle);
  EXPECT_EQ(workspace.replyTimeout, 12);
  ExpectLineParams(workspace.lineParams, line);
  ExpectLine("COM1", line);
  EXPECT_EQ(ReadConstant("COM1"), 120u);
}

TEST_F(ChangeLdiParams, TimeoutAndLineParametersTakeEffectOrAreKept) {
  const LdiLineParams old{9600, 7, 0, 2};
  const LdiLineParams fresh{4800, 8, 2, 1};
  // The field is read signed, as ColdStart reads its own: 0 and -1 keep the
  // time-out, anything else of 0 or less becomes 4.
  struct {
    // Unsigned in the record: 0xFFFFFFFE is read as -2 and becomes 4, and 0x80000000 as
    // -2147483648.
    uint32_t replyTimeout;
    LdiLineParams lineParams;
    int32_t expectedTimeout;
    LdiLineParams expectedLine;
    const char* replaced;  // the log line, when the value was replaced
  } cases[] = {
      {0, {0, 8, 2, 1}, 12, old, nullptr},
      {0xFFFFFFFFu, fresh, 12, fresh, nullptr},
      {25, {0, 8, 2, 1}, 25, old, nullptr},
      {25, fresh, 25, fresh, nullptr},
      {6000, fresh, 6000, fresh, nullptr},
      {6001, fresh, 6000, fresh, "LDIYY> ChangeLdiParams() reply time-out 6001 replaced by 6000"},
      {0xFFFFFFFEu, fresh, 4, fresh, "LDIYY> ChangeLdiParams() reply time-out -2 replaced by 4"},
      {0x80000000u, fresh, 4, fresh,
       "LDIYY> ChangeLdiParams() reply time-out -2147483648 replaced by 4"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE("time-out " + std::to_string(c.replyTimeout) + ", baud " +
                 std::to_string(c.lineParams.baudRate));
    // Each case opens COM1 with 12 and the old line, then closes it, so ChangeLdiParams reopens
    // the same name.
    SetUp();
    OpenCom1(12, old);
    ASSERT_EQ(Call(LDI_OP_CLOSE_COM), LDI_OK);
    LdiPortParams params = PortParams("COM1", c.replyTimeout, c.lineParams);
    EXPECT_EQ(Call(LDI_OP_CHANGE_LDI_PARAMS, &params), LDI_OK);
    EXPECT_EQ(workspace.replyTimeout, c.expectedTimeout);
    ExpectLineParams(workspace.lineParams, c.expectedLine);
    ExpectLine("COM1", c.expectedLine);
    EXPECT_EQ(workspace.portSettings, 0x0303);
    EXPECT_EQ(ReadConstant("COM1"), static_cast<uint32_t>(c.expectedTimeout) * 10);
    // The first log line is the replacement when there is one, otherwise the open line.
    const std::string first = c.replaced ? c.replaced : OpenedLine(workspace.portHandle);
    ASSERT_FALSE(CapturedLog().empty());
    EXPECT_EQ(CapturedLog().front().second, first);
  }
}

// Only a workspace that never saw ColdStart holds time-out 0: its port still gets a bounded one.
TEST_F(ReOpenCom, WithAWorkspaceTimeoutOfZeroStillBoundsReads) {
  OpenCom1();
  ASSERT_EQ(Call(LDI_OP_CLOSE_COM), LDI_OK);
  // Zero is a value ColdStart never stores; the open still uses 4, giving 40 ms.
  workspace.replyTimeout = 0;
  EXPECT_EQ(Call(LDI_OP_RE_OPEN_COM), LDI_OK);
  EXPECT_EQ(ReadConstant("COM1"), 40u);
}

TEST_F(ChangeLdiParams, SameNameWhileOpenFailsAndKeepsTheOldLine) {
  const LdiLineParams old{9600, 7, 0, 2};
  const LdiLineParams fresh{4800, 8, 0, 0};
  const CommHandle handle = OpenCom1(4, old);
  LdiPortParams params = PortParams("COM1", 0, fresh);
  // With the same name still open, the open is tried without closing first, the held port refuses,
  // and nothing is closed.
  EXPECT_EQ(Call(LDI_OP_CHANGE_LDI_PARAMS, &params), LDI_FAILED);
  EXPECT_EQ(
      CapturedLog(),
      (Log{kOpenFailed, kPortHeld, {8, "LDIYY> ChangeLdiParams() open new COM port failed"}}));
  EXPECT_TRUE(fake::CallsOf(Op::Close).empty());
  EXPECT_EQ(workspace.portHandle, handle);
  ExpectLine("COM1", old);
  // The new line parameters wait in the workspace for the next open.
  ASSERT_EQ(Call(LDI_OP_CLOSE_COM), LDI_OK);
  ASSERT_EQ(Call(LDI_OP_RE_OPEN_COM), LDI_OK);
  ExpectLine("COM1", fresh);
}

TEST_F(ChangeLdiParams, AnotherNameClosesTheOldPortFirst) {
  const CommHandle old = OpenCom1(4);
  LdiPortParams params = PortParams("COM2", 30);
  EXPECT_EQ(Call(LDI_OP_CHANGE_LDI_PARAMS, &params), LDI_OK);
  const CommHandle handle = DeviceNamed("COM2").handle;
  EXPECT_EQ(CapturedLog(), (Log{{8, OpenedLine(handle)}}));
  // The old port closes before the new one opens: Close is the first recorded call and carries the
  // old handle.
  EXPECT_EQ(fake::Trace().front(), "Close");
  EXPECT_EQ(fake::Calls().front().handle, old);
  EXPECT_FALSE(DeviceNamed("COM1").open);
  EXPECT_TRUE(DeviceNamed("COM2").open);
  EXPECT_EQ(workspace.portHandle, handle);
  EXPECT_STREQ(workspace.portName, "COM2");
  // 30 x 10 = 300 ms.
  EXPECT_EQ(ReadConstant("COM2"), 300u);
}

TEST_F(ChangeLdiParams, NamesDifferInCase) {
  fake::AddDevice("com1");
  OpenCom1();
  // Lowercase com1 counts as another name, so COM1 is closed and com1 opens.
  LdiPortParams params = PortParams("com1");
  EXPECT_EQ(Call(LDI_OP_CHANGE_LDI_PARAMS, &params), LDI_OK);
  EXPECT_FALSE(DeviceNamed("COM1").open);
  EXPECT_TRUE(DeviceNamed("com1").open);
}

TEST_F(ChangeLdiParams, RefusedCloseOfTheOldPortDoesNotStopTheMove) {
  OpenCom1();
  fake::FailNext(Op::Close);
  LdiPortParams params = PortParams("COM2");
  EXPECT_EQ(Call(LDI_OP_CHANGE_LDI_PARAMS, &params), LDI_OK);
  const CommHandle handle = DeviceNamed("COM2").handle;
  // The refused close is logged as CloseCom logs it, then COM2 opens and the result is still
  // LDI_OK.
  EXPECT_EQ(CapturedLog(),
            (Log{{8, "LDIYY> CloseCom() exited 2"}, kCloseFailedCause, {8, OpenedLine(handle)}}));
  EXPECT_EQ(workspace.portHandle, handle);
}

TEST_F(ChangeLdiParams, PortThatDoesNotOpenLeavesTheNewSettingsStored) {
  RunColdStart(Startup("COM1", 0, 4));
  LdiPortParams params = PortParams("COM7", 20, {1200, 8, 0, 0});
  // The new name, time-out 20 and line are stored though the open fails.
  EXPECT_EQ(Call(LDI_OP_CHANGE_LDI_PARAMS, &params), LDI_FAILED);
  EXPECT_EQ(
      CapturedLog(),
      (Log{kOpenFailed, kNoSuchPort, {8, "LDIYY> ChangeLdiParams() open new COM port failed"}}));
  EXPECT_EQ(workspace.portHandle, 0u);
  EXPECT_STREQ(workspace.portName, "COM7");
  EXPECT_EQ(workspace.replyTimeout, 20);
  ExpectLineParams(workspace.lineParams, {1200, 8, 0, 0});
}

TEST_F(ChangeLdiParams, AfterColdStartWithoutPortOpensWithTheSettingsWord) {
  DeviceNamed("COM2").state.fDtrControl = DTR_CONTROL_DISABLE;
  DeviceNamed("COM2").state.fRtsControl = RTS_CONTROL_DISABLE;
  RunColdStart(Startup("COM1", 0, 4));
  // This open uses kDefined and the settings word 0x0303 stored by the ColdStart without port,
  // which enable DTR and RTS.
  LdiPortParams params = PortParams("COM2");
  EXPECT_EQ(Call(LDI_OP_CHANGE_LDI_PARAMS, &params), LDI_OK);
  ExpectLine("COM2", kDefined);
  EXPECT_EQ(DeviceNamed("COM2").state.fDtrControl, DTR_CONTROL_ENABLE);
  EXPECT_EQ(DeviceNamed("COM2").state.fRtsControl, RTS_CONTROL_ENABLE);
  EXPECT_EQ(ReadConstant("COM2"), 40u);
}

TEST_F(ChangeLdiParams, PortNameWithoutNulIsStoredEmptyAndOpensNothing) {
  fake::AddDevice("COM2COM2COM");
  OpenCom1();
  LdiPortParams params = PortParams("COM2COM2COM2");
  // Another name, so COM1 is closed first; the twelve-character name is then stored empty, and no
  // port is left open.
  EXPECT_EQ(Call(LDI_OP_CHANGE_LDI_PARAMS, &params), LDI_FAILED);
  EXPECT_EQ(
      CapturedLog(),
      (Log{kOpenFailed, kNoSuchPort, {8, "LDIYY> ChangeLdiParams() open new COM port failed"}}));
  EXPECT_TRUE(NameIsEmpty(workspace));
  EXPECT_FALSE(DeviceNamed("COM1").open);  // another name: the old port was closed
  EXPECT_FALSE(DeviceNamed("COM2COM2COM").open);
}

TEST_F(LifecycleTest, MissingWorkspaceOrRecordIsRefused) {
  RunColdStart(Startup("COM1", 0));
  LdiStartup startup = Startup("COM1");
  LdiPortParams params = PortParams("COM1");
  struct {
    uint32_t operation;
    bool withWorkspace;
    void* record;
  } cases[] = {
      {LDI_OP_COLD_START, false, &startup},      {LDI_OP_COLD_START, true, nullptr},
      {LDI_OP_WARM_START, false, nullptr},       {LDI_OP_CLOSE_COM, false, nullptr},
      {LDI_OP_RE_OPEN_COM, false, nullptr},      {LDI_OP_CHANGE_LDI_PARAMS, false, &params},
      {LDI_OP_CHANGE_LDI_PARAMS, true, nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE("operation " + std::to_string(c.operation));
    // Copied before each call, so the memcmp below proves a refusal writes nothing to the
    // workspace.
    const Workspace before = workspace;
    LdiCall call{};
    // ColdStart and ChangeLdiParams also need their record; each case drops either the workspace
    // or the record.
    call.workspace = c.withWorkspace ? &workspace : nullptr;
    call.operation = c.operation;
    call.record = c.record;
    EXPECT_EQ(LdiMain(&call), LDI_REFUSED);
    EXPECT_TRUE(LogLines().empty());
    EXPECT_TRUE(fake::Calls().empty());
    EXPECT_EQ(std::memcmp(&before, &workspace, sizeof workspace), 0);
  }
}

}  // namespace
}  // namespace tcudv::test
