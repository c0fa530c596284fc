# The entry of a small-model DOS .EXE (the linker script dos_exe.ld lays it
# out): code in one segment, data, heap and stack in the next.  DOS enters
# with CS:IP and SS:SP from the header and DS = ES = the PSP.  Here: ESP's
# upper half cleared (the compiled code addresses the stack through ESP),
# DS and ES set to the data segment, the .bss zeroed, the PSP's segment,
# its environment segment and command tail kept (before anything uses the
# default DTA, which shares the tail's place), the stack filled with a
# pattern for dos_stack_used; then dos_start, main(argc, argv) and exit.

    .code16
    .section .text.start, "ax"
    .globl _start
_start:
    cli
    movzwl %sp, %esp
    sti
    cld
    movw %ds, %bx                   # the PSP
    movw %ss, %ax
    movw %ax, %es
    movw $__bss_start, %di          # the .bss: zero
    movw $__bss_end, %cx
    subw %di, %cx
    xorb %al, %al
    rep stosb
    movw $0x80, %si                 # the command tail, PSP:80h
    movw $dos_command_tail, %di
    movw $128, %cx
    rep movsb
    movw %ss, %ax
    movw %ax, %ds

    movw %bx, dos_psp_segment
    movw %bx, %gs
    movw %gs:0x2C, %ax
    movw %ax, dos_environment_segment

    movw $__stack_bottom, %di       # the stack, up to 64 bytes below here
    movw %sp, %cx
    subw $64, %cx
    subw %di, %cx
    movb $0x5A, %al
    rep stosb

    calll dos_start
    pushl $dos_argv
    pushl dos_argc
    calll main
    pushl %eax
    calll exit

    .section .note.GNU-stack, "", @progbits
