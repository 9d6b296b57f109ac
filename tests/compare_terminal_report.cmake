# Runs PROGRAM in DIRECTORY on a pseudo-terminal through RUNNER and compares
# what it printed with the EXPECTED fixture, byte for byte; the run must exit
# with 0.
execute_process(COMMAND ${RUNNER} ${DIRECTORY}/report.txt ${PROGRAM}
    WORKING_DIRECTORY ${DIRECTORY}
    RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "${PROGRAM} exited with ${status}")
endif()
execute_process(COMMAND ${CMAKE_COMMAND} -E compare_files ${DIRECTORY}/report.txt ${EXPECTED}
    RESULT_VARIABLE differ)
if(NOT differ EQUAL 0)
  file(READ ${DIRECTORY}/report.txt report)
  message(FATAL_ERROR "the report differs from ${EXPECTED}:\n${report}")
endif()
message(STATUS "the report on a terminal is the fixture's, byte for byte")
