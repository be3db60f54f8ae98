// A controller on the master side of a pseudo-terminal, on a thread of its
// own: it records each frame the driver sends (up to '*') and answers the
// frames its script knows.
#ifndef TCUDVNT_TESTS_SUPPORT_PTY_CONTROLLER_H
#define TCUDVNT_TESTS_SUPPORT_PTY_CONTROLLER_H

#include <atomic>
#include <chrono>
#include <cstddef>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "support/pty.h"

namespace tcudv::test {

class PtyController {
 public:
  // Frame (as "N01TB*") to the bytes sent back; a frame not in the script gets nothing.
  explicit PtyController(std::map<std::string, std::string> answers = {});
  ~PtyController();
  PtyController(const PtyController&) = delete;
  PtyController& operator=(const PtyController&) = delete;

  bool ok() const { return pty_.ok(); }
  // "/dev/pts/N", for the driver to open, and "pts/N", as a start-up record names it.
  const std::string& SlavePath() const { return pty_.path(); }
  std::string PortName() const { return pty_.name(); }

  void Answer(const std::string& frame, const std::string& reply);
  // Every answer from now on comes this many milliseconds after its frame.
  void AnswerLate(int delayMs) { delayMs_ = delayMs; }
  // The answers to this frame come this late instead, wherever it stands.
  void AnswerLate(const std::string& frame, int delayMs);
  // The answer to the n-th frame received (from 1) comes this late instead.
  void AnswerFrameLate(size_t n, int delayMs);
  // Besides its answer, the n-th frame received (from 1) has these bytes come
  // this many milliseconds after it: a stray line, or an answer the script
  // does not give.
  void SendAfterFrame(size_t n, int delayMs, const std::string& bytes);
  // This line comes every `everyMs` milliseconds, unasked, from now until
  // StopBabbling: a line that never goes quiet.
  void Babble(int everyMs, const std::string& line);
  void StopBabbling() { babbleMs_ = 0; }
  // Every frame comes straight back, as from an RS-485 adapter without echo suppression.
  void EchoFrames(bool on) { echo_ = on; }
  // Bytes put into the driver's input now, unasked.
  void SendUnasked(const std::string& bytes) { Put(bytes); }
  // The frames received so far, once at least `count` have come (or 2 s passed).
  std::vector<std::string> Frames(size_t count = 0);
  void ClearFrames();
  // What crossed the line, a row each: ms since the controller began, "in"
  // for a frame received, "out" for bytes sent, the bytes with CR and LF shown.
  std::string Transcript();

 private:
  using Clock = std::chrono::steady_clock;
  using Timed = std::pair<Clock::time_point, std::string>;

  void Serve();
  void Put(const std::string& bytes);
  void Note(const char* direction, const std::string& bytes);
  // Puts bytes whose time has come, and the babble's next line when it is due.
  void PutDue(std::vector<Timed>& late, Clock::time_point& nextBabble);

  // The slave is held: the line stays up while the driver has the port closed.
  Pty pty_{Pty::Slave::kHeld};
  const Clock::time_point start_ = Clock::now();
  std::mutex mutex_;
  std::map<std::string, std::string> answers_;
  std::map<std::string, int> answerDelays_;
  std::vector<std::string> frames_;
  std::vector<std::string> transcript_;
  std::atomic<bool> stop_{false};
  std::atomic<int> delayMs_{0};
  std::atomic<bool> echo_{false};
  std::atomic<int> babbleMs_{0};
  std::string babbleLine_;
  std::map<size_t, int> frameDelays_;
  std::multimap<size_t, std::pair<int, std::string>> afterFrames_;
  std::thread thread_;
};

}  // namespace tcudv::test

#endif
