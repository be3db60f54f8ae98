// The line speed of a tty, in bits per second as the DCB holds it.
#ifndef TCUDVNT_COMM_POSIX_LINE_SPEED_H
#define TCUDVNT_COMM_POSIX_LINE_SPEED_H

#include <termios.h>

#include <cstdint>

namespace tcudv::posix {

// The B constant of a standard rate; false for any other rate.
bool SpeedCodeOf(uint32_t rate, speed_t* code);

// Sets a rate without a B constant, where the kernel can; false elsewhere.
bool SetOtherRate(int fd, uint32_t rate);

// The rate the line runs at, whether or not it has a B constant.
uint32_t ActualRate(int fd, const termios& t);

}  // namespace tcudv::posix

#endif
