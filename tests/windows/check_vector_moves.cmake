# Checks that a module (kavrimo.mexw64, ...; objdump -d) holds no aligned
# move of a 256- or 512-bit register to or from memory: GCC on 64-bit Windows
# aligns the stack to 16 bytes only, so such a move of a spilled ymm or zmm
# register (vmovapd, vmovaps, vmovdqa, vmovdqa32/64, or a non-temporal move,
# which needs alignment too) would fault on whichever stack slot it got. The
# AVX2 and AVX-512 lane files are assembled with -muse-unaligned-vector-move,
# which makes every aligned move unaligned; this check reads what was built.
# It also counts the zmm instructions, so that a module whose lanes were
# left out (no AVX-512 in it at all) fails instead of passing unseen.
#   cmake -DOBJDUMP=... -DMODULE=... [-DEXPECT_ZMM=ON] -P check_vector_moves.cmake
cmake_minimum_required(VERSION 3.25)

foreach(var OBJDUMP MODULE)
  if(NOT DEFINED ${var})
    message(FATAL_ERROR "${var} not given")
  endif()
endforeach()

execute_process(COMMAND ${OBJDUMP} -d --no-show-raw-insn ${MODULE} OUTPUT_VARIABLE dump RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "${OBJDUMP} -d ${MODULE} failed")
endif()
string(REPLACE ";" "," dump "${dump}")
string(REPLACE "[" "<" dump "${dump}")
string(REPLACE "]" ">" dump "${dump}")
string(REPLACE "\n" ";" lines "${dump}")

set(aligned "")
set(zmm 0)
foreach(line IN LISTS lines)
  if(line MATCHES "%zmm")
    math(EXPR zmm "${zmm} + 1")
  endif()
  # An aligned or non-temporal vector move with a memory operand "(...)" and
  # a ymm or zmm register.
  if(line MATCHES "[ \t](vmovap[sd]|vmovdqa(32|64)?|vmovnt(p[sd]|dq|dqa))[ \t]" AND line MATCHES "\\("
     AND line MATCHES "%[yz]mm")
    string(STRIP "${line}" line)
    list(APPEND aligned "${line}")
  endif()
endforeach()

list(LENGTH aligned count)
message(STATUS "${MODULE}: ${zmm} instructions on zmm registers, ${count} aligned 256/512-bit moves to or from memory")
if(count GREATER 0)
  list(JOIN aligned "\n  " listing)
  message(FATAL_ERROR "${MODULE} moves ymm or zmm registers with aligned moves, which fault on a "
                      "stack slot aligned to 16 bytes only:\n  ${listing}")
endif()
if(EXPECT_ZMM AND zmm EQUAL 0)
  message(FATAL_ERROR "${MODULE} holds no AVX-512 instruction: its AVX-512 lanes were left out")
endif()
