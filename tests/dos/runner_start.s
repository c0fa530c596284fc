# RUNNER.COM's entry, its EXEC call and its int 16h hook (runner.cpp does
# the rest).  A .COM starts with CS = DS = ES = SS = its PSP and all of
# memory; the runner clears its .bss, moves to its own stack, gives back
# the memory above its image so that DOS can load the program, and calls
# runner_main, whose value is its status.

    .code16
    .section .text.start, "ax"
    .globl _start
_start:
    cld
    movw $__bss_start, %di
    movw $__bss_end, %cx
    subw %di, %cx
    xorb %al, %al
    rep stosb
    cli
    movl $runner_stack_top, %esp
    sti
    movw $com_paragraphs, %bx       # ES is the PSP
    movb $0x4A, %ah
    int $0x21
    calll runner_main
    movb $0x4C, %ah
    int $0x21

# uint32_t runner_exec(const char* program, void* parameter_block): 21h
# 4B00h.  0 when the program ran, else 10000h + DOS's error code.  Every
# register is kept here, since DOS may return with any of them changed.
    .text
    .globl runner_exec
runner_exec:
    pushl %ebp
    movl %esp, %ebp
    pushal
    pushw %ds
    pushw %es
    pushw %fs
    pushw %gs
    movl 8(%ebp), %edx
    movl 12(%ebp), %ebx
    movl %esp, %cs:exec_esp
    movw $0x4B00, %ax
    int $0x21
    movw %cs, %bx                   # no instruction here may change the flags
    cli
    movw %bx, %ss
    movl %cs:exec_esp, %esp
    sti
    movw %bx, %ds
    movl $0, %ecx
    jnc 1f
    movzwl %ax, %ecx
    orl $0x10000, %ecx
1:  movl %ecx, %cs:exec_result
    popw %gs
    popw %fs
    popw %es
    popw %ds
    popal
    movl %cs:exec_result, %eax
    popl %ebp
    retl

# The int 16h hook, in place while the program runs.  Reads (00h, 10h) and
# peeks (01h, 11h) go to runner_key_request on the runner's own stack and
# segments; every other function goes on to the BIOS.  runner_key_request
# answers with the key in bits 0-15, bit 16 when there is one and bit 17
# when the program is to end (its keys ran out).
    .globl runner_hook16
runner_hook16:
    cmpb $0x00, %ah
    je 1f
    cmpb $0x10, %ah
    je 1f
    cmpb $0x01, %ah
    je 1f
    cmpb $0x11, %ah
    je 1f
    ljmp *%cs:runner_old_int16
1:  movw %ss, %cs:caller_ss
    movl %esp, %cs:caller_esp
    pushw %cs
    popw %ss
    movl $hook_stack_top, %esp
    pushal
    pushw %ds
    pushw %es
    pushw %fs
    pushw %gs
    movw %cs, %bx
    movw %bx, %ds
    movw %bx, %es
    movzwl %ax, %eax
    pushl %eax
    calll runner_key_request
    addl $4, %esp
    movl %eax, %cs:hook_answer
    popw %gs
    popw %fs
    popw %es
    popw %ds
    popal
    testl $0x20000, %cs:hook_answer
    jnz 2f
    movw %cs:caller_ss, %ss
    movl %cs:caller_esp, %esp
    movw %cs:hook_answer, %ax
    testl $0x10000, %cs:hook_answer # ZF set: no key (for a peek)
    sti
    lret $2
2:  movw $0x4CFF, %ax               # the keys ran out: the program ends, status 255
    int $0x21

    .bss
    .balign 4
caller_esp: .space 4
caller_ss: .space 2
    .balign 4
hook_answer: .space 4
exec_esp: .space 4
exec_result: .space 4
    .globl runner_old_int16
runner_old_int16: .space 4
    .balign 16
    .space 4096
runner_stack_top:
    .space 2048
hook_stack_top:

    .section .note.GNU-stack, "", @progbits
