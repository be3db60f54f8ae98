/*
 * Runs the serving loop on an open port. A single ppoll waits for input or for the earliest
 * pending reply, and the stop signals are unblocked only during that wait. Each read is echoed
 * when asked, cut into items by the FrameParser, and each frame goes to the Simulator and is
 * recorded in the event log and traffic log. Any reply or stray line is queued in a multimap keyed
 * by its due time. The state file is rewritten after each read, and after every wake the replies
 * that are due are written out, earliest first.
 */
#include "sim/line/server.h"

#include <poll.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstring>
#include <map>
#include <vector>

#include "sim/cli/options.h"
#include "sim/records/byte_escape.h"
#include "sim/records/state_file.h"

namespace tcudv::sim {
namespace {

// Set by the handler to the signal's number. Any nonzero value ends Run's loop, and the value
// names the signal in the closing log line.
volatile std::sig_atomic_t stopSignal = 0;

void OnStopSignal(int signal) {
  stopSignal = signal;
}

using Clock = std::chrono::steady_clock;

// A reply waiting in pending_. `fault` is what the tx log line reports when the reply is finally
// sent.
struct PendingReply {
  std::string bytes;
  Fault fault;
};

// Builds the traffic-log line for one handled frame. Detail and fault are appended only when
// present, and the delay only for a reply with a positive delay. For example, a reply with delayMs
// 200 ends in " in 200 ms".
std::string ReceivedText(const ReceivedItem& item, const Transaction& t) {
  std::string text = "rx " + QuoteBytes(item.raw) + " " + OutcomeName(t.outcome);
  if (!t.detail.empty()) text += " " + t.detail;
  if (t.fault != Fault::kNone) text += std::string(" fault=") + FaultName(t.fault);
  if (t.outcome == Outcome::kReply && t.delayMs > 0) {
    text += " in " + std::to_string(t.delayMs) + " ms";
  }
  return text;
}

// One serving run: input taken as it comes, replies sent when they are due.
class Loop {
 public:
  // start_ is the zero point for the millisecond times passed to the simulator and the event log.
  explicit Loop(ServeContext& context) : context_(context), start_(Clock::now()) {}

  int Run();

 private:
  int64_t SinceStart(Clock::time_point t) const {
    return std::chrono::duration_cast<std::chrono::milliseconds>(t - start_).count();
  }
  // Until the next reply is due, or no limit when none is waiting.
  timespec* Timeout(timespec& wait) const;
  bool TakeInput();
  bool SendDueReplies();
  void WriteState();
  int Fail(const std::string& what) const;

