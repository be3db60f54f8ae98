// A file the tool appends the driver's lines to (--log-file, --trace-file),
// open until the process ends.
#ifndef TCUDV_HOST_APPEND_FILE_H
#define TCUDV_HOST_APPEND_FILE_H

#include <cstdio>
#include <string>

namespace tcudv::host {

// Opens path for appending in place of the file `held` (closed then); false,
// with the system's reason in error, when it cannot be opened.
bool AppendTo(const std::string& path, std::FILE*& held, std::string& error);

}  // namespace tcudv::host

#endif
