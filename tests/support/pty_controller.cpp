#include "support/pty_controller.h"

#include <poll.h>
#include <unistd.h>

#include <chrono>
#include <utility>

namespace tcudv::test {

using Clock = std::chrono::steady_clock;

PtyController::PtyController(std::map<std::string, std::string> answers)
    : answers_(std::move(answers)) {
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

void PtyController::AnswerFrameLate(size_t n, int delayMs) {
  std::lock_guard<std::mutex> lock(mutex_);
  frameDelays_[n] = delayMs;
}

std::vector<std::string> PtyController::Frames(size_t count) {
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

void PtyController::Serve() {
  std::string pending;
  std::vector<std::pair<Clock::time_point, std::string>> late;
  while (!stop_) {
    while (!late.empty() && late.front().first <= Clock::now()) {
      pty_.Put(late.front().second);
      late.erase(late.begin());
    }
    pollfd p{pty_.master(), POLLIN, 0};
    if (poll(&p, 1, 1) <= 0 || (p.revents & POLLIN) == 0) continue;
    char buffer[256];
    const ssize_t n = read(pty_.master(), buffer, sizeof buffer);
    if (n <= 0) continue;
    pending.append(buffer, static_cast<size_t>(n));
    for (size_t end; (end = pending.find('*')) != std::string::npos;) {
      const std::string frame = pending.substr(0, end + 1);
      pending.erase(0, end + 1);
      if (echo_) pty_.Put(frame);
      std::string reply;
      int delayMs = delayMs_;
      {
        std::lock_guard<std::mutex> lock(mutex_);
        frames_.push_back(frame);
        const auto it = answers_.find(frame);
        if (it != answers_.end()) reply = it->second;
        const auto delay = frameDelays_.find(frames_.size());
        if (delay != frameDelays_.end()) delayMs = delay->second;
      }
      if (reply.empty()) continue;
      if (delayMs > 0) {
        const auto at = Clock::now() + std::chrono::milliseconds(delayMs);
        auto place = late.begin();
        while (place != late.end() && place->first <= at) ++place;
        late.emplace(place, at, reply);
      } else {
        pty_.Put(reply);
      }
    }
  }
}

}  // namespace tcudv::test
