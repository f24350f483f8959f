#!/usr/bin/python3
"""The window keeps answering while the installation does its long work.

Each case as state, action, expected state:
- The built installer carrying a payload of about 80 MB that unpacks to about 200 MB (the sample's
  entries and large files beside them), a fresh Windows user. The probe asks the window again and
  again whether it answers while pages 1 and 2 are walked and the install button is pressed, and
  the install directory is watched for the payload's files as they land. The installation ends
  with exit code 0 and every file of the payload installed byte for byte; the window answered
  every time it was asked, several times while the extraction was under way (from its first file
  to its last), and never took 2 s to answer (Windows calls a window silent for 5 s not
  responding). The bounds are generous on purpose: this is no timing of speed, and a loaded
  machine slows the answers and the work alike."""
import json
import os
import threading
import time
import unittest
import zipfile

import install_road as road
import payloads
from e2e_config import INSTALLER, PROBE, WORK
from wine_session import WineSession

SILENT_AT_MOST_MS = 2000


def watch_landing(directory, names, stop):
    """Polls `directory` until `stop` is set: name -> the moment the file was first seen there."""
    seen = {}
    while not stop.is_set():
        now = time.time()
        for name in names:
            if name not in seen and os.path.exists(os.path.join(directory, name)):
                seen[name] = now
        time.sleep(0.02)
    return seen


class LongWorkTest(unittest.TestCase):
    def setUp(self):
        self.wine = WineSession(WORK, "long-work").__enter__()
        self.addCleanup(self.wine.close)

    def test_a_large_payloads_window_answers_all_along(self):
        wine = self.wine
        payload = os.path.join(wine.dir, "large-payload.zip")
        payloads.large_payload(road.PAYLOAD_ZIP, payload, 80, media_every=4)
        program = os.path.join(wine.dir, "TallowinSetup.exe")
        payloads.with_payload(INSTALLER, payload, program)
        with zipfile.ZipFile(payload) as z:
            files = [i.filename for i in z.infolist() if not i.filename.endswith("/")]

        installer = road.Installer(self, wine, program=program)
        asking = wine.start(PROBE, "answering", "300000")
        stop, landed = threading.Event(), {}
        watcher = threading.Thread(target=lambda: landed.update(
            watch_landing(wine.unix_path(road.DEFAULT_DIR), files, stop)))
        watcher.start()
        try:
            time.sleep(1)
            installer.install()
            self.assertEqual(installer.wait_exit(timeout=300), 0)
        finally:
            stop.set()
            watcher.join()
        asking.wait(timeout=60)
        out, err = wine.output(asking)
        lines = [l for l in out.splitlines() if l.startswith("{")]
        self.assertTrue(lines, err)
        answers = json.loads(lines[-1])
        self.assertNotIn("error", answers)
        self.assertFalse(answers["unanswered"], {k: v for k, v in answers.items() if k != "answered_at"})
        self.assertLess(answers["longest_ms"], SILENT_AT_MOST_MS, answers["slow"])

        # From the first file of the payload to land to the last, the extraction was under way.
        self.assertEqual(sorted(landed), sorted(files))
        first, last = min(landed.values()), max(landed.values())
        during = [t for t in answers["answered_at"] if first < t / 1000.0 < last]
        # A window that answers between the steps of the work answers every 50 ms or so of it; a
        # blocked one may still slip an answer in as the work ends.
        self.assertGreaterEqual(len(during), 3, "answers during the %.2f s of the extraction" % (last - first))

        installed = road.files_under(wine.unix_path(road.DEFAULT_DIR))
        with zipfile.ZipFile(payload) as z:
            for name in files:
                self.assertEqual(installed.get(name), z.read(name), name)


if __name__ == "__main__":
    unittest.main()
