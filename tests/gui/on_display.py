#!/usr/bin/env python3
"""Runs a command on a virtual X display of its own.

    on_display.py [-s "SERVER ARGS"] COMMAND [ARG...]

Starts Xvfb with -displayfd, so the server itself takes a free display number
(tests that run side by side never pick the same one), with a cookie of its own
in a fresh authority file; runs COMMAND with DISPLAY and XAUTHORITY set; stops
the server and exits with COMMAND's status.
"""
import os
import secrets
import select
import shlex
import signal
import struct
import subprocess
import sys
import tempfile

DEFAULT_SERVER_ARGS = "-screen 0 1280x1024x24"


def authority_file(path, cookie):
    # One entry that fits every address and display: family "wild" (0xffff),
    # empty address and display number, MIT-MAGIC-COOKIE-1.
    def counted(data):
        return struct.pack(">H", len(data)) + data
    with open(path, "wb") as f:
        f.write(struct.pack(">H", 0xFFFF) + counted(b"") + counted(b"")
                + counted(b"MIT-MAGIC-COOKIE-1") + counted(cookie))
    os.chmod(path, 0o600)


def start_server(server_args, authority, log):
    read_end, write_end = os.pipe()
    server = subprocess.Popen(["Xvfb", "-displayfd", str(write_end), "-nolisten", "tcp", "-auth", authority]
                              + shlex.split(server_args),
                              pass_fds=(write_end,), stdin=subprocess.DEVNULL,
                              stdout=subprocess.DEVNULL, stderr=log)
    os.close(write_end)
    number = b""
    while not number.endswith(b"\n"):
        ready, _, _ = select.select([read_end], [], [], 30)
        chunk = os.read(read_end, 16) if ready else b""
        if not chunk:
            os.close(read_end)
            server.kill()
            server.wait()
            log.seek(0)
            sys.exit("on_display: Xvfb did not start\n" + log.read().decode("utf-8", "replace"))
        number += chunk
    os.close(read_end)
    return server, ":" + number.decode().strip()


def main(argv):
    server_args = DEFAULT_SERVER_ARGS
    if len(argv) >= 2 and argv[0] == "-s":
        server_args, argv = argv[1], argv[2:]
    if not argv:
        sys.exit(__doc__)
    with tempfile.TemporaryDirectory(prefix="vks-display-") as home:
        authority = os.path.join(home, "Xauthority")
        authority_file(authority, secrets.token_bytes(16))
        log = open(os.path.join(home, "Xvfb.log"), "w+b")
        server, display = start_server(server_args, authority, log)
        try:
            env = dict(os.environ, DISPLAY=display, XAUTHORITY=authority)
            command = subprocess.Popen(argv, env=env)
            try:
                return command.wait()
            except KeyboardInterrupt:
                command.send_signal(signal.SIGINT)
                return command.wait()
        finally:
            server.terminate()
            try:
                server.wait(timeout=10)
            except subprocess.TimeoutExpired:
                server.kill()
                server.wait()
            log.close()


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
