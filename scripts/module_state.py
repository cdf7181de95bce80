#!/usr/bin/env python3
"""Lists the mutable static storage of a source folder (default lib2d):
namespace-scope variables (in anonymous namespaces too) and function-local
statics, tests left out; the count goes to stderr.

    python3 scripts/module_state.py lib2d | grep machining
"""
import re, sys, os, glob
root = sys.argv[1] if len(sys.argv) > 1 else 'lib2d'
files = sorted(f for f in glob.glob(root + '/**/*.*', recursive=True)
               if f.endswith(('.cpp', '.h')) and '/tests/' not in f)
def strip(text):
    text = re.sub(r'//[^\n]*', '', text)
    text = re.sub(r'/\*.*?\*/', lambda m: '\n' * m.group(0).count('\n'), text, flags=re.S)
    text = re.sub(r'"(\\.|[^"\\\n])*"', '""', text)
    text = re.sub(r"'(\\.|[^'\\\n])*'", "''", text)
    return text
out = []
for f in files:
    t = strip(open(f, encoding='utf-8', errors='replace').read())
    # track brace depth and whether each brace opens a namespace/class/function
    stack = []  # 'ns', 'cls', 'fn', 'blk'
    i = 0; line = 1; stmt = ''; stmt_line = 1
    while i < len(t):
        c = t[i]
        if c == '\n': line += 1
        if c == '{':
            head = stmt.strip()
            if re.search(r'\bnamespace\b[^;]*$', head) or re.search(r'extern\s*""\s*$', head):
                kind = 'ns'
            elif re.search(r'\b(class|struct|union|enum)\b[^()]*$', head) and not re.search(r'=\s*$', head):
                kind = 'cls'
            elif stack and stack[-1] == 'init':
                kind = 'init'
            elif stack and stack[-1] in ('fn', 'blk'):
                kind = 'blk' if not re.search(r'=\s*$|\($|,$|return$|\[\]\s*$', head) else 'init'
            elif re.search(r'\)\s*(const|noexcept|override|final|->[^{]*|:.*)?\s*$', head, re.S):
                kind = 'fn'
            else:
                kind = 'init'
            if kind == 'init':
                # initialiser braces: keep accumulating statement
                stack.append('init'); stmt += '{'; i += 1; continue
            stack.append(kind); stmt = ''; i += 1; stmt_line = line; continue
        if c == '}':
            k = stack.pop() if stack else None
            if k == 'init': stmt += '}'
            else: stmt = ''
            i += 1; continue
        if c == ';' and (not stack or stack[-1] != 'init'):
            s = ' '.join(stmt.split())
            scope = 'ns' if all(k == 'ns' for k in stack) else ('cls' if stack and stack[-1] == 'cls' else 'fn')
            consider = False
            if scope == 'fn' and re.match(r'(static|thread_local)\b', s): consider = True
            if scope == 'ns' and not re.match(r'(using|typedef|template|friend|return|namespace|struct|class|enum|union|#)', s): consider = True
            if scope == 'cls' and re.match(r'(inline\s+)?static\b', s) and 'static_assert' not in s: consider = 'cls'
            if consider and s:
                decl = re.split(r'=|\{', s, 1)[0]
                m = re.search(r'\(', decl)
                is_func = bool(m) and re.search(r'\w\s*$', decl[:m.start()]) is not None
                s = re.sub(r"^\[\[[^\]]*\]\]\s*", "", s)
                if re.match(r'(static\s+|inline\s+|extern\s+)*(constexpr|const)\b', s) or re.search(r'\bconstexpr\b', decl) or re.search(r'^\S.*\bconst\s+\w+\s*(\[|$)', decl) and not re.search(r'\*\s*const?\s*\w', decl) and not re.search(r'\bconst\s*\*', decl):
                    pass
                elif re.match(r'extern\b', s) and '=' not in s:
                    pass  # a declaration
                elif is_func and '=' not in s.split('(')[0]:
                    pass
                elif re.match(r'static_assert|using|typedef', s):
                    pass
                else:
                    kind = 'fn-static' if scope == 'fn' else ('member-static' if scope == 'cls' else 'ns-var')
                    if 'thread_local' in s: kind += ' thread_local'
                    out.append((f, stmt_line, kind, s[:140]))
            stmt = ''; i += 1
            continue
        if c == '#' and (i == 0 or t[i-1] == '\n'):
            j = t.find('\n', i)
            while j != -1 and t[j-1] == '\\': j = t.find('\n', j + 1)
            j = len(t) if j == -1 else j
            line += t[i:j].count('\n'); i = j; continue
        if not stmt.strip(): stmt_line = line
        stmt += c; i += 1
for f, l, k, s in out:
    print(f'{f}:{l}: [{k}] {s}')
print(f'TOTAL {len(out)}', file=sys.stderr)
