# Build helpers shared by every folder.
#
# A source folder is one library. Sources are globbed, so adding a file needs no
# CMake edit. In a feature folder (QV_SPLIT), model/builder/loader files
# (*_model.cpp, *_build*.cpp, *_load*.cpp, *_sql.cpp) make the widget-free
# library <name>_sql; the rest make the window library <name>, which links it.

function(qv_setup_ccache)
  find_program(QV_CCACHE ccache)
  if(QV_CCACHE)
    # pch_defines/time_macros: precompiled headers would otherwise never hit. BASEDIR and
    # NOHASHDIR let two clones of the tree (git worktrees) share one cache: paths below
    # the tree are hashed relative to it.
    set(launcher ${CMAKE_COMMAND} -E env
        "CCACHE_SLOPPINESS=pch_defines,time_macros,include_file_mtime,include_file_ctime"
        "CCACHE_BASEDIR=${PROJECT_SOURCE_DIR}" "CCACHE_NOHASHDIR=1"
        ${QV_CCACHE})
    set(CMAKE_C_COMPILER_LAUNCHER ${launcher} PARENT_SCOPE)
    set(CMAKE_CXX_COMPILER_LAUNCHER ${launcher} PARENT_SCOPE)
    message(STATUS "ccache: ${QV_CCACHE}")
  endif()
endfunction()

# Two shared precompiled headers: Qt Core only, and with widgets. Only Qt and
# std headers go in; our own headers would make every edit rebuild everything.
# Off by default (QV_PCH): with the unity build a batch parses the Qt headers once, and
# loading a 200 MB header image costs more than parsing them (measured in
# docs/architecture.md, "Build and test cost").
function(qv_add_pch_targets)
  if(NOT QV_PCH)
    return()
  endif()
  file(WRITE ${CMAKE_BINARY_DIR}/qv_pch_dummy.cpp "// precompiled header host\n")
  add_library(qv_pch_core OBJECT ${CMAKE_BINARY_DIR}/qv_pch_dummy.cpp)
  target_link_libraries(qv_pch_core PUBLIC Qt6::Core)
  target_precompile_headers(qv_pch_core PRIVATE
    <QtCore/QString> <QtCore/QStringList> <QtCore/QList> <QtCore/QHash> <QtCore/QMap>
    <QtCore/QVariant> <QtCore/QDateTime> <QtCore/QByteArray> <QtCore/QObject>
    <QtCore/QDir> <QtCore/QFile> <QtCore/QFileInfo>
    <vector> <memory> <string> <functional> <algorithm> <optional>)
  add_library(qv_pch_widgets OBJECT ${CMAKE_BINARY_DIR}/qv_pch_dummy.cpp)
  target_link_libraries(qv_pch_widgets PUBLIC Qt6::Core Qt6::Gui Qt6::Widgets)
  target_precompile_headers(qv_pch_widgets PRIVATE
    <QtCore/QString> <QtCore/QStringList> <QtCore/QList> <QtCore/QHash> <QtCore/QMap>
    <QtCore/QVariant> <QtCore/QDateTime> <QtCore/QByteArray> <QtCore/QObject>
    <QtCore/QDir> <QtCore/QFile> <QtCore/QFileInfo>
    <QtGui/QFont> <QtGui/QColor> <QtGui/QKeyEvent>
    <QtWidgets/QWidget> <QtWidgets/QDialog> <QtWidgets/QMainWindow> <QtWidgets/QLabel>
    <QtWidgets/QPushButton> <QtWidgets/QLineEdit> <QtWidgets/QComboBox> <QtWidgets/QTreeWidget>
    <QtWidgets/QTableView> <QtWidgets/QHeaderView> <QtWidgets/QApplication>
    <vector> <memory> <string> <functional> <algorithm> <optional>)
endfunction()

function(qv_use_pch target kind)
  if(NOT QV_PCH)
    return()
  endif()
  if(kind STREQUAL "widgets")
    target_precompile_headers(${target} REUSE_FROM qv_pch_widgets)
  else()
    target_precompile_headers(${target} REUSE_FROM qv_pch_core)
  endif()
endfunction()

# With Ninja, moc's depfile only names the files moc has already seen, so a header added
# to a configured build is never run through moc and its class fails to link. When a
# target's file list changes, drop its autogen stamp so moc scans the target again.
function(qv_refresh_autogen name)
  set(list_file ${CMAKE_CURRENT_BINARY_DIR}/${name}_files.list)
  string(JOIN "\n" now ${ARGN})
  set(before "")
  if(EXISTS ${list_file})
    file(READ ${list_file} before)
  endif()
  if(NOT now STREQUAL before)
    file(WRITE ${list_file} "${now}")
    file(REMOVE ${CMAKE_CURRENT_BINARY_DIR}/${name}_autogen/timestamp)
  endif()
