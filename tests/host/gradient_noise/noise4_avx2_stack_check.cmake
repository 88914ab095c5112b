# Fails when the AVX2 kernel's object code moves a ymm register to or from memory other
# than its constants (addressed relative to the instruction pointer). The kernel has no
# memory operands of its own, so any other is the stack: a spill, or a local realigned
# by hand. The Windows compiler keeps the stack 16-byte aligned only, so a 32-byte spill
# there is misaligned (and faults when aligned moves are used). The check runs on every
# build so a change that spills is caught on Linux as well.
# Arguments: -DOBJDUMP=<objdump> -DOBJECTS=<the host library's object files>.
list(FILTER OBJECTS INCLUDE REGEX "noise4_avx2\\.cpp\\.(o|obj)$")
list(LENGTH OBJECTS found)
if(NOT found EQUAL 1)
  message(FATAL_ERROR "the AVX2 kernel's object file is not among the host's objects")
endif()
execute_process(COMMAND "${OBJDUMP}" -d --no-show-raw-insn "${OBJECTS}"
                OUTPUT_VARIABLE listing RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "${OBJDUMP} could not read ${OBJECTS}")
endif()
string(REGEX MATCHALL "[^\n]*%ymm[^\n]*" ymmLines "${listing}")
list(LENGTH ymmLines ymmCount)
if(ymmCount EQUAL 0)
  message(FATAL_ERROR "no AVX2 instructions in ${OBJECTS}: the kernel is compiled out")
endif()
set(spills "")
foreach(line IN LISTS ymmLines)
  string(REPLACE "(%rip)" "" rest "${line}")
  if(rest MATCHES "\\(%")
    string(APPEND spills "\n${line}")
  endif()
endforeach()
if(NOT spills STREQUAL "")
  message(FATAL_ERROR "ymm registers go through the stack in the AVX2 kernel:${spills}")
endif()
message(STATUS "${ymmCount} ymm instructions, none on the stack")
