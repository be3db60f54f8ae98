// The conformance suite against the POSIX comm layer on a pseudo-terminal,
// the test on its master side as the device.
#include <chrono>
#include <string>
#include <thread>

#include "comm_conformance.h"
#include "support/pty.h"

namespace tcudv::test {
namespace {

struct PtyPort {
  bool Ready() const { return pty.ok(); }
  std::string Name() const { return pty.name(); }
  // Returns once the layer counts the bytes as waiting, or after 2 s.
  void Arrive(CommHandle handle, const std::string& bytes) {
    QueueCounts counts{};
    CommClearError(handle, &counts);
    const uint32_t expected = counts.cbInQue + static_cast<uint32_t>(bytes.size());
    pty.Put(bytes);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(2);
    while (CommClearError(handle, &counts) && counts.cbInQue < expected &&
           std::chrono::steady_clock::now() < deadline) {
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
  }
  std::string Sent(size_t count) const { return pty.Take(count); }

  Pty pty;
};

INSTANTIATE_TYPED_TEST_SUITE_P(Posix, CommConformance, PtyPort);

}  // namespace
}  // namespace tcudv::test
