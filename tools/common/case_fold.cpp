/*
 * Each byte is folded by the C library's tolower or toupper; the unsigned char cast keeps bytes
 * above 127 from going in as negative values.
 */
#include "common/case_fold.h"

#include <cctype>

namespace tcudv::common {

std::string ToLower(std::string_view text) {
  std::string lower(text);
  for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return lower;
}

std::string ToUpper(std::string_view text) {
  std::string upper(text);
  for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return upper;
}

}  // namespace tcudv::common
