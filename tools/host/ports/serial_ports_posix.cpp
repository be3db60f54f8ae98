/*
 * Lists serial ports on Linux from a system tree rooted at root: the /dev/serial/by-id links with
 * the device each resolves to, sorted by text, then the ttyUSB, ttyACM and ttyS entries under
 * sys/class/tty that have hardware and a /dev node. Errors go to an error_code, so a missing
 * directory yields no lines rather than an exception.
 */
#include <algorithm>
#include <filesystem>
#include <fstream>

#include "ports/serial_ports.h"

namespace tcudv::host {
namespace {

namespace fs = std::filesystem;

bool StartsWith(const std::string& text, const char* start) {
  return text.rfind(start, 0) == 0;
}

// A ttyS device exists for every UART the kernel could drive; only one whose
// UART type is not 0 (unknown) has hardware behind it.
bool HasDevice(const fs::path& sysTty, const std::string& name) {
  // An entry with neither a driver link under device nor a type file has nothing behind it.
  std::error_code failed;
  if (!fs::exists(sysTty / name / "device" / "driver", failed) &&
      !fs::exists(sysTty / name / "type", failed)) {
    return false;
  }
  if (!StartsWith(name, "ttyS")) return true;
  std::ifstream type(sysTty / name / "type");
  int uart = 0;
  // A type file that cannot be read or holds no number counts as no hardware.
  return static_cast<bool>(type >> uart) && uart != 0;
}

}  // namespace

std::vector<std::string> SerialPorts(const std::string& root) {
  std::vector<std::string> lines;
  std::error_code failed;
  const fs::path base(root);
  const fs::path byId = base / "dev/serial/by-id";
  std::vector<std::string> links;
  for (const auto& entry : fs::directory_iterator(byId, failed)) {
    const fs::path target = fs::weakly_canonical(entry.path(), failed);
    // The target is made relative to root and given a leading slash, so a test tree shows paths as
    // the real system would.
    const std::string shown = "/" + fs::relative(target, base, failed).generic_string();
    links.push_back("/dev/serial/by-id/" + entry.path().filename().string() + " -> " + shown);
  }
  std::sort(links.begin(), links.end());
  lines.insert(lines.end(), links.begin(), links.end());

  const fs::path sysTty = base / "sys/class/tty";
  std::vector<std::string> devices;
  for (const auto& entry : fs::directory_iterator(sysTty, failed)) {
    const std::string name = entry.path().filename().string();
    const bool serial =
        StartsWith(name, "ttyUSB") || StartsWith(name, "ttyACM") || StartsWith(name, "ttyS");
    if (serial && HasDevice(sysTty, name) && fs::exists(base / "dev" / name, failed)) {
      devices.push_back("/dev/" + name);
    }
  }
  // ttyS2 before ttyS10: by length, then by name.
  std::sort(devices.begin(), devices.end(), [](const std::string& a, const std::string& b) {
    return a.size() != b.size() ? a.size() < b.size() : a < b;
  });
  lines.insert(lines.end(), devices.begin(), devices.end());
  return lines;
}

}  // namespace tcudv::host
