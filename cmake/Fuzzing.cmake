# The fuzz build (tools/fuzz/run.sh configures it in build-fuzz): clang with address and
# undefined-behaviour sanitizers on all our code, libFuzzer's coverage hooks on it, and any
# sanitizer report ending the run so that libFuzzer saves the input.
if(NOT CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
  message(FATAL_ERROR "TAVO_BUILD_FUZZ needs clang (CXX=clang++); tools/fuzz/run.sh sets it")
endif()
set(TAVO_SANITIZERS -fsanitize=address,undefined -fno-sanitize-recover=all)
add_compile_options(${TAVO_SANITIZERS} -fsanitize=fuzzer-no-link -fno-omit-frame-pointer)
add_link_options(${TAVO_SANITIZERS})
