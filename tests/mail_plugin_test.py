#!/usr/bin/env python3
"""The メール plug-in against SMTP servers the test starts on this computer:
a message is delivered with its sender, recipients, subject and body; the
password reaches the server's AUTH but is never shown; a refusal is reported;
a server that is not this computer is never spoken to in clear.

    mail_plugin_test.py BUILD/vakusu
"""
import base64
import email
import email.header
import email.policy
import os
import socketserver
import subprocess
import sys
import tempfile
import threading

VAKUSU = os.path.abspath(sys.argv[1])
results = []
PASSWORD = "秘密pass-7319"


def check(name, condition, detail=""):
    results.append(condition)
    print(("ok   " if condition else "FAIL ") + name + ("" if condition else f"\n     {detail}"))


class Smtp(socketserver.StreamRequestHandler):
    """Just enough SMTP: EHLO with AUTH PLAIN, MAIL, RCPT, DATA, QUIT."""

    def reply(self, line):
        self.wfile.write(line.encode() + b"\r\n")

    def handle(self):
        server = self.server
        server.sessions += 1
        self.reply("220 test ESMTP")
        while True:
            line = self.rfile.readline()
            if not line:
                return
            command = line.decode("utf-8", "replace").rstrip("\r\n")
            upper = command.upper()
            if upper.startswith("EHLO") or upper.startswith("HELO"):
                self.wfile.write(b"250-test\r\n250-AUTH PLAIN\r\n250 8BITMIME\r\n")
            elif upper.startswith("AUTH PLAIN"):
                parts = command.split()
                if len(parts) < 3:
                    self.reply("334 ")
                    parts.append(self.rfile.readline().decode().strip())
                server.auth.append(base64.b64decode(parts[2]).split(b"\0"))
                self.reply("235 ok")
            elif upper.startswith("MAIL FROM:"):
                server.mail_from.append(command[10:])
                self.reply("250 ok")
            elif upper.startswith("RCPT TO:"):
                if "refused" in command:
                    self.reply("550 no such user")
                else:
                    server.rcpt.append(command[8:])
                    self.reply("250 ok")
            elif upper == "DATA":
                self.reply("354 go on")
                data = b""
                while True:
                    chunk = self.rfile.readline()
                    if chunk in (b".\r\n", b""):
                        break
                    data += chunk
                server.messages.append(data)
                self.reply("250 queued")
            elif upper == "QUIT":
                self.reply("221 bye")
                return
            else:
                self.reply("502 not here")


def start(host):
    server = socketserver.ThreadingTCPServer((host, 0), Smtp)
    server.daemon_threads = True
    server.sessions, server.auth, server.mail_from, server.rcpt, server.messages = 0, [], [], [], []
    threading.Thread(target=server.serve_forever, daemon=True).start()
    return server


def run(home, text):
    path = os.path.join(home, "mail.vks")
    with open(path, "w", encoding="utf-8") as f:
        f.write(text)
    env = {k: v for k, v in os.environ.items() if k not in ("DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM")}
    env.update(HOME=home, XDG_DATA_HOME=os.path.join(home, "data"), XDG_CONFIG_HOME=os.path.join(home, "config"),
               TMPDIR=home, LANG="C.UTF-8")
    p = subprocess.run([VAKUSU, "--console", path], capture_output=True, env=env, cwd=home, timeout=120)
    return p.returncode, p.stdout.decode("utf-8", "replace"), p.stderr.decode("utf-8", "replace")


def mail_script(server, to, extra=""):
    return (f"メールのサーバは　「smtp://{server}」\n"
            "メールのユーザ名は　「taro」\n"
            f"メールのパスワードは　「{PASSWORD}」\n"
            "メールの差出人は　「太郎 <taro@example.jp>」\n"
            f"メールの宛先は　{to}\n"
            "メールの件名は　「お知らせ：テスト」\n"
            "メールの本文は　「こんにちは。」＆改行＆「二行目です。」\n"
            + extra +
            "メールを送信\n"
            "「結果：」＆メールの結果を表示\n"
            "「パスワード：」＆メールのパスワードを表示\n")


with tempfile.TemporaryDirectory(prefix="vks-mail-") as home:
    local = start("127.0.0.1")
    port = local.server_address[1]
    rc, out, err = run(home, mail_script(f"127.0.0.1:{port}", "「hanako@example.jp, jiro@example.jp」"))
    check("the message is sent and the result says so",
          rc == 0 and out == "結果：送信しました\nパスワード：\n" and err == "", (rc, out, err))
    check("the envelope holds the sender and both recipients",
          local.mail_from == ["<taro@example.jp>"] and local.rcpt == ["<hanako@example.jp>", "<jiro@example.jp>"],
          (local.mail_from, local.rcpt))
    check("the password reaches the server's AUTH", local.auth == [[b"", b"taro", PASSWORD.encode()]], local.auth)
    message = email.message_from_bytes(local.messages[0], policy=email.policy.default) if local.messages else None
    check("subject and body arrive as written (UTF-8)",
          message is not None and str(message["Subject"]) == "お知らせ：テスト"
          and message.get_content().replace("\r\n", "\n") == "こんにちは。\n二行目です。"
          and message["Date"].datetime is not None, message)

    rc, out, err = run(home, mail_script(f"127.0.0.1:{port}", "「refused@example.jp」"))
    check("a refused recipient is reported and kept in the result; the password is never shown",
          "メールを送れませんでした" in err and "550" in out and PASSWORD not in out + err, (rc, out, err))

    rc, out, err = run(home, mail_script(f"127.0.0.1:{port}", "「a@example.jp」＆改行＆「Bcc: x@example.jp」"))
    check("an address that would add a header is refused", "宛先のアドレス" in err and len(local.messages) == 1,
          (out, err))

    # 127.0.0.2 is this computer too, but not by name: the connection must be encrypted,
    # and this server offers no STARTTLS, so nothing is sent and no password goes out.
    try:
        other = start("127.0.0.2")
    except OSError:
        other = None
    if other:
        auth_before = len(other.auth)
        rc, out, err = run(home, mail_script(f"127.0.0.2:{other.server_address[1]}", "「hanako@example.jp」"))
        check("a server elsewhere without encryption is refused before anything is sent",
              "メールを送れませんでした" in err and other.mail_from == [] and len(other.auth) == auth_before
              and PASSWORD not in out + err, (out, err, other.mail_from))

    rc, out, err = run(home, "メールのサーバは　「ftp://example.jp」\nメールを送信\n")
    check("a server that is not SMTP is reported", "メールのサーバ" in err, err)

passed = sum(results)
failed = len(results) - passed
print(f"{passed} passed, {failed} failed")
sys.exit(0 if failed == 0 else 1)
