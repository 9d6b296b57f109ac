#!/usr/bin/env bash
# What zo's objects reference outside themselves: the string routines nothing
# but what zo_strdup needs, the wrappers nothing but errno's location, and each
# wrapper its own syscall instruction. zo_strlen, zo_strcpy and zo_strcmp,
# which promise to read each byte with a load of its own and to call
# nothing, hold no call and no memory access wider than a byte: this is
# what proves the assembly ones, which no sanitizer instruments. Every
# function of every object is covered by unwind information (an FDE), so
# that debuggers and backtraces see through it, and where an object claims
# indirect-branch tracking, every function it defines starts with endbr64.
# ZO_ROUTINES names the routines, one object each; NM, OBJDUMP and READELF
# may name the target's tools.
# Usage: ZO_ROUTINES="zo_strlen ..." check_symbols.sh OBJECT...
set -u
. "$(dirname "$0")/script_environment.sh"
status=0
routines=(${ZO_ROUTINES:?ZO_ROUTINES names the routines})
nm=${NM:-nm}
objdump=${OBJDUMP:-objdump}
readelf=${READELF:-readelf}

# The anchors that position-independent code reaches its globals through,
# which the linker makes (i686, mips o32, ppc64le), are no references out;
# nor are the blank entries of sparc64's register declarations, nor 32-bit
# Arm's mark that its unwind tables use the compiler runtime's (libgcc's)
# first personality routine.
expect_undefined() {
  local object=$1 expected=$2 actual
  actual=$("$nm" --undefined-only --format=just-symbols "$object" |
    grep -vxE '_GLOBAL_OFFSET_TABLE_|_gp_disp|\.TOC\.|__aeabi_unwind_cpp_pr0|' | sort | tr '\n' ' ')
  if [[ "$actual" != "$expected" ]]; then
    echo "FAIL $(basename "$object"): references [${actual}], expected [${expected}]"
    status=1
  fi
}

# Each instruction of an object on a line of its own, "MNEMONIC OPERANDS",
# with single blanks, however objdump spaces them for the target.
instructions() {
  "$objdump" --disassemble --no-show-raw-insn "$@" |
    awk -F'\t' '/^ *[0-9a-f]+:\t/ {
      text = $2
      for (i = 3; i <= NF; i++) text = text " " $i
      gsub(/[ \t]+/, " ", text); sub(/^ /, "", text); sub(/ $/, "", text)
      print text }'
}

# The target's system-call instruction, as instructions() prints it.
case ${ZO_ARCH:-x86_64} in
  x86_64) syscall_instruction='syscall' ;;
  i686) syscall_instruction='int \$0x80' ;;
  aarch64) syscall_instruction='svc #0x0' ;;
  arm) syscall_instruction='svc (0|0x00000000)' ;;
  riscv64) syscall_instruction='ecall' ;;
  mips64el | mipsel) syscall_instruction='syscall' ;;
  powerpc64le | powerpc64 | powerpc) syscall_instruction='sc' ;;
  s390x) syscall_instruction='svc 0' ;;
  sparc64) syscall_instruction='ta 0x6d' ;;
  hppa) syscall_instruction='be,l 100\(sr2,r0\),sr0,r31' ;;
  m68k) syscall_instruction='trap #0' ;;
  *) echo "FAIL: no system-call instruction known for ${ZO_ARCH}"; exit 1 ;;
esac

expect_syscall() {
  local object=$1
  if ! grep -Eqx "$syscall_instruction" <<<"$(instructions "$object")"; then
    echo "FAIL $(basename "$object"): no ${syscall_instruction//\\/} instruction"
    status=1
  fi
}

