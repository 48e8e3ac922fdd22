/* CONFIGQX.EXE (by objcopy -O binary from the ELF file this makes, as the
   linker leaves unused sections in a binary it writes itself): a 32-byte
   MZ header, then the program as it lies from
   offset 100h of its one 64 KB segment (the tiny model): code, read-only
   data and data from the file, then the zero-filled data and the stack,
   which DOS allocates as the header asks. CS and SS are FFF0h relative to
   the load module, the segment of the program segment prefix, so that the
   offsets the linker gives are the offsets in that segment. */
OUTPUT_FORMAT(elf32-i386)
ENTRY(_start)

kHeaderSize = 0x20;
kOrigin = 0x100;
kStackTop = 0xFFFC;
kLargestFile = 48 * 1024;
kSmallestStack = 4 * 1024;  /* a whole session took 1.6 KB */
command_tail = 0x80;  /* in the program segment prefix */

SECTIONS
{
    .header 0 : AT(0)
    {
        SHORT(0x5A4D)                               /* "MZ" */
        SHORT(__file_size % 512)                    /* bytes in the last page */
        SHORT((__file_size + 511) / 512)            /* pages of 512 bytes */
        SHORT(0)                                    /* relocations */
        SHORT(kHeaderSize / 16)                     /* header paragraphs */
        SHORT(__extra_paragraphs)                   /* least memory beyond the file */
        SHORT(__extra_paragraphs)                   /* most memory beyond the file */
        SHORT(0xFFF0)                               /* SS */
        SHORT(kStackTop)                            /* SP */
        SHORT(0)                                    /* checksum */
        SHORT(kOrigin)                              /* IP */
        SHORT(0xFFF0)                               /* CS */
        SHORT(0x1C)                                 /* relocation table */
        SHORT(0)                                    /* overlay */
        LONG(0)
    }

    .text kOrigin : AT(kHeaderSize)
    {
        KEEP(*(.start))
        *(.text .text.*)
    }
    .rodata : { *(.rodata .rodata.*) }
    .data :
    {
        __init_array_start = .;
        KEEP(*(SORT_BY_INIT_PRIORITY(.init_array.*)))
        KEEP(*(.init_array))
        __init_array_end = .;
        *(.data .data.*)
    }
    __image_end = .;
    .bss (NOLOAD) : ALIGN(4)
    {
        __bss_start = .;
        *(.bss .bss.* COMMON)
        __bss_end = .;
    }
    __stack_top = kStackTop;
    ASSERT(__image_end - kOrigin + kHeaderSize <= kLargestFile, "CONFIGQX.EXE is larger than 48 KB")
    ASSERT(__bss_end + kSmallestStack <= kStackTop, "no room left for the stack")
    /DISCARD/ : { *(.comment) *(.note .note.*) *(.eh_frame .eh_frame_hdr) *(.gnu.*) }
}

__file_size = kHeaderSize + (__image_end - kOrigin);
__extra_paragraphs = (0x10000 - __image_end + 15) / 16;
