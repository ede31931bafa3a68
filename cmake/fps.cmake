# Helpers that keep the top-level CMakeLists short: a library per folder, a test
# executable per tests/<folder>, a benchmark executable per bench/<name>_bench.cpp.

# fps_library(target folder [EXCLUDE prefix] [ONLY prefix])
# Builds every .cpp under folder (recursively). EXCLUDE drops files whose name
# starts with prefix; ONLY keeps just those.
function(fps_library target folder)
  cmake_parse_arguments(ARG "" "EXCLUDE;ONLY" "" ${ARGN})
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/${folder}/*.cpp)
  set(kept)
  foreach(src ${sources})
    get_filename_component(name ${src} NAME)
    if(ARG_EXCLUDE AND name MATCHES "^${ARG_EXCLUDE}")
      continue()
    endif()
    if(ARG_ONLY AND NOT name MATCHES "^${ARG_ONLY}")
      continue()
    endif()
    list(APPEND kept ${src})
  endforeach()
  if(NOT kept)
    # A folder with headers only so far: an empty unit keeps the link lines valid.
    set(placeholder ${CMAKE_BINARY_DIR}/placeholders/${target}.cpp)
    file(WRITE ${placeholder} "// ${folder}/ has no sources yet\n")
    set(kept ${placeholder})
  endif()
  add_library(${target} STATIC ${kept})
  target_include_directories(${target} PUBLIC ${CMAKE_SOURCE_DIR})
endfunction()

# One GoogleTest executable per tests/<folder>, named <folder>_tests.
# FPS_TEST_REGEX (empty: all) keeps only test files whose name matches, for building
# one piece while the neighbouring files are being written.
set(FPS_TEST_REGEX "" CACHE STRING "Build only test files whose name matches this regex")
function(fps_tests)
  # Listing a program's tests starts it; under a cross build's emulator that takes longer.
  set(discovery_seconds 60)
  if(CMAKE_CROSSCOMPILING)
    set(discovery_seconds 300)
  endif()
  file(GLOB folders LIST_DIRECTORIES true ${CMAKE_SOURCE_DIR}/tests/*)
  foreach(dir ${folders})
    if(NOT IS_DIRECTORY ${dir})
      continue()
    endif()
    get_filename_component(folder ${dir} NAME)
    file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${dir}/*.cpp)
    if(FPS_TEST_REGEX)
      list(FILTER sources INCLUDE REGEX "${FPS_TEST_REGEX}")
    endif()
    if(NOT sources)
      continue()
    endif()
    add_executable(${folder}_tests ${sources})
    target_link_libraries(${folder}_tests PRIVATE fps_all fps_sim_testing GTest::gtest_main GTest::gmock)
    target_compile_definitions(${folder}_tests PRIVATE
      FPS_SOURCE_DIR="${CMAKE_SOURCE_DIR}"
      FPS_TESTDATA_DIR="${CMAKE_SOURCE_DIR}/tests/testdata"
      FPS_BIN_DIR="${CMAKE_BINARY_DIR}/bin")
    # Emulated, the window tests draw with mesa's software renderer inside qemu: each runs
    # alone, so its frames come often enough for the real-time waits of its script.
    set(serial FALSE)
    if(CMAKE_CROSSCOMPILING AND folder STREQUAL "window")
      set(serial TRUE)
    endif()
    gtest_discover_tests(${folder}_tests DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT ${discovery_seconds}
      PROPERTIES LABELS ${folder} RUN_SERIAL ${serial})
  endforeach()
endfunction()

# One Google Benchmark executable per bench/<name>_bench.cpp.
function(fps_benchmarks)
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/bench/*_bench.cpp)
  foreach(src ${sources})
    get_filename_component(name ${src} NAME_WE)
    add_executable(${name} ${src})
    target_link_libraries(${name} PRIVATE fps_all fps_sim_testing benchmark::benchmark_main OpenSSL::Crypto)
  endforeach()
endfunction()
