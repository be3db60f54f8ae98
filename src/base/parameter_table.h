// The 28 controller parameters the driver serves, one row each, by parameter index.
#ifndef TCUDVNT_PARAMETER_TABLE_H
#define TCUDVNT_PARAMETER_TABLE_H

#include <cstdint>

#include "base/limits.h"

namespace tcudv {

// A set of a parameter's capability flags.
struct ParamFlags {
  uint8_t bits;

  constexpr ParamFlags operator|(ParamFlags other) const {
    return ParamFlags{static_cast<uint8_t>(bits | other.bits)};
  }
  constexpr bool Has(ParamFlags flag) const { return (bits & flag.bits) == flag.bits; }
  constexpr bool HasAnyOf(ParamFlags flags) const { return (bits & flags.bits) != 0; }
};

// The RESOLUTION line of the init file sets it, and its gate is a float whatever its resolution.
inline constexpr ParamFlags PF_RESOLUTION{1};
inline constexpr ParamFlags PF_READ{2};      // read with the T command
inline constexpr ParamFlags PF_VALUE{4};     // written with the V command
inline constexpr ParamFlags PF_RESET{8};     // written with the R command
inline constexpr ParamFlags PF_CONTROL{16};  // written with the C command
inline constexpr ParamFlags kWriteFlags = PF_VALUE | PF_RESET | PF_CONTROL;

struct Parameter {
  const char* mnemonic;  // three letters, in gate addresses and the init file
  const char* valueId;   // the letters of the parameter in a frame
  ParamFlags flags;
  uint8_t defaultResolution;  // decimal places before the init file is read
};

extern const Parameter kParameters[kParameterCount];

// Indexes that other code names on purpose.
inline constexpr uint32_t kParamTmp = 0;
inline constexpr uint32_t kParamCtr = 16;
inline constexpr uint32_t kParamSem = 17;
inline constexpr uint32_t kParamOst = 18;
inline constexpr uint32_t kParamA1r = 26;
inline constexpr uint32_t kParamA2r = 27;

inline bool IsWritable(uint32_t param) {
  return kParameters[param].flags.HasAnyOf(kWriteFlags);
}

}  // namespace tcudv

#endif
