#include <dlfcn.h>
#include <unistd.h>

#include <cstdarg>
#include <cstdio>
#include <filesystem>

#include "driver/driver_loader.h"
#include "driver/driver_log.h"
#include "platform/platform_texts.h"

// The driver's log: it calls the host's marvex_err, which this executable
// exports to the library it loads.
extern "C" __attribute__((visibility("default"))) int marvex_err(int level, const char* format,
                                                                 ...) {
  if (format == nullptr) return 0;
  char text[1024];
  va_list args;
  va_start(args, format);
  std::vsnprintf(text, sizeof text, format, args);
  va_end(args);
  tcudv::host::DriverLogLine(level, text);
  return 0;
}

namespace tcudv::host {
namespace {

std::string ExecutableDirectory() {
  char self[4096];
  const ssize_t length = readlink("/proc/self/exe", self, sizeof self - 1);
  if (length <= 0) return "./";
  std::string directory(self, static_cast<size_t>(length));
  directory.erase(directory.rfind('/') + 1);
  return directory;
}

// dlopen of the file as it is named: a path, or a bare name that the loader
// looks up on its search path. The error names the driver as shown.
LoadedDriver Open(const std::string& file, const std::string& shown) {
  LoadedDriver loaded;
  void* library = dlopen(file.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (library == nullptr) {
    const char* reason = dlerror();
    loaded.error = "cannot load the driver " + shown + ": " + (reason ? reason : "unknown reason");
    return loaded;
  }
  void* entry = dlsym(library, "LdiMain");
  if (entry == nullptr) {
    loaded.error = "the library " + shown + " has no LdiMain";
    dlclose(library);
    return loaded;
  }
  loaded.ldiMain = reinterpret_cast<LdiMainFunction>(entry);
  loaded.path = shown;
  return loaded;
}

}  // namespace

LoadedDriver LoadDefaultDriver() {
  // Beside the tool (the build tree, or a folder holding both), then the
  // library folder of the tool's own installation, then the loader's search
  // path. The soname first: the development link may be missing (a runtime-only
  // install) or lead elsewhere.
  const std::string self = ExecutableDirectory();
  const std::string folders[] = {
      self, std::filesystem::path(self + TCUDV_LIBDIR_FROM_BINDIR "/").lexically_normal().string()};
  for (const std::string& folder : folders) {
    for (const char* name : {TCUDV_DRIVER_SONAME, DriverFileName()}) {
      const std::string path = folder + name;
      if (access(path.c_str(), F_OK) == 0) return Open(path, path);
    }
  }
  LoadedDriver loaded = Open(TCUDV_DRIVER_SONAME, TCUDV_DRIVER_SONAME);
  if (loaded.ldiMain == nullptr) {
    const std::string reason = loaded.error.substr(loaded.error.rfind(": ") + 2);
    loaded.error = std::string("cannot find the driver: no ") + TCUDV_DRIVER_SONAME + " or " +
                   DriverFileName() + " in " + self + " or " + folders[1] + ", and no " +
                   TCUDV_DRIVER_SONAME + " on the loader's search path (" + reason +
                   "); --driver PATH names it";
    return loaded;
  }
  // The file the loader took, for `info` and the messages.
  Dl_info where{};
  if (dladdr(reinterpret_cast<void*>(loaded.ldiMain), &where) != 0 && where.dli_fname != nullptr) {
    loaded.path = where.dli_fname;
  }
  return loaded;
}

LoadedDriver LoadDriver(const std::string& path) {
  // A bare name would send dlopen searching the library path; this is a file.
  return Open(path.find('/') == std::string::npos ? "./" + path : path, path);
}

}  // namespace tcudv::host
