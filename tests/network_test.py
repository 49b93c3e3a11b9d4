#!/usr/bin/env python3
"""ダウンロード and アップロード against servers this test starts on 127.0.0.1:
an HTTP server (http.server, also behind TLS with a certificate nobody
signed) and an FTP server (pyftpdlib).

    network_test.py BUILD/vakusu
"""
import http.server
import os
import shutil
import socket
import ssl
import subprocess
import sys
import tempfile
import threading
import time

VAKUSU = os.path.abspath(sys.argv[1])
results = []
BODY = b"line one\r\nline\0two\r\n" + bytes(range(256)) * 64
PASSWORD = "s3cr:et@pw"


def check(name, condition, detail=""):
    results.append(bool(condition))
    print(("ok   " if condition else "FAIL ") + name + ("" if condition else f"\n     {detail}"))


class Handler(http.server.BaseHTTPRequestHandler):
    def log_message(self, *args):
        pass

    def do_GET(self):
        if self.path == "/file.bin":
            self.send_response(200)
            self.send_header("Content-Length", str(len(BODY)))
            self.end_headers()
            self.wfile.write(BODY)
        elif self.path in ("/moved", "/to-file"):
            self.send_response(302)
            self.send_header("Location", "/file.bin" if self.path == "/moved" else "file:///etc/hostname")
            self.end_headers()
        elif self.path == "/cut":
            self.send_response(200)
            self.send_header("Content-Length", str(len(BODY) * 2))
            self.end_headers()
            self.wfile.write(BODY)  # and then the connection closes
        else:
            self.send_error(404)


def serve(server):
    threading.Thread(target=server.serve_forever, daemon=True).start()
    return server.server_address[1]


def run(work, text):
    path = os.path.join(work, "t.vks")
    with open(path, "w", encoding="utf-8") as f:
        f.write(text)
    env = {k: v for k, v in os.environ.items()
           if k not in ("DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM", "http_proxy", "https_proxy", "all_proxy",
                        "HTTP_PROXY", "HTTPS_PROXY", "ALL_PROXY", "ftp_proxy", "FTP_PROXY")}
    env.update(HOME=HOME, XDG_DATA_HOME=os.path.join(HOME, "data"), XDG_CONFIG_HOME=os.path.join(HOME, "config"),
               TMPDIR=os.path.join(HOME, "tmp"), VAKUSU_POWER="fake", LANG="C.UTF-8", NO_PROXY="*")
    p = subprocess.run([VAKUSU, "--console", path], capture_output=True, env=env, cwd=work, timeout=120)
    os.remove(path)
    return p.stdout.decode("utf-8", "replace"), p.stderr.decode("utf-8", "replace")


def python_with_ftp():
    for candidate in (sys.executable, "/usr/bin/python3"):
        if candidate and subprocess.run([candidate, "-c", "import pyftpdlib"], capture_output=True).returncode == 0:
            return candidate
    return None


FTP_SERVER = r"""
import sys
from pyftpdlib.authorizers import DummyAuthorizer
from pyftpdlib.handlers import FTPHandler
from pyftpdlib.servers import FTPServer
auth = DummyAuthorizer()
auth.add_user("user", sys.argv[2], sys.argv[1], perm="elradfmw")
FTPHandler.authorizer = auth
FTPHandler.log_prefix = "%(username)s"
server = FTPServer(("127.0.0.1", 0), FTPHandler)
print(server.address[1], flush=True)
server.serve_forever()
"""


def files_in(folder):
    return sorted(os.listdir(folder))