  ServeContext& context_;
  const Clock::time_point start_;
  FrameParser parser_;
  // A multimap, so two replies may share a due time. begin() is always the earliest due, and
  // entries with equal keys keep the order they were inserted in.
  std::multimap<Clock::time_point, PendingReply> pending_;
  // Reused for each read's items and cleared before each Feed.
  std::vector<ReceivedItem> items_;
  // True while the last state write failed. After a successful write, a later failure is reported
  // again.
  bool stateFailed_ = false;
  std::string failure_;  // why the input failed
};

// Returns null when nothing is pending, so ppoll waits with no limit. Otherwise it returns the
// time left until the earliest due reply, clamped to zero when that reply is overdue, so ppoll
// returns at once. For example, 1.5 s left gives tv_sec 1 and tv_nsec 500000000.
timespec* Loop::Timeout(timespec& wait) const {
  if (pending_.empty()) return nullptr;
  const auto left =
      std::chrono::duration_cast<std::chrono::nanoseconds>(pending_.begin()->first - Clock::now());
  const long long ns = left.count() > 0 ? left.count() : 0;
  wait.tv_sec = static_cast<time_t>(ns / 1'000'000'000);
  wait.tv_nsec = static_cast<long>(ns % 1'000'000'000);
  return &wait;
}

// Gives Run its failure result after naming the port's path and the reason on stderr.
int Loop::Fail(const std::string& what) const {
  std::fprintf(stderr, "tcudv-sim: %s: %s\n", context_.port.path().c_str(), what.c_str());
  return kExitFailure;
}

bool Loop::TakeInput() {
  char buffer[256];
  // Reads at most 256 bytes at a time. EAGAIN and EINTR count as nothing read, zero bytes counts
  // as a hang-up, and any other error text is kept in failure_ for Run's message.
  const ssize_t n = read(context_.port.fd(), buffer, sizeof buffer);
  if (n < 0 && (errno == EAGAIN || errno == EINTR)) return true;
  if (n <= 0) {
    failure_ = n == 0 ? "hang-up" : std::strerror(errno);
    return false;
  }
  // One timestamp serves the whole read. Every item in it gets the same simulation time, and all
  // its replies are scheduled from the moment the bytes were taken.
  const Clock::time_point now = Clock::now();
  if (context_.echo) {
    const std::string echo(buffer, static_cast<size_t>(n));
    context_.port.Write(echo);
    context_.log.Write("echo " + QuoteBytes(echo));
  }
  items_.clear();
  parser_.Feed(std::string_view(buffer, static_cast<size_t>(n)), items_);
  // Flushing after each Feed reports stray bytes at once instead of holding them until the next
  // "N". A partial frame stays in the parser for the next read.
  parser_.FlushNoise(items_);
  for (const ReceivedItem& item : items_) {
    if (item.kind == Received::kNoise) {
      context_.log.Write("noise " + QuoteBytes(item.raw));
      continue;
    }
    const Transaction t = context_.simulator.Handle(item, SinceStart(now));
    context_.events.Record(SinceStart(now), item, t);
    context_.log.Write(ReceivedText(item, t));
    if (!t.reply.empty()) {
      // Beside a stray line, the reply itself is whole and in time.
      const Fault replyFault = t.stray.empty() ? t.fault : Fault::kNone;
      // Due time is the read time plus the transaction's delay. For example, delayMs 500 makes the
      // reply due half a second after `now`.
      pending_.emplace(now + std::chrono::milliseconds(t.delayMs),
                       PendingReply{t.reply, replyFault});
    }
    if (!t.stray.empty()) {
      pending_.emplace(now + std::chrono::milliseconds(t.strayDelayMs),
                       PendingReply{t.stray, t.fault});
    }
  }
  // Written once per read, after every frame in it is handled and before any of its replies can go
  // out, because sending only happens later in Run.
  WriteState();
  return true;
}

void Loop::WriteState() {
  if (context_.stateFile.empty()) return;
  const bool written = WriteStateFile(context_.stateFile, StateText(context_.simulator.nodes()));
  // Said once, so a full disk does not flood stderr; serving goes on.
  if (!written && !stateFailed_) {
    std::fprintf(stderr, "tcudv-sim: cannot write the state file %s\n", context_.stateFile.c_str());
  }
  stateFailed_ = !written;
}

// A failed write ends the loop. A short write is logged with the number of bytes lost and the rest
// is not sent again; for example, 10 of 14 bytes written logs 4 lost.
bool Loop::SendDueReplies() {
  while (!pending_.empty() && pending_.begin()->first <= Clock::now()) {
    // Copied before the erase, which destroys the map's element.
    const PendingReply reply = pending_.begin()->second;
    pending_.erase(pending_.begin());
    const long written = context_.port.Write(reply.bytes);
    if (written < 0) return false;
    std::string text = "tx " + QuoteBytes(reply.bytes);
    if (reply.fault != Fault::kNone) text += std::string(" fault=") + FaultName(reply.fault);
    if (static_cast<size_t>(written) < reply.bytes.size()) {
      text += " (output full: " + std::to_string(reply.bytes.size() - written) + " bytes lost)";
    }
    context_.log.Write(text);
  }
  return true;
}

int Loop::Run() {
  sigset_t waitMask;
  // The wait mask is the current mask minus the three stop signals. HoldStopSignals blocked those
  // signals, so they are delivered only inside ppoll, and no signal can slip in between the
  // stopSignal check and the wait.
  sigprocmask(SIG_SETMASK, nullptr, &waitMask);
  for (const int signal : {SIGINT, SIGTERM, SIGHUP}) sigdelset(&waitMask, signal);
  while (stopSignal == 0) {
    timespec wait{};
    pollfd watch{context_.port.fd(), POLLIN, 0};
    const int ready = ppoll(&watch, 1, Timeout(wait), &waitMask);
    // EINTR from a stop signal is not a failure. The code goes on to send due replies, and then
    // the loop condition ends the run.
    if (ready < 0 && errno != EINTR) return Fail(std::string("poll: ") + std::strerror(errno));
    if (ready > 0 && (watch.revents & POLLIN) != 0) {
      if (!TakeInput()) return Fail("the line is gone: " + failure_);
    } else if (ready > 0 && (watch.revents & (POLLERR | POLLHUP | POLLNVAL)) != 0) {
      return Fail("the line is gone");
    }
    if (!SendDueReplies()) return Fail(std::string("write failed: ") + std::strerror(errno));
  }
  context_.log.Write(std::string("stopped by ") + strsignal(stopSignal));
  return 0;
}

}  // namespace

// Installs OnStopSignal for the three stop signals, then blocks them, so a signal that comes
// before Run stays pending and is taken at the first ppoll. SIGPIPE is ignored so that a write to
// a closed line fails with an error instead of ending the process.
void HoldStopSignals() {
  struct sigaction action {};
  action.sa_handler = OnStopSignal;
  sigemptyset(&action.sa_mask);
  sigset_t stops;
  sigemptyset(&stops);
  for (const int signal : {SIGINT, SIGTERM, SIGHUP}) {
    sigaction(signal, &action, nullptr);
    sigaddset(&stops, signal);
  }
  std::signal(SIGPIPE, SIG_IGN);
  sigprocmask(SIG_BLOCK, &stops, nullptr);
}

int Serve(ServeContext& context) {
  Loop loop(context);
  return loop.Run();
}

}  // namespace tcudv::sim
