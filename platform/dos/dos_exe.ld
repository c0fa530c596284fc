/* A small-model DOS .EXE, header and all: a 32-byte MZ header that asks
   for no relocation, then the code segment (CS = the load segment, IP =
   _start), then the data segment (paragraph-aligned: .rodata, .data, then
   .bss, the heap and the stack, 64 KB in all).  The start-up code finds the
   data segment as SS, which the header sets.  Both segments' addresses
   start at 0, so every address the linker fills in is an offset in its own
   segment; `objcopy -O binary` then writes the file by load address.

   dos_stack_size (--defsym) sets the stack's size; the heap is the rest. */

OUTPUT_FORMAT("elf32-i386")
OUTPUT_ARCH(i386)
ENTRY(_start)

/* clang, freestanding, gives main a C++ name; the start-up code calls it
   by its C name, as g++ keeps it. */
PROVIDE(main = _Z4mainiPPc);

header_bytes = 32;
stack_bytes = DEFINED(dos_stack_size) ? dos_stack_size : 8192;

SECTIONS
{
    .header 0 : AT(0)
    {
        SHORT(0x5A4D)                         /* "MZ" */
        SHORT(file_bytes % 512)               /* bytes in the last 512-byte page */
        SHORT((file_bytes + 511) / 512)       /* pages, the last one included */
        SHORT(0)                              /* relocations */
        SHORT(header_bytes / 16)              /* header paragraphs */
        SHORT(extra_paragraphs)               /* least memory beyond the image */
        SHORT(extra_paragraphs)               /* most: no more than that */
        SHORT(data_paragraph)                 /* SS, from the load segment */
        SHORT(__stack_top)                    /* SP */
        SHORT(0)                              /* checksum (unused) */
        SHORT(_start)                         /* IP */
        SHORT(0)                              /* CS, from the load segment */
        SHORT(0x1C)                           /* where relocations would be */
        SHORT(0)                              /* overlay */
        . = header_bytes;
    }

    .text 0 : AT(header_bytes)
    {
        KEEP(*(.text.start))
        *(.text .text.*)
        . = ALIGN(16);
    }
    code_bytes = SIZEOF(.text);
    data_paragraph = code_bytes / 16;

    .data 0 : AT(header_bytes + code_bytes)
    {
        *(.rodata .rodata.*)
        *(.data .data.*)
        . = ALIGN(16);
    }
    .bss (NOLOAD) :
    {
        __bss_start = .;
        *(.bss .bss.*)
        *(COMMON)
        . = ALIGN(16);
        __bss_end = .;
    }
    /* The program runs no static constructor or destructor: none may be. */
    .init_array : { *(.init_array .init_array.* .ctors .ctors.*) }
    .fini_array : { *(.fini_array .fini_array.* .dtors .dtors.*) }

    __heap_start = __bss_end;
    __stack_bottom = 0x10000 - stack_bytes;
    __heap_end = __stack_bottom;
    __stack_top = 0xFFFC;

    file_bytes = header_bytes + code_bytes + SIZEOF(.data);
    extra_paragraphs = (0x10000 - SIZEOF(.data)) / 16;

    /DISCARD/ : { *(.comment) *(.note .note.*) *(.eh_frame .eh_frame_hdr) }
}

ASSERT(SIZEOF(.init_array) == 0 && SIZEOF(.fini_array) == 0,
       "static constructors or destructors: the DOS start-up code runs none")
ASSERT(code_bytes <= 0x10000, "the code is larger than its 64 KB segment")
ASSERT(__bss_end <= __heap_end, "data and stack do not fit in their 64 KB segment")
