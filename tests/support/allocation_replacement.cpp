// Counting by replacing the C library's allocator and every operator new and
// delete in the test binary; the real work goes to glibc's own entry points.
#include <cstddef>
#include <cstdlib>
#include <new>

#include "support/allocation_counter.h"
#include "support/allocation_tally.h"

extern "C" {
// The glibc entry points the replacements below forward to, so that they do not call themselves.
void* __libc_malloc(size_t size);
void* __libc_calloc(size_t count, size_t size);
void* __libc_realloc(void* pointer, size_t size);
void* __libc_memalign(size_t alignment, size_t size);
void __libc_free(void* pointer);
}

using tcudv::test::NoteAllocation;
using tcudv::test::NoteRelease;

extern "C" {

// Counted before forwarding, so a call that fails is counted too.
void* malloc(size_t size) {
  NoteAllocation();
  return __libc_malloc(size);
}

void* calloc(size_t count, size_t size) {
  NoteAllocation();
  return __libc_calloc(count, size);
}

// Counted as one allocation and no release, whatever the pointer and size.
void* realloc(void* pointer, size_t size) {
  NoteAllocation();
  return __libc_realloc(pointer, size);
}

void* memalign(size_t alignment, size_t size) {
  NoteAllocation();
  return __libc_memalign(alignment, size);
}

// Served by memalign, like memalign itself.
void* aligned_alloc(size_t alignment, size_t size) {
  NoteAllocation();
  return __libc_memalign(alignment, size);
}

// On failure *result is left untouched and ENOMEM is returned.
int posix_memalign(void** result, size_t alignment, size_t size) {
  NoteAllocation();
  void* pointer = __libc_memalign(alignment, size);
  if (pointer == nullptr) return 12;  // ENOMEM
  *result = pointer;
  return 0;
}

// free(nullptr) is forwarded but not counted, so a null release does not unbalance the tally.
void free(void* pointer) {
  if (pointer != nullptr) NoteRelease();
  __libc_free(pointer);
}

}  // extern "C"

namespace {

// A size of 0 is raised to 1 so each new gets its own pointer; failure aborts instead of throwing.
void* Allocate(size_t size) {
  NoteAllocation();
  void* pointer = __libc_malloc(size == 0 ? 1 : size);
  if (pointer == nullptr) std::abort();  // the tests do not run out of memory
  return pointer;
}

void* AllocateAligned(size_t size, std::align_val_t alignment) {
  NoteAllocation();
  void* pointer = __libc_memalign(static_cast<size_t>(alignment), size == 0 ? 1 : size);
  if (pointer == nullptr) std::abort();
  return pointer;
}

void Release(void* pointer) {
  if (pointer != nullptr) NoteRelease();
  __libc_free(pointer);
}

}  // namespace

void* operator new(size_t size) {
  return Allocate(size);
}
void* operator new[](size_t size) {
  return Allocate(size);
}
// The nothrow forms share the throwing path, so they abort too instead of returning null.
void* operator new(size_t size, const std::nothrow_t&) noexcept {
  return Allocate(size);
}
void* operator new[](size_t size, const std::nothrow_t&) noexcept {
  return Allocate(size);
}
void* operator new(size_t size, std::align_val_t alignment) {
  return AllocateAligned(size, alignment);
}
void* operator new[](size_t size, std::align_val_t alignment) {
  return AllocateAligned(size, alignment);
}
void* operator new(size_t size, std::align_val_t alignment, const std::nothrow_t&) noexcept {
  return AllocateAligned(size, alignment);
}
void* operator new[](size_t size, std::align_val_t alignment, const std::nothrow_t&) noexcept {
  return AllocateAligned(size, alignment);
}

// Every delete form ends in Release; the size and alignment arguments are not used.
void operator delete(void* pointer) noexcept {
  Release(pointer);
}
void operator delete[](void* pointer) noexcept {
  Release(pointer);
}
void operator delete(void* pointer, size_t) noexcept {
  Release(pointer);
}
void operator delete[](void* pointer, size_t) noexcept {
  Release(pointer);
}
void operator delete(void* pointer, const std::nothrow_t&) noexcept {
  Release(pointer);
}
void operator delete[](void* pointer, const std::nothrow_t&) noexcept {
  Release(pointer);
}
void operator delete(void* pointer, std::align_val_t) noexcept {
  Release(pointer);
}
void operator delete[](void* pointer, std::align_val_t) noexcept {
  Release(pointer);
}
void operator delete(void* pointer, size_t, std::align_val_t) noexcept {
  Release(pointer);
}
void operator delete[](void* pointer, size_t, std::align_val_t) noexcept {
  Release(pointer);
}

namespace tcudv::test {

// One malloc and one new inside a scope must count exactly 2 and 2; the volatile pointers keep
// each pair from being optimised away.
bool CountingWorks() {
  CountingScope scope;
  void* volatile probe = malloc(16);
  free(probe);
  int* volatile object = new int(1);
  delete object;
  const AllocationCount count = scope.Count();
  return count.allocations == 2 && count.releases == 2;
}

}  // namespace tcudv::test
