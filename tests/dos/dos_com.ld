/* A DOS .COM: one segment for code, data and stack, loaded at offset 100h
   after its PSP; the file is the image itself.  com_paragraphs is the
   memory it keeps of what DOS gave it (PSP and image). */

OUTPUT_FORMAT("elf32-i386")
OUTPUT_ARCH(i386)
ENTRY(_start)

SECTIONS
{
    .text 0x100 :
    {
        KEEP(*(.text.start))
        *(.text .text.*)
    }
    .data :
    {
        *(.rodata .rodata.*)
        *(.data .data.*)
    }
    .bss (NOLOAD) :
    {
        __bss_start = .;
        *(.bss .bss.*)
        *(COMMON)
        . = ALIGN(16);
        __bss_end = .;
    }
    .init_array : { *(.init_array .init_array.* .ctors .ctors.*) }
    .fini_array : { *(.fini_array .fini_array.* .dtors .dtors.*) }
    com_paragraphs = (__bss_end + 15) / 16;
    /DISCARD/ : { *(.comment) *(.note .note.*) *(.eh_frame .eh_frame_hdr) }
}

ASSERT(SIZEOF(.init_array) == 0 && SIZEOF(.fini_array) == 0,
       "static constructors or destructors: the start-up code runs none")
ASSERT(__bss_end <= 0xFFF0, "the .COM is larger than its 64 KB segment")
