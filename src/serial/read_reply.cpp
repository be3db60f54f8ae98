// One reply line off the line, read byte by byte within the reply time-out.
#include <cstring>

#include "serial/line.h"
#include "serial/line_memory.h"
#include "serial/sio.h"

namespace tcudv {
namespace {

// A reply line holds at most 40 text bytes and CR LF.
inline constexpr size_t kMaxLineBytes = 42;

int32_t ReadLine(char* buffer, size_t bufferSize, CommHandle handle, LineMemory& memory,
                 size_t* textLength) {
  // The most bytes the line may bring: 42, and never more than leave room for the NUL.
  if (bufferSize < 2) return REPLY_TOO_LONG;
  const size_t limit = bufferSize - 1 < kMaxLineBytes ? bufferSize - 1 : kMaxLineBytes;
  bool echoSkipped = false;
  size_t received = 0;
  for (;;) {
    if (received == limit) {  // no CR LF within the limit: the rest stays unread
      memory.lineCut = true;
      memory.cutAtCr = buffer[received - 1] == '\r';
      return REPLY_TOO_LONG;
    }
    if (SioRead(handle, &buffer[received], 1, nullptr) != SIO_OK) return REPLY_FAILED;
    ++received;
    if (received >= 2 && buffer[received - 2] == '\r' && buffer[received - 1] == '\n') {
      buffer[received] = '\0';
      *textLength = received - 2;
      return REPLY_OK;
    }
    // No reply begins with "N": a line that begins with our whole frame is its echo.
    if (!echoSkipped && received == memory.sentLength &&
        std::memcmp(buffer, memory.sent, received) == 0) {
      echoSkipped = true;
      received = 0;
    }
  }
}

}  // namespace

int32_t ReadReply(char* buffer, size_t bufferSize, CommHandle handle, size_t* textLength) {
  LineMemory memory{};
  if (!LoadLineMemory(handle, &memory)) return REPLY_FAILED;
  memory.lineCut = false;
  const int32_t result = ReadLine(buffer, bufferSize, handle, memory, textLength);
  memory.exchanged = true;
  memory.endTick = CommTickCount();
  memory.replyRead = true;
  if (result == REPLY_OK) {
    memory.replied = true;
  } else {
    memory.quietOwed = kQuietFramesOwed;
  }
  StoreLineMemory(handle, memory);
  return result;
}

void OweQuietLine(CommHandle handle) {
  LineMemory memory{};
  if (!LoadLineMemory(handle, &memory)) return;
  memory.replied = false;
  memory.quietOwed = kQuietFramesOwed;
  StoreLineMemory(handle, memory);
}

}  // namespace tcudv
