// The termios flags that only some systems have, as 0 where a system has not:
// clearing one then changes nothing, asking for one fails, and reading finds none.
#ifndef TCUDVNT_COMM_POSIX_OPTIONAL_FLAGS_H
#define TCUDVNT_COMM_POSIX_OPTIONAL_FLAGS_H

#include <termios.h>

namespace tcudv::posix {

// Input: upper case mapped to lower case, and a bell when the input is full.
#ifdef IUCLC
inline constexpr tcflag_t kIuclc = IUCLC;
#else
inline constexpr tcflag_t kIuclc = 0;
#endif
#ifdef IMAXBEL
inline constexpr tcflag_t kImaxbel = IMAXBEL;
#else
inline constexpr tcflag_t kImaxbel = 0;
#endif

// Control: mark and space parity, and hardware flow control.
#ifdef CMSPAR
inline constexpr tcflag_t kCmspar = CMSPAR;
#else
inline constexpr tcflag_t kCmspar = 0;
#endif
#ifdef CRTSCTS
inline constexpr tcflag_t kCrtscts = CRTSCTS;
#else
inline constexpr tcflag_t kCrtscts = 0;
#endif

}  // namespace tcudv::posix

#endif
