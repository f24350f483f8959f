"""What ctest hands every end-to-end test: the programs under test and where to work."""
import os

INSTALLER = os.environ["TALLOWIN_INSTALLER"]
PROBE = os.environ["TALLOWIN_PROBE"]
WORK = os.environ["TALLOWIN_E2E_WORK"]
SHOTS = os.environ.get("TALLOWIN_SHOTS", WORK)


def eventually(check, timeout=10.0, interval=0.3):
    """Asks check() again and again until it answers something true or the time is up, and answers
    its last answer: the window redraws when it gets to it, not at once, and more so on a busy
    machine."""
    import time
    deadline = time.time() + timeout
    while True:
        answer = check()
        if answer or time.time() >= deadline:
            return answer
        time.sleep(interval)
