# Compile options shared by every target of the project.

# Warnings, applied per target with kavrimo_set_warnings().
set(KAVRIMO_WARNINGS
  -Wall -Wextra -Wpedantic -Wshadow -Wconversion -Wsign-conversion
  -Wdouble-promotion -Wold-style-cast -Wnon-virtual-dtor -Wcast-align
  -Wnull-dereference)

# MSVC (the MATLAB build with FindMatlab) gets its own level instead.
function(kavrimo_set_warnings target)
  target_compile_options(${target} PRIVATE
    "$<IF:$<CXX_COMPILER_ID:MSVC>,/W4,${KAVRIMO_WARNINGS}>")
endfunction()

# Strict IEEE double arithmetic: every operation rounded on its own, in the
# order the source gives. No fused multiply-add (GCC contracts a*b+c across
# statements when FMA is enabled), and never -ffast-math. Every target that
# computes or checks results links this.
add_library(kavrimo_strict_fp INTERFACE)
target_compile_options(kavrimo_strict_fp INTERFACE
  $<$<CXX_COMPILER_ID:GNU,Clang,AppleClang>:-ffp-contract=off -fno-fast-math>
  $<$<CXX_COMPILER_ID:MSVC>:/fp:precise>)
add_library(kavrimo::strict_fp ALIAS kavrimo_strict_fp)

# Sanitizers (KAVRIMO_SANITIZE, a -fsanitize= list such as address,undefined)
# and the fuzzers' coverage instrumentation (KAVRIMO_BUILD_FUZZERS). They must
# reach every translation unit of a program: strict_fp and the matrix
# interface link kavrimo::instrumentation, and every target of the core, the
# gateway, the stand-in and the tests links one of the two. Any report ends
# the program (-fno-sanitize-recover), so a test cannot pass over one.
add_library(kavrimo_instrumentation INTERFACE)
set(_kavrimo_sanitizers ${KAVRIMO_SANITIZE})
if(KAVRIMO_BUILD_FUZZERS)
  list(APPEND _kavrimo_sanitizers fuzzer-no-link)
endif()
if(_kavrimo_sanitizers)
  list(JOIN _kavrimo_sanitizers "," _kavrimo_sanitizers)
  target_compile_options(kavrimo_instrumentation INTERFACE
    -fsanitize=${_kavrimo_sanitizers} -fno-sanitize-recover=all -fno-omit-frame-pointer -g)
  target_link_options(kavrimo_instrumentation INTERFACE -fsanitize=${_kavrimo_sanitizers})
endif()
add_library(kavrimo::instrumentation ALIAS kavrimo_instrumentation)
target_link_libraries(kavrimo_strict_fp INTERFACE kavrimo::instrumentation)
