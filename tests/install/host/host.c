/* Links libtcudvnt.so and asks it about itself, as a host does first. */
#include <stdio.h>

#include "ldi.h"

int main(void) {
  LdiInfo info = {0};
  LdiCall call = {0};
  call.operation = LDI_OP_GET_LDI_INFO;
  call.record = &info;
  const int32_t result = LdiMain(&call);
  printf("GetLdiInfo: result %d, workspace %u bytes\n", (int)result, (unsigned)info.workspaceSize);
  return result == LDI_OK && info.workspaceSize == LDI_WORKSPACE_SIZE ? 0 : 1;
}
