// Asks for aligned blocks and frees them, so that the dynamic linker binds those names for it.
extern "C" {
void* aligned_alloc(__SIZE_TYPE__ alignment, __SIZE_TYPE__ size);
int posix_memalign(void** block, __SIZE_TYPE__ alignment, __SIZE_TYPE__ size);
void free(void* block);
}

// The blocks pass through storage the compiler must write and read, so an optimised build keeps
// the calls: a block made and freed unseen is dropped with the calls, and their bindings with them.
static void* volatile kept = nullptr;

int main() {
  kept = aligned_alloc(64, 64);
  free(kept);
  void* other = nullptr;
  if (posix_memalign(&other, 64, 64) == 0) {
    kept = other;
    free(kept);
  }
  return 0;
}