endfunction()

# qv_library(<name> [WIDGETS] [DEPS libs...])
# Globs *.cpp/*.h/*.ui/*.qrc in the current folder (not below). An empty folder
# gives an INTERFACE library so that dependants can already name it.
function(qv_library name)
  cmake_parse_arguments(ARG "WIDGETS" "" "DEPS;SOURCES;HEADERS" ${ARGN})
  if("SOURCES" IN_LIST ARGN)
    set(srcs ${ARG_SOURCES})
  else()
    file(GLOB srcs CONFIGURE_DEPENDS
      ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.ui ${CMAKE_CURRENT_SOURCE_DIR}/*.qrc)
  endif()
  if("HEADERS" IN_LIST ARGN)
    set(hdrs ${ARG_HEADERS})
  else()
    file(GLOB hdrs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.h)
  endif()
  set(cpp ${srcs})
  list(FILTER cpp INCLUDE REGEX "\\.cpp$")
  if(NOT cpp)
    add_library(${name} INTERFACE)
    target_include_directories(${name} INTERFACE ${PROJECT_SOURCE_DIR}/src)
    target_link_libraries(${name} INTERFACE ${ARG_DEPS})
    return()
  endif()
  add_library(${name} STATIC ${srcs} ${hdrs})
  qv_refresh_autogen(${name} ${srcs} ${hdrs})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR}/src)
  target_link_libraries(${name} PUBLIC ${ARG_DEPS})
  if(ARG_WIDGETS)
    qv_use_pch(${name} widgets)
  else()
    qv_use_pch(${name} core)
  endif()
endfunction()

# qv_feature(<name> SQL_DEPS ... WIDGET_DEPS ... [NO_INCLUDE folders...]): the two libraries of
# a feature folder. NO_INCLUDE names folders under src/ whose headers the folder may not include.
function(qv_feature name)
  cmake_parse_arguments(ARG "" "" "SQL_DEPS;WIDGET_DEPS;NO_INCLUDE" ${ARGN})
  file(GLOB all CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.ui
       ${CMAKE_CURRENT_SOURCE_DIR}/*.qrc)
  set(sql ${all})
  list(FILTER sql INCLUDE REGEX "(_model|_build[a-z_]*|_load[a-z_]*|_sql)\\.cpp$")
  set(gui ${all})
  if(sql)
    list(REMOVE_ITEM gui ${sql})
  endif()
  # Headers split the same way: moc must never see a window header in the widget-free library.
  file(GLOB hdrs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.h)
  set(sql_hdrs ${hdrs})
  list(FILTER sql_hdrs INCLUDE REGEX "(_model|_build[a-z_]*|_load[a-z_]*|_sql)\\.h$")
  set(gui_hdrs ${hdrs})
  if(sql_hdrs)
    list(REMOVE_ITEM gui_hdrs ${sql_hdrs})
  endif()
  qv_library(${name}_sql SOURCES ${sql} HEADERS ${sql_hdrs} DEPS ${ARG_SQL_DEPS})
  qv_library(${name} WIDGETS SOURCES ${gui} HEADERS ${gui_hdrs} DEPS ${name}_sql ${ARG_WIDGET_DEPS})
  if(ARG_NO_INCLUDE)
    set(checked ${all} ${hdrs})
    list(FILTER checked INCLUDE REGEX "\\.(cpp|h)$")
    qv_forbid_includes(${name}_layer FILES ${checked} FOLDERS ${ARG_NO_INCLUDE} TARGETS ${name}_sql ${name})
  endif()
endfunction()

# qv_forbid_includes(<check> FILES ... FOLDERS ... TARGETS ...): every include directory is the
# whole src/ tree, so the compiler accepts any header and only a missing symbol would stop the
# link. This check stops the build when one of FILES includes a header of one of FOLDERS.
# It runs before the TARGETS compile, and again only when one of the files changes.
function(qv_forbid_includes check)
  cmake_parse_arguments(ARG "" "" "FILES;FOLDERS;TARGETS" ${ARGN})
  set(stamp ${CMAKE_CURRENT_BINARY_DIR}/${check}.stamp)
  # The file list goes through a file: a failing command is echoed whole.
  set(list ${CMAKE_CURRENT_BINARY_DIR}/${check}.files)
  string(JOIN "\n" files ${ARG_FILES})
  file(CONFIGURE OUTPUT ${list} CONTENT "${files}\n" @ONLY)
  string(JOIN "|" folders ${ARG_FOLDERS})
  add_custom_command(OUTPUT ${stamp}
    COMMAND ${CMAKE_COMMAND} -DLIST=${list} "-DFOLDERS=${folders}" -DSTAMP=${stamp}
            -P ${PROJECT_SOURCE_DIR}/cmake/qv_layer_check.cmake
    DEPENDS ${ARG_FILES} ${list} ${PROJECT_SOURCE_DIR}/cmake/qv_layer_check.cmake
    COMMENT "Checking the includes of ${check}" VERBATIM)
  add_custom_target(${check} DEPENDS ${stamp})
  foreach(target ${ARG_TARGETS})
    if(TARGET ${target})
      add_dependencies(${target} ${check})
    endif()
  endforeach()
endfunction()

# qv_test_dir(<name> LIBS ... [SHARDS n]): one GoogleTest executable for the *_test.cpp
# files of the current folder, headless. CTest runs it as n shards (GoogleTest's own
# sharding), each one process: a process per test case cost more than the tests (sanitizer
# and Qt start-up). Without SHARDS, one shard per 50 test cases. GoogleTest's brief output
# still names every failing case with its output, and its summary counts the cases run.
function(qv_test_dir name)
  cmake_parse_arguments(ARG "" "SHARDS" "LIBS" ${ARGN})
  file(GLOB srcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*_test.cpp
       ${CMAKE_CURRENT_SOURCE_DIR}/*.qrc)
  list(FILTER srcs INCLUDE REGEX "\\.cpp$")
  if(NOT srcs)
    return()
  endif()
  add_executable(${name} ${srcs})
  qv_refresh_autogen(${name} ${srcs})
  target_link_libraries(${name} PRIVATE qv_test_support ${ARG_LIBS})
  target_compile_definitions(${name} PRIVATE
    QV_TEST_DATA_DIR="${CMAKE_CURRENT_SOURCE_DIR}" QV_SOURCE_DIR="${PROJECT_SOURCE_DIR}")
  # Each test file keeps its helpers in a namespace of its own (x_test), so that files
  # compiled in one batch cannot clash; GCC then warns about every fixture in a nested
  # anonymous namespace of an included file, which is harmless here.
  target_compile_options(${name} PRIVATE -Wno-subobject-linkage)
  if(QV_SANITIZE)
    # The libraries under test carry both sanitizers, and the test executables link both
    # runtimes. The test files themselves keep AddressSanitizer only: the undefined-behaviour
    # checks of their large case tables cost about a fifth of a cold build and guard no
    # program code.
    target_compile_options(${name} PRIVATE -fno-sanitize=undefined)
  endif()
  qv_use_pch(${name} widgets)
  set(shards ${ARG_SHARDS})
  if(NOT shards)
    set(cases 0)
    foreach(src ${srcs})
      file(STRINGS ${src} lines REGEX "^ *(TEST|TEST_F|TEST_P|TYPED_TEST)\\(")
      list(LENGTH lines n)
      math(EXPR cases "${cases} + ${n}")
    endforeach()
    math(EXPR shards "(${cases} + 49) / 50")
    if(shards LESS 1)
      set(shards 1)
    endif()
  endif()
  math(EXPR last "${shards} - 1")
  foreach(i RANGE ${last})
    add_test(NAME ${name}/${i} COMMAND ${name} --gtest_brief=1)
    set_tests_properties(${name}/${i} PROPERTIES
      ENVIRONMENT "QT_QPA_PLATFORM=offscreen;GTEST_TOTAL_SHARDS=${shards};GTEST_SHARD_INDEX=${i}"
      TIMEOUT 900)
  endforeach()
endfunction()

# qv_bench(<name> SOURCES ... LIBS ...): a benchmark, built by the "bench" target. A build
# with the tests builds it too (never runs it), so that a changed signature breaks the build
# of whoever changed it instead of rotting unseen until the next timing run.
function(qv_bench name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
  if(QV_BUILD_TESTS)
    add_executable(${name} ${ARG_SOURCES} $<TARGET_OBJECTS:qv_bench_start>)
    # The test build only proves that the benchmarks compile and link: their own sources
    # need neither the sanitizers' instrumentation nor debug information there, and the
    # cold CI run is measured in CPU minutes.
    target_compile_options(${name} PRIVATE -fno-sanitize=all -g0)
  else()
    add_executable(${name} EXCLUDE_FROM_ALL ${ARG_SOURCES} $<TARGET_OBJECTS:qv_bench_start>)
  endif()
  target_link_libraries(${name} PRIVATE benchmark::benchmark ${ARG_LIBS} qv_platform_process)
  # No benchmark declares a QObject class or a form: the generators' runs and their empty
  # moc unit are pure cost for sixty targets.
  set_target_properties(${name} PROPERTIES AUTOMOC OFF AUTOUIC OFF AUTORCC OFF)
  # bench_env.h: the program's environment, which every benchmark sets up.
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR}/bench)
  add_dependencies(bench ${name})
endfunction()
