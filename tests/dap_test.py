#!/usr/bin/env python3
"""`vakusu --dap` as an editor drives it: a client speaking the Debug Adapter
Protocol over pipes starts a script, stops at a marked line inside a procedure,
reads variables, steps over, in and out, evaluates, meets conditional stop lines,
an error report and the script's output, and continues to the end. Further
sessions: stop on entry with 参照 and 実行 files on the stack, a run without
debugging, pause of a busy script, and disconnect while held.

    dap_test.py BUILD/vakusu
"""
import json
import os
import queue
import subprocess
import sys
import tempfile
import threading
import time

VAKUSU = os.path.abspath(sys.argv[1])
TIMEOUT = 30
results = []


def check(name, condition, detail=""):
    results.append(bool(condition))
    print(("ok   " if condition else "FAIL ") + name + ("" if condition else f"\n     {detail}"))


class Client:
    def __init__(self, home):
        env = {k: v for k, v in os.environ.items() if k not in ("DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM")}
        env.update(HOME=home, XDG_DATA_HOME=os.path.join(home, "data"), XDG_CONFIG_HOME=os.path.join(home, "config"),
                   TMPDIR=os.path.join(home, "tmp"), VAKUSU_POWER="fake")
        self.p = subprocess.Popen([VAKUSU, "--dap"], stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                                  stderr=subprocess.PIPE, env=env, cwd=home)
        self.seq = 1
        self.messages = queue.Queue()
        self.events = []        # every event, in order
        self.pending = []       # messages taken from the queue but not yet wanted
        threading.Thread(target=self._read, daemon=True).start()

    def _read(self):
        out = self.p.stdout
        while True:
            length = None
            while True:
                line = out.readline()
                if not line:
                    self.messages.put(None)
                    return
                line = line.strip()
                if not line:
                    break
                if line.lower().startswith(b"content-length:"):
                    length = int(line.split(b":")[1])
            self.messages.put(json.loads(out.read(length).decode("utf-8")))

    def _next(self, wanted, what):
        for i, m in enumerate(self.pending):
            if wanted(m):
                return self.pending.pop(i)
        while True:
            try:
                m = self.messages.get(timeout=TIMEOUT)
            except queue.Empty:
                raise AssertionError(f"no {what} within {TIMEOUT} s")
            if m is None:
                raise AssertionError(f"the server ended before {what}")
            if m.get("type") == "event":
                self.events.append(m)
            if wanted(m):
                return m
            self.pending.append(m)

    def send(self, command, arguments=None):
        msg = {"seq": self.seq, "type": "request", "command": command}
        if arguments is not None:
            msg["arguments"] = arguments
        self.seq += 1
        body = json.dumps(msg, ensure_ascii=False).encode("utf-8")
        self.p.stdin.write(b"Content-Length: %d\r\n\r\n" % len(body) + body)
        self.p.stdin.flush()
        return msg["seq"]

    def request(self, command, arguments=None):
        seq = self.send(command, arguments)
        return self._next(lambda m: m.get("type") == "response" and m.get("request_seq") == seq, f"answer to {command}")

    def event(self, name):
        return self._next(lambda m: m.get("type") == "event" and m.get("event") == name, f"event {name}")

    def stopped(self):
        return self.event("stopped")["body"]

    def stack(self):
        return self.request("stackTrace", {"threadId": 1})["body"]["stackFrames"]

    def variables(self, frame_id):
        scopes = self.request("scopes", {"frameId": frame_id})["body"]["scopes"]
        out = {}
        for s in scopes:
            vs = self.request("variables", {"variablesReference": s["variablesReference"]})["body"]["variables"]
            out[s["name"]] = {v["name"]: v["value"] for v in vs}
        return out

    def evaluate(self, text, frame_id=1, context="watch"):
        return self.request("evaluate", {"expression": text, "frameId": frame_id, "context": context})

    def output(self, category=None):
        return "".join(e["body"]["output"] for e in self.events
                       if e["event"] == "output" and (category is None or e["body"].get("category") == category))

    def finish(self):
        try:
            self.p.stdin.close()
        except OSError:
            pass
        try:
            return self.p.wait(timeout=TIMEOUT)
        except subprocess.TimeoutExpired:
            self.p.kill()
            return None


def write(home, name, text):
    path = os.path.join(home, name)
    with open(path, "w", encoding="utf-8") as f:
        f.write(text)
    return path


