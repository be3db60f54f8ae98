// The benchmarks' host log takes every line and does nothing with it, so that
// what is measured is the driver's own work.
extern "C" int marvex_err(int, const char*, ...) {
  return 0;
}
