/*
 * Opens a pseudo-terminal pair with openpty and keeps the master for the test, keeping or closing
 * the slave descriptor as asked. Put writes to the master so the bytes reach the slave's input,
 * and Take reads the slave's output back until enough bytes have come or the wait ends.
 */
#include "support/pty.h"

#include <poll.h>
#include <pty.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>

namespace tcudv::test {

Pty::Pty(Slave slave) {
  char path[128] = {};
  int slaveFd = -1;
  // On failure master_ is -1 and path_ stays empty, so ok() is false.
  if (openpty(&master_, &slaveFd, path, nullptr, nullptr) != 0) {
    master_ = -1;
    return;
  }
  path_ = path;
  if (slave == Slave::kClosed) {
    close(slaveFd);
    return;
  }
  slave_ = slaveFd;
}

Pty::~Pty() {
  if (slave_ >= 0) close(slave_);
  if (master_ >= 0) close(master_);
}

void Pty::Put(const std::string& bytes) const {
  size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = write(master_, bytes.data() + done, bytes.size() - done);
    // A failed or zero-byte write ends the loop and drops the rest.
    if (n <= 0) return;
    done += static_cast<size_t>(n);
  }
}

std::string Pty::Take(size_t count, int waitMs) const {
  using Clock = std::chrono::steady_clock;
  std::string got;
  const auto deadline = Clock::now() + std::chrono::milliseconds(waitMs);
  while (got.size() < count && Clock::now() < deadline) {
    pollfd p{master_, POLLIN, 0};
    if (poll(&p, 1, 20) <= 0) continue;
    char buffer[4096];
    // Reads at most what is still missing, so a later Take sees any extra bytes.
    const ssize_t n = read(master_, buffer, std::min(sizeof buffer, count - got.size()));
    if (n > 0) got.append(buffer, static_cast<size_t>(n));
  }
  return got;
}

}  // namespace tcudv::test