MAIN = """’ デバッガの試験
総数は　0
「始め」を表示
手順は　二倍（［Ｘ］を）
　二倍は　Ｘ×2
　半分は　Ｘ÷2
終わり
手順は　加える（［Ｎ］を）
　Ｄ＝二倍（Ｎ）
　総数は　総数＋Ｄ
終わり
Ｉに１から３まで繰り返す
　Ｉを加える
繰り返し終わり
「合計は［総数］」を表示
「終わり」を報告
ほげほげ
「最後」を表示
"""


def top(frames):
    f = frames[0]
    return f["name"], f["line"], os.path.basename(f.get("source", {}).get("path", ""))


def main_session(home):
    path = write(home, "main.vks", MAIN)
    c = Client(home)
    caps = c.request("initialize", {"adapterID": "vakusu", "linesStartAt1": True})["body"]
    check("capabilities: conditional stop lines, hover values, terminate",
          caps.get("supportsConditionalBreakpoints") and caps.get("supportsEvaluateForHovers")
          and caps.get("supportsConfigurationDoneRequest") and caps.get("supportsTerminateRequest"), caps)
    check("launch accepted", c.request("launch", {"program": path, "console": True})["success"])
    c.event("initialized")
    bps = c.request("setBreakpoints", {"source": {"path": path}, "breakpoints": [
        {"line": 9}, {"line": 6, "condition": "Ｘ＝2"}, {"line": 10, "condition": "Ｄ＞100"}, {"line": 4}]})["body"]
    check("stop lines verified; one on a procedure's header moves to its first line",
          [b.get("line") for b in bps["breakpoints"]] == [9, 6, 10, 5] and all(b["verified"] for b in bps["breakpoints"]),
          bps)
    # The header's stop line would stop in 二倍 first; the session wants it gone.
    c.request("setBreakpoints", {"source": {"path": path}, "breakpoints": [
        {"line": 9}, {"line": 6, "condition": "Ｘ＝2"}, {"line": 10, "condition": "Ｄ＞100"}]})
    c.request("setExceptionBreakpoints", {"filters": ["error"]})
    c.request("configurationDone")

    s = c.stopped()
    frames = c.stack()
    check("stops at the marked line inside the procedure",
          s["reason"] == "breakpoint" and top(frames) == ("加える", 9, "main.vks"), (s, frames))
    check("the caller's line is below it", [(f["name"], f["line"]) for f in frames] == [("加える", 9), ("main.vks", 13)],
          frames)
    v = c.variables(1)
    check("local variables: the parameter and それ", v["ローカル"].get("Ｎ") == "1" and "それ" in v["ローカル"], v)
    check("global variables", v["グローバル"].get("総数") == "0" and v["グローバル"].get("Ｉ") == "1", v)
    check("the caller's level has no local Ｎ", "Ｎ" not in c.variables(2)["ローカル"], c.variables(2))
    r = c.evaluate("Ｎ＋10")
    check("evaluate a value", r["success"] and r["body"]["result"] == "11", r)
    r = c.evaluate("Ｎ＝1")
    check("evaluate a condition", r["success"] and r["body"]["result"] == "1", r)
    r = c.evaluate("総数", context="hover")
    check("a hover shows a variable", r["success"] and r["body"]["result"] == "0", r)
    r = c.evaluate("二倍", context="hover")
    check("a hover over a procedure's name calls nothing", not r["success"] and "半分" not in c.variables(1)["グローバル"], r)

    c.request("stepIn", {"threadId": 1})
    s = c.stopped()
    frames = c.stack()
    check("step in enters 二倍", s["reason"] == "step" and [(f["name"], f["line"]) for f in frames] ==
          [("二倍", 5), ("加える", 9), ("main.vks", 13)], frames)
    check("its parameter", c.variables(1)["ローカル"].get("Ｘ") == "1")
    r = c.evaluate("Ｎ＋10", frame_id=2)
    check("evaluate in the caller's frame sees the caller's own variables", r["success"] and r["body"]["result"] == "11", r)
    r = c.evaluate("二倍（Ｎ＋4）", frame_id=2)
    check("a procedure called from the caller's frame", r["success"] and r["body"]["result"] == "10", r)
    r = c.evaluate("Ｘ×3", frame_id=1)
    check("and the innermost frame keeps its own after", r["success"] and r["body"]["result"] == "3", r)
    c.request("stepOut", {"threadId": 1})
    s = c.stopped()
    frames = c.stack()
    check("step out returns to the caller's next line", s["reason"] == "step" and top(frames) == ("加える", 10, "main.vks"),
          frames)
    v = c.variables(1)
    check("the value it returned (a variable a procedure assigns is the program's)",
          v["グローバル"].get("Ｄ") == "2" and "Ｄ" not in v["ローカル"], v)
    check("a procedure called with an object sees it under its own name", v["ローカル"].get("加える") == "1", v)
    c.request("next", {"threadId": 1})
    s = c.stopped()
    frames = c.stack()
    check("step over the procedure's last line goes back to the loop",
          s["reason"] == "step" and top(frames) == ("main.vks", 13, "main.vks") and len(frames) == 1, frames)
    check("the loop went on", c.variables(1)["グローバル"].get("Ｉ") == "2" and c.variables(1)["グローバル"].get("総数") == "2")
    c.request("next", {"threadId": 1})
    s = c.stopped()
    check("step over a calling line stops at the stop line inside it", s["reason"] == "breakpoint" and
          top(c.stack()) == ("加える", 9, "main.vks"), c.stack())

    c.request("continue", {"threadId": 1})
    s = c.stopped()
    frames = c.stack()
    v = c.variables(1)["ローカル"]
    check("a condition that holds stops", s["reason"] == "breakpoint" and top(frames) == ("二倍", 6, "main.vks")
          and v.get("Ｘ") == "2", (frames, v))
    check("a procedure's own name shows what it returns", v.get("二倍") == "4", v)

    c.request("continue", {"threadId": 1})
    s = c.stopped()
    check("the condition that never holds did not stop; next pass stops at line 9",
          s["reason"] == "breakpoint" and top(c.stack())[:2] == ("加える", 9) and
          c.variables(1)["グローバル"].get("Ｉ") == "3", c.stack())
    c.request("continue", {"threadId": 1})
    s = c.stopped()
    check("an error report stops the run where it happened", s["reason"] == "exception" and "ほげほげ" in s.get("text", "")
          and top(c.stack())[:2] == ("main.vks", 17), (s, c.stack()))
    c.request("continue", {"threadId": 1})
    exited = c.event("exited")
    c.event("terminated")
    out = c.output("stdout")
    check("the script's output comes as output events", out.splitlines() == ["始め", "合計は12", "最後"], out)
    check("報告 reaches the editor's console", "終わり" in c.output("console"), c.output("console"))
    check("the error report is an output event too", "ほげほげ" in c.output("stderr") and "17行目" in c.output("stderr"),
          c.output("stderr"))
    check("exit code 0", exited["body"]["exitCode"] == 0, exited)
    c.request("disconnect")
    check("the server ends after disconnect", c.finish() == 0)


