# Each package is one library over the sources below its folder (tests/ excluded);
# its tests are one GoogleTest executable over <folder>/tests/*.cpp.

function(pellworth_add_package target folder)
  cmake_parse_arguments(ARG "" "" "LINKS;TEST_LINKS;EXCLUDE" ${ARGN})
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS
       ${folder}/*.cpp ${folder}/*.h ${folder}/*.qrc)
  list(FILTER sources EXCLUDE REGEX "/tests/")
  foreach(pattern IN LISTS ARG_EXCLUDE)
    list(FILTER sources EXCLUDE REGEX "${pattern}")
  endforeach()
  list(FILTER sources EXCLUDE REGEX "/benchmarks?/")
  set(compiled ${sources})
  list(FILTER compiled INCLUDE REGEX "\\.cpp$")
  if(compiled)
    add_library(${target} STATIC ${sources})
    target_include_directories(${target} PUBLIC ${folder})
    target_link_libraries(${target} PUBLIC ${ARG_LINKS})
  else()
    # A package with no code yet still links its dependencies through.
    add_library(${target} INTERFACE)
    target_include_directories(${target} INTERFACE ${folder})
    target_link_libraries(${target} INTERFACE ${ARG_LINKS})
  endif()

  if(PELLWORTH_BUILD_TESTS)
    file(GLOB_RECURSE test_sources CONFIGURE_DEPENDS
         ${folder}/tests/*.cpp ${folder}/tests/*.h ${folder}/tests/*.qrc)
    if(test_sources)
      add_executable(${target}_tests ${test_sources})
      target_include_directories(${target}_tests PRIVATE ${folder}/tests)
      target_link_libraries(${target}_tests PRIVATE ${target} pellworth_test_main ${ARG_TEST_LINKS})
      target_compile_definitions(${target}_tests PRIVATE
        PELLWORTH_TEST_DATA_DIR="${folder}/tests/data"
        PELLWORTH_SHARED_DIR="${PROJECT_SOURCE_DIR}/../shared")
      gtest_discover_tests(${target}_tests DISCOVERY_TIMEOUT 60
        PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen")
    endif()
  endif()
endfunction()
