# zo(3) is one page for every processor, the same bytes on each, as a
# Multi-Arch: same package needs: it names each processor's system-call
# instruction and nothing of the build's own. It carries the release date
# that the changelog gives this version.
# Usage: cmake -DPAGE=... -DCHANGELOG=... -DVERSION=... -DDATE=... -P this
file(READ "${PAGE}" page)
foreach(instruction "\n.RB ( syscall\non x86-64," "\n.B svc #0\non aarch64," "\n.B ecall\non riscv64)")
  string(FIND "${page}" "${instruction}" at)
  if(at EQUAL -1)
    message(FATAL_ERROR "zo(3) does not name this instruction: [${instruction}]")
  endif()
endforeach()
if(page MATCHES "this build|@[A-Z_]+@")
  message(FATAL_ERROR "zo(3) says something of the build it came from: [${CMAKE_MATCH_0}]")
endif()
if(NOT page MATCHES "^\\.TH ZO 3 ${DATE} \"zo ${VERSION}\"")
  message(FATAL_ERROR "zo(3) is not dated ${DATE} for version ${VERSION}")
endif()
file(STRINGS "${CHANGELOG}" release REGEX "^## ${VERSION} - ")
if(NOT release STREQUAL "## ${VERSION} - ${DATE}")
  message(FATAL_ERROR "the changelog gives version ${VERSION} the date [${release}], zo(3) ${DATE}")
endif()
message(STATUS "zo(3) names every instruction and is dated ${DATE}")
