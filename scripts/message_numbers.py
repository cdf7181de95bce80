#!/usr/bin/env python3
"""Checks the numbered texts that the sources ask for against the tables.

    scripts/message_numbers.py [--list] [--root DIR]

The core (core/, and utils/, whose messages the core shows) and the 2D
library (lib2d/) keep their numbered texts in two tables, "zorres" and
"zorres2d" (platform/res). Every call that takes a message number (a
parameter named prompt, message, msg, question, title, alternatives or
templ; error for an error, whose text is string number + 20000) is found
in the sources, and the failures of script functions (ErrMes n: string
21000 + n); where the number is written at the call, as a literal or a
named constant, it must name a text of the caller's own table.

The 2D library reaches the core's message display only through its own
calls (lib2d/messages2d.h), which mark its numbers for its table: a 2D
source that calls the core's message functions directly, or hands a
number to another function of the core without marking it (msg2d), is an
error too.

A call that formats its text with the values after the number must give
at least as many values as the text asks for.

Prints each fault and exits 1 when there is one; --list prints every call
site with its number and table as well.
"""

import argparse
import re
import subprocess
import sys
from pathlib import Path

# Comments, literals and preprocessor lines, which hold no call.
NOT_CODE = re.compile(
    r"""//[^\n]*|/\*.*?\*/|R"([^()\\ ]{0,16})\(.*?\)\1"|"(?:\\.|[^"\\\n])*"|(?<![\w'])'(?:\\.|[^'\\\n])*'"""
    r"""|^[ \t]*#(?:[^\n]*\\\n)*[^\n]*""",
    re.DOTALL | re.MULTILINE)


def blank(text):
    """The text with comments, literals and preprocessor lines turned to
    blanks (line ends kept, so offsets and line numbers stay)."""
    return NOT_CODE.sub(lambda m: re.sub(r"[^\n]", " ", m.group(0)), text)

STRING_PARAMS = {"prompt", "message", "msg", "question", "title", "alternatives", "templ", "caption"}
ERROR_PARAMS = {"error"}
# Functions whose parameters bear those names but take no resource number:
# codes of a file format with texts of their own, window messages, reports.
NOT_MESSAGES = {
    "DxfError",        # the DXF import's fault: shown through error_message2d
    "fail",            # the MIL reader's and DXF reader's codes
    "report",          # plat::report: the number a shown text had
    "int",
}
# The core's message calls that the 2D library reaches through its own.
CORE_MESSAGE_CALLS = {
    "get_message", "zor_make_message_tmp", "zor_error_message", "zor_error_message_wnd",
    "zor_error_message_low", "zor_error_message_nowait", "zor_message", "zor_message_wait",
    "zor_get_alternative_u", "zor_edit_params", "ZorEditParams_u", "zor_confirm", "zor_confirm_pw",
    "zor_get_alternative", "zor_show_table", "zor_show_table_pw", "ZorFileOpenDlg", "ZorFileSaveDlg", "GetList",
}
# Calls that format their text with the arguments after the number: a
# text asking for more values than the call gives would read past them.
FORMATTING = {
    "zor_error_message": 1, "zor_error_message_wnd": 2, "zor_error_message_nowait": 1, "error_message2d": 1,
    "zor_message": 1, "message2d": 1, "zor_message_wait": 1, "message_wait2d": 1, "zor_make_message_tmp": 1,
    "make_message_tmp2d": 1, "zor_show_table": 1, "show_table2d": 1, "zor_show_table_pw": 2,
}
CONVERSION = re.compile(r"%(?!%)[-+ #0]*(\d+|\*)?(\.(\d+|\*))?(hh|h|ll|l|L|z|j|t)?[diouxXeEfgGcsp]")
# A script function's failure: its code n shows string 21000 + n of the
# table of the library whose function it is.
SCRIPT_ERRORS = {"ErrMes"}
SCRIPT_ERROR_BASE = 21000
# The list dialogs' column titles are a message too.
COLUMN_TITLES = {"GetList": 1, "GetList_pw": 2, "GetListEx": 1, "GetListEx_pw": 2, "GetListExN": 1, "GetListExN_pw": 2,
                 "get_list2d": 1}
# Calls whose arguments from an index on are the texts of file-type filters.
FILTER_ARGUMENTS = {"ZorFileOpenDlg": 4, "ZorFileSaveDlg": 3, "file_open_dialog2d": 4, "file_save_dialog2d": 3}
WRAPPERS_2D = "lib2d/model/include/lib2d/messages2d.h"
LIBRARIES = {"core": "zorres", "utils": "zorres", "lib2d": "zorres2d"}
# Calls of a file that read a table of their own: the measurements' tables
# and the 5-axis dialog library's messages.
OTHER_TABLES = {
    ("core/modelling/commands/src/measure_commands.cpp", "show_table"): "zormeasure",
    ("core/machining/fiveaxis/src/spiral5x_command.cpp", "pick_axis"): "zor5dres",
}
ERROR_BASE = 20000