with tempfile.TemporaryDirectory(prefix="vks-network-") as HOME:
    os.makedirs(os.path.join(HOME, "tmp"))
    work = os.path.join(HOME, "work")
    os.makedirs(work)

    port = serve(http.server.ThreadingHTTPServer(("127.0.0.1", 0), Handler))
    base = f"http://127.0.0.1:{port}"
    with open(os.path.join(work, "keep.bin"), "wb") as f:
        f.write(b"old")
    out, err = run(work, f"「{base}/file.bin」を「got.bin」にダウンロード\n"
                         f"「{base}/moved」を「moved.bin」にダウンロード\n"
                         f"「{base}/missing」を「keep.bin」にダウンロード\n"
                         f"「{base}/cut」を「cut.bin」にダウンロード\n"
                         f"「{base}/to-file」を「file.bin」にダウンロード\n")
    with open(os.path.join(work, "got.bin"), "rb") as f:
        check("HTTP: the file's bytes arrive unchanged", f.read() == BODY)
    with open(os.path.join(work, "moved.bin"), "rb") as f:
        check("HTTP: a redirect is followed", f.read() == BODY)
    with open(os.path.join(work, "keep.bin"), "rb") as f:
        check("HTTP: 404 keeps the old file", f.read() == b"old")
    check("HTTP: no partial file, no redirect to a file: address",
          files_in(work) == ["got.bin", "keep.bin", "moved.bin"], files_in(work))
    check("HTTP: failures report 703 with the address", err.count("をダウンロードできませんでした") == 3
          and f"{base}/missing" in err and f"{base}/cut" in err and f"{base}/to-file" in err, err)

    # HTTPS is checked: a certificate nobody signed is refused.
    cert, key = os.path.join(HOME, "cert.pem"), os.path.join(HOME, "key.pem")
    made = subprocess.run(["openssl", "req", "-x509", "-newkey", "rsa:2048", "-nodes", "-days", "1", "-subj",
                           "/CN=127.0.0.1", "-keyout", key, "-out", cert], capture_output=True)
    if made.returncode == 0:
        tls = http.server.ThreadingHTTPServer(("127.0.0.1", 0), Handler)
        context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
        context.load_cert_chain(cert, key)
        tls.socket = context.wrap_socket(tls.socket, server_side=True)
        tls_port = serve(tls)
        out, err = run(work, f"「HTTPS://127.0.0.1:{tls_port}/file.bin」を「tls.bin」にダウンロード\n")
        check("HTTPS: an unsigned certificate is refused", "をダウンロードできませんでした" in err
              and not os.path.exists(os.path.join(work, "tls.bin")), err)
    else:
        print("skip HTTPS: openssl cannot make a certificate")

    python = python_with_ftp()
    if not python:
        print("skip FTP: pyftpdlib is not installed (scripts/install-deps.sh installs it)")
    else:
        root = os.path.join(HOME, "ftproot")
        os.makedirs(os.path.join(root, "pub"))
        with open(os.path.join(root, "pub", "a.txt"), "wb") as f:
            f.write(b"alpha\r\n")
        with open(os.path.join(root, "pub", "b.bin"), "wb") as f:
            f.write(BODY)
        ftp = subprocess.Popen([python, "-c", FTP_SERVER, root, PASSWORD], stdout=subprocess.PIPE,
                               stderr=subprocess.PIPE)
        try:
            ftp_port = int(ftp.stdout.readline())
            account = (f"ＦＴＰのサーバは　「127.0.0.1:{ftp_port}」\nＦＴＰのユーザ名は　「user」\n"
                       f"ＦＴＰのパスワードは　「{PASSWORD}」\n")
            os.makedirs(os.path.join(work, "in"))
            out, err = run(work, account + "「pub/a.txt,/pub/b.bin,pub/none.txt,pub\\a.txt」を「in」にダウンロード\n")
            got = {n: open(os.path.join(work, "in", n), "rb").read() for n in files_in(os.path.join(work, "in"))}
            check("FTP: files fetched by relative and absolute names, byte for byte",
                  got == {"a.txt": b"alpha\r\n", "b.bin": BODY}, sorted(got))
            check("FTP: a missing file is 703 and the others follow",
                  err.count("をダウンロードできませんでした") == 1 and "pub/none.txt" in err, err)

            os.makedirs(os.path.join(work, "in2"))
            out, err = run(work, account.replace(PASSWORD, "wrong") + "「pub/a.txt,pub/b.bin」を「in2」にダウンロード\n")
            check("FTP: a wrong password is 701 once", err.count("FTPサーバに接続できませんでした") == 1
                  and "ダウンロードできません" not in err and not os.listdir(os.path.join(work, "in2")), err)

            # A server text cannot carry an account or a path of its own.
            for server in (f"user:x@127.0.0.1:{ftp_port}", f"127.0.0.1:{ftp_port}/pub"):
                out, err = run(work, account.replace(f"127.0.0.1:{ftp_port}", server)
                               + "「pub/a.txt」を「in2」にダウンロード\n")
                check(f"FTP: the server {server} is refused (701)", err.count("FTPサーバに接続できませんでした") == 1
                      and not os.listdir(os.path.join(work, "in2")), err)

            os.makedirs(os.path.join(work, "out"))
            with open(os.path.join(work, "out", "x.txt"), "wb") as f:
                f.write(b"upload\r\n")
            with open(os.path.join(work, "out", "日本.bin"), "wb") as f:
                f.write(BODY)
            out, err = run(work, account + f"「{work}/out/x.txt,日本.bin」を「/pub」にアップロード\n")
            with open(os.path.join(root, "pub", "日本.bin"), "rb") as f:
                check("FTP: two files sent byte for byte", not err and f.read() == BODY
                      and open(os.path.join(root, "pub", "x.txt"), "rb").read() == b"upload\r\n", err)
            before = files_in(os.path.join(root, "pub"))
            out, err = run(work, account + "「out/x.txt,gone.txt」を「/pub」にアップロード\n"
                                           "「out/x.txt,日本.bin」を「/nowhere」にアップロード\n"
                                           "「pub/a.txt」＆改行＆「DELE pub/b.bin」を「in」にダウンロード\n")
            check("FTP: a missing local file sends nothing (201)", "out/x.txt,gone.txtが見つかりません" in err
                  and files_in(os.path.join(root, "pub")) == before, err)
            check("FTP: a missing remote folder is 702 for each file",
                  err.count("FTPのアップロードに失敗しました") == 2, err)
            check("FTP: a name with a line break sends no command", os.path.exists(os.path.join(root, "pub", "b.bin"))
                  and "をダウンロードできませんでした" in err, err)
        finally:
            ftp.kill()
            ftp.wait()
            log = ftp.stderr.read().decode("utf-8", "replace")
        check("the password never appears in reports", PASSWORD not in err)

print(f"{results.count(True)} passed, {results.count(False)} failed")
sys.exit(0 if all(results) else 1)
