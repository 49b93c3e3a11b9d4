#!/usr/bin/env python3
"""Writes the names of the built-in commands (resources/101.txt) and functions
(resources/102.txt) into the editor grammars, so that they colour what the
interpreter knows.

    scripts/editor_words.py           update editors/vscode and editors/gtksourceview
    scripts/editor_words.py --check   exit 1 when a grammar lacks the current names
"""
import json
import os
import re
import sys

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
TEXTMATE = os.path.join(ROOT, "editors", "vscode", "syntaxes", "vakusu.tmLanguage.json")
LANG = os.path.join(ROOT, "editors", "gtksourceview", "vakusu.lang")

# A command is the verb that ends a statement: after a particle, a space or the line
# start, with its kana ending (表示しろ, 作る), before the end of the statement; or,
# at the start of a statement (or after a space), the verb before a space and its argument (表示 「こんにちは」,
# 前へ　100), unless that is the target of an assignment (表示は　…).
COMMAND = ("(?<=を|へ|に|で|と|から|まで|として|^|[ 　。])(?:{0})[ぁ-ゖ]*(?=[ 　]*(?:$|[。’']))"
           "|(?<=^|[ 　。])(?:{0})(?:[ぁ-ゖ]*(?<![はへに]))?(?=[ 　]+[^ 　’'])")
# A function is called with its argument in brackets: 文字数（名前）.
FUNCTION = "(?<![A-Za-zＡ-Ｚａ-ｚ0-9０-９_\\p{{Katakana}}\\p{{Han}}ー々])(?:{})(?=[（(])"


def names(table):
    with open(os.path.join(ROOT, "resources", table), encoding="utf-8") as f:
        found = {line.split("=", 1)[0].strip() for line in f if "=" in line}
    found.discard("")
    # Longest first, so that 追加保存 wins over 追加 and 保存.
    return "|".join(re.escape(n) for n in sorted(found, key=lambda n: (-len(n), n)))


def expected():
    return COMMAND.format(names("101.txt")), FUNCTION.format(names("102.txt"))


def rewrite(text, pattern, value, escape):
    new, count = re.subn(pattern, lambda m: m.group(1) + escape(value) + m.group(2), text, flags=re.S)
    if count != 1:
        raise SystemExit(f"editor_words: {pattern!r} found {count} times")
    return new


def updated():
    command, function = expected()
    json_text = lambda v: json.dumps(v, ensure_ascii=False)[1:-1]
    xml_text = lambda v: v.replace("&", "&amp;").replace("<", "&lt;").replace(">", "&gt;")
    with open(TEXTMATE, encoding="utf-8") as f:
        textmate = f.read()
    textmate = rewrite(textmate, r'("builtin-command": \{\s*"match": ")[^\n]*?("\s*,\s*"name")', command, json_text)
    textmate = rewrite(textmate, r'("builtin-function": \{\s*"match": ")[^\n]*?("\s*,\s*"name")', function, json_text)
    with open(LANG, encoding="utf-8") as f:
        lang = f.read()
    lang = rewrite(lang, r'(<context id="command" style-ref="command">\s*<match>).*?(</match>)', command, xml_text)
    lang = rewrite(lang, r'(<context id="function" style-ref="command">\s*<match>).*?(</match>)', function, xml_text)
    return textmate, lang


def main():
    textmate, lang = updated()
    if "--check" in sys.argv:
        stale = [p for p, text in ((TEXTMATE, textmate), (LANG, lang)) if open(p, encoding="utf-8").read() != text]
        for p in stale:
            print(f"FAIL {os.path.relpath(p, ROOT)} lacks the current command and function names: run scripts/editor_words.py")
        if not stale:
            print("ok   the grammars hold the names of resources/101.txt and 102.txt")
        return 1 if stale else 0
    for p, text in ((TEXTMATE, textmate), (LANG, lang)):
        with open(p, "w", encoding="utf-8") as f:
            f.write(text)
    return 0


if __name__ == "__main__":
    sys.exit(main())
