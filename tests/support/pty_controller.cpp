/*
 * Runs a scripted device on the master side of a held pseudo-terminal. A thread started by the
 * constructor reads the driver's bytes, cuts them into frames ending at '*', records each one and
 * answers from a script keyed by the exact frame text. Delayed answers and extra bytes wait in a
 * time-ordered list that only the serving thread owns; each pass of its loop sends them, and the
 * babble line, once they are due. The script maps, frames and transcript are shared with the test
 * thread under mutex_, while the simple switches are atomics read without the lock.
 */
#include "support/pty_controller.h"

#include <poll.h>
#include <unistd.h>

#include <cstdio>

#include "support/shown_bytes.h"

namespace tcudv::test {
namespace {

// Into the list kept in time order, behind what is due at the same time.
void Schedule(std::vector<std::pair<std::chrono::steady_clock::time_point, std::string>>& late,
              std::chrono::steady_clock::time_point at, const std::string& bytes) {
  auto place = late.begin();
  while (place != late.end() && place->first <= at) ++place;
  late.emplace(place, at, bytes);
}

}  // namespace

PtyController::PtyController(std::map<std::string, std::string> answers)
    : answers_(std::move(answers)) {
  // The thread starts in the body, after every member that Serve uses exists.
  if (pty_.ok()) thread_ = std::thread([this] { Serve(); });
}

PtyController::~PtyController() {
  stop_ = true;
  if (thread_.joinable()) thread_.join();
}

void PtyController::Answer(const std::string& frame, const std::string& reply) {
  std::lock_guard<std::mutex> lock(mutex_);
  answers_[frame] = reply;
}

void PtyController::AnswerLate(const std::string& frame, int delayMs) {
  std::lock_guard<std::mutex> lock(mutex_);
  answerDelays_[frame] = delayMs;
}

void PtyController::AnswerFrameLate(size_t n, int delayMs) {
  std::lock_guard<std::mutex> lock(mutex_);
  frameDelays_[n] = delayMs;
}

void PtyController::SendAfterFrame(size_t n, int delayMs, const std::string& bytes) {
  std::lock_guard<std::mutex> lock(mutex_);
  afterFrames_.emplace(n, std::make_pair(delayMs, bytes));
}

void PtyController::Babble(int everyMs, const std::string& line) {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    babbleLine_ = line;
  }
  // The pace is stored after the line, so a serving thread that sees the new pace then reads the
  // new line.
  babbleMs_ = everyMs;
}

std::vector<std::string> PtyController::Frames(size_t count) {
  // After 2 s it returns whatever has come, so a test compares against too few frames instead of
  // hanging; a count of 0 returns at once.
  const auto deadline = Clock::now() + std::chrono::seconds(2);
  for (;;) {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      if (frames_.size() >= count || Clock::now() > deadline) return frames_;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
}

void PtyController::ClearFrames() {
  std::lock_guard<std::mutex> lock(mutex_);
  frames_.clear();
}

std::string PtyController::Transcript() {
  std::lock_guard<std::mutex> lock(mutex_);
  std::string all;
  for (const std::string& row : transcript_) all += row + "\n";
  return all;
}

void PtyController::Note(const char* direction, const std::string& bytes) {
  const auto ms =
      std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start_).count();
  char time[32];
  // For example, 1234 ms with "in" gives "  1234 ms in  " before the bytes.
  std::snprintf(time, sizeof time, "%6lld ms %-3s ", static_cast<long long>(ms), direction);
  std::lock_guard<std::mutex> lock(mutex_);
  transcript_.push_back(time + ShownBytes(bytes));
}

void PtyController::Put(const std::string& bytes) {
  Note("out", bytes);
  pty_.Put(bytes);
}

void PtyController::PutDue(std::vector<Timed>& late, Clock::time_point& nextBabble) {
  // The list is sorted by time, so only its front needs checking.
  while (!late.empty() && late.front().first <= Clock::now()) {
    Put(late.front().second);
    late.erase(late.begin());
  }
  const int babbleMs = babbleMs_;
  if (babbleMs == 0) {
    // Clearing the schedule means babbling started later begins at once, not at a stale grid
    // point.
    nextBabble = {};
    return;
  }
  const auto now = Clock::now();
  // The first babble line goes out on the pass that first sees a nonzero pace.
  if (nextBabble == Clock::time_point{}) nextBabble = now;
  if (now < nextBabble) return;
  std::string line;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    line = babbleLine_;
  }
  Put(line);
  // On the pace's grid, so a stall of this thread does not stretch every later pause.
  nextBabble += std::chrono::milliseconds(babbleMs);
  // After a stall longer than a pause, the grid restarts instead of sending a burst. With a 100 ms
  // pace and a 350 ms stall, one line goes out and the next follows 100 ms later.
  if (nextBabble < now) nextBabble = now + std::chrono::milliseconds(babbleMs);
}

void PtyController::Serve() {
  std::string pending;
  std::vector<Timed> late;
  Clock::time_point nextBabble{};
  while (!stop_) {
    PutDue(late, nextBabble);
    pollfd p{pty_.master(), POLLIN, 0};
    // The 1 ms poll bounds how late a due item goes out and how long stop_ takes to be seen.
    if (poll(&p, 1, 1) <= 0 || (p.revents & POLLIN) == 0) continue;
    char buffer[256];
    const ssize_t n = read(pty_.master(), buffer, sizeof buffer);
    if (n <= 0) continue;
    pending.append(buffer, static_cast<size_t>(n));
    // One read may hold part of a frame or several frames; whatever follows the last '*' stays in
    // pending until the next read.
    for (size_t end; (end = pending.find('*')) != std::string::npos;) {
      const std::string frame = pending.substr(0, end + 1);
      pending.erase(0, end + 1);
      Note("in", frame);
      if (echo_) Put(frame);
      const auto now = Clock::now();
      std::string reply;
      // The global delay is overridden by a delay for this frame's text, and that in turn by a
      // delay for its number.
      int delayMs = delayMs_;
      {
        std::lock_guard<std::mutex> lock(mutex_);
        frames_.push_back(frame);
        const auto it = answers_.find(frame);
        if (it != answers_.end()) reply = it->second;
        const auto byFrame = answerDelays_.find(frame);
        if (byFrame != answerDelays_.end()) delayMs = byFrame->second;
        // frames_.size() after the push is this frame's number counted from 1. ClearFrames resets
        // that count, so the numbers given to AnswerFrameLate and SendAfterFrame count from the
        // last clear.
        const auto byNumber = frameDelays_.find(frames_.size());
        if (byNumber != frameDelays_.end()) delayMs = byNumber->second;
        const auto extras = afterFrames_.equal_range(frames_.size());
        for (auto extra = extras.first; extra != extras.second; ++extra) {
          Schedule(late, now + std::chrono::milliseconds(extra->second.first),
                   extra->second.second);
        }
      }
      // A frame with no answer, or an empty one, gets no reply, but its SendAfterFrame bytes were
      // still scheduled above.
      if (reply.empty()) continue;
      if (delayMs > 0) {
        Schedule(late, now + std::chrono::milliseconds(delayMs), reply);
      } else {
        Put(reply);
      }
    }
  }
}

}  // namespace tcudv::test
