// A host on a real pseudo-terminal, for the tests that drive the whole driver
// through LdiMain: the driver opens the slave with ColdStart, a scripted
// controller answers on the master side.
#ifndef TCUDVNT_TESTS_PROTOCOL_PTY_HOST_H
#define TCUDVNT_TESTS_PROTOCOL_PTY_HOST_H

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "base/workspace.h"
#include "ldi.h"
#include "support/driver_instance.h"
#include "support/log_capture.h"
#include "support/pty_controller.h"

namespace tcudv::test {

using Texts = std::vector<std::string>;

class PtyHost : public testing::Test {
 protected:
  void TearDown() override { Call(LDI_OP_CLOSE_COM, nullptr); }

  // ColdStart on the pseudo-terminal, the reply time-out in units of 10 ms;
  // the log starts empty after it.
  void Open(int32_t replyTimeout) {
    ASSERT_TRUE(controller_.ok()) << "no pseudo-terminal";
    ASSERT_LT(controller_.PortName().size(), kPortNameSize);
    ASSERT_EQ(driver_.ColdStart(controller_.PortName(), replyTimeout), 0);
    ASSERT_NE(ws_.portHandle, 0u);
    ClearLog();
  }

  int32_t Call(uint32_t operation, void* record) { return driver_.Call(operation, record); }

  // A gate as the host makes it: parsed first, the results kept.
  LdiGateIo Gate(const char* address, int32_t kind, void* cell) {
    LdiGateAddress parsed{};
    parsed.address = address;
    parsed.kind = kind;
    EXPECT_EQ(Call(LDI_OP_SINGLE_ADDRESS_PARSER, &parsed), 0) << address;
    LdiGateIo io{};
    io.label = address;
    io.node = parsed.node;
    io.type = parsed.type;
    io.param = parsed.param;
    io.bit = parsed.bit;
    io.value = cell;
    return io;
  }

  int32_t Read(LdiGateIo& io) { return Call(LDI_OP_SINGLE_READ, &io); }
  int32_t Write(LdiGateIo& io) { return Call(LDI_OP_SINGLE_WRITE, &io); }

  // For a failure's message: the driver's log, then what crossed the line and when.
  std::string Record();

  PtyController controller_;
  DriverInstance driver_{{}, 4711};  // no initialisation file of that number
  Workspace& ws_ = driver_.workspace;
};

// The log without Send's RTS lines: a pseudo-terminal has no modem lines, so
// every frame logs that RTS could not be switched.
inline Texts TransactionLog() {
  Texts texts;
  for (const std::string& text : LogTexts()) {
    if (text != "LDIYY> Send() EscapeCommFunction() failed") texts.push_back(text);
  }
  return texts;
}

inline float FloatOf(const uint8_t (&cell)[4]) {
  float value = 0;
  std::memcpy(&value, cell, sizeof value);
  return value;
}

inline uint16_t WordOf(const uint8_t (&cell)[4]) {
  return static_cast<uint16_t>(cell[2] | cell[3] << 8);
}

inline std::string PtyHost::Record() {
  std::string record = "driver log:\n";
  for (const std::string& text : TransactionLog()) record += "  " + text + "\n";
  return record + "controller:\n" + controller_.Transcript();
}

}  // namespace tcudv::test

#endif
