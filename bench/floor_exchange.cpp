// The floor of a read transaction: the driver's own read frame of 01SET to a
// second tcudv-sim on a pseudo-terminal of its own, with only the calls our
// line's rules cannot avoid: one write of the frame, one output-queue query,
// the 1 ms and the 15 ms sleep (made as the driver makes them), and one read
// of the whole reply (a poll first only when it is not all there yet).
#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>

#include "bench_line.h"
#include "exchange.h"
#include "support/sim_process.h"

namespace tcudv::bench {
namespace {

constexpr char kLink[] = "./floor";
// Far beyond the reply time-out: on a busy machine the simulator may answer
// late, and the floor measures, it does not judge the line.
constexpr int kReplyBoundMs = 1000;

// As the driver sleeps: until a wake-up time on the monotonic clock.
void Sleep(long milliseconds) {
  timespec wake{};
  clock_gettime(CLOCK_MONOTONIC, &wake);
  wake.tv_nsec += milliseconds * 1000000L;
  if (wake.tv_nsec >= 1000000000L) {
    wake.tv_sec += 1;
    wake.tv_nsec -= 1000000000L;
  }
  while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &wake, nullptr) == EINTR) {
  }
}

class FloorExchange : public Exchange {
 public:
  ~FloorExchange() override {
    if (fd_ >= 0) close(fd_);
  }

  bool Start(const std::string& frame, const std::string& reply, std::string& error) {
    frame_ = frame;
    reply_ = reply;
    if (!simulator_.Start(TCUDV_SIM_PATH,
                          {"--pty", "--link", kLink, "--nodes", "1", "--drift", "0"}, error,
                          "floor-sim.log")) {
      return false;
    }
    fd_ = open(kLink, O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    termios t{};
    if (fd_ < 0 || tcgetattr(fd_, &t) != 0) {
      error = "cannot open the floor's pseudo-terminal";
      return false;
    }
    cfmakeraw(&t);
    cfsetispeed(&t, B9600);
    cfsetospeed(&t, B9600);
    if (tcsetattr(fd_, TCSANOW, &t) != 0) {
      error = "cannot set the floor's pseudo-terminal raw";
      return false;
    }
    if (!Once()) {
      error = "the floor's exchange did not get the driver's reply " + reply_ + ", but " +
              std::string(got_, gotLength_);
      return false;
    }
    return true;
  }

  bool Once() override {
    if (write(fd_, frame_.data(), frame_.size()) != static_cast<ssize_t>(frame_.size())) {
      return false;
    }
    int queued = 0;
    if (ioctl(fd_, TIOCOUTQ, &queued) != 0) return false;
    Sleep(1);
    Sleep(15);
    gotLength_ = 0;
    timespec start{};
    clock_gettime(CLOCK_MONOTONIC, &start);
    for (;;) {
      const ssize_t n = read(fd_, got_ + gotLength_, sizeof got_ - gotLength_);
      if (n > 0) gotLength_ += static_cast<size_t>(n);
      if (gotLength_ >= 2 && std::memcmp(got_ + gotLength_ - 2, "\r\n", 2) == 0) break;
      if (n < 0 && errno != EAGAIN) return false;
      if (gotLength_ == sizeof got_) return false;
      timespec now{};
      clock_gettime(CLOCK_MONOTONIC, &now);
      const long spentMs =
          (now.tv_sec - start.tv_sec) * 1000L + (now.tv_nsec - start.tv_nsec) / 1000000L;
      if (spentMs >= kReplyBoundMs) return false;
      pollfd p{fd_, POLLIN, 0};
      if (poll(&p, 1, static_cast<int>(kReplyBoundMs - spentMs)) < 0 && errno != EINTR) {
        return false;
      }
    }
    return reply_.compare(0, std::string::npos, got_, gotLength_) == 0;
  }

 private:
  test::SimProcess simulator_;
  int fd_ = -1;
  std::string frame_;
  std::string reply_;
  char got_[64];
  size_t gotLength_ = 0;
};

}  // namespace

Exchange* StartFloorExchange(std::string& error) {
  // The frame and the reply are the driver's: from one read of the driver just before.
  Exchange* driverRead = GetExchange("read", error);
  BenchLine* line = BenchLine::Get(error);
  if (driverRead == nullptr || line == nullptr || !driverRead->Once()) {
    if (error.empty()) error = "the driver's read failed";
    return nullptr;
  }
  auto* floor = new FloorExchange;
  if (!floor->Start(line->LastFrame(), line->LastReply(), error)) {
    delete floor;
    return nullptr;
  }
  return floor;
}

}  // namespace tcudv::bench
