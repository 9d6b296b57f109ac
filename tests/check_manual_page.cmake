# zo(3) as this build made it names the system-call instruction of the
# processor it was built for, and carries the release date that the
# changelog gives this version.
# Usage: cmake -DPAGE=... -DINSTRUCTION=... -DARCH=... -DCHANGELOG=... -DVERSION=... -DDATE=... -P this
file(READ "${PAGE}" page)
string(FIND "${page}" ".B ${INSTRUCTION}\ninstruction of this build's processor (${ARCH})" at)
if(at EQUAL -1)
  message(FATAL_ERROR "zo(3) built for ${ARCH} does not name its instruction, ${INSTRUCTION}")
endif()
foreach(other "syscall" "svc #0" "ecall")
  if(NOT other STREQUAL INSTRUCTION AND page MATCHES "\n\\.B ${other}\ninstruction")
    message(FATAL_ERROR "zo(3) built for ${ARCH} says the wrappers use ${other}")
  endif()
endforeach()
if(NOT page MATCHES "^\\.TH ZO 3 ${DATE} \"zo ${VERSION}\"")
  message(FATAL_ERROR "zo(3) is not dated ${DATE} for version ${VERSION}")
endif()
file(STRINGS "${CHANGELOG}" release REGEX "^## ${VERSION} - ")
if(NOT release STREQUAL "## ${VERSION} - ${DATE}")
  message(FATAL_ERROR "the changelog gives version ${VERSION} the date [${release}], zo(3) ${DATE}")
endif()
message(STATUS "zo(3) names ${INSTRUCTION} and is dated ${DATE}")
