#pragma once

#include <cstddef>
#include <cstdint>

// The parsers' fuzz targets. Each takes any bytes and returns 0; a fault crashes (a sanitizer
// report, or a trap where a property of the parser does not hold). libFuzzer drives each one
// through its own executable; the test suite replays the stored inputs through the same functions.
namespace pellworth::fuzz {

int csv(const uint8_t* data, size_t size);
int json(const uint8_t* data, size_t size);
int smartCollectionCodec(const uint8_t* data, size_t size);
int predicate(const uint8_t* data, size_t size);
int decimal(const uint8_t* data, size_t size);
int partDimension(const uint8_t* data, size_t size);
int setNumber(const uint8_t* data, size_t size);

// A property of the parser that must hold for every input.
inline void require(bool holds) {
  if (!holds) __builtin_trap();
}

}  // namespace pellworth::fuzz