def entry_session(home):
    write(home, "lib.vks", "’ 参照される\n手順は　挨拶\n　「やあ」を表示\n終わり\n")
    write(home, "sub.vks", "’ 実行される\n　Ｓ＝5\n「サブ」を表示\n")
    path = write(home, "entry.vks", "\n「lib.vks」を参照\nコマンドラインを表示\n挨拶\n「sub.vks」を実行\n「後」を表示\n")
    c = Client(home)
    c.request("initialize", {"adapterID": "vakusu"})
    c.request("launch", {"program": "entry.vks", "cwd": home, "console": True, "stopOnEntry": True,
                         "args": ["a b", "c"]})
    c.event("initialized")
    c.request("setBreakpoints", {"source": {"path": os.path.join(home, "lib.vks")}, "breakpoints": [{"line": 3}]})
    c.request("setBreakpoints", {"source": {"path": os.path.join(home, "sub.vks")}, "breakpoints": [{"line": 2}]})
    c.request("configurationDone")
    s = c.stopped()
    check("stop on entry at the first line that runs", s["reason"] == "entry" and top(c.stack()) == ("entry.vks", 2, "entry.vks"),
          c.stack())
    c.request("continue", {"threadId": 1})
    s = c.stopped()
    frames = c.stack()
    check("a stop line in a file read by 参照, with its own path and line",
          [(f["name"], f["line"], os.path.basename(f["source"]["path"])) for f in frames] ==
          [("挨拶", 3, "lib.vks"), ("entry.vks", 4, "entry.vks")], frames)
    c.request("continue", {"threadId": 1})
    s = c.stopped()
    frames = c.stack()
    check("a stop line in a file run by 実行",
          [(f["name"], f["line"], os.path.basename(f.get("source", {}).get("path", ""))) for f in frames] ==
          [("実行 sub.vks", 2, "sub.vks"), ("entry.vks", 5, "entry.vks")], frames)
    c.request("continue", {"threadId": 1})
    c.event("terminated")
    check("arguments reach the script; output in order",
          c.output("stdout").splitlines() == ['"a b" c', "やあ", "サブ", "後"], c.output("stdout"))
    c.request("disconnect")
    c.finish()


