# zo(3) is one page for every processor, the same bytes on each, as a
# Multi-Arch: same package needs: it names each processor's system-call
# instruction and nothing of the build's own. It carries the release date
# that the changelog gives this version, or its latest release.
# Usage: cmake -DPAGE=... -DCHANGELOG=... -DVERSION=... -DDATE=... -P this
file(READ "${PAGE}" page)
# The table's first column is in text blocks, which wrap at 80 columns.
string(REPLACE "\nT}\t" "\t" rows "${page}")
foreach(instruction "(amd64)\t\\fBsyscall\\fP\tnegative answer" "(i386)\t\\fBint $0x80\\fP"
    "(arm64)\t\\fBsvc #0\\fP" "(armhf, armel)\t\\fBsvc #0\\fP, number in r7" "(riscv64)\t\\fBecall\\fP"
    "(mips64el, mipsel)\t\\fBsyscall\\fP\ta3 set, error in v0"
    "(ppc64el, ppc64, powerpc)\t\\fBsc\\fP\tCR0.SO set, error in r3" "(s390x)\t\\fBsvc 0\\fP"
    "(sparc64)\t\\fBta 0x6d\\fP\tcarry set, error in o0" "(hppa)\t\\fBble 0x100(%sr2, %r0)\\fP"
    "(m68k)\t\\fBtrap #0\\fP")
  string(FIND "${rows}" "${instruction}" at)
  if(at EQUAL -1)
    message(FATAL_ERROR "zo(3) does not name this instruction: [${instruction}]")
  endif()
endforeach()
if(page MATCHES "this build|@[A-Z_]+@")
  message(FATAL_ERROR "zo(3) says something of the build it came from: [${CMAKE_MATCH_0}]")
endif()
if(NOT page MATCHES "^('\\\\\" t\n)?\\.TH ZO 3 ${DATE} \"zo ${VERSION}\"")
  message(FATAL_ERROR "zo(3) is not dated ${DATE} for version ${VERSION}")
endif()
# A development version's pages carry the date of the latest release.
file(STRINGS "${CHANGELOG}" releases REGEX "^## [0-9]")
list(GET releases 0 release)
if(VERSION MATCHES "~dev$")
  if(NOT release MATCHES "^## [0-9.]+ - ${DATE}$")
    message(FATAL_ERROR "the changelog's latest release is [${release}], zo(3) of ${VERSION} is dated ${DATE}")
  endif()
elseif(NOT release STREQUAL "## ${VERSION} - ${DATE}")
  message(FATAL_ERROR "the changelog gives version ${VERSION} [${release}], zo(3) ${DATE}")
endif()
message(STATUS "zo(3) names every instruction and is dated ${DATE}")
