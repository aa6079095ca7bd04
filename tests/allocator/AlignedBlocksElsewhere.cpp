// Asks for aligned blocks and frees them, so that the dynamic linker binds those names for it.
extern "C" {
void* aligned_alloc(__SIZE_TYPE__ alignment, __SIZE_TYPE__ size);
int posix_memalign(void** block, __SIZE_TYPE__ alignment, __SIZE_TYPE__ size);
void free(void* block);
}

int main() {
  void* block = aligned_alloc(64, 64);
  free(block);
  void* other = nullptr;
  if (posix_memalign(&other, 64, 64) == 0) free(other);
  return 0;
}