# Every instruction of the object that calls out, or touches memory other
# than one byte at a time. The routine's own stack frame is not string
# memory: accesses through the stack pointer, or the frame pointer once the
# routine has set one up (an unoptimised build keeps its locals there), are
# left alone.
offending_instructions() {
  local object=$1
  case ${ZO_ARCH:-x86_64} in
    x86_64 | i686)
      # lea computes an address and a nop touches nothing, whatever memory
      # operand the long forms spell out and whatever prefixes pad them
      # (cs nop WORD PTR [rax+rax*1+0x0], data16 cs nop ...; xchg ax,ax is
      # the two-byte one).
      "$objdump" --disassemble -M intel --no-show-raw-insn "$object" |
        awk -F'\t' '$2 ~ /^mov +[er]bp,[er]sp$/ { framed = 1 }
          NF >= 2 {
          mnemonic = $2
          sub(/^((cs|ds|es|ss|fs|gs|data16|addr32) +)+/, "", mnemonic)
          if (mnemonic ~ /^(lea|nop|push|pop)/ || mnemonic ~ /^xchg +ax,ax$/) next
          instruction = $2
          gsub(/[A-Z]+ PTR \[[er]sp[^]]*\]/, "", instruction)
          if (framed) gsub(/[A-Z]+ PTR \[[er]bp[^]]*\]/, "", instruction)
          accesses = gsub(/PTR/, "PTR", instruction); bytes = gsub(/BYTE PTR/, "BYTE PTR", instruction)
          if ($2 ~ /^call/ || accesses != bytes) print }'
      ;;
    aarch64)
      # Loads and stores are ld* and st*; the byte ones end in b. objdump
      # puts the mnemonic and its operands in two tab-separated fields.
      "$objdump" --disassemble --no-show-raw-insn "$object" |
        awk -F'\t' '$2 == "mov" && $3 ~ /^x29, sp$/ { framed = 1 }
          NF >= 2 {
          on_stack = $3 ~ /\[sp[],]/ || (framed && $3 ~ /\[x29[],]/)
          if ($2 ~ /^(bl|blr)$/ || ($2 ~ /^(ld|st)/ && $2 !~ /^(ldrb|ldrsb|ldurb|ldursb|strb|sturb)$/ && !on_stack)) print }'
      ;;
    riscv64)
      "$objdump" --disassemble --no-show-raw-insn -M no-aliases "$object" |
        awk -F'\t' '$2 ~ /^(c\.)?addi(4spn)?$/ && $3 ~ /^s0,sp,/ { framed = 1 }
          NF >= 2 {
          on_stack = $3 ~ /\(sp\)/ || $2 ~ /sp$/ || (framed && $3 ~ /\(s0\)/)
          if (($2 ~ /^(c\.)?(lh|lhu|lw|lwu|ld|sh|sw|sd|flw|fld|fsw|fsd|lwsp|ldsp|swsp|sdsp)$/ && !on_stack) ||
              $2 == "c.jalr" || ($2 ~ /^jalr?$/ && $3 ~ /^ra,/)) print }'
      ;;
    # The others from instructions(): $1 the mnemonic, $2 the operands.
    arm)
      # Loads and stores are ldr*, ldm*, str* and stm* (vld and vst for the
      # vector unit), with a condition and a width suffix; push and pop
      # keep to the stack. Thumb's frame pointer is r7, Arm's fp.
      instructions "$object" |
        awk '$1 == "mov" && $2 ~ /^(r7|fp), sp$/ { framed = 1 }
          {
          on_stack = $0 ~ /\[sp[],]/ || (framed && $0 ~ /\[(r7|fp)[],]/)
          byte = $1 ~ /^(ldrs?b|strb)(eq|ne|cs|cc|hs|lo|mi|pl|vs|vc|hi|ls|ge|lt|gt|le|al)?(\.[wn])?$/
          access = $1 ~ /^(ldr|str|ldm|stm|ldrex|strex|vld|vst|lda|stl)/
          if ((access && !byte && !on_stack) || $1 ~ /^blx?(eq|ne|cs|cc|mi|pl|ge|lt|gt|le)?(\.[wn])?$/ && $0 !~ /<.*\+0x[0-9a-f]+>/) print }'
      ;;
    mips64el | mipsel)
      instructions "$object" |
        awk '$1 == "move" && $2 ~ /^(s8|fp),sp$/ { framed = 1 }
          {
          on_stack = $2 ~ /\(sp\)$/ || (framed && $2 ~ /\((s8|fp)\)$/)
          access = $1 ~ /^(lh|lhu|lw|lwu|lwl|lwr|ld|ldl|ldr|ll|lld|sh|sw|swl|swr|sd|sdl|sdr|sc|scd|lwc1|ldc1|swc1|sdc1)$/
          if ((access && !on_stack) || $1 ~ /^(jal|jalr|jalx|bal|bgezal|bltzal)$/) print }'
      ;;
    powerpc64le | powerpc64 | powerpc)
      instructions "$object" |
        awk '$1 == "mr" && $2 ~ /^r31,r1$/ { framed = 1 }
          {
          on_stack = $2 ~ /\(r1\)$/ || $2 ~ /,r1,/ || (framed && $2 ~ /\(r31\)$/)
          access = $1 ~ /^(lha|lhau|lhax|lhaux|lhz|lhzu|lhzx|lhzux|lhbrx|lwz|lwzu|lwzx|lwzux|lwa|lwax|lwaux|lwbrx|ld|ldu|ldx|ldux|ldbrx|lmw|lfs|lfsu|lfsx|lfd|lfdu|lfdx|lvx|lxv.*|sth|sthu|sthx|sthux|sthbrx|stw|stwu|stwx|stwux|stwbrx|std|stdu|stdx|stdux|stdbrx|stmw|stfs|stfsu|stfsx|stfd|stfdu|stfdx|stvx|stxv.*)$/
          if ((access && !on_stack) || $1 ~ /^(bl|bla|bctrl|blrl)$/) print }'
      ;;
    s390x)
      # Every operand "D(X,B)" or "D(B)" is in memory, except to la, lay and
      # larl, which compute addresses, and to branches on a register. The
      # byte ones load or store one character (llgc, llc, lb, lgb, ic, icy,
      # stc, stcy) or compare or test one (cli, cliy, tm, tmy).
      instructions "$object" |
        awk '$1 == "lgr" && $2 == "%r11,%r15" { framed = 1 }
          {
          memory = $2 ~ /[0-9]\((%r[0-9]+,)?%r[0-9]+\)/ && $1 !~ /^(la|lay|larl|b[a-z]*r|j[a-z]*)$/
          on_stack = $2 ~ /\(%r15\)/ || (framed && $2 ~ /\(%r11\)/)
          byte = $1 ~ /^(llgc|llc|lb|lgb|ic|icy|stc|stcy|cli|cliy|tm|tmy|mvi|mviy)$/
          if ((memory && !byte && !on_stack) || $1 ~ /^(bras|brasl|basr|bas)$/) print }'
      ;;
    sparc64)
      # Memory operands are in brackets; locals lie under %sp or %fp.
      instructions "$object" |
        awk '{
          on_stack = $0 ~ /\[ *%(sp|fp|o6|i6)/
          byte = $1 ~ /^(ldub|ldsb|stb|ldstub)(a)?$/
          if (($0 ~ /\[/ && !byte && !on_stack) || $1 == "call" || ($1 == "jmpl" && $0 ~ /%o7$/)) print }'
      ;;
    hppa)
      # Loads and stores spell out a completer after a comma (ldw,mb); a
      # call links into rp or r31, a plain branch into r0.
      instructions "$object" |
        awk '$1 == "copy" && $2 == "sp,r3" { framed = 1 }
          {
          base = $1; sub(/,.*/, "", base)
          on_stack = $2 ~ /\(sp\)/ || (framed && $2 ~ /\(r3\)/)
          access = base ~ /^(ldh|ldw|ldd|ldcw|ldcd|ldwa|ldda|sth|stw|std|stby|stdby|stwa|stda|fldw|fldd|fstw|fstd)$/
          call = $1 ~ /^(b,l|bl|ble|be,l|bve,l|blr)/ && $0 !~ /,r0$/
          if ((access && !on_stack) || call) print }'
      ;;
    m68k)
      # Memory operands are "%aN@...", the stack "%sp@" and "%fp@"; the
      # byte forms end in b. lea and pea compute addresses.
      instructions "$object" |
        awk '$1 ~ /^link/ { framed = 1 }
          {
          operands = $2
          gsub(/%sp@[^,]*/, "", operands)
          if (framed) gsub(/%fp@[^,]*/, "", operands)
          memory = operands ~ /@/ && $1 !~ /^(lea|pea)/
          if ((memory && $1 !~ /b$/) || $1 ~ /^(jsr|bsr|jbsr)/) print }'
      ;;
  esac
}

