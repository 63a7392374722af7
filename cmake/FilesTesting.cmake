# files_add_test(NAME <target> LABEL unit|integration|e2e SOURCES ... LIBS ... [PROPERTIES ...]
#                [ALSO_UNDER_C_LOCALE])
# Builds one GoogleTest executable and registers its tests with ctest under the label, with any
# further ctest PROPERTIES (name value ...).
# ALSO_UNDER_C_LOCALE registers every test a second time, named with the suffix "/LANG=C", run
# under the C locale as with LANG=C or no LANG at all: for code that must not depend on the
# process locale.
include(GoogleTest)
function(files_add_test)
  cmake_parse_arguments(T "ALSO_UNDER_C_LOCALE" "NAME;LABEL" "SOURCES;LIBS;PROPERTIES" ${ARGN})
  add_executable(${T_NAME} ${T_SOURCES})
  target_link_libraries(${T_NAME} PRIVATE ${T_LIBS} GTest::gtest GTest::gmock files_test_main)
  gtest_discover_tests(${T_NAME}
    PROPERTIES LABELS ${T_LABEL} ${T_PROPERTIES}
    DISCOVERY_TIMEOUT 60)
  if(T_ALSO_UNDER_C_LOCALE)
    gtest_discover_tests(${T_NAME}
      TEST_SUFFIX "/LANG=C"
      PROPERTIES LABELS ${T_LABEL} ENVIRONMENT FILES_TEST_LOCALE=C ${T_PROPERTIES}
      DISCOVERY_TIMEOUT 60)
  endif()
endfunction()

# files_add_fuzz_target(NAME <target> SOURCES ... CORPUS <seed folder> [INCLUDES ...] [LIBS ...])
# (used only with FILES_FUZZ=ON and clang)
# Builds one libFuzzer target (the sources under test compiled in,
# so the fuzzer instruments them) and registers a short run of it with ctest under the label
# "fuzz", FILES_FUZZ_SECONDS long. The run starts from the committed seeds and writes what it
# finds into the build tree (fuzz-found/<target>), never into the seed folder. A crash, a leak
# or a sanitizer report fails the run and leaves the input that caused it in that folder.
set(FILES_FUZZ_SECONDS 30 CACHE STRING "How long each fuzz target runs under ctest -L fuzz")
function(files_add_fuzz_target)
  cmake_parse_arguments(F "" "NAME;CORPUS" "SOURCES;INCLUDES;LIBS" ${ARGN})
  add_executable(${F_NAME} ${F_SOURCES})
  # "files_fuzz" builds every fuzz target (the fuzz preset builds only it).
  if(NOT TARGET files_fuzz)
    add_custom_target(files_fuzz)
  endif()
  add_dependencies(files_fuzz ${F_NAME})
  target_include_directories(${F_NAME} PRIVATE ${F_INCLUDES})
  target_link_libraries(${F_NAME} PRIVATE ${F_LIBS})
  # libstdc++ 12 hides <expected> from a clang that does not announce C++20 concepts.
  target_compile_options(${F_NAME} PRIVATE
    -fsanitize=fuzzer,address,undefined -fno-sanitize-recover=undefined
    -U__cpp_concepts -D__cpp_concepts=202002L)
  target_link_options(${F_NAME} PRIVATE -fsanitize=fuzzer,address,undefined)
  set(found ${CMAKE_BINARY_DIR}/fuzz-found/${F_NAME})
  add_test(NAME fuzz_${F_NAME}
    COMMAND sh -c "mkdir -p \"$1\" && cd \"$1\" && exec \"$2\" -max_total_time=$3 -rss_limit_mb=2048 -print_final_stats=1 \"$1\" \"$4\""
            fuzz ${found} $<TARGET_FILE:${F_NAME}> ${FILES_FUZZ_SECONDS} ${F_CORPUS})
  set_tests_properties(fuzz_${F_NAME} PROPERTIES LABELS fuzz
    TIMEOUT ${FILES_FUZZ_SECONDS}0)
endfunction()
