// What `tcudv gates` and `tcudv ports` list.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "gates/gate_list.h"
#include "gates/parameter_facts.h"
#include "ports/serial_ports.h"
#include "support/temp_directory.h"

namespace tcudv::host {
namespace {

TEST(GateList, OneLinePerParameterWithWhatItTakes) {
  const std::vector<std::string> lines = GateListLines();
  // One header line plus one line per entry of kParameters, so parameter i sits at index i + 1.
  ASSERT_EQ(lines.size(), kParameterCount + 1);
  EXPECT_EQ(lines[0], "PARAMETER  READ  WRITE   VALUE    DECIMALS  MEANING");
  EXPECT_EQ(lines[1], "TMP        yes   no      float    0         process temperature");
  EXPECT_EQ(lines[15], "RAT        yes   yes     float    3         ratio");
  EXPECT_EQ(lines[17], "CTR        no    1 or 2  command  -         control command, 1 or 2");
  EXPECT_EQ(lines[28], "A2R        no    reset   reset    -         reset of alarm 2");
  // Each row's first three characters must be its parameter's mnemonic, in the order of
  // kParameters.
  for (size_t i = 0; i < kParameterCount; ++i) {
    EXPECT_EQ(lines[i + 1].substr(0, 3), kParameters[i].mnemonic);
  }
}

// A tree as Linux shows it: by-id links, and ttyS devices with and without a UART.
TEST(SerialPorts, LinksWithTheirTargetsThenTheDevicesWithHardware) {
  namespace fs = std::filesystem;
  const fs::path root = test::MakeTempDirectory("ports");
  ASSERT_FALSE(root.empty());
  fs::create_directories(root / "dev/serial/by-id");
  // Every name gets both a node under dev and a driver directory under sys/class/tty, so only the
  // type files and the by-id link tell them apart.
  for (const char* name : {"ttyUSB0", "ttyACM1", "ttyS0", "ttyS1", "ttyS10", "ttyS2", "tty0"}) {
    std::ofstream(root / "dev" / name) << "";
    fs::create_directories(root / "sys/class/tty" / name / "device/driver");
  }
  // Among these, ttyS1 with type 0 is missing from the expected list while type 4 ports stay;
  // tty0, which has no type file, is missing too.
  for (const auto& [name, uart] :
       {std::pair{"ttyS0", "4"}, {"ttyS1", "0"}, {"ttyS2", "4"}, {"ttyS10", "4"}}) {
    std::ofstream(root / "sys/class/tty" / name / "type") << uart << "\n";
  }
  fs::create_symlink("../../ttyUSB0", root / "dev/serial/by-id/usb-FTDI_FT232R_A1-if00-port0");
  // A device the kernel knows but that has no node under /dev is left out.
  fs::create_directories(root / "sys/class/tty/ttyUSB7/device/driver");

  // Expected order: by-id links with their targets, then ttyS ports in numeric order (ttyS2 before
  // ttyS10), then ttyACM, then ttyUSB, all shown as paths from / without the test root.
  EXPECT_EQ(SerialPorts(root.string()),
            (std::vector<std::string>{"/dev/serial/by-id/usb-FTDI_FT232R_A1-if00-port0 -> "
                                      "/dev/ttyUSB0",
                                      "/dev/ttyS0", "/dev/ttyS2", "/dev/ttyS10", "/dev/ttyACM1",
                                      "/dev/ttyUSB0"}));
  fs::remove_all(root);
}

}  // namespace
}  // namespace tcudv::host