def sources(root):
    try:
        out = subprocess.run(["git", "ls-files", "--cached", "--others", "--exclude-standard", "core", "utils", "lib2d"],
                             cwd=root, capture_output=True, text=True, check=True).stdout.split()
    except (OSError, subprocess.CalledProcessError):  # a copy of the sources without git
        out = [str(p.relative_to(root)) for d in ("core", "utils", "lib2d") for p in (root / d).rglob("*")]
    return sorted(f for f in out if f.endswith((".cpp", ".h")) and "/tests/" not in f)


def tables(root):
    """{library: {number: text}} of every resource script."""
    found = {}
    for path in sorted((root / "platform" / "res").rglob("*.zrc")):
        library = None
        for line in path.read_text(encoding="utf-8").splitlines():
            m = re.match(r"\s*library\s+(\S+)", line)
            if m:
                library = m.group(1)
                continue
            m = re.match(r'\s*string\s+(-?\d+)\s+"(.*)"\s*(#.*)?$', line)
            if m and library:
                found.setdefault(library, {})[int(m.group(1))] = m.group(2)
    return found


def match_paren(s, i):
    depth = 0
    for j in range(i, len(s)):
        if s[j] == "(":
            depth += 1
        elif s[j] == ")":
            depth -= 1
            if depth == 0:
                return j
    return -1


def split_args(s):
    depth, cur, out = 0, "", []
    for ch in s:
        if ch in "([{":
            depth += 1
        elif ch in ")]}":
            depth -= 1
        if ch == "," and depth == 0:
            out.append(cur)
            cur = ""
        else:
            cur += ch
    out.append(cur)
    return [a.strip() for a in out]


CALL = re.compile(r"\b([A-Za-z_]\w*)\s*\(")
PARAM = re.compile(r"(?:const\s+)?(?:int|int32_t)\s+(\w+)\s*(?:=\s*[^,]*)?")
CONSTANT = re.compile(r"\b(k\w+|[A-Z][A-Z0-9_]+)\s*=\s*(-?\d+)\s*[,;}]")
KEYWORDS = {"if", "while", "for", "switch", "return", "sizeof", "catch", "static_cast", "reinterpret_cast"}


def message_functions(texts, per_file=None):
    """{name: {argument index: 'string' | 'error'}} from every function
    written with a parameter of a message number; per_file, when given,
    receives {file: {name: parameters}} of the functions each file
    defines (a file's own function of a name hides the others')."""
    funcs = {}
    for f, t in texts.items():
        for m in CALL.finditer(t):
            name = m.group(1)
            if name in KEYWORDS or name in NOT_MESSAGES:
                continue
            j = match_paren(t, m.end() - 1)
            if j < 0:
                continue
            params = {}
            for k, a in enumerate(split_args(t[m.end():j])):
                p = PARAM.fullmatch(a)
                if not p:
                    continue
                kind = "string" if p.group(1) in STRING_PARAMS else "error" if p.group(1) in ERROR_PARAMS else None
                if kind:
                    params[k] = kind
            if per_file is not None and is_definition(t, m, j) and has_body(t, j):
                per_file.setdefault(f, {}).setdefault(name, {}).update(params)
            if params:
                funcs.setdefault(name, {}).update(params)
    return funcs


def constants(texts):
    """Named constants per file and per library (a name given two values
    in one library stays unresolved there)."""
    per_file, per_library = {}, {}
    for f, t in texts.items():
        d = {}
        for m in CONSTANT.finditer(t):
            d.setdefault(m.group(1), set()).add(int(m.group(2)))
        per_file[f] = d
        lib = per_library.setdefault(f.split("/")[0], {})
        for k, v in d.items():
            lib.setdefault(k, set()).update(v)
    return per_file, per_library


def resolve(expr, own, library):
    """The number an argument names: an int, None for a value the call
    only passes on (a parameter, a computed number)."""
    if re.fullmatch(r"\d+", expr):
        return int(expr)
    if re.fullmatch(r"(k\w+|[A-Z][A-Z0-9_]+)", expr):
        for scope in (own, library):
            if len(scope.get(expr, ())) == 1:
                return next(iter(scope[expr]))
    return None


def has_body(t, close):
    """The parameter list closing at close is followed by a body."""
    return bool(re.match(r"\s*(const\s*)?(noexcept\s*)?(override\s*)?[{]", t[close + 1:close + 60]))


