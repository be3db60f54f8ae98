/*
 * Drives two driver instances over real pseudo-terminals to check that a port opened by one
 * instance is held against the other until it is closed or moved elsewhere. Each test cold-starts
 * instance a on a pty path, reads the line settings back through the test's own slave descriptor,
 * and then has instance b try the same paths. SetUp skips a test when a pty path is too long for
 * the driver's port name. TearDown closes both instances so that no pty stays held by a driver
 * handle.
 */
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <cstring>
#include <string>

#include "base/workspace.h"
#include "ldi.h"
#include "support/driver_instance.h"
#include "support/log_capture.h"
#include "support/pty.h"
#include "support/temp_directory.h"

namespace tcudv::test {
namespace {

// One instance of the driver, and moving it to another port.
struct Instance : DriverInstance {
  int32_t MoveTo(const std::string& port, LdiLineParams line) {
    // A reply timeout of 0 goes with the new port and line settings.
    LdiPortParams params = PortParamsFor(port, 0, line);
    return Call(LDI_OP_CHANGE_LDI_PARAMS, &params);
  }
};

// Only a whole captured line equal to the text counts, not a part of one.
bool LogHas(const std::string& text) {
  for (const std::string& line : LogTexts()) {
    if (line == text) return true;
  }
  return false;
}

class LifecyclePty : public ::testing::Test {
 protected:
  void SetUp() override {
    for (const Pty* pty : {&first, &second}) {
      ASSERT_TRUE(pty->ok());
      // The path must be shorter than kPortNameSize, or the driver could not take it as a port
      // name.
      if (pty->path().size() >= kPortNameSize)
        GTEST_SKIP() << pty->path() << " does not fit the name";
    }
    ClearLog();
  }
  void TearDown() override {
    // Both closes run even when an instance holds no port; their results are not checked.
    a.Call(LDI_OP_CLOSE_COM);
    b.Call(LDI_OP_CLOSE_COM);
  }

  // The line as the driver configured it, seen from the test's own descriptor.
  // A pseudo-terminal keeps the speed but forces 8 data bits without parity.
  static void ExpectLine(const Pty& pty, speed_t speed) {
    termios t{};
    ASSERT_EQ(tcgetattr(pty.slave(), &t), 0);
    EXPECT_EQ(cfgetospeed(&t), speed) << pty.path();
    EXPECT_EQ(t.c_lflag & ICANON, 0u) << pty.path();
  }

  TempCurrentDirectory directory;
  Pty first{Pty::Slave::kHeld};
  Pty second{Pty::Slave::kHeld};
  Instance a{{{}, 1}};
  Instance b{{{}, 2}};
};

TEST_F(LifecyclePty, ColdStartHoldsThePortUntilCloseCom) {
  ASSERT_EQ(a.ColdStart(first.path()), LDI_OK);
  ASSERT_NE(a.workspace.portHandle, 0u);
  EXPECT_TRUE(
      LogHas("LDIYY> OpenCom() exited OK, file handle " + std::to_string(a.workspace.portHandle)));
  // The driver set 9600 baud on the first pty.
  ExpectLine(first, B9600);

  ClearLog();
  // The first pty is already open through a, so b's open fails and its handle stays 0.
  EXPECT_EQ(b.ColdStart(first.path()), LDI_FAILED);
  EXPECT_TRUE(LogHas("LDIYY> OpenCom() open COM port failed"));
  EXPECT_TRUE(LogHas("LDIYY> ColdStart() error opening COM port"));
  EXPECT_EQ(b.workspace.portHandle, 0u);

  EXPECT_EQ(a.Call(LDI_OP_CLOSE_COM), LDI_OK);
  EXPECT_EQ(a.workspace.portHandle, 0u);
  // b reopens the path it was given in its failed ColdStart, which a has just freed.
  EXPECT_EQ(b.Call(LDI_OP_RE_OPEN_COM), LDI_OK);
  EXPECT_NE(b.workspace.portHandle, 0u);
}

TEST_F(LifecyclePty, ChangeLdiParamsMovesAnInstanceToAnotherPort) {
  ASSERT_EQ(a.ColdStart(first.path()), LDI_OK);
  ClearLog();
  EXPECT_EQ(a.MoveTo(second.path(), {19200, 8, 0, 0}), LDI_OK);
  // The only line logged for the move is the open of the new port, and it shows a's new handle.
  EXPECT_EQ(LogTexts(), (std::vector<std::string>{"LDIYY> OpenCom() exited OK, file handle " +
                                                  std::to_string(a.workspace.portHandle)}));
  ExpectLine(second, B19200);
  // The instance's handle now reads the second port: WarmStart empties its input.
  ASSERT_EQ(write(second.master(), "stale\r\n", 7), 7);
  pollfd waiting{second.slave(), POLLIN, 0};
  // Waiting until the slave reports input makes sure the stale bytes are queued before WarmStart
  // runs.
  ASSERT_EQ(poll(&waiting, 1, 2000), 1);
  EXPECT_EQ(a.Call(LDI_OP_WARM_START), LDI_OK);
  int left = -1;
  // FIONREAD reports 0 only if WarmStart discarded everything that was waiting.
  ASSERT_EQ(ioctl(second.slave(), FIONREAD, &left), 0);
  EXPECT_EQ(left, 0);

  // The first port was freed, the second is held.
  EXPECT_EQ(b.ColdStart(first.path()), LDI_OK);
  // a now holds the second pty, so b's move fails, and b is left with no port at all, not the one
  // it had.
  EXPECT_EQ(b.MoveTo(second.path(), {0, 0, 0, 0}), LDI_FAILED);
  EXPECT_EQ(b.workspace.portHandle, 0u);
  EXPECT_NE(a.workspace.portHandle, 0u);
}

}  // namespace
}  // namespace tcudv::test
