/*
 * Splits raw bytes into lines as Windows text mode does. NextByte hands out bytes from a 512-byte
 * block, refilling it and counting against kMaxFileBytes. NextChar folds CR LF into LF and turns a
 * 0x1A byte or the end of the data into kEnd. ReadLine fills a buffer as fgets does. Once ended is
 * set, nothing more is read.
 */
#include "config/text_mode_reader.h"

namespace tcudv {
namespace {

constexpr int kEndOfFileMark = 0x1A;

}  // namespace

int TextModeReader::NextByte() {
  if (blockAt == blockLength) {
    // At the cap, one more byte is read only to learn whether the file went on.
    if (fileBytes == kMaxFileBytes) {
      char probe;
      truncated = ReadBytes(file, &probe, 1) != 0;
      return kEnd;
    }
    const size_t room = kMaxFileBytes - fileBytes;
    // A read never passes the cap: with 100 bytes of room left, only 100 are asked for.
    blockLength = ReadBytes(file, block, room < sizeof block ? room : sizeof block);
    blockAt = 0;
    fileBytes += blockLength;
    if (blockLength == 0) return kEnd;  // a read error ends the file as its end does
  }
  return static_cast<unsigned char>(block[blockAt++]);
}

int TextModeReader::NextChar() {
  if (ended) return kEnd;
  int c = pending;
  pending = kNothingPending;
  if (c == kNothingPending) c = NextByte();
  if (c == kEnd || c == kEndOfFileMark) {
    ended = true;
    return kEnd;
  }
  if (c != '\r') return c;
  // If the byte after a CR is not an LF, it is kept in pending and returned by the next call; at
  // the end of the file pending holds kEnd, and the next call ends the file.
  const int next = NextByte();
  if (next == '\n') return '\n';
  pending = next;  // a lone CR stays in the line
  return '\r';
}

bool TextModeReader::ReadLine(char* buffer, size_t size) {
  size_t length = 0;
  // Room is kept for the NUL: with size 2, each call yields one character.
  while (length + 1 < size) {
    const int c = NextChar();
    if (c == kEnd) break;
    buffer[length++] = static_cast<char>(c);
    if (c == '\n') break;
  }
  buffer[length] = '\0';
  return length > 0;
}

}  // namespace tcudv
