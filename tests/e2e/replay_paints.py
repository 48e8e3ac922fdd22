"""Writes the .paint files of a directory to the terminal, one for each byte read."""
import os
import sys
import tty

directory = sys.argv[1]
tty.setraw(0)  # the renderer sends its own carriage returns
os.write(1, b"\x1b[?7l")
for name in sorted(f for f in os.listdir(directory) if f.endswith(".paint")):
    with open(os.path.join(directory, name), "rb") as f:
        os.write(1, f.read())
    os.read(0, 1)  # the test sends a byte for the next screen
