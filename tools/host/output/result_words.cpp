/*
 * Maps the driver's result codes to words and to exit codes, and merges two exit codes so the
 * worse outcome of a run wins.
 */
#include "output/result_words.h"

#include "ldi.h"

namespace tcudv::host {

std::string ResultWords(int32_t result) {
  switch (result) {
    case LDI_OK:
      return "ok";
    case LDI_REFUSED:
      return "refused (result 1)";
    case LDI_FAILED:
      return "line failure (result 2)";
    default:
      return "unexpected result " + std::to_string(result);
  }
}

int ExitCodeFor(int32_t result) {
  switch (result) {
    case LDI_OK:
      return kExitOk;
    case LDI_REFUSED:
      return kExitRefused;
    // Every code other than ok and refused, unknown codes included, counts as a line failure.
    default:
      return kExitLineFailure;
  }
}

int CombineExitCodes(int a, int b) {
  // Line failure is checked before refusal, so combining 1 and 2 gives 2.
  if (a == kExitLineFailure || b == kExitLineFailure) return kExitLineFailure;
  if (a == kExitRefused || b == kExitRefused) return kExitRefused;
  return kExitOk;
}

}  // namespace tcudv::host
