# Runs PROGRAM in DIRECTORY with its standard output on a regular file and
# compares what it wrote with the EXPECTED fixture, byte for byte; the run
# must exit with 0.
execute_process(COMMAND ${PROGRAM}
    WORKING_DIRECTORY ${DIRECTORY}
    OUTPUT_FILE ${DIRECTORY}/report.txt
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
message(STATUS "the report in a file is the fixture's, byte for byte")
