"""What ctest hands every end-to-end test: the programs under test and where to work."""
import os

INSTALLER = os.environ["TALLOWIN_INSTALLER"]
PROBE = os.environ["TALLOWIN_PROBE"]
WORK = os.environ["TALLOWIN_E2E_WORK"]
SHOTS = os.environ.get("TALLOWIN_SHOTS", WORK)
