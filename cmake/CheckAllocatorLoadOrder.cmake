# Fails unless EXECUTABLE loads mimalloc before the C library. The dynamic linker binds malloc,
# free and the rest to the first loaded object that defines them, so only then does mimalloc serve
# every block of the process, glibc's and Qt's included (docs/ARCHITECTURE.md, the allocator).
# ldd prints the objects in the order they load, without running the program.
execute_process(COMMAND ldd ${EXECUTABLE} OUTPUT_VARIABLE loaded RESULT_VARIABLE result)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "ldd ${EXECUTABLE} failed (${result})")
endif()
string(REPLACE "\n" ";" lines "${loaded}")
set(allocator -1)
set(libc -1)
set(position 0)
foreach(line IN LISTS lines)
  if(allocator EQUAL -1 AND line MATCHES "^[ \t]*libmimalloc\\.so")
    set(allocator ${position})
  elseif(libc EQUAL -1 AND line MATCHES "^[ \t]*libc\\.so\\.")
    set(libc ${position})
  endif()
  math(EXPR position "${position} + 1")
endforeach()
if(allocator EQUAL -1 OR libc EQUAL -1 OR NOT allocator LESS libc)
  message(FATAL_ERROR "${EXECUTABLE} does not load mimalloc before the C library:\n${loaded}")
endif()
message(STATUS "${EXECUTABLE} loads mimalloc (${allocator}) before the C library (${libc})")
