// For comparison: libmodbus' RTU master reading one holding register from a
// libmodbus slave over a pseudo-terminal pair. The slave serves the master
// side from a thread of its own; the master opens the terminal side by name.
#include <fcntl.h>
#include <modbus/modbus.h>
#include <stdlib.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <string>
#include <thread>

#include "exchange.h"

namespace tcudv::bench {
namespace {

constexpr int kNode = 1;
constexpr int kRegister = 0;
constexpr uint16_t kValue = 1500;

class ModbusExchange : public Exchange {
 public:
  ~ModbusExchange() override {
    if (master_ != nullptr) {
      modbus_close(master_);
      modbus_free(master_);
    }
    // With no terminal side left open, the slave's next read fails and its thread ends.
    if (heldTerminal_ >= 0) close(heldTerminal_);
    if (server_.joinable()) server_.join();
    if (slave_ != nullptr) modbus_free(slave_);
    if (pseudoTerminal_ >= 0) close(pseudoTerminal_);
    if (registers_ != nullptr) modbus_mapping_free(registers_);
  }

  bool Start(std::string& error) {
    pseudoTerminal_ = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
    char path[128];
    if (pseudoTerminal_ < 0 || grantpt(pseudoTerminal_) != 0 || unlockpt(pseudoTerminal_) != 0 ||
        ptsname_r(pseudoTerminal_, path, sizeof path) != 0) {
      error = "cannot make a pseudo-terminal for libmodbus";
      return false;
    }
    // Raw from the start, and held open so that the master side never sees a hang-up.
    heldTerminal_ = open(path, O_RDWR | O_NOCTTY | O_CLOEXEC);
    termios t{};
    if (heldTerminal_ < 0 || tcgetattr(heldTerminal_, &t) != 0) {
      error = "cannot open the pseudo-terminal for libmodbus";
      return false;
    }
    cfmakeraw(&t);
    tcsetattr(heldTerminal_, TCSANOW, &t);

    registers_ = modbus_mapping_new(0, 0, kRegister + 1, 0);
    slave_ = modbus_new_rtu(path, 9600, 'N', 8, 1);
    master_ = modbus_new_rtu(path, 9600, 'N', 8, 1);
    if (registers_ == nullptr || slave_ == nullptr || master_ == nullptr ||
        modbus_set_slave(slave_, kNode) != 0 || modbus_set_socket(slave_, pseudoTerminal_) != 0 ||
        modbus_set_slave(master_, kNode) != 0) {
      error = "cannot set up libmodbus";
      return false;
    }
    registers_->tab_registers[kRegister] = kValue;
    server_ = std::thread([this] { Serve(); });
    if (modbus_connect(master_) != 0) {
      error = std::string("libmodbus cannot open ") + path + ": " + modbus_strerror(errno);
      return false;
    }
    if (!Once()) {
      error = "libmodbus' read failed";
      return false;
    }
    return true;
  }

  bool Once() override {
    uint16_t value = 0;
    return modbus_read_registers(master_, kRegister, 1, &value) == 1 && value == kValue;
  }

  bool HasRuleWaits() const override { return false; }

 private:
  void Serve() {
    uint8_t request[MODBUS_RTU_MAX_ADU_LENGTH];
    for (;;) {
      const int length = modbus_receive(slave_, request);
      if (length < 0) return;
      if (length > 0) modbus_reply(slave_, request, length, registers_);
    }
  }

  int pseudoTerminal_ = -1;
  int heldTerminal_ = -1;
  modbus_mapping_t* registers_ = nullptr;
  modbus_t* slave_ = nullptr;
  modbus_t* master_ = nullptr;
  std::thread server_;
};

}  // namespace

Exchange* StartModbusExchange(std::string& error) {
  auto* exchange = new ModbusExchange;
  if (!exchange->Start(error)) {
    delete exchange;
    return nullptr;
  }
  return exchange;
}

}  // namespace tcudv::bench