expect_byte_accesses_only() {
  local object=$1 offending
  offending=$(offending_instructions "$object" | sed 's/^ *//')
  if [[ -n $offending ]]; then
    echo "FAIL $(basename "$object"): calls out or touches more than a byte at a time:"
    echo "$offending"
    status=1
  fi
}

# The functions an object defines, "START SIZE SECTION NAME", START and
# SIZE as numbers the shell reads; with "global", the ones it exports.
defined_functions() {
  local object=$1 binding=${2:-any}
  "$readelf" --wide --sections "$object" | sed -n 's/^ *\[ *\([0-9]*\)\] \([^ ]*\).*/\1 \2/p' |
    awk -v binding="$binding" 'NR == FNR { section[$1] = $2; next }
      $4 == "FUNC" && $7 != "UND" && (binding == "any" || $5 == "GLOBAL") {
        print "0x" $2, $3, section[$7], $8 }' - <("$readelf" --wide --syms "$object" |
        sed 's/ \[<localentry>: [0-9]*\]//')
}

# 32-bit Arm describes unwinding in its own tables (.ARM.exidx), one entry
# from each function's start; every other target in DWARF call frames.
expect_unwind_information() {
  local object=$1 start size section name covered begin end
  local -a fdes entries
  mapfile -t fdes < <("$readelf" --debug-dump=frames "$object" |
    sed -n 's/.* FDE .*pc=\([0-9a-f]*\)\.\.\([0-9a-f]*\).*/0x\1 0x\2/p')
  mapfile -t entries < <([[ ${ZO_ARCH:-} == arm ]] && "$readelf" --unwind "$object" |
    sed -n 's/^0x\([0-9a-f]*\) <.*/0x\1/p')
  while read -r start size section name; do
    covered=0
    for range in "${fdes[@]}"; do
      read -r begin end <<<"$range"
      if ((begin <= start && start + size <= end)); then covered=1; fi
    done
    # A Thumb function's symbol has its lowest bit set.
    for begin in "${entries[@]}"; do
      if ((begin == (start & ~1))); then covered=1; fi
    done
    if ((!covered)); then
      echo "FAIL $(basename "$object"): no unwind information (FDE) covers $name"
      status=1
    fi
  done < <(defined_functions "$object")
}

