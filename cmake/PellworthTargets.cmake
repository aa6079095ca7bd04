# Each package is one library over the sources below its folder (tests/ excluded);
# its tests are one GoogleTest executable over <folder>/tests/*.cpp.

# AUTOMOC only looks again when a file it already knows changes; a list of the globbed files,
# rewritten whenever one is added or removed, makes it notice a new Q_OBJECT header.
function(pellworth_watch_file_list name files)
  string(REPLACE ";" "\n" listing "${files}")
  file(CONFIGURE OUTPUT ${CMAKE_CURRENT_BINARY_DIR}/${name}_files.txt CONTENT "${listing}\n")
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${CMAKE_CURRENT_BINARY_DIR}/${name}_files.txt)
endfunction()

# A static library drops the registration code of its Qt resources unless something refers to
# it; as an object library linked into every user of the package the resources always register.
function(pellworth_add_resources target resources)
  add_library(${target}_resources OBJECT ${resources})
  set_target_properties(${target}_resources PROPERTIES AUTORCC ON AUTOMOC OFF)
  target_link_libraries(${target}_resources PRIVATE Qt6::Core)
  target_link_libraries(${target} INTERFACE $<TARGET_OBJECTS:${target}_resources>)
endfunction()

# Precompiled headers: the Qt and standard headers most units of a kind of target include, parsed
# once per kind instead of once per unit (the largest part of a clean build). `kind` is core
# (Qt Core/Gui), widgets (core and Qt Widgets) or tests (widgets and GoogleTest). Each kind's header
# is made once, by a small target of its own, and reused by every target of that kind: one per
# target would cost hundreds of megabytes of disk each.
set(PELLWORTH_PCH_CORE
    <QByteArray> <QCoreApplication> <QDateTime> <QDir> <QFile> <QHash> <QImage> <QJsonArray>
    <QJsonDocument> <QJsonObject> <QList> <QLocale> <QMap> <QObject> <QPointer> <QSet> <QString>
    <QStringList> <QTimer> <QUrl> <QUuid> <QVariant>
    <algorithm> <functional> <memory> <mutex> <optional> <utility> <vector>)
set(PELLWORTH_PCH_WIDGETS ${PELLWORTH_PCH_CORE}
    <QAbstractItemModel> <QApplication> <QHBoxLayout> <QLabel> <QPainter> <QVBoxLayout> <QWidget>)
# The tests' one set of printers for Qt values (tests/support/QtPrinters.h) is part of their header,
# so every unit of every test program prints a value alike.
set(PELLWORTH_TEST_PRINTERS ${CMAKE_CURRENT_LIST_DIR}/../tests/support/QtPrinters.h)
set(PELLWORTH_PCH_TESTS ${PELLWORTH_PCH_WIDGETS}
    <QSignalSpy> <QTemporaryDir> <QTest> <gtest/gtest.h> ${PELLWORTH_TEST_PRINTERS})
option(PELLWORTH_PRECOMPILED_HEADERS "Build with precompiled headers" ON)

# The target that makes the precompiled header of `kind`, compiled with the flags its users get
# from `links`.
function(pellworth_add_precompiled_header kind)
  cmake_parse_arguments(ARG "" "" "LINKS" ${ARGN})
  if(NOT PELLWORTH_PRECOMPILED_HEADERS)
    return()
  endif()
  string(TOUPPER "${kind}" upper)
  set(target pellworth_pch_${kind})
  file(CONFIGURE OUTPUT ${CMAKE_CURRENT_BINARY_DIR}/${target}.cpp CONTENT "// Makes the ${kind} precompiled header.\n")
  add_library(${target} STATIC ${CMAKE_CURRENT_BINARY_DIR}/${target}.cpp)
  set_target_properties(${target} PROPERTIES AUTOMOC OFF)
  target_link_libraries(${target} PRIVATE ${ARG_LINKS})
  target_precompile_headers(${target} PRIVATE ${PELLWORTH_PCH_${upper}})
endfunction()

function(pellworth_precompile target kind)
  if(NOT PELLWORTH_PRECOMPILED_HEADERS)
    return()
  endif()
  target_precompile_headers(${target} REUSE_FROM pellworth_pch_${kind})
endfunction()

# A test program: its units see the tests' precompiled header, or without one the printers it
# holds, included ahead of each unit.
function(pellworth_test_program target)
  if(PELLWORTH_PRECOMPILED_HEADERS)
    pellworth_precompile(${target} tests)
  else()
    target_compile_options(${target} PRIVATE -include ${PELLWORTH_TEST_PRINTERS})
  endif()
endfunction()

