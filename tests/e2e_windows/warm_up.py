"""Starts the .exe once in a Wine console and quits it, before the tests:
in a new prefix the first console sessions have taken many seconds to take
their first key (seen in CI, three sessions at once timing out), which is
Wine setting itself up, not the program. Reports what it saw; never fails."""

import time

from wine_session import WineSession

started = time.monotonic()
try:
    with WineSession() as s:
        s.wait_ready()
        s.send("q")
        s.wait_for_exit()
    print(f"warm_up: a first Wine console session took {time.monotonic() - started:.1f} s")
except Exception as error:  # a broken build fails in the tests themselves
    print(f"warm_up: the first session did not end cleanly ({error!s:.200})")
