// A host log that takes every line and does nothing with it: for the
// benchmarks, so that what is measured is the driver's own work.
extern "C" int marvex_err(int, const char*, ...) {
  return 0;
}