def no_debug_session(home):
    """Run without debugging: stop lines, stop on entry and stop on errors are all ignored."""
    path = write(home, "plain.vks", "「一」を表示\nほげほげ\n「二」を表示\n")
    c = Client(home)
    c.request("initialize", {"adapterID": "vakusu"})
    c.request("launch", {"program": path, "console": True, "stopOnEntry": True, "noDebug": True})
    c.event("initialized")
    r = c.request("setBreakpoints", {"source": {"path": path}, "breakpoints": [{"line": 1}, {"line": 3}]})
    c.request("setExceptionBreakpoints", {"filters": ["error"]})
    c.request("configurationDone")
    c.event("terminated")
    check("without debugging, stop lines are not placed",
          [b["verified"] for b in r["body"]["breakpoints"]] == [False, False], r)
    check("without debugging, the script runs to its end with its error reported and no stop",
          c.output("stdout").splitlines() == ["一", "二"] and "ほげほげ" in c.output("stderr")
          and not any(e["event"] == "stopped" for e in c.events), (c.output(), [e["event"] for e in c.events]))
    c.request("disconnect")
    c.finish()


def missing_script_session(home):
    c = Client(home)
    c.request("initialize", {"adapterID": "vakusu"})
    r = c.request("launch", {"program": os.path.join(home, "ない.vks"), "console": True})
    check("a script that cannot be read is refused with a message", not r["success"] and "ない.vks" in r.get("message", ""), r)
    r = c.request("launch", {"console": True})
    check("a launch without program is refused", not r["success"] and "program" in r.get("message", ""), r)
    c.request("disconnect")
    check("the server ends after disconnect without a run", c.finish() == 0)


def running(home, path):
    """A client with the script launched in the console, no stop lines, configured and running."""
    c = Client(home)
    c.request("initialize", {"adapterID": "vakusu"})
    c.request("launch", {"program": path, "console": True})
    c.event("initialized")
    c.request("configurationDone")
    return c


def pause_session(home):
    path = write(home, "busy.vks", "Ｉに１から１００００００００まで繰り返す\n　Ｊ＝Ｉ\n繰り返し終わり\n")
    c = running(home, path)
    c.request("pause", {"threadId": 1})
    s = c.stopped()
    check("pause holds a busy script", s["reason"] == "pause" and top(c.stack())[0] == "busy.vks", c.stack())
    c.request("disconnect", {"terminateDebuggee": True})
    check("disconnect while held ends the script", c.finish() is not None)

    # A script waiting for events runs no line: it is held where it waits.
    path = write(home, "waits.vks", "タイマー1の時間は　100000\n待機\n手順は　タイマー1が時間になった\n終わり\n")
    c = running(home, path)
    time.sleep(0.5)  # well inside 待機
    c.request("pause", {"threadId": 1})
    s = c.stopped()
    check("pause holds a script that waits for events, at its 待機", s["reason"] == "pause" and
          top(c.stack())[:2] == ("waits.vks", 2), c.stack())
    c.request("continue", {"threadId": 1})
    c.request("terminate")
    c.event("terminated")
    c.request("disconnect")
    check("terminate ends a waiting script", c.finish() == 0)

    # The editor's window closes without a word: the server ends as well.
    c = running(home, path)
    check("end of input ends a running script", c.finish() is not None)


with tempfile.TemporaryDirectory(prefix="vks-dap-") as HOME:
    for d in ("tmp", "data", "config"):
        os.makedirs(os.path.join(HOME, d))
    for session in (main_session, entry_session, no_debug_session, missing_script_session, pause_session):
        try:
            session(HOME)
        except AssertionError as e:
            check(session.__name__, False, str(e))

print(f"{sum(results)}/{len(results)} passed")
sys.exit(0 if all(results) else 1)
