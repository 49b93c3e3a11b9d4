#!/usr/bin/env python3
"""Power requests reach the login manager over the system message bus.

A private message bus stands in for the system bus (DBUS_SYSTEM_BUS_ADDRESS)
and a stand-in login manager on it records what the interpreter asks for:
shut down, restart and stand-by go to the manager, log-off and forced log-off
to the session of the interpreter's process. A manager that refuses must not
hang or crash the run.

    power_logind_test.py VAKUSU
"""
import os
import shutil
import subprocess
import sys
import tempfile
import threading

try:
    import dbus
    import dbus.service
    from dbus.mainloop.glib import DBusGMainLoop
    from gi.repository import GLib
except ImportError as e:  # pragma: no cover - depends on the machine
    print(f"skipped: {e}")
    sys.exit(77)

VAKUSU = sys.argv[1]
MANAGER = "org.freedesktop.login1.Manager"
SESSION = "org.freedesktop.login1.Session"
SESSION_PATH = "/org/freedesktop/login1/session/_31"

BUS_CONFIG = """<!DOCTYPE busconfig PUBLIC "-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN"
 "http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd">
<busconfig>
  <type>custom</type>
  <listen>unix:path={path}</listen>
  <auth>EXTERNAL</auth>
  <policy context="default">
    <allow user="*"/>
    <allow own="*"/>
    <allow send_destination="*"/>
    <allow receive_sender="*"/>
  </policy>
</busconfig>
"""


class Login(dbus.service.Object):
    """The manager and one session; every call is recorded, and refused when asked."""

    def __init__(self, bus):
        super().__init__(bus, "/org/freedesktop/login1")
        self.session = Session(bus, self)
        self.calls = []
        self.refuse = False

    def record(self, *call):
        self.calls.append(call)
        if self.refuse:
            raise dbus.exceptions.DBusException("org.freedesktop.DBus.Error.AccessDenied", "refused")

    @dbus.service.method(MANAGER, in_signature="b")
    def PowerOff(self, interactive):
        self.record("PowerOff", bool(interactive))

    @dbus.service.method(MANAGER, in_signature="b")
    def Reboot(self, interactive):
        self.record("Reboot", bool(interactive))

    @dbus.service.method(MANAGER, in_signature="b")
    def Suspend(self, interactive):
        self.record("Suspend", bool(interactive))

    @dbus.service.method(MANAGER, in_signature="u", out_signature="o")
    def GetSessionByPID(self, pid):
        self.record("GetSessionByPID", int(pid))
        return dbus.ObjectPath(SESSION_PATH)


class Session(dbus.service.Object):
    def __init__(self, bus, login):
        super().__init__(bus, SESSION_PATH)
        self.login = login

    @dbus.service.method(SESSION, in_signature="")
    def Terminate(self):
        self.login.record("Terminate")

    @dbus.service.method(SESSION, in_signature="si")
    def Kill(self, who, signal):
        self.login.record("Kill", str(who), int(signal))


def run(script, env, cwd):
    path = os.path.join(cwd, "power.vks")
    with open(path, "w", encoding="utf-8") as f:
        f.write(script)
    return subprocess.run([VAKUSU, "--console", path], env=env, cwd=cwd, capture_output=True,
                          text=True, timeout=60)


def main():
    if not shutil.which("dbus-daemon"):
        print("skipped: no dbus-daemon")
        return 77
    failures = []
    with tempfile.TemporaryDirectory() as tmp:
        socket = os.path.join(tmp, "bus")
        config = os.path.join(tmp, "bus.conf")
        with open(config, "w") as f:
            f.write(BUS_CONFIG.format(path=socket))
        daemon = subprocess.Popen(["dbus-daemon", "--nofork", "--print-address", f"--config-file={config}"],
                                  stdout=subprocess.PIPE, text=True)
        try:
            address = daemon.stdout.readline().strip()
            DBusGMainLoop(set_as_default=True)
            bus = dbus.bus.BusConnection(address)
            bus.request_name("org.freedesktop.login1")
            login = Login(bus)
            loop = GLib.MainLoop()
            threading.Thread(target=loop.run, daemon=True).start()

            home = os.path.join(tmp, "home")
            os.makedirs(home)
            env = dict(os.environ, DBUS_SYSTEM_BUS_ADDRESS=address, HOME=home, LANG="C.UTF-8",
                       XDG_CONFIG_HOME=os.path.join(home, ".config"))
            env.pop("VAKUSU_POWER", None)

            # Every request, in the order the script makes them.
            done = run("ウィンドウズを終了\nウィンドウズを再起動\nウィンドウズをスタンバイ\n"
                       "ウィンドウズをログオフ\nウィンドウズを強制終了\n「続く」を表示\n", env, tmp)
            expected = [("PowerOff", True), ("Reboot", True), ("Suspend", True),
                        ("GetSessionByPID", None), ("Terminate",),
                        ("GetSessionByPID", None), ("Kill", "all", 9)]
            got = [c if c[0] != "GetSessionByPID" else ("GetSessionByPID", None) for c in login.calls]
            if done.returncode != 0 or "続く" not in done.stdout:
                failures.append(f"requests: exit {done.returncode}, out {done.stdout!r}, err {done.stderr!r}")
            if got != expected:
                failures.append(f"requests: {got} != {expected}")
            pids = {c[1] for c in login.calls if c[0] == "GetSessionByPID"}
            if len(pids) != 1 or not all(p > 1 for p in pids):
                failures.append(f"session looked up by {pids}, not by the interpreter's process")

            # A manager that refuses: the run goes on to its end.
            login.calls.clear()
            login.refuse = True
            done = run("ウィンドウズを終了\nウィンドウズをログオフ\n「続く」を表示\n", env, tmp)
            if done.returncode != 0 or "続く" not in done.stdout:
                failures.append(f"refused: exit {done.returncode}, out {done.stdout!r}, err {done.stderr!r}")
            if [c[0] for c in login.calls] != ["PowerOff", "GetSessionByPID"]:
                failures.append(f"refused: {login.calls}")

            # No bus at all: nothing is asked and the run goes on.
            env["DBUS_SYSTEM_BUS_ADDRESS"] = "unix:path=" + os.path.join(tmp, "no-bus")
            done = run("ウィンドウズを終了\n「続く」を表示\n", env, tmp)
            if done.returncode != 0 or "続く" not in done.stdout:
                failures.append(f"no bus: exit {done.returncode}, out {done.stdout!r}, err {done.stderr!r}")
            loop.quit()
        finally:
            daemon.terminate()
            daemon.wait()
    for f in failures:
        print("FAIL:", f)
    print("ok" if not failures else f"{len(failures)} failed")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
