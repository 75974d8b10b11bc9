# VERBATRIX_SANITIZE builds everything with AddressSanitizer and UndefinedBehaviorSanitizer;
# VERBATRIX_BUILD_FUZZERS adds the libFuzzer targets of fuzz/ (clang only) and implies the
# sanitizers, with coverage instrumentation on all code so the fuzzers see into the core.
option(VERBATRIX_SANITIZE "Build with AddressSanitizer and UndefinedBehaviorSanitizer" OFF)
option(VERBATRIX_BUILD_FUZZERS "Build the libFuzzer targets in fuzz/ (needs clang)" OFF)

if(VERBATRIX_BUILD_FUZZERS)
    if(NOT CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
        message(FATAL_ERROR "The fuzzers need clang: configure with -DCMAKE_CXX_COMPILER=clang++-14")
    endif()
    add_compile_options(-fsanitize=fuzzer-no-link)
endif()

if(VERBATRIX_SANITIZE OR VERBATRIX_BUILD_FUZZERS)
    set(VERBATRIX_SANITIZERS_ON TRUE)
    add_compile_options(-fsanitize=address,undefined -fno-sanitize-recover=undefined
                        -fno-omit-frame-pointer)
    add_link_options(-fsanitize=address,undefined)
    # Read by the tests (cmake/VerbatrixTest.cmake) and by scripts/run-fuzzers.
    set(VERBATRIX_SANITIZER_ENVIRONMENT
        "ASAN_OPTIONS=detect_stack_use_after_return=1:strict_string_checks=1:check_initialization_order=1"
        "UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1"
        "LSAN_OPTIONS=suppressions=${CMAKE_CURRENT_LIST_DIR}/lsan.supp:print_suppressions=0")
else()
    set(VERBATRIX_SANITIZERS_ON FALSE)
endif()

# verbatrix-cli leaves freeing its memory to the system when it ends; a leak checker (the
# sanitizer build's, valgrind's) sees what leaked only when everything else is freed first.
option(VERBATRIX_FULL_TEARDOWN "verbatrix-cli frees everything before it exits (on with the sanitizers)" OFF)
if(VERBATRIX_SANITIZERS_ON OR VERBATRIX_FULL_TEARDOWN)
    add_compile_definitions(VERBATRIX_FULL_TEARDOWN)
endif()
