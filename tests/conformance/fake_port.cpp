// The conformance suite against the tests' fake comm layer.
#include <string>

#include "comm_conformance.h"
#include "fake/fake_comm.h"

namespace tcudv::test {
namespace {

// Constructed afresh for each test: the fake is reset and COM1 is its only device, so no write or
// open from an earlier test remains.
struct FakePort {
  FakePort() {
    fake::Reset();
    fake::AddDevice("COM1");
  }
  bool Ready() const { return true; }
  std::string Name() const { return "COM1"; }
  void Arrive(CommHandle, const std::string& bytes) { fake::DeviceNamed("COM1").input += bytes; }
  // Ignores the count and joins every recorded write.
  std::string Sent(size_t) const {
    std::string sent;
    for (const std::string& write : fake::Writes()) sent += write;
    return sent;
  }
};

INSTANTIATE_TYPED_TEST_SUITE_P(Fake, CommConformance, FakePort);

}  // namespace
}  // namespace tcudv::test
