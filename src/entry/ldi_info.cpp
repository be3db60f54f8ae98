/*
 * Builds the constant texts of the info record and fills that record for GetLdiInfo. MakeBanner
 * draws the banner at compile time into a fixed 206-byte array. If the byte count came out
 * different, the banner would be all zeros, and the static_assert on its first and last bytes
 * would stop the build.
 */
#include "entry/ldi_info.h"

#include "base/host_log.h"
#include "base/workspace.h"

namespace tcudv {
namespace {

constexpr size_t kBoxInner = 65;
constexpr char kBannerTitle[] = "TCUDV :  RED Lion-PLC LDI-driver (32 bit)";

constexpr FixedText<kBannerSize> MakeBanner() {
  FixedText<kBannerSize> text{};
  size_t at = 0;
  auto put = [&](char c) { text.bytes[at++] = c; };
  auto edge = [&](char left, char right) {
    put(left);
    for (size_t i = 0; i < kBoxInner; ++i) put('\xCD');
    put(right);
  };
  put('\x08');
  put('\n');
  edge('\xC9', '\xBB');
  put('\n');
  put('\xBA');
  // used counts the columns inside the box: 2 spaces, then the 41-character title, then 22 spaces
  // of padding to reach 65.
  size_t used = 0;
  for (; used < 2; ++used) put(' ');
  for (size_t i = 0; kBannerTitle[i] != '\0'; ++i, ++used) put(kBannerTitle[i]);
  for (; used < kBoxInner; ++used) put(' ');
  put('\xBA');
  put('\n');
  edge('\xC8', '\xBC');
  put('\0');
  // 2 bytes ahead, 67 for the top edge, 1 newline, 67 for the title row, 1 newline, 67 for the
  // bottom edge and the NUL: 206.
  return at == kBannerSize ? text : FixedText<kBannerSize>{};
}

}  // namespace

// 30 characters of short name, its NUL, 49 of long name and the literal's own NUL: exactly 81.
const char kNameText[kNameTextSize] =
    "Red Lion Controls, TCU and PCU\0Temperature Control Unit and Process Control Unit";

constexpr FixedText<kBannerSize> kBanner = MakeBanner();
static_assert(kBanner.bytes[kBannerSize - 1] == '\0' && kBanner.bytes[0] == '\x08');

// No workspace is needed, so the record can be filled before any ColdStart. The name and banner
// pointers refer to static storage.
int32_t GetLdiInfo(LdiCall* call) {
  auto* info = call != nullptr ? static_cast<LdiInfo*>(call->record) : nullptr;
  if (info == nullptr) return LDI_REFUSED;
  info->infoTag = 70;
  info->name = kNameText;
  info->banner = kBanner.bytes;
  info->workspaceSize = LDI_WORKSPACE_SIZE;
  info->defaultReplyTimeout = kDefaultReplyTimeout;
  info->defaultLineParams = kDefaultLineParams;
  info->unused28 = 0;
  HostLog(kLogInfo, "LDIYY> GetLdiInfo() exited");
  return LDI_OK;
}

}  // namespace tcudv
