// ASCII case folding for names typed in either case: parities, mnemonics.
#ifndef TCUDV_COMMON_CASE_FOLD_H
#define TCUDV_COMMON_CASE_FOLD_H

#include <string>
#include <string_view>

namespace tcudv::common {

std::string ToLower(std::string_view text);
std::string ToUpper(std::string_view text);

}  // namespace tcudv::common

#endif
