"""A throwaway Wine world for one test: its own X display (Xvfb) with a window manager on it
(openbox, as users' desktops have one), its own HOME and Wine prefix, the zh_CN.UTF-8 locale (so
that Windows' ANSI code page is 936, as on the installer's users' machines), and the end of every
process it started, by id, when the test is over.

A prepared prefix is made once per build folder and copied for each session, so that a test does
not pay for Wine's first start."""
import fcntl
import json
import os
import shutil
import signal
import subprocess
import sys
import tempfile
import time

WINE = "/usr/lib/wine/wine64"
WINESERVER = "/usr/lib/wine/wineserver64" if os.path.exists("/usr/lib/wine/wineserver64") else "/usr/bin/wineserver"
SCREEN = (1280, 800)


def _base_env(home, prefix, display, locale="zh_CN.UTF-8"):
    env = {
        "PATH": "/usr/local/bin:/usr/bin:/bin",
        "HOME": home,
        "USER": os.environ.get("USER", "tester"),
        "WINEPREFIX": prefix,
        "WINEDEBUG": "-all",
        # No downloads of Wine's .NET and HTML engines: the installer uses neither.
        "WINEDLLOVERRIDES": "mscoree,mshtml=",
        "LANG": locale,
        "LC_ALL": locale,
        "TMPDIR": os.path.join(home, "tmp"),
    }
    if display:
        env["DISPLAY"] = display
    return env


def prepared_prefix(work_root):
    """The prepared prefix under work_root, made on first use (safe when tests run in parallel)."""
    template = os.path.join(work_root, "prefix-template")
    os.makedirs(work_root, exist_ok=True)
    with open(os.path.join(work_root, "prefix-template.lock"), "w") as lock:
        fcntl.flock(lock, fcntl.LOCK_EX)
        if not os.path.exists(os.path.join(template, ".ready")):
            shutil.rmtree(template, ignore_errors=True)
            home = tempfile.mkdtemp(prefix="home-", dir=work_root)
            os.makedirs(os.path.join(home, "tmp"))
            env = _base_env(home, template, None)
            subprocess.run([WINE, "wineboot", "--init"], env=env, stdout=subprocess.DEVNULL,
                           stderr=subprocess.DEVNULL, timeout=300, check=False)
            subprocess.run([WINESERVER, "-w"], env=env, timeout=120, check=False)
            if not os.path.exists(os.path.join(template, "system.reg")):
                raise RuntimeError("Wine could not make a prefix")
            # Wine links the user's Desktop and Documents to the Unix home of the moment, which
            # is gone after this; each session gets folders of its own instead.
            users = os.path.join(template, "drive_c", "users")
            for user in os.listdir(users):
                for entry in os.listdir(os.path.join(users, user)):
                    path = os.path.join(users, user, entry)
                    if os.path.islink(path):
                        os.unlink(path)
                        os.makedirs(path)
            open(os.path.join(template, ".ready"), "w").close()
            shutil.rmtree(home, ignore_errors=True)
    return template


