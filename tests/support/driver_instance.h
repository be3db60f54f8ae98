// One instance of the driver as a host holds it: a workspace, an instance
// number and the calls through LdiMain. Header only: LdiMain comes from
// whichever driver the test links (the real comm layer or the fake).
#ifndef TCUDVNT_TESTS_SUPPORT_DRIVER_INSTANCE_H
#define TCUDVNT_TESTS_SUPPORT_DRIVER_INSTANCE_H

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>

#include "base/parameter_table.h"
#include "base/workspace.h"
#include "ldi.h"

namespace tcudv::test {

inline constexpr LdiLineParams kTestLine{9600, 7, 0, 2};

// Up to the field's size of the name; a name that fills it has no NUL.
inline void PutPortName(char (&field)[kPortNameSize], const std::string& name) {
  std::memset(field, 0, sizeof field);
  std::memcpy(field, name.data(), std::min(name.size(), sizeof field));
}

// A start-up record that opens `port`.
inline LdiStartup StartupFor(const std::string& port, int32_t replyTimeout = 4,
                             LdiLineParams line = kTestLine) {
  LdiStartup startup{};
  PutPortName(startup.portName, port);
  startup.openPort = 1;
  startup.replyTimeout = replyTimeout;
  startup.lineParams = line;
  return startup;
}

// A port-parameters record that moves the instance to `port`; zeros keep the settings.
inline LdiPortParams PortParamsFor(const std::string& port, uint32_t replyTimeout = 0,
                                   LdiLineParams line = {0, 0, 0, 0}) {
  LdiPortParams params{};
  PutPortName(params.portName, port);
  params.replyTimeout = replyTimeout;
  params.lineParams = line;
  return params;
}

// Every node's decimal places as ColdStart sets them before the initialisation file.
inline void FillDefaultResolution(Workspace& workspace) {
  for (auto& row : workspace.resolution) {
    for (uint32_t param = 0; param < kParameterCount; ++param) {
      row[param] = kParameters[param].defaultResolution;
    }
  }
}

// The call record a host passes for one operation; a test may take out a part.
inline LdiCall CallRecord(void* workspace, uint32_t instance, uint32_t operation, void* record) {
  LdiCall call{};
  call.workspace = workspace;
  call.operation = operation;
  call.instance = instance;
  call.record = record;
  return call;
}

// One operation on the workspace, as a host calls it.
inline int32_t CallLdi(Workspace& workspace, uint32_t instance, uint32_t operation, void* record) {
  LdiCall call = CallRecord(&workspace, instance, operation, record);
  return LdiMain(&call);
}

struct DriverInstance {
  Workspace workspace{};
  uint32_t number = 0;

  int32_t Call(uint32_t operation, void* record = nullptr) {
    return CallLdi(workspace, number, operation, record);
  }
  int32_t ColdStart(const std::string& port, int32_t replyTimeout = 4,
                    LdiLineParams line = kTestLine) {
    LdiStartup startup = StartupFor(port, replyTimeout, line);
    return Call(LDI_OP_COLD_START, &startup);
  }
};

}  // namespace tcudv::test

#endif