# An object marked for IBT promises that an indirect call may land on each of
# its functions, which the processor then allows only onto endbr64 (endbr32
# on i686). i686's program-counter thunks are only ever called directly.
expect_landing_pads() {
  local object=$1 start size section name first landing=endbr64
  [[ ${ZO_ARCH:-x86_64} == i686 ]] && landing=endbr32
  "$readelf" --notes "$object" | grep -q 'x86 feature:.*IBT' || return 0
  while read -r start size section name; do
    [[ $name == __x86.get_pc_thunk.* ]] && continue
    first=$("$objdump" --disassemble --section="$section" --start-address="$start" --no-show-raw-insn "$object" |
      awk -F'\t' '/^ *[0-9a-f]+:\t/ { print $2; exit }')
    if [[ ${first%% *} != "$landing" ]]; then
      echo "FAIL $(basename "$object"): claims IBT, but $name starts with [$first], not $landing"
      status=1
    fi
  done < <(defined_functions "$object" global)
}

seen=0
for object in "$@"; do
  routine=$(basename "$object")
  routine=${routine%%.*}
  case " ${routines[*]} " in *" $routine "*) ;; *) continue ;; esac
  case $routine in
    zo_strdup) expect_undefined "$object" "__errno_location malloc zo_strlen_internal " ;;
    zo_write | zo_read)
      expect_undefined "$object" "__errno_location "
      expect_syscall "$object"
      ;;
    *)
      expect_undefined "$object" ""
      expect_byte_accesses_only "$object"
      ;;
  esac
  expect_unwind_information "$object"
  expect_landing_pads "$object"
  seen=$((seen + 1))
done

if ((seen != ${#routines[@]})); then
  echo "FAIL: checked $seen of the ${#routines[@]} objects"
  status=1
fi
((status == 0)) && echo "all ${#routines[@]} objects reference only what they may"
exit $status
