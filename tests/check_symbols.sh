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

expect_undefined() {
  local object=$1 expected=$2 actual
  actual=$("$nm" --undefined-only --format=just-symbols "$object" | sort | tr '\n' ' ')
  if [[ "$actual" != "$expected" ]]; then
    echo "FAIL $(basename "$object"): references [${actual}], expected [${expected}]"
    status=1
  fi
}

# The target's system-call instruction, as objdump prints it.
case ${ZO_ARCH:-x86_64} in
  x86_64) syscall_instruction=$'\tsyscall' ;;
  aarch64) syscall_instruction=$'\tsvc\t#0x0' ;;
  riscv64) syscall_instruction=$'\tecall' ;;
  *) echo "FAIL: no system-call instruction known for ${ZO_ARCH}"; exit 1 ;;
esac

expect_syscall() {
  local object=$1
  if ! "$objdump" --disassemble "$object" | grep -qF "$syscall_instruction"; then
    echo "FAIL $(basename "$object"): no ${syscall_instruction//$'\t'/ } instruction"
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
    x86_64)
      # lea computes an address and a nop touches nothing, whatever memory
      # operand the long forms spell out and whatever prefixes pad them
      # (cs nop WORD PTR [rax+rax*1+0x0], data16 cs nop ...; xchg ax,ax is
      # the two-byte one).
      "$objdump" --disassemble -M intel --no-show-raw-insn "$object" |
        awk -F'\t' '$2 ~ /^mov +rbp,rsp$/ { framed = 1 }
          NF >= 2 {
          mnemonic = $2
          sub(/^((cs|ds|es|ss|fs|gs|data16|addr32) +)+/, "", mnemonic)
          if (mnemonic ~ /^(lea|nop|push|pop)/ || mnemonic ~ /^xchg +ax,ax$/) next
          instruction = $2
          gsub(/[A-Z]+ PTR \[rsp[^]]*\]/, "", instruction)
          if (framed) gsub(/[A-Z]+ PTR \[rbp[^]]*\]/, "", instruction)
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
        print "0x" $2, $3, section[$7], $8 }' - <("$readelf" --wide --syms "$object")
}

expect_unwind_information() {
  local object=$1 start size section name covered begin end
  local -a fdes
  mapfile -t fdes < <("$readelf" --debug-dump=frames "$object" |
    sed -n 's/.* FDE .*pc=\([0-9a-f]*\)\.\.\([0-9a-f]*\).*/0x\1 0x\2/p')
  while read -r start size section name; do
    covered=0
    for range in "${fdes[@]}"; do
      read -r begin end <<<"$range"
      if ((begin <= start && start + size <= end)); then covered=1; fi
    done
    if ((!covered)); then
      echo "FAIL $(basename "$object"): no unwind information (FDE) covers $name"
      status=1
    fi
  done < <(defined_functions "$object")
}

# An object marked for IBT promises that an indirect call may land on each of
# its functions, which the processor then allows only onto endbr64.
expect_landing_pads() {
  local object=$1 start size section name first
  "$readelf" --notes "$object" | grep -q 'x86 feature:.*IBT' || return 0
  while read -r start size section name; do
    first=$("$objdump" --disassemble --section="$section" --start-address="$start" --no-show-raw-insn "$object" |
      awk -F'\t' '/^ *[0-9a-f]+:\t/ { print $2; exit }')
    if [[ ${first%% *} != endbr64 ]]; then
      echo "FAIL $(basename "$object"): claims IBT, but $name starts with [$first], not endbr64"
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
