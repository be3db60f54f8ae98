#include "gates/call_reasons.h"

#include <string_view>

#include "driver/timeout_advice.h"
#include "gates/node_text.h"
#include "ldi.h"

namespace tcudv::host {
namespace {

bool Contains(const std::string& line, std::string_view part) {
  return line.find(part) != std::string::npos;
}

// What became of a read's attempts, the last one deciding, as the driver decides.
enum class Attempt { kNone, kNoReply, kNoReplyToParameter, kInvalid, kNotSent, kUnproven };

Attempt KindOf(const std::string& line) {
  if (Contains(line, "Reply may answer an earlier frame, retry")) return Attempt::kUnproven;
  if (Contains(line, "Read reply error retry")) {
    return Contains(line, "for gate 0") ? Attempt::kNoReply : Attempt::kNoReplyToParameter;
  }
  if (Contains(line, "Read reply invalid retry")) return Attempt::kInvalid;
  if (Contains(line, "Send request error retry")) return Attempt::kNotSent;
  return Attempt::kNone;
}

// What a read's log lines tell of its attempts.
struct ReadLog {
  bool cannotBeRead = false;  // refused before any frame
  bool nodeTested = false;    // TMP was asked to tell a dead node
  Attempt last = Attempt::kNone;
  int attempts = 0;
};

ReadLog Summarise(const std::vector<std::string>& lines) {
  ReadLog log;
  for (const std::string& line : lines) {
    if (Contains(line, "cannot be read.")) {
      log.cannotBeRead = true;
      return log;
    }
    if (Contains(line, "Test request error")) log.nodeTested = true;
    const Attempt kind = KindOf(line);
    if (kind == Attempt::kNone) continue;
    log.last = kind;
    ++log.attempts;
  }
  return log;
}

// "no answer from node 05 (3 tries)"; when replies came late during the read,
// they may have been the node's: "no answer in time ... (3 tries; replies came late)".
std::string NoAnswer(const std::string& nn, const std::string& detail, bool late) {
  if (!late) return "no answer from node " + nn + " (" + detail + ")";
  return "no answer in time from node " + nn + " (" + detail + "; replies came late)";
}

// The parameter's first attempt logs nothing of its own when TMP is asked
// next: the attempts logged are the node test's.
std::string NodeTestReason(const ReadLog& log, const std::string& nn, std::string_view mnemonic,
                           bool late) {
  const std::string tries = log.attempts == 1 ? "once" : std::to_string(log.attempts) + " times";
  const std::string what = std::string(mnemonic) + " asked once, then TMP " + tries;
  if (log.last == Attempt::kInvalid) {
    return "the replies of node " + nn + " could not be used (" + what +
           " as the node test; check the baud rate, data bits and parity)";
  }
  return NoAnswer(nn, what + " as the node test", late);
}

// Replies carry no address: one that comes while an earlier frame's answer is
// still owed may be that answer, and the driver does not take it.
std::string UnprovenReason(const std::string& nn) {
  return "the replies came too late to prove they are node " + nn + "'s";
}

// A line failure after the parameter's own attempts.
std::string FailureReason(Attempt last, const std::string& nn, bool late) {
  switch (last) {
    case Attempt::kNoReply:
    case Attempt::kNoReplyToParameter:
      return NoAnswer(nn, "3 tries", late);
    case Attempt::kInvalid:
      return "the replies of node " + nn +
             " could not be used (3 tries; check the baud rate, data bits and parity)";
    case Attempt::kNotSent:
      return "the frame could not be sent (3 tries)";
    case Attempt::kUnproven:  // told before the result is looked at
    case Attempt::kNone:
      break;
  }
  return "a line failure without a reason from the driver";
}

}  // namespace

std::string ReadReason(int32_t result, const std::vector<std::string>& lines, uint32_t node,
                       std::string_view mnemonic) {
  const std::string nn = NodeText(node);
  const ReadLog log = Summarise(lines);
  if (log.cannotBeRead) return "cannot be read";
  if (log.last == Attempt::kUnproven) return UnprovenReason(nn);
  const bool late = WhenLateLinesCame(lines).afterAFrame;
  if (log.nodeTested && log.last != Attempt::kNotSent) {
    return NodeTestReason(log, nn, mnemonic, late);
  }
  if (result == LDI_REFUSED) {
    if (log.last == Attempt::kNoReplyToParameter) {
      return late ? "node " + nn + " answers, but not in time (replies came late)"
                  : "node " + nn + " answers, but not this parameter";
    }
    return "refused without a reason from the controller or the driver";
  }
  return FailureReason(log.last, nn, late);
}

bool PortFailed(const std::vector<std::string>& lines) {
  for (const std::string& line : lines) {
    if (Contains(line, "Send request error") || Contains(line, "ClearCommError() failed")) {
      return true;
    }
  }
  return false;
}

bool NothingSent(const std::vector<std::string>& lines) {
  for (const std::string& line : lines) {
    if (Contains(line, "cannot be read.") || Contains(line, "cannot be written.")) return true;
  }
  return false;
}

LateLines WhenLateLinesCame(const std::vector<std::string>& lines) {
  LateLines late;
  bool frameOut = false;
  for (const std::string& line : lines) {
    if (TellsOfLateReplies(line)) (frameOut ? late.afterAFrame : late.beforeFirstFrame) = true;
    const Attempt kind = KindOf(line);
    // Every attempt of a read that sent its frame and got nothing usable logs one of these.
    frameOut = frameOut || (kind != Attempt::kNone && kind != Attempt::kNotSent);
  }
  return late;
}

std::string WriteReason(int32_t result, const std::vector<std::string>& lines, unsigned digits) {
  bool queueStuck = false;
  for (const std::string& line : lines) {
    if (Contains(line, "cannot be written.")) return "cannot be written";
    if (Contains(line, "Value doesn't fitt in width.")) {
      return "does not fit in " + std::to_string(digits) + (digits == 1 ? " digit" : " digits");
    }
    if (Contains(line, "WORD read for bit write"))
      return "the word around the bit could not be read";
    if (Contains(line, "Output queue did not empty in time")) queueStuck = true;
  }
  if (result == LDI_REFUSED) return "refused without a reason from the driver";
  if (queueStuck) return "the port did not send the frame in time (3 tries)";
  return "the frame could not be sent (3 tries)";
}

}  // namespace tcudv::host