def is_definition(t, m, close):
    """The name at m starts a declaration or definition, not a call."""
    before = t[max(0, m.start() - 60):m.start()].rstrip()
    if re.search(r"\b(else|return|do|throw|case|new|co_return)$", before):
        return False
    if re.search(r"(\bint|\bvoid|\bbool|\bdouble|\bauto|\bstatic|\bextern|\bconstexpr|[\w>]\*?|::)$", before) and \
            not re.search(r"(\breturn|[=(,!&|?:])$", before):
        after = t[close + 1:close + 40].lstrip()
        return bool(re.match(r"(const\s*)?(noexcept\s*)?(override\s*)?[;{]|->", after)) or \
            not re.search(r"[=(,]$", before)
    return False


def call_sites(root, texts, funcs, own, per_file, per_library, core_only):
    sites, faults = [], []
    for f, t in texts.items():
        library = f.split("/")[0]
        in_2d = library == "lib2d"
        for m in CALL.finditer(t):
            name = m.group(1)
            close = match_paren(t, m.end() - 1)
            if close < 0 or is_definition(t, m, close):
                continue
            line = t.count("\n", 0, m.start()) + 1
            where = f"{f}:{line}"
            if in_2d and name in CORE_MESSAGE_CALLS and f != WRAPPERS_2D:
                faults.append(f"{where}: {name} reads the core's table; the 2D library calls its own (messages2d.h)")
                continue
            params = dict(own.get(f, {}).get(name, funcs.get(name)) or {})
            args = split_args(t[m.end():close])
            if name in SCRIPT_ERRORS:
                params[0] = "script"
            if name in COLUMN_TITLES:
                params[COLUMN_TITLES[name]] = "string"
            if name in FILTER_ARGUMENTS:
                params.update({k: "string" for k in range(FILTER_ARGUMENTS[name], len(args))})
            if not params or name in NOT_MESSAGES:
                continue
            for k, kind in params.items():
                if k >= len(args) or not args[k]:
                    continue
                arg = args[k]
                marked = re.fullmatch(r"msg2d\((.*)\)", arg)
                if marked:
                    arg = marked.group(1).strip()
                elif in_2d and name in core_only and f != WRAPPERS_2D:
                    faults.append(f"{where}: {name} is the core's: the 2D library's number goes marked (msg2d)")
                n = resolve(arg, per_file[f], per_library[library])
                if n is None or n == 0:
                    continue  # passed on, computed, or no text at all
                table = OTHER_TABLES.get((f, name), LIBRARIES[library])
                base = {"error": ERROR_BASE, "script": SCRIPT_ERROR_BASE}.get(kind, 0)
                given = len(args) - FORMATTING[name] if name in FORMATTING and k == FORMATTING[name] - 1 else None
                sites.append((where, name, kind, n + base, table, given))
        # Tables of message numbers (the prompts and templates a script
        # function chooses among).
        for m in MESSAGE_ARRAY.finditer(t):
            line = t.count("\n", 0, m.start()) + 1
            for n in re.findall(r"\d+", m.group(2)):
                sites.append((f"{f}:{line}", m.group(1), "string", int(n), LIBRARIES[library], None))
    return sites, faults


MESSAGE_ARRAY = re.compile(r"\b(k\w*(?:Prompts|Templates|Messages|Questions))\s*\[\s*\d*\s*\]\s*=\s*\{([\d\s,]*)\}")


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--list", action="store_true")
    parser.add_argument("--root", default=str(Path(__file__).resolve().parent.parent))
    args = parser.parse_args()
    root = Path(args.root)
    texts = {f: blank((root / f).read_text(encoding="utf-8", errors="replace")) for f in sources(root)}
    own = {}
    funcs = message_functions(texts, own)
    # The core's functions the 2D library can call: those of its public
    # headers, unless the 2D library has a function of that name itself.
    public = message_functions({f: t for f, t in texts.items() if "/include/" in f and not f.startswith("lib2d/")})
    own_2d = {m.group(1) for f, t in texts.items() if f.startswith("lib2d/") for m in CALL.finditer(t)
              if is_definition(t, m, match_paren(t, m.end() - 1))}
    core_only = set(public) - own_2d
    per_file, per_library = constants(texts)
    sites, faults = call_sites(root, texts, funcs, own, per_file, per_library, core_only)
    found = tables(root)
    for where, name, kind, number, library, given in sites:
        text = found.get(library, {}).get(number)
        if args.list:
            print(f"{where}\t{name}\t{library}\t{number}\t{text if text is not None else '-'}")
        if text is None:
            faults.append(f"{where}: {name} asks for text {number} of {library}, which that table does not hold")
        elif given is not None and len(CONVERSION.findall(text)) > given:
            faults.append(f"{where}: text {number} of {library} formats {len(CONVERSION.findall(text))} values, "
                          f"{name} gives {given}")
    for fault in faults:
        print(fault)
    print(f"{len(sites)} call sites with a written number, {len(faults)} faults", file=sys.stderr)
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main())
