# Runs one command under valgrind memcheck and fails unless memcheck found
# nothing and the command exited 0 (and, with EXPECT_CLOSE, unless the
# program's window was closed by windowcloser, so that the whole start-up and
# close was seen).
#
#   cmake -DVALGRIND=... -DSUPPRESSIONS=... -DLOG=... [-DEXPECT_CLOSE=TRUE] [-DTIMEOUT=seconds]
#         -P memcheck.cmake -- command args...

set(command)
set(seen_separator FALSE)
math(EXPR last "${CMAKE_ARGC} - 1")
foreach(i RANGE ${last})
    if(seen_separator)
        list(APPEND command "${CMAKE_ARGV${i}}")
    elseif(CMAKE_ARGV${i} STREQUAL "--")
        set(seen_separator TRUE)
    endif()
endforeach()
if(NOT command)
    message(FATAL_ERROR "memcheck.cmake: no command after --")
endif()

if(NOT TIMEOUT)
    set(TIMEOUT 600)
endif()

# Memcheck's own errors get an exit code that no program here uses, so the
# two kinds of failure are told apart.
set(memcheck_errors 97)
file(REMOVE ${LOG})
execute_process(
    COMMAND ${VALGRIND} --tool=memcheck --error-exitcode=${memcheck_errors}
        --leak-check=full --show-leak-kinds=definite --errors-for-leak-kinds=definite
        --track-origins=yes --num-callers=40 --gen-suppressions=all
        --suppressions=${SUPPRESSIONS} --log-file=${LOG}
        ${command}
    TIMEOUT ${TIMEOUT}
    RESULT_VARIABLE status
    OUTPUT_VARIABLE output
    ERROR_VARIABLE errors)
set(report "")
if(EXISTS ${LOG})
    file(READ ${LOG} report)
endif()
message("${output}${errors}")

string(REGEX MATCH "ERROR SUMMARY: [^\n]*" summary "${report}")
string(REGEX MATCH "definitely lost: [^\n]*" definitely "${report}")
message("memcheck: ${summary}; ${definitely}")
if(status EQUAL memcheck_errors)
    message(FATAL_ERROR "memcheck found errors in ${command}:\n${report}")
elseif(NOT status EQUAL 0)
    message(FATAL_ERROR "${command} exited with ${status} under memcheck:\n${report}")
elseif(EXPECT_CLOSE AND NOT errors MATCHES "windowcloser: closing")
    message(FATAL_ERROR "${command} exited 0 but its window was never closed by windowcloser: the plugin was not loaded")
endif()
