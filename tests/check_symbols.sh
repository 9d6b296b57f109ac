#!/usr/bin/env bash
# What zo's objects reference outside themselves: the string routines nothing
# but what zo_strdup needs, the wrappers nothing but errno's location, and each
# wrapper its own syscall instruction. zo_strlen, zo_strcpy and zo_strcmp,
# which promise to read each byte with a load of its own and to call
# nothing, hold no call and no memory access wider than a byte: this is
# what proves the assembly ones, which no sanitizer instruments. ZO_ROUTINES
# names the routines, one object each; NM and OBJDUMP may name the target's
# tools.
# Usage: ZO_ROUTINES="zo_strlen ..." check_symbols.sh OBJECT...
set -u
status=0
routines=(${ZO_ROUTINES:?ZO_ROUTINES names the routines})
nm=${NM:-nm}
objdump=${OBJDUMP:-objdump}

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
      # lea computes an address and nop touches nothing.
      "$objdump" --disassemble -M intel --no-show-raw-insn "$object" |
        awk -F'\t' '$2 ~ /^mov +rbp,rsp$/ { framed = 1 }
          NF >= 2 && $2 !~ /^(lea|nop|push|pop)/ {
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
  seen=$((seen + 1))
done

if ((seen != ${#routines[@]})); then
  echo "FAIL: checked $seen of the ${#routines[@]} objects"
  status=1
fi
((status == 0)) && echo "all ${#routines[@]} objects reference only what they may"
exit $status
