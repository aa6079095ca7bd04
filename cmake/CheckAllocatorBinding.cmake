# Fails unless every object that EXECUTABLE loads binds every name that makes, resizes, measures or
# frees a block (malloc, calloc, realloc, free and the aligned ones: aligned_alloc, posix_memalign,
# memalign, valloc...) to mimalloc, so that mimalloc serves every block of the process, glibc's and
# Qt's included (docs/ARCHITECTURE.md, the allocator). A block made elsewhere and freed by mimalloc
# (or the other way round) corrupts both heaps. The dynamic linker binds each to the first loaded object
# that defines it: one loaded ahead of mimalloc that brought its own malloc would take them wherever
# mimalloc falls in the load order. ldd's relocation pass with LD_DEBUG=bindings prints the binding
# of each symbol of each object as the program would get it, without running the program.
set(names "malloc|calloc|realloc|reallocarray|free|cfree|aligned_alloc|posix_memalign|memalign|valloc|pvalloc|malloc_usable_size")
execute_process(
  COMMAND ${CMAKE_COMMAND} -E env LD_TRACE_LOADED_OBJECTS=1 LD_WARN=yes LD_BIND_NOW=yes LD_DEBUG=bindings ${EXECUTABLE}
  OUTPUT_VARIABLE loaded ERROR_VARIABLE bindings RESULT_VARIABLE result)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "The dynamic linker could not load ${EXECUTABLE} (${result}):\n${loaded}")
endif()
string(REPLACE "\n" ";" lines "${bindings}")
set(count 0)
set(elsewhere "")
foreach(line IN LISTS lines)
  if(line MATCHES "binding file (.*) \\[[0-9]+\\] to (.*) \\[[0-9]+\\]: normal symbol `(${names})'")
    set(user ${CMAKE_MATCH_1})
    set(provider ${CMAKE_MATCH_2})
    set(symbol ${CMAKE_MATCH_3})
    math(EXPR count "${count} + 1")
    if(NOT provider MATCHES "/libmimalloc\\.so[^/]*$")
      string(APPEND elsewhere "  ${user}: ${symbol} from ${provider}\n")
    endif()
  endif()
endforeach()
if(count EQUAL 0)
  message(FATAL_ERROR "The dynamic linker showed no binding of malloc or free for ${EXECUTABLE}")
endif()
if(NOT elsewhere STREQUAL "")
  message(FATAL_ERROR "${EXECUTABLE} binds the allocator elsewhere than to mimalloc:\n${elsewhere}")
endif()
message(STATUS "${EXECUTABLE}: all ${count} bindings of the allocation functions go to mimalloc")
