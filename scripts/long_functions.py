#!/usr/bin/env python3
"""Lists the function bodies longer than a limit in the C++ sources.

    scripts/long_functions.py [--limit N] [--tests] [PATH ...]

PATH defaults to the files git knows (*.cpp, *.h). A body is counted from
the line of its opening brace to that of its closing one. Comments, string
and character literals and preprocessor lines are blanked first, so braces
inside them do not count; a brace at namespace, class or linkage scope whose
head holds a parameter list opens a function (the braces of a constructor's
member initialisers are skipped). Test sources (a `tests/` folder) are left
out unless --tests is given. Prints one line per body, longest first, and
exits 1 when it printed any.
"""

import argparse
import re
import subprocess
import sys
from pathlib import Path


def blank(text):
    """Returns text with comments, literals and preprocessor lines blanked
    to spaces (newlines kept, so offsets and line numbers stay)."""
    out = list(text)
    i, n = 0, len(text)

    def wipe(a, b):
        for k in range(a, b):
            if out[k] != "\n":
                out[k] = " "

    at_line_start = True
    while i < n:
        c = text[i]
        if at_line_start and c == "#":
            j = i
            while j < n:
                e = text.find("\n", j)
                if e < 0:
                    e = n
                if e > 0 and text[e - 1] == "\\":
                    j = e + 1
                    continue
                break
            wipe(i, e)
            i = e
            continue
        if c == "\n":
            at_line_start = True
            i += 1
            continue
        if c in " \t\r":
            i += 1
            continue
        at_line_start = False
        if text.startswith("//", i):
            e = text.find("\n", i)
            e = n if e < 0 else e
            wipe(i, e)
            i = e
            continue
        if text.startswith("/*", i):
            e = text.find("*/", i + 2)
            e = n if e < 0 else e + 2
            wipe(i, e)
            i = e
            continue
        m = re.match(r'(?:u8|u|U|L)?R"([^()\\ ]{0,16})\(', text[i:i + 24])
        if m and (i == 0 or not (text[i - 1].isalnum() or text[i - 1] == "_")):
            close = ")" + m.group(1) + '"'
            e = text.find(close, i + m.end())
            e = n if e < 0 else e + len(close)
            wipe(i, e)
            i = e
            continue
        if c == '"' or (c == "'" and not (i > 0 and text[i - 1].isalnum())):
            j = i + 1
            while j < n and text[j] != c and text[j] != "\n":
                j += 2 if text[j] == "\\" else 1
            wipe(i, min(j + 1, n))
            i = j + 1
            continue
        i += 1
    return "".join(out)


KEYWORDS_NOT_FUNCTIONS = ("namespace", "class", "struct", "union", "enum", "extern")


def match_brace(s, i):
    depth = 0
    for k in range(i, len(s)):
        if s[k] == "{":
            depth += 1
        elif s[k] == "}":
            depth -= 1
            if depth == 0:
                return k
    return len(s) - 1


def function_name(head):
    depth = 0
    for k, ch in enumerate(head):
        if ch == "(":
            if depth == 0:
                m = re.search(r"((?:[A-Za-z_~][\w:<>,~ ]*?)?(?:operator\s*\S+?|[\w~]+))\s*$", head[:k])
                name = m.group(1).strip() if m else head[:k].strip()
                return re.sub(r"\s+", " ", name).split(" ")[-1] if "operator" not in name else name
            depth += 1
        elif ch == ")":
            depth -= 1
    return head.strip()


def scan(path, limit):
    text = Path(path).read_text(encoding="utf-8", errors="replace")
    s = blank(text)
    found = []

    def walk(a, b):
        """Scans the scope s[a:b] (namespace, class or file level)."""
        head_start = a
        k = a
        while k < b:
            ch = s[k]
            if ch in ";}":
                head_start = k + 1
            elif ch == "{":
                head = s[head_start:k]
                words = head.split()
                first = words[0] if words else ""
                if first == "template":
                    first = re.sub(r"^\s*template\s*<[^{]*?>\s*", "", head).split()[0:1]
                    first = first[0] if first else ""
                end = match_brace(s, k)
                after = s[end + 1:end + 40].lstrip()
                if "(" in head and first not in KEYWORDS_NOT_FUNCTIONS and (
                        after.startswith(",") or after.startswith("{")) and re.search(r"\)\s*:", head):
                    k = end + 1  # a member initialiser's braces
                    continue
                is_scope = (first in KEYWORDS_NOT_FUNCTIONS or "(" not in head) and "=" not in head
                if is_scope:
                    walk(k + 1, end)
                elif "(" in head and not re.match(r"[^(]*=", head):
                    lines = s.count("\n", k, end) + 1
                    if lines > limit:
                        line = s.count("\n", 0, k) + 1
                        found.append((lines, path, line, function_name(head)))
                head_start = end + 1
                k = end + 1
                continue
            k += 1

    walk(0, len(s))
    return found


def main():
    ap = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    ap.add_argument("--limit", type=int, default=120)
    ap.add_argument("--tests", action="store_true", help="scan test sources too")
    ap.add_argument("paths", nargs="*")
    args = ap.parse_args()
    paths = args.paths or subprocess.run(
        ["git", "ls-files", "*.cpp", "*.h"], capture_output=True, text=True, check=True).stdout.split()
    if not args.tests:
        paths = [p for p in paths if "/tests/" not in "/" + p]
    found = []
    for p in paths:
        found.extend(scan(p, args.limit))
    found.sort(reverse=True)
    for lines, path, line, name in found:
        print(f"{lines:5d}  {path}:{line}  {name}")
    return 1 if found else 0


if __name__ == "__main__":
    sys.exit(main())