class WineSession:
    def __init__(self, work_root, name, display=None, locale="zh_CN.UTF-8", window_manager=True):
        """display: an X display to use instead of a virtual screen of the session's own.
        locale: the Unix locale, from which Wine takes Windows' code pages.
        window_manager: whether the session's own screen gets a window manager."""
        self.work_root = os.path.abspath(work_root)
        self.name = name
        self.processes = []
        self.given_display = display
        self.locale = locale
        self.window_manager = window_manager

    # ---- set-up and tear-down ----

    def __enter__(self):
        template = prepared_prefix(self.work_root)
        self.dir = tempfile.mkdtemp(prefix=self.name + "-", dir=self.work_root)
        self.home = os.path.join(self.dir, "home")
        os.makedirs(os.path.join(self.home, "tmp"))
        self.prefix = os.path.join(self.dir, "prefix")
        # Wine never rewrites its DLLs in place, so they may be shared; the registry is copied.
        subprocess.run(["cp", "-al", template, self.prefix], check=True)
        for reg in ("system.reg", "user.reg", "userdef.reg"):
            path = os.path.join(self.prefix, reg)
            if os.path.exists(path):
                os.unlink(path)
                shutil.copy2(os.path.join(template, reg), path)
        self._start_display()
        self.env = _base_env(self.home, self.prefix, self.display, self.locale)
        # A server that stays for the whole session: by default it ends a few seconds after the
        # prefix's last program, and a program that starts just then can connect to a server
        # on its way out and die without a word.
        subprocess.run([WINESERVER, "-p"], env=self.env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                       timeout=60, check=False)
        # Wine's own services start with the first program of a prefix and inherit its output;
        # starting them here, quietly, keeps them off the pipes and the clock of the tests.
        subprocess.run([WINE, "wineboot"], env=self.env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                       timeout=120, check=False)
        return self

    def _start_display(self):
        if self.given_display:
            self.display = self.given_display
            return
        read, write = os.pipe()
        xvfb = subprocess.Popen(
            ["Xvfb", "-displayfd", str(write), "-screen", "0", "%dx%dx24" % SCREEN, "-nolisten", "tcp",
             "-noreset"], pass_fds=(write,), stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        os.close(write)
        number = b""
        deadline = time.time() + 30
        while not number.endswith(b"\n") and time.time() < deadline:
            chunk = os.read(read, 16)
            if not chunk:
                break
            number += chunk
        os.close(read)
        if not number.strip():
            xvfb.kill()
            raise RuntimeError("Xvfb did not start")
        self.processes.append(xvfb)
        self.display = ":" + number.decode().strip()
        if self.window_manager:
            self._start_window_manager()

    def _start_window_manager(self):
        """openbox with its stock settings, ready (it has claimed the screen) before anything else
        starts: without a window manager Wine keeps closed dialogs on screen and drops keys and
        first clicks in them, which users never see."""
        env = {"PATH": "/usr/bin:/bin", "DISPLAY": self.display, "HOME": self.home}
        log = open(os.path.join(self.dir, "openbox.log"), "w+b")
        wm = subprocess.Popen(["openbox", "--sm-disable"], env=env, stdout=log, stderr=log)
        wm.out_file = log
        self.processes.append(wm)
        deadline = time.time() + 30
        while time.time() < deadline:
            if wm.poll() is not None:
                break
            answer = subprocess.run(["xprop", "-root", "-display", self.display, "_NET_SUPPORTING_WM_CHECK"],
                                    env=env, capture_output=True, text=True, timeout=10)
            if "window id" in answer.stdout:
                return
            time.sleep(0.1)
        raise RuntimeError("the window manager did not start")

    def __exit__(self, *exc):
        self.close()

    def close(self):
        env = getattr(self, "env", None)
        for p in reversed(self.processes):
            if p.poll() is None:
                try:
                    os.kill(p.pid, signal.SIGKILL)
                except ProcessLookupError:
                    pass
                p.wait(timeout=10)
            for f in (getattr(p, "out_file", None), getattr(p, "err_file", None)):
                if f:
                    f.close()
        self.processes = []
        if env:
            # Every Windows process of this prefix, and its server, and no other prefix's.
            subprocess.run([WINESERVER, "-k"], env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                           timeout=60, check=False)
        if os.environ.get("TALLOWIN_KEEP_E2E") != "1":
            shutil.rmtree(self.dir, ignore_errors=True)

    # ---- acting ----

    def start(self, exe, *args, winedebug=None):
        """Starts a Windows program; answers its Popen, whose output goes to files (a pipe could be
        held open by a process that the program starts). winedebug: Wine's debug channels for this
        program, in place of the session's silence."""
        self.started = getattr(self, "started", 0) + 1
        out = open(os.path.join(self.dir, "out-%d.txt" % self.started), "w+b")
        err = open(os.path.join(self.dir, "err-%d.txt" % self.started), "w+b")
        env = self.env if winedebug is None else dict(self.env, WINEDEBUG=winedebug)
        p = subprocess.Popen([WINE, exe, *args], env=env, stdout=out, stderr=err)
        p.out_file, p.err_file = out, err
        self.processes.append(p)
        return p

    @staticmethod
    def output(process):
        """What a started program wrote so far: (stdout, stderr)."""
        texts = []
        for f in (process.out_file, process.err_file):
            f.flush()
            f.seek(0)
            texts.append(f.read().decode("utf-8", "replace"))
        return tuple(texts)

    def run(self, exe, *args, timeout=60, winedebug=None):
        """Runs a program to its end; on a time-out answers code None with what it wrote so far."""
        p = self.start(exe, *args, winedebug=winedebug)
        try:
            p.wait(timeout=timeout)
        except subprocess.TimeoutExpired:
            out, err = self.output(p)
            return None, out, err + "\n[timed out after %s s]\n" % timeout
        out, err = self.output(p)
        return p.returncode, out, err

    def probe(self, probe_exe, *args, timeout=60):
        """Runs the probe; answers its JSON answer (with "error" on failure). Wine's errors stay on
        for it, so that a probe that could not run says why. A run that answered nothing at all is
        tried again, twice: on a machine loaded by many Wine worlds at once, a program now and then
        ends before its first line, and the probe is the test's eyes, not what is under test. Each
        such run is told on standard error and in probe-retries.log of the work folder."""
        failures = []
        for _ in range(3):
            code, out, err = self.run(probe_exe, *args, timeout=timeout, winedebug="fixme-all")
            lines = [l for l in out.splitlines() if l.startswith("{")]
            if lines:
                return json.loads(lines[-1])
            failures.append("probe %s said nothing (exit %s): %s" % (" ".join(args), code, err.strip()[-400:]))
            sys.stderr.write("[%s] %s\n" % (self.name, failures[-1]))
            with open(os.path.join(self.work_root, "probe-retries.log"), "a") as log:
                log.write("%s [%s] %s\n" % (time.strftime("%H:%M:%S"), self.name, failures[-1]))
            if code is None:
                break  # a probe that hangs would hang again
        return {"error": "; ".join(failures)}

    def windows_path(self, unix_path):
        """The Windows path of a file in this prefix's drive C."""
        drive_c = os.path.join(self.prefix, "drive_c")
        rel = os.path.relpath(unix_path, drive_c)
        return "C:\\" + rel.replace("/", "\\")

    def unix_path(self, windows_path):
        assert windows_path[1:3] == ":\\" and windows_path[0].upper() == "C", windows_path
        return os.path.join(self.prefix, "drive_c", *windows_path[3:].split("\\"))

    def xdotool(self, *args):
        subprocess.run(["xdotool", *args], env=self.env, check=True, timeout=30)

    def click(self, x, y):
        """A real left click at a screen point."""
        self.xdotool("mousemove", str(x), str(y))
        time.sleep(0.2)
        self.xdotool("click", "1")

    def screenshot(self, path):
        os.makedirs(os.path.dirname(os.path.abspath(path)), exist_ok=True)
        subprocess.run(["import", "-display", self.display, "-window", "root", path], env=self.env, check=True,
                       timeout=60)
        return path


def wait_exit(process, timeout):
    try:
        return process.wait(timeout=timeout)
    except subprocess.TimeoutExpired:
        return None
