// A library that brings its own aligned allocation functions, as a graphics or numerics library
// may: loaded ahead of mimalloc, the dynamic linker binds every object's aligned blocks to it while
// mimalloc frees them. The program is only ever loaded by the allocator check, never run.
extern "C" {

void* aligned_alloc(__SIZE_TYPE__, __SIZE_TYPE__) { return nullptr; }

int posix_memalign(void** block, __SIZE_TYPE__, __SIZE_TYPE__) {
  *block = nullptr;
  return 12;  // ENOMEM
}
}
