"""A volume filled to its last byte, for saves on a full disk."""

import errno
import os

# What a full volume says: the FUSE FAT driver says EPERM.
FULL = (errno.ENOSPC, errno.EDQUOT, errno.EPERM)


def fill_up(path):
    """Writes `path` until the volume takes no further byte: large pieces
    first, then single bytes."""
    fd = os.open(path, os.O_WRONLY | os.O_CREAT | os.O_TRUNC, 0o644)
    try:
        for size in (1 << 16, 1 << 12, 1 << 9, 1):
            piece = b"\0" * size
            while True:
                try:
                    if os.write(fd, piece) < size:
                        break
                except OSError as e:
                    if e.errno not in FULL:
                        raise
                    break
    finally:
        os.close(fd)


def assert_full(test, folder, says=FULL):
    """Checks that a new file of one byte cannot be written in `folder`, and
    that the volume `says` so."""
    probe = os.path.join(folder, "PROBE.TMP")
    with test.assertRaises(OSError) as caught:
        fd = os.open(probe, os.O_WRONLY | os.O_CREAT | os.O_EXCL, 0o644)
        try:
            os.write(fd, b"x")
            os.fsync(fd)
        finally:
            os.close(fd)
    if os.path.exists(probe):
        os.remove(probe)
    test.assertIn(caught.exception.errno, says)
