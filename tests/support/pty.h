// One pseudo-terminal: the master side for the test, the slave for the code
// under test, which opens it by name.
#ifndef TCUDVNT_TESTS_SUPPORT_PTY_H
#define TCUDVNT_TESTS_SUPPORT_PTY_H

#include <cstddef>
#include <string>

namespace tcudv::test {

class Pty {
 public:
  // kHeld keeps a slave descriptor open, so the line stays up while the code
  // under test has the port closed. Either way the slave's termios is left as
  // the system made it (cooked), for the code under test to configure.
  enum class Slave { kClosed, kHeld };

  explicit Pty(Slave slave = Slave::kClosed);
  ~Pty();
  Pty(const Pty&) = delete;
  Pty& operator=(const Pty&) = delete;

  bool ok() const { return master_ >= 0 && path_.rfind("/dev/", 0) == 0; }
  // "/dev/pts/N", and "pts/N" as a start-up record names the port.
  const std::string& path() const { return path_; }
  std::string name() const { return ok() ? path_.substr(5) : std::string(); }
  int master() const { return master_; }
  // The held slave descriptor, -1 with Slave::kClosed.
  int slave() const { return slave_; }

  // Puts bytes into the slave's input, all of them unless the line is down.
  void Put(const std::string& bytes) const;
  // What the slave's side wrote, as far as it comes within the wait.
  std::string Take(size_t count, int waitMs = 1000) const;

 private:
  int master_ = -1;
  int slave_ = -1;
  std::string path_;
};

}  // namespace tcudv::test

#endif
