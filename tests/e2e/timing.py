"""The time scale every wait of the tests goes through."""

import os
import time

# Sanitizer builds run two to three times slower; every wait stretches by this factor.
TIMEOUT_SCALE = float(os.environ.get("QM_E2E_TIMEOUT_SCALE") or 1)


def scaled(seconds):
    return seconds * TIMEOUT_SCALE


def pause(seconds):
    """Sleeps for seconds on the time scale: a slower build gets as long to do the same work."""
    time.sleep(scaled(seconds))


def wait_until(condition, timeout=15, step=0.1):
    deadline = time.monotonic() + scaled(timeout)
    while time.monotonic() < deadline:
        value = condition()
        if value:
            return value
        pause(step)
    return condition()