# A library over the sources below `folder` (tests/ and benchmarks/ excluded), seen by its users
# through `include_dir`.
function(pellworth_add_library target folder include_dir)
  cmake_parse_arguments(ARG "WIDGETS" "" "LINKS;EXCLUDE" ${ARGN})
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS
       ${folder}/*.cpp ${folder}/*.h ${folder}/*.qrc)
  string(REGEX REPLACE "([][+.*()^$?|\\\\])" "\\\\\\1" folder_pattern "${folder}")
  list(FILTER sources EXCLUDE REGEX "^${folder_pattern}/(tests|benchmarks?)/")
  foreach(pattern IN LISTS ARG_EXCLUDE)
    list(FILTER sources EXCLUDE REGEX "${pattern}")
  endforeach()
  pellworth_watch_file_list(${target} "${sources}")
  set(resources ${sources})
  list(FILTER resources INCLUDE REGEX "\\.qrc$")
  list(FILTER sources EXCLUDE REGEX "\\.qrc$")
  set(compiled ${sources})
  list(FILTER compiled INCLUDE REGEX "\\.cpp$")
  if(compiled)
    add_library(${target} STATIC ${sources})
    target_include_directories(${target} PUBLIC ${include_dir})
    target_link_libraries(${target} PUBLIC ${ARG_LINKS})
    if(ARG_WIDGETS)
      pellworth_precompile(${target} widgets)
    else()
      pellworth_precompile(${target} core)
    endif()
  else()
    # A package with no code yet still links its dependencies through.
    add_library(${target} INTERFACE)
    target_include_directories(${target} INTERFACE ${include_dir})
    target_link_libraries(${target} INTERFACE ${ARG_LINKS})
  endif()
  if(resources)
    pellworth_add_resources(${target} "${resources}")
  endif()
endfunction()

# The tests of `target`: one GoogleTest executable over <folder>/tests/*.cpp.
function(pellworth_add_tests target folder)
  cmake_parse_arguments(ARG "" "" "LINKS" ${ARGN})
  if(NOT PELLWORTH_BUILD_TESTS)
    return()
  endif()
  file(GLOB_RECURSE test_sources CONFIGURE_DEPENDS
       ${folder}/tests/*.cpp ${folder}/tests/*.h ${folder}/tests/*.qrc)
  if(NOT test_sources)
    return()
  endif()
  pellworth_watch_file_list(${target}_tests "${test_sources}")
  add_executable(${target}_tests ${test_sources})
  target_include_directories(${target}_tests PRIVATE ${folder}/tests)
  target_link_libraries(${target}_tests PRIVATE ${target} pellworth_test_main ${ARG_LINKS})
  pellworth_test_program(${target}_tests)
  # The checkout's paths live in a header that only the tests reading files include, so a
  # compiler cache shared by several checkouts serves every other test file.
  set(paths_dir ${CMAKE_CURRENT_BINARY_DIR}/${target}_tests_paths)
  file(CONFIGURE OUTPUT ${paths_dir}/TestPaths.h CONTENT [=[
#pragma once
#define PELLWORTH_TEST_DATA_DIR "@folder@/tests/data"
#define PELLWORTH_SHARED_DIR "@PROJECT_SOURCE_DIR@/../shared"
#define PELLWORTH_SOURCE_DIR "@PROJECT_SOURCE_DIR@"
]=] @ONLY)
  target_include_directories(${target}_tests PRIVATE ${paths_dir})
  gtest_discover_tests(${target}_tests DISCOVERY_TIMEOUT 60
    PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen")
endfunction()

# A package: its library over <folder>, included by paths relative to <folder>, and its tests.
function(pellworth_add_package target folder)
  cmake_parse_arguments(ARG "WIDGETS" "" "LINKS;TEST_LINKS;EXCLUDE" ${ARGN})
  set(widgets)
  if(ARG_WIDGETS)
    set(widgets WIDGETS)
  endif()
  pellworth_add_library(${target} ${folder} ${folder} ${widgets} LINKS ${ARG_LINKS} EXCLUDE ${ARG_EXCLUDE})
  pellworth_add_tests(${target} ${folder} LINKS ${ARG_TEST_LINKS})
endfunction()

# One layer of a package whose layers are included by paths relative to the package root
# ("Model/X.h", "Services/X.h"). The layer's users see only an include folder holding a link to
# the layer's own folder, so a file can include its own layer and the layers it links to, and
# an include of a higher layer fails to compile.
function(pellworth_add_layer target root layer)
  cmake_parse_arguments(ARG "WIDGETS" "" "LINKS" ${ARGN})
  set(widgets)
  if(ARG_WIDGETS)
    set(widgets WIDGETS)
  endif()
  set(include_dir ${CMAKE_CURRENT_BINARY_DIR}/layers/${layer})
  file(MAKE_DIRECTORY ${include_dir})
  file(CREATE_LINK ${root}/${layer} ${include_dir}/${layer} SYMBOLIC)
  pellworth_add_library(${target} ${root}/${layer} ${include_dir} ${widgets} LINKS ${ARG_LINKS})
endfunction()
