#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""mutate.py: a small, seeded mutation tester for C/C++ sources built with CMake and tested by ctest.

This project's copy samples two sides in one run, the library (--dirs, --count mutants) and the
development host (--host-dirs, --host-count), reports the kill rate per side and per folder, and
runs every build and test of a run inside tests/guarded: a PID and a mount namespace of its own
with a private /etc and /tmp, so no mutant (of the host's sandbox, say) reaches this machine's
files or processes. The results folder and the clones must therefore lie outside /tmp.

Mutation operators (source-level, on the text with comments, string contents and preprocessor
directives masked out):
  rel   relational swap: < <-> <=, > <-> >=, == <-> !=
  logic && <-> ||
  lit   integer literal +1 / -1 (comparison operands, sizes, counts, enum/constexpr values, arguments;
        not bit-field widths nor static assertions)
  del   delete a statement that is a call (a write, a log line, a free, a kill, ...)
  swap  swap two consecutive call statements of one block
  ret   return-value change: 0 -> -1, -1/code -> 0, kOk -> kFailed, true <-> false,
        return f(x) -> return ((void)(f(x)), 0), return var -> return 0
  neg   negate the condition of an if/while, or a returned boolean expression
  str   replace the first letter of a string literal

Sampling: files in proportion to their code lines (largest remainder, at least one mutant per file
with candidates), then within a file an operator class uniformly among the classes it offers and a
candidate uniformly within the class, all from one seeded random.Random. Same sources + same seed +
same options = same sample.

Running: each mutant is written into a worker's clone, built incrementally with the native build,
the test command is run with a wall-clock timeout (a hang counts as killed by timeout), the outcome
(killed / survived / did-not-compile) is appended to results.jsonl, and the file is restored.
Workers (at most --workers, each with a clone of its own) run one mutant at a time. A mutant may
leave litter that outlives its test run (files in the build's run folder, say); --reset names a
command that removes it before every test run, so it cannot decide a later mutant's outcome.
Check kills whose only failing tests are ones that fail across unrelated mutants: re-run them
with --only in a clean clone.

  mutate.py sample  --repo R [--seed S --count N --host-count H ...]
                                                              list the sample
  mutate.py show    --repo R --id M012 [...]                  print one mutant as a diff
  mutate.py run     --repo R [--worker-repos R2,R3 --workers 3] [--reset CMD] --out D
                                                              run the sample, resumable, guarded
  mutate.py report  --repo R --out D [--equivalent F]         tables and survivors (markdown)

The equivalent file is JSON {"<mutant key>": "why it is equivalent", ...}; those mutants are
reported apart and left out of the score. Mutant keys look like "sl/handler.cpp:63:rel:1a2b3c".
"""
import argparse
import bisect
import difflib
import hashlib
import json
import os
import random
import re
import signal
import subprocess
import sys
import threading
import time

DEFAULT_DIRS = "sl,utils,log,framework"
# The development host: its commands, daemon and sandbox, library loader, model and protocol.
DEFAULT_HOST_DIRS = "platform/servd"
# The daemon's record and callback declarations: shared with the platform stand-ins, so a mutant
# there changes both sides of the interface. Only framework code (list_walk.h) is mutated.
DEFAULT_EXCLUDE = ("framework/abi_layout.h,framework/export.h,framework/help_objlist.h,framework/scapi.h,"
                   "framework/sl_callbacks.h,framework/sl_data.h,framework/sl_id.h")
EXTS = (".c", ".cc", ".cpp", ".cxx", ".h", ".hh", ".hpp")
OPS = ("rel", "logic", "lit", "del", "swap", "ret", "neg", "str")

IDENT = re.compile(r"[A-Za-z_]\w*")


# ----------------------------------------------------------------------------------------------
# Masking: comments and string/char contents become blanks, directives are blanked (a #define keeps
# its body), so operators are searched only in code. Positions and newlines are kept.

def mask(text):
    """Returns (masked, strings): masked has the same length as text; strings lists (start, end)
    of every string literal in code, quotes included (end exclusive)."""
    out = list(text)
    strings = []
    n = len(text)
    i = 0
    line_start = True

    def blank(a, b):
        for k in range(a, b):
            if out[k] != "\n":
                out[k] = " "

    while i < n:
        c = text[i]
        if line_start and c in " \t":
            i += 1
            continue
        if line_start and c == "#":
            # directive through its continuations
            j = i
            while j < n:
                e = text.find("\n", j)
                if e < 0:
                    e = n
                if e > 0 and text[e - 1] == "\\":
                    j = e + 1
                    continue
                break
            end = e
            m = re.match(r"#\s*define\s+\w+(\([^)]*\))?", text[i:end])
            if m:
                blank(i, i + m.end())
                # the body: mask comments and strings inside, keep code; drop the continuation marks
                body_masked, body_strings = mask_body(text[i + m.end():end])
                for k, ch in enumerate(body_masked):
                    out[i + m.end() + k] = ch
                for a, b in body_strings:
                    strings.append((i + m.end() + a, i + m.end() + b))
            else:
                blank(i, end)
            i = end
            line_start = False
            continue
        line_start = False
        if c == "\n":
            line_start = True
            i += 1
            continue
        if text.startswith("//", i):
            e = text.find("\n", i)
            e = n if e < 0 else e
            blank(i, e)
            i = e
            continue
        if text.startswith("/*", i):
            e = text.find("*/", i + 2)
            e = n if e < 0 else e + 2
            blank(i, e)
            i = e
            continue
        if c == "R" and i + 1 < n and text[i + 1] == '"' and (i == 0 or not (text[i - 1].isalnum() or text[i - 1] == "_")):
            m = re.match(r'R"([^(\s]*)\(', text[i:])
            if m:
                close = ")" + m.group(1) + '"'
                e = text.find(close, i + m.end())
                e = n if e < 0 else e + len(close)
                blank(i + 2, e - 1)
                strings.append((i + 1, e))
                i = e
                continue
        if c == '"' or c == "'":
            j = i + 1
            while j < n and text[j] != c:
                if text[j] == "\\":
                    j += 1
                if j < n and text[j] == "\n":
                    break
                j += 1
            e = min(j + 1, n)
            blank(i + 1, e - 1)
            if c == '"':
                strings.append((i, e))
            i = e
            continue
        i += 1
    return "".join(out), strings


def mask_body(body):
    """Masks a #define body: comments and strings blanked, '\\' of continuations blanked."""
    masked, strings = mask(body.replace("\\\n", " \n"))
    # a body never starts a directive; mask() treats a leading '#' (stringizing) as one, rare here
    return masked, strings


def blank_regions(masked, patterns):
    """Blanks every call-like region NAME(...) whose NAME matches one of patterns."""
    out = list(masked)
    for pat in patterns:
        for m in re.finditer(pat, masked):
            open_at = masked.find("(", m.end() - 1)
            if open_at < 0:
                continue
            close = match_paren(masked, open_at)
            if close < 0:
                continue
            end = close + 1
            if pat.startswith(r"\bABI_PIN32") or pat.startswith(r"\bstatic_assert"):
                while end < len(masked) and masked[end] in " \t":
                    end += 1
                if end < len(masked) and masked[end] == ";":
                    end += 1
            for k in range(m.start(), end):
                if out[k] != "\n":
                    out[k] = " "
    return "".join(out)


def match_paren(s, i):
    """Index of the bracket closing the one at i, or -1."""
    pairs = {"(": ")", "[": "]", "{": "}"}
    closers = set(pairs.values())
    stack = []
    for k in range(i, len(s)):
        ch = s[k]
        if ch in pairs:
            stack.append(pairs[ch])
        elif ch in closers:
            if not stack or stack.pop() != ch:
                return -1
            if not stack:
                return k
    return -1


# ----------------------------------------------------------------------------------------------
# Candidates

class Source:
    def __init__(self, rel, text):
        self.rel = rel
        self.text = text
        masked, strings = mask(text)
        masked = blank_regions(masked, [r"\bABI_PIN32\s*\(", r"\bstatic_assert\s*\(", r"\b_Static_assert\s*\(",
                                        r"\b__attribute__\s*\("])
        # the "C" of extern "C" is no literal to mutate
        masked = re.sub(r'\bextern(\s+)"\s*"', lambda mm: "extern" + mm.group(1) + " " * (len(mm.group(0)) - 6 - len(mm.group(1))), masked)
        self.masked = masked
        # literals in blanked regions (assertions, attributes, extern "C") are left out
        self.strings = [(a, b) for (a, b) in strings if masked[a] == '"']
        self.line_starts = [0] + [m.end() for m in re.finditer("\n", text)]
        self.code_lines = sum(1 for ln in masked.split("\n") if ln.strip())

    def line_of(self, pos):
        return bisect.bisect_right(self.line_starts, pos)


class Mutant:
    __slots__ = ("file", "line", "op", "start", "end", "repl", "orig", "desc", "key", "sid")

    def __init__(self, src, op, start, end, repl, desc):
        self.file = src.rel
        self.line = src.line_of(start)
        self.op = op
        self.start = start
        self.end = end
        self.repl = repl
        self.orig = src.text[start:end]
        self.desc = desc
        h = hashlib.sha1(f"{op}|{start}|{end}|{repl}".encode()).hexdigest()[:6]
        self.key = f"{self.file}:{self.line}:{op}:{h}"
        self.sid = None

    def apply(self, text):
        return text[:self.start] + self.repl + text[self.end:]

    def to_json(self):
        return {"id": self.sid, "key": self.key, "file": self.file, "line": self.line, "op": self.op,
                "desc": self.desc}


def short(s, n=70):
    s = re.sub(r"\s+", " ", s.strip())
    return s if len(s) <= n else s[:n - 3] + "..."


REL_SWAP = {"<": "<=", "<=": "<", ">": ">=", ">=": ">", "==": "!=", "!=": "=="}


def cand_rel(src):
    m = src.masked
    out = []
    for mt in re.finditer(r"<=|>=|==|!=|<|>", m):
        op = mt.group(0)
        a, b = mt.start(), mt.end()
        prev = m[a - 1] if a > 0 else ""
        nxt = m[b] if b < len(m) else ""
        if re.search(r"\boperator\s*$", m[max(0, a - 12):a]):
            continue
        if op in ("<", ">"):
            # binary comparison only: blanks on both sides (templates, shifts and -> are not)
            if prev not in " \t\n" or nxt not in " \t\n":
                continue
            if op == ">" and a > 0 and m[a - 1] == "-":
                continue
        if op == "<=" and (prev == "<" or nxt == ">"):
            continue
        if op == ">=" and (prev in ">-"):
            continue
        if op == "==" and (prev in "=!<>" or nxt == "="):
            continue
        if op == "!=" and nxt == "=":
            continue
        out.append(Mutant(src, "rel", a, b, REL_SWAP[op], f"'{op}' -> '{REL_SWAP[op]}'"))
    return out


def cand_logic(src):
    out = []
    for mt in re.finditer(r"(?<=\s)(&&|\|\|)(?=\s)", src.masked):
        op = mt.group(1)
        to = "||" if op == "&&" else "&&"
        out.append(Mutant(src, "logic", mt.start(1), mt.end(1), to, f"'{op}' -> '{to}'"))
    return out


def cand_lit(src):
    m = src.masked
    out = []
    for mt in re.finditer(r"(?<![\w.'])(0[xX][0-9a-fA-F]+|\d+)([uUlL]*)(?![\w.])", m):
        tok, suffix = mt.group(1), mt.group(2)
        a = mt.start(1)
        # bit-field width: "name : 1;"
        if re.search(r"\w\s*:\s*$", m[max(0, a - 40):a]) and re.match(r"\s*;", m[mt.end():]):
            if not re.search(r"\b(case|default)\b[^;:]*:\s*$", m[max(0, a - 60):a]):
                continue
        is_hex = tok.lower().startswith("0x")
        val = int(tok, 16) if is_hex else int(tok)
        for nv in (val + 1, val - 1):
            if nv < 0:
                continue
            if is_hex:
                digits = format(nv, "x")
                if any(ch.isupper() for ch in tok[2:]):
                    digits = digits.upper()
                nt = tok[:2] + digits
            else:
                nt = str(nv)
            out.append(Mutant(src, "lit", a, mt.end(1), nt, f"literal {tok}{suffix} -> {nt}{suffix}"))
    return out


CALL_HEAD = re.compile(r"(\(void\)\s*)?[A-Za-z_][\w:]*(?:\s*(?:\.|->)\s*[A-Za-z_]\w*)*\s*(?:<[\w:\s,*&]*>)?\s*\(")
NOT_CALLEE = {"if", "while", "for", "switch", "return", "sizeof", "case", "do", "else", "catch", "new", "delete",
              "throw", "typedef", "using", "template", "static_assert", "decltype", "alignof", "defined"}


def statement_starts_here(m, p):
    """Whether position p (first non-blank of a line) can begin a statement."""
    k = p - 1
    while k >= 0 and m[k] in " \t\n\\":
        k -= 1
    if k < 0:
        return False
    ch = m[k]
    if ch in ";{}":
        # '{' of an initializer ("= {", "name{") is no block
        if ch == "{":
            j = k - 1
            while j >= 0 and m[j] in " \t\n":
                j -= 1
            if j >= 0 and (m[j] in "=,(" or m[j].isalnum() or m[j] == "_"):
                # "name{" initializer or "= {" ; but ") {" / "else {" / "do {" are blocks
                word = re.search(r"(\w+)\s*$", m[max(0, j - 20):j + 1])
                if not (word and word.group(1) in ("else", "do", "try", "const", "override", "noexcept")):
                    return False
        return True
    if ch == ")":
        # a control header: find its '(' and the keyword before it
        depth = 0
        j = k
        while j >= 0:
            if m[j] == ")":
                depth += 1
            elif m[j] == "(":
                depth -= 1
                if depth == 0:
                    break
            j -= 1
        kw = re.search(r"(\w+)\s*$", m[max(0, j - 20):j])
        return bool(kw and kw.group(1) in ("if", "while", "for"))
    if ch == ":":
        ln = m[m.rfind("\n", 0, k) + 1:k + 1]
        return bool(re.search(r"\b(case\b.*|default\s*|public\s*|private\s*|protected\s*):$", ln.strip()))
    word = re.search(r"(\w+)$", m[max(0, k - 10):k + 1])
    return bool(word and word.group(1) in ("else", "do"))


def control_parent(m, p):
    """True when the statement at p is the unbraced body of if/while/for/else."""
    k = p - 1
    while k >= 0 and m[k] in " \t\n\\":
        k -= 1
    if k < 0:
        return False
    if m[k] == ")":
        return True
    return bool(re.search(r"\b(else|do)$", m[max(0, k - 10):k + 1]))


DECL_PARAM = re.compile(r"^(?:const\s+|struct\s+|unsigned\s+)*[A-Za-z_][\w:<>]*(?:\s*[*&]+\s*|\s+)[*&]*[A-Za-z_]\w*(\[\w*\])?$")


def split_top(args):
    parts, depth, cur = [], 0, ""
    for ch in args:
        if ch in "([{<":
            depth += 1
        elif ch in ")]}>":
            depth -= 1
        if ch == "," and depth == 0:
            parts.append(cur)
            cur = ""
        else:
            cur += ch
    parts.append(cur)
    return [p.strip() for p in parts]


def looks_like_parameters(args):
    for a in split_top(args):
        a = re.sub(r"\s+", " ", a)
        if re.match(r"^[A-Z][A-Z0-9_]*\s+\w+$", a):
            continue  # MACRO_STRING fmt: a literal being joined, no type
        if DECL_PARAM.match(a) and a.split()[0] not in ("sizeof", "return", "new", "delete", "alignof"):
            return True
    return False


def call_statements(src):
    """(start, end) of every statement (end after ';') that is one call expression (chains too)."""
    m = src.masked
    res = []
    for lm in re.finditer(r"(?m)^[ \t]*(?=\S)", m):
        p = lm.end()
        hm = CALL_HEAD.match(m, p)
        if not hm:
            continue
        first = IDENT.match(m, p + (len(hm.group(1)) if hm.group(1) else 0))
        if not first or first.group(0) in NOT_CALLEE:
            continue
        if not statement_starts_here(m, p):
            continue
        # a declaration (parameters with types) is no call
        close0 = match_paren(m, hm.end() - 1)
        if close0 < 0 or looks_like_parameters(m[hm.end():close0]):
            continue
        # the call chain must reach ';' with nothing but further .member(...) calls
        k = hm.end() - 1
        while True:
            close = match_paren(m, k)
            if close < 0:
                break
            r = close + 1
            while r < len(m) and m[r] in " \t\n\\":
                r += 1
            if r < len(m) and m[r] == ";":
                res.append((p, r + 1))
                break
            nm = re.compile(r"(?:\.|->)\s*[A-Za-z_]\w*\s*\(").match(m, r)
            if not nm:
                break
            k = nm.end() - 1
    return res


def deletion_text(orig):
    """';' then the statement's newlines (and continuation marks), so line numbers stay."""
    keep = []
    for i, ch in enumerate(orig):
        if ch == "\n":
            keep.append(("\\" if i > 0 and orig[i - 1] == "\\" else "") + "\n")
    return ";" + "".join(keep)


def cand_del(src):
    out = []
    for a, b in call_statements(src):
        orig = src.text[a:b]
        out.append(Mutant(src, "del", a, b, deletion_text(orig), f"delete call statement `{short(orig)}`"))
    return out


def cand_swap(src):
    out = []
    stmts = call_statements(src)
    for (a1, b1), (a2, b2) in zip(stmts, stmts[1:]):
        between = src.masked[b1:a2]
        if between.strip(" \t\n\\"):
            continue
        if control_parent(src.masked, a1):
            continue
        t1, t2 = src.text[a1:b1], src.text[a2:b2]
        if t1 == t2:
            continue
        repl = t2 + src.text[b1:a2] + t1
        out.append(Mutant(src, "swap", a1, b2, repl, f"swap `{short(t1, 40)}` and `{short(t2, 40)}`"))
    return out


RET_CODE = re.compile(r"codes::k\w+$")


def cand_ret(src):
    m = src.masked
    out = []
    for mt in re.finditer(r"\breturn\b", m):
        a = mt.end()
        e = a
        depth = 0
        while e < len(m):
            ch = m[e]
            if ch in "([{":
                depth += 1
            elif ch in ")]}":
                depth -= 1
                if depth < 0:
                    break
            elif ch == ";" and depth == 0:
                break
            e += 1
        if e >= len(m) or m[e] != ";":
            continue
        expr_m = m[a:e].strip()
        if not expr_m:
            continue
        s = a + (len(m[a:e]) - len(m[a:e].lstrip()))
        t = a + len(m[a:e].rstrip())
        expr = src.text[s:t]
        repl = None
        if expr_m in ("0", "0u", "codes::kOk"):
            repl = "-1" if expr_m != "codes::kOk" else "codes::kFailed"
        elif expr_m in ("-1", "codes::kFailed") or RET_CODE.match(expr_m):
            repl = "0"
        elif expr_m == "true":
            repl = "false"
        elif expr_m == "false":
            repl = "true"
        elif re.fullmatch(r"[A-Za-z_]\w*", expr_m) and expr_m not in ("nullptr", "NULL", "this"):
            repl = "0"
        elif "?" in expr_m:
            continue
        else:
            hm = CALL_HEAD.match(expr_m)
            if hm and not hm.group(1):
                close = match_paren(expr_m, hm.end() - 1)
                if close == len(expr_m) - 1:
                    first = IDENT.match(expr_m).group(0)
                    if first not in NOT_CALLEE and first not in ("static_cast", "reinterpret_cast", "const_cast",
                                                                    "std", "ChainRange", "iterator"):
                        repl = f"((void)({expr}), 0)"
        if repl is None:
            continue
        out.append(Mutant(src, "ret", s, t, repl, f"return `{short(expr, 50)}` -> `{short(repl, 50)}`"))
    return out


DECL_COND = re.compile(r"^\s*((?:const\s+)?[A-Za-z_][\w:<>]*\s*[*&]?\s*([A-Za-z_]\w*)\s*=(?!=).*)$", re.S)


def cand_neg(src):
    m = src.masked
    out = []
    for mt in re.finditer(r"\b(if|while)\s*\(", m):
        if re.match(r"\s*constexpr", m[mt.end():]):
            continue
        o = mt.end() - 1
        c = match_paren(m, o)
        if c < 0:
            continue
        cond_m = m[o + 1:c]
        cond = src.text[o + 1:c]
        dm = DECL_COND.match(cond_m)
        if dm and ";" not in cond_m:
            repl = f"{cond}; !{dm.group(2)}"
        else:
            repl = f"!({cond})"
        out.append(Mutant(src, "neg", o + 1, c, repl, f"{mt.group(1)} condition `{short(cond, 50)}` negated"))
    # returned boolean expressions
    for mt in re.finditer(r"\breturn\b", m):
        a = mt.end()
        e = m.find(";", a)
        if e < 0:
            continue
        expr_m = m[a:e]
        if "?" in expr_m or "{" in expr_m:
            continue
        if not re.search(r"&&|\|\||==|!=|<=|>=|\s<\s|\s>\s|^\s*!", expr_m):
            continue
        s = a + (len(expr_m) - len(expr_m.lstrip()))
        t = a + len(expr_m.rstrip())
        expr = src.text[s:t]
        out.append(Mutant(src, "neg", s, t, f"!({expr})", f"returned condition `{short(expr, 50)}` negated"))
    return out


def first_letter(lit):
    """Index (in lit, quotes included) of the first letter of the literal's text, skipping escapes."""
    i = lit.find('"') + 1
    end = len(lit) - 1
    while i < end:
        ch = lit[i]
        if ch == "\\":
            nxt = lit[i + 1] if i + 1 < end else ""
            if nxt == "x":
                i += 2
                while i < end and lit[i] in "0123456789abcdefABCDEF":
                    i += 1
                continue
            if nxt.isdigit():
                i += 2
                while i < end and lit[i].isdigit():
                    i += 1
                continue
            i += 2
            continue
        if ch == "%":
            # a conversion of a format is no letter of the text
            mm = re.match(r"%[-+ #0]*(\*|\d+)?(\.(\*|\d+))?(hh|h|ll|l|z|j|t|L)?[a-zA-Z%]", lit[i:end])
            if mm:
                i += mm.end()
                continue
        if ch.isascii() and ch.isalpha():
            return i
        i += 1
    return -1


def cand_str(src):
    out = []
    for a, b in src.strings:
        lit = src.text[a:b]
        before = src.masked[max(0, a - 40):a]
        if re.search(r"#\s*include\s*$", before):
            continue
        k = first_letter(lit)
        if k < 0:
            continue
        ch = lit[k]
        if ch.islower():
            to = "x" if ch != "x" else "y"
        else:
            to = "X" if ch != "X" else "Y"
        out.append(Mutant(src, "str", a + k, a + k + 1, to, f"string {short(lit, 50)}: '{ch}' -> '{to}'"))
    return out


GENERATORS = {"rel": cand_rel, "logic": cand_logic, "lit": cand_lit, "del": cand_del, "swap": cand_swap,
              "ret": cand_ret, "neg": cand_neg, "str": cand_str}


def load_sources(repo, dirs, exclude):
    sources = []
    for d in dirs:
        top = os.path.join(repo, d)
        for root, _, files in os.walk(top):
            for f in sorted(files):
                if not f.endswith(EXTS):
                    continue
                rel = os.path.relpath(os.path.join(root, f), repo)
                if rel in exclude:
                    continue
                with open(os.path.join(repo, rel), encoding="utf-8") as fh:
                    sources.append(Source(rel, fh.read()))
    sources.sort(key=lambda s: s.rel)
    return sources


def candidates(src, ops):
    seen = set()
    res = []
    for op in ops:
        for mu in GENERATORS[op](src):
            mutated = mu.apply(src.text)
            if mutated == src.text:
                continue
            h = hashlib.sha1(mutated.encode()).hexdigest()
            if h in seen:
                continue
            seen.add(h)
            res.append(mu)
    res.sort(key=lambda x: (x.start, x.op, x.end, x.repl))
    return res


def allocate(weights, count):
    """Largest-remainder quotas proportional to weights; every positive weight gets at least one
    when the count reaches the number of weights (a smaller count, a trial, goes by the remainders
    alone)."""
    total = sum(weights.values())
    raw = {k: count * w / total for k, w in weights.items()}
    q = {k: int(v) for k, v in raw.items()}
    rest = count - sum(q.values())
    for k in sorted(raw, key=lambda k: (-(raw[k] - q[k]), k))[:rest]:
        q[k] += 1
    if count >= len(q):
        for k in q:
            if q[k] == 0:
                q[k] = 1
    return q


def sides(args):
    """(side, folders, exclude, count) for the library and, when asked for, the host."""
    res = [("library", [d for d in args.dirs.split(",") if d], args.exclude, args.count)]
    if args.host_count > 0 and args.host_dirs:
        res.append(("host", [d for d in args.host_dirs.split(",") if d], args.host_exclude, args.host_count))
    return res


def all_dirs(args):
    return [d for _, dirs, _, _ in sides(args) for d in dirs]


def sample(args):
    """Each side's quota is spread over its own files; one seeded random.Random serves both sides,
    the library's first."""
    ops = [o for o in args.ops.split(",") if o]
    rng = random.Random(args.seed)
    chosen = []
    by_rel = {}
    info = {"seed": args.seed, "count": args.count, "host_count": args.host_count, "ops": ops, "files": {}}
    for side, dirs, exclude, count in sides(args):
        sources = load_sources(args.repo, dirs, set(exclude.split(",")) if exclude else set())
        cands = {s.rel: candidates(s, ops) for s in sources}
        weights = {s.rel: s.code_lines for s in sources if cands[s.rel]}
        quotas = allocate(weights, count) if weights else {}
        for s in sources:
            by_rel[s.rel] = s
            pool = {}
            for mu in cands[s.rel]:
                pool.setdefault(mu.op, []).append(mu)
            for _ in range(min(quotas.get(s.rel, 0), len(cands[s.rel]))):
                classes = sorted(k for k, v in pool.items() if v)
                op = rng.choice(classes)
                mu = pool[op].pop(rng.randrange(len(pool[op])))
                chosen.append(mu)
            info["files"][s.rel] = {"side": side, "code_lines": s.code_lines, "candidates": len(cands[s.rel]),
                                    "quota": quotas.get(s.rel, 0)}
    for i, mu in enumerate(chosen, 1):
        mu.sid = f"M{i:03d}"
    info["sampled"] = len(chosen)
    return chosen, by_rel, info


def side_of(rel, info):
    return info["files"].get(rel, {}).get("side", "library")


def folder_of(rel):
    return os.path.dirname(rel) + "/"


# ----------------------------------------------------------------------------------------------
# Running

def kill_session(sid):
    """SIGKILL to the process group and to every process still in the session sid (ours)."""
    try:
        os.killpg(sid, signal.SIGKILL)
    except ProcessLookupError:
        pass
    for pid in os.listdir("/proc"):
        if not pid.isdigit():
            continue
        try:
            with open(f"/proc/{pid}/stat") as fh:
                st = fh.read()
            fields = st[st.rfind(")") + 2:].split()
            if int(fields[3]) == sid:  # session id
                os.kill(int(pid), signal.SIGKILL)
        except (OSError, ValueError, IndexError):
            pass


def run_cmd(cmd, cwd, timeout):
    t0 = time.time()
    proc = subprocess.Popen(cmd, cwd=cwd, shell=True, stdout=subprocess.PIPE, stderr=subprocess.STDOUT,
                            start_new_session=True, text=True, errors="replace")
    try:
        out, _ = proc.communicate(timeout=timeout)
        rc, timed_out = proc.returncode, False
    except subprocess.TimeoutExpired:
        kill_session(proc.pid)
        out, _ = proc.communicate()
        rc, timed_out = -9, True
    # nothing of the command's session may stay behind
    kill_session(proc.pid)
    return rc, timed_out, out, time.time() - t0


FAILED_LINE = re.compile(r"^\s*\d+\s+-\s+(\S+)(?:\s+#.*?)?\s+\(([^()]+)\)\s*$")


def failed_tests(out):
    names = []
    if "The following tests FAILED:" in out:
        tail = out.split("The following tests FAILED:", 1)[1]
        for ln in tail.splitlines():
            fm = FAILED_LINE.match(ln)
            if fm:
                names.append(f"{fm.group(1)} ({fm.group(2)})")
    return names


def run_one(mu, src_text, repo, args):
    path = os.path.join(repo, mu.file)
    rec = mu.to_json()
    with open(path, encoding="utf-8") as fh:
        current = fh.read()
    if current != src_text:
        raise RuntimeError(f"{path} differs from the sampled source; restore it first")
    try:
        with open(path, "w", encoding="utf-8") as fh:
            fh.write(mu.apply(src_text))
        rc, to, out, dt = run_cmd(args.build_cmd.format(build=args.build, jobs=args.jobs), repo, args.build_timeout)
        rec["build_s"] = round(dt, 1)
        if rc != 0:
            rec["status"] = "did-not-compile"
            rec["detail"] = "\n".join([ln for ln in out.splitlines() if "error" in ln][:5])
            return rec
        if args.reset:
            # state a test run may leave behind (files of a killed test, a mutant's litter) must not
            # decide the next mutant's outcome
            run_cmd(args.reset.format(build=args.build), repo, 120)
        rc, to, out, dt = run_cmd(args.test_cmd.format(build=args.build, jobs=args.jobs, test_timeout=args.test_timeout),
                                  repo, args.timeout)
        rec["test_s"] = round(dt, 1)
        fails = failed_tests(out)
        if to:
            rec["status"] = "killed"
            rec["how"] = "timeout"
        elif rc != 0:
            rec["status"] = "killed"
            rec["how"] = "timeout" if fails and all("Timeout" in f for f in fails) else "tests"
            if not fails:
                rec["detail"] = out[-2000:]
        else:
            rec["status"] = "survived"
        rec["failed"] = fails
        return rec
    finally:
        with open(path, "w", encoding="utf-8") as fh:
            fh.write(src_text)


GUARD = os.path.join(os.path.dirname(os.path.abspath(__file__)), "guarded")


def inside_guard():
    """Whether this process runs under tests/guarded: PID 1 is the guard's shell, and /etc and /tmp
    are its private mounts."""
    try:
        with open("/proc/1/cmdline", "rb") as fh:
            first = fh.read().split(b"\0")
        with open("/proc/self/mountinfo") as fh:
            mounts = [ln.split() for ln in fh]
    except OSError:
        return False
    private = {(m[4], m[m.index("-") + 2]) for m in mounts if "-" in m and len(m) > m.index("-") + 2}
    return (any(a.endswith(b"guarded") for a in first[:2]) and b"--inside" in first and
            ("/etc", "guarded-etc") in private and ("/tmp", "guarded-tmp") in private)


def enter_guard(args):
    """Runs this very command again inside tests/guarded; returns only when already inside."""
    if inside_guard():
        return
    # The guard's /tmp is a private, empty one that ends with the run: nothing kept there survives.
    for what, path in [("--repo", args.repo), ("--out", args.out)] + \
            [("--worker-repos", r) for r in (args.worker_repos or "").split(",") if r]:
        real = os.path.realpath(path)
        if real == "/tmp" or real.startswith("/tmp/"):
            sys.exit(f"{what} {path} lies in /tmp, which the guard replaces by a private one: choose a folder elsewhere")
    sys.stdout.flush()
    os.execvp("sh", ["sh", GUARD, sys.executable, os.path.abspath(__file__)] + sys.argv[1:])


def cmd_run(args):
    enter_guard(args)
    chosen, sources, info = sample(args)
    os.makedirs(args.out, exist_ok=True)
    with open(os.path.join(args.out, "sample.json"), "w") as fh:
        json.dump({"info": info, "mutants": [mu.to_json() for mu in chosen]}, fh, indent=1)
    results_path = os.path.join(args.out, "results.jsonl")
    done = set()
    if os.path.exists(results_path):
        with open(results_path) as fh:
            for ln in fh:
                if ln.strip():
                    done.add(json.loads(ln)["key"])
    todo = [mu for mu in chosen if mu.key not in done]
    if args.only:
        wanted = set(args.only.split(","))
        todo = [mu for mu in todo if mu.sid in wanted or mu.key in wanted]
    repos = [args.repo] + [r for r in (args.worker_repos or "").split(",") if r]
    repos = repos[:args.workers]
    for r in repos:
        st = subprocess.run(["git", "-C", r, "status", "--porcelain", "--"] + all_dirs(args),
                            capture_output=True, text=True)
        if st.stdout.strip():
            sys.exit(f"{r} has changed sources:\n{st.stdout}")
        for mu in chosen:
            with open(os.path.join(r, mu.file), encoding="utf-8") as fh:
                if fh.read() != sources[mu.file].text:
                    sys.exit(f"{r}/{mu.file} differs from {args.repo}/{mu.file}")
    lock = threading.Lock()
    queue = list(todo)
    print(f"{len(chosen)} sampled, {len(done)} done before, {len(todo)} to run on {len(repos)} worker(s)", flush=True)

    def worker(repo):
        while True:
            with lock:
                if not queue:
                    return
                mu = queue.pop(0)
            rec = run_one(mu, sources[mu.file].text, repo, args)
            rec["worker"] = repo
            with lock:
                with open(results_path, "a") as fh:
                    fh.write(json.dumps(rec) + "\n")
                print(f"{mu.sid} {rec['status']:16} {mu.key} {mu.desc} "
                      f"[{rec.get('build_s', 0)}s+{rec.get('test_s', 0)}s]", flush=True)

    threads = [threading.Thread(target=worker, args=(r,)) for r in repos]
    for t in threads:
        t.start()
    for t in threads:
        t.join()
    # leave every build matching its restored sources
    for r in repos:
        run_cmd(args.build_cmd.format(build=args.build, jobs=args.jobs), r, args.build_timeout)


def mutant_diff(mu, src):
    before = src.text.splitlines(keepends=True)
    after = mu.apply(src.text).splitlines(keepends=True)
    return "".join(difflib.unified_diff(before, after, f"a/{mu.file}", f"b/{mu.file}", n=1))


def cmd_sample(args):
    chosen, sources, info = sample(args)
    print(f"# seed {info['seed']}, count {info['count']}, host count {info['host_count']}, sampled {info['sampled']}")
    for f, v in info["files"].items():
        print(f"#   {v['side']} {f}: {v['code_lines']} code lines, {v['candidates']} candidates, quota {v['quota']}")
    for mu in chosen:
        print(f"{mu.sid}\t{mu.key}\t{mu.desc}")


def cmd_show(args):
    chosen, sources, _ = sample(args)
    for mu in chosen:
        if mu.sid == args.id or mu.key == args.id:
            print(f"{mu.sid} {mu.key} {mu.desc}")
            print(mutant_diff(mu, sources[mu.file]))
            return
    sys.exit(f"no mutant {args.id}")


def cmd_report(args):
    chosen, sources, info = sample(args)
    results = {}
    with open(os.path.join(args.out, "results.jsonl")) as fh:
        for ln in fh:
            if ln.strip():
                r = json.loads(ln)
                results[r["key"]] = r
    equivalent = {}
    if args.equivalent and os.path.exists(args.equivalent):
        with open(args.equivalent) as fh:
            equivalent = json.load(fh)
    rows = {}
    by_op = {}

    def bump(table, k, status):
        t = table.setdefault(k, {"killed": 0, "survived": 0, "did-not-compile": 0, "equivalent": 0, "timeout": 0})
        t[status] += 1

    survivors = []
    for mu in chosen:
        r = results.get(mu.key)
        if not r:
            continue
        status = r["status"]
        if mu.key in equivalent:
            status = "equivalent"
        side = side_of(mu.file, info)
        for table, k in ((rows, mu.file), (rows, (side, folder_of(mu.file))), (rows, side), (rows, "all"),
                         (by_op, mu.op)):
            bump(table, k, status)
            if status == "killed" and r.get("how") == "timeout":
                table[k]["timeout"] += 1
        if status == "survived":
            survivors.append(mu)

    def score(t):
        denom = t["killed"] + t["survived"]
        return f"{100.0 * t['killed'] / denom:.0f}%" if denom else "-"

    counts = f"count {info['count']}" + (f" + host {info['host_count']}" if info.get("host_count") else "")
    print(f"Seed {info['seed']}, {counts}: {info['sampled']} sampled, {len(results)} run.")
    print("Score: killed / (compiled - equivalent), i.e. killed / (killed + survived).\n")
    print("| scope | killed (by timeout) | survived | equivalent | did not compile | score |")
    print("|---|---|---|---|---|---|")

    def row(name, t):
        print(f"| {name} | {t['killed']} ({t['timeout']}) | {t['survived']} | {t['equivalent']} | "
              f"{t['did-not-compile']} | {score(t)} |")

    # All, then each side with its folders below it.
    if "all" in rows:
        row("all", rows["all"])
    for side in ("library", "host"):
        if side not in rows:
            continue
        row(f"**{side}**", rows[side])
        for k in sorted(k for k in rows if isinstance(k, tuple) and k[0] == side):
            row(k[1], rows[k])
    print("\n| file | killed (by timeout) | survived | equivalent | did not compile | score |")
    print("|---|---|---|---|---|---|")
    for k in sorted(k for k in rows if isinstance(k, str) and "/" in k):
        row(k, rows[k])
    print("\n| operator | killed | survived | equivalent | did not compile | score |")
    print("|---|---|---|---|---|---|")
    for k in OPS:
        if k in by_op:
            t = by_op[k]
            print(f"| {k} | {t['killed']} | {t['survived']} | {t['equivalent']} | {t['did-not-compile']} | {score(t)} |")
    if args.diffs:
        print("\n## Survivors\n")
        for mu in survivors:
            print(f"### {mu.sid} {mu.file}:{mu.line} ({mu.op}) {mu.desc}\n```diff\n{mutant_diff(mu, sources[mu.file])}```\n")
        if equivalent:
            print("\n## Equivalent\n")
            for mu in chosen:
                if mu.key in equivalent:
                    print(f"- {mu.sid} {mu.file}:{mu.line} {mu.desc}: {equivalent[mu.key]}")
    else:
        print("\nSurvivors:")
        for mu in survivors:
            print(f"- {mu.sid} {mu.file}:{mu.line} ({mu.op}) {mu.desc}")


def main():
    ap = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    ap.add_argument("command", choices=("sample", "show", "run", "report"))
    ap.add_argument("--repo", required=True, help="the clone whose sources are sampled (worker 1)")
    ap.add_argument("--seed", type=int, default=1)
    ap.add_argument("--count", type=int, default=150)
    ap.add_argument("--dirs", default=DEFAULT_DIRS, help="folders of the sources to mutate")
    ap.add_argument("--exclude", default=DEFAULT_EXCLUDE, help="files (relative paths) never mutated")
    ap.add_argument("--host-count", type=int, default=0, help="mutants of the host (0: the library only)")
    ap.add_argument("--host-dirs", default=DEFAULT_HOST_DIRS, help="folders of the host's sources")
    ap.add_argument("--host-exclude", default="", help="host files (relative paths) never mutated")
    ap.add_argument("--ops", default=",".join(OPS))
    ap.add_argument("--id", help="show: the mutant (M012 or its key)")
    ap.add_argument("--out", default="mutation-out", help="results folder")
    ap.add_argument("--workers", type=int, default=1, help="at most this many clones at once (max 3)")
    ap.add_argument("--worker-repos", help="further clones, comma-separated, each configured like --repo")
    ap.add_argument("--build", default="build", help="build folder inside each clone")
    ap.add_argument("--jobs", type=int, default=os.cpu_count() or 2)
    ap.add_argument("--build-cmd", default="cmake --build {build} -j {jobs}")
    ap.add_argument("--test-cmd", default="ctest --test-dir {build} -j {jobs} --timeout {test_timeout} --output-on-failure")
    ap.add_argument("--build-timeout", type=int, default=900)
    ap.add_argument("--test-timeout", type=int, default=60, help="ctest's default per-test timeout")
    ap.add_argument("--timeout", type=int, default=240, help="wall clock for one test run; a hang is killed by timeout")
    ap.add_argument("--reset", default="",
                    help="shell command run in the clone before every test run, to remove what earlier runs left "
                         "(e.g. \"rm -rf {build}/run/phlinux.conf.* {build}/run/records-*\")")
    ap.add_argument("--only", help="run: only these mutants (ids or keys, comma-separated)")
    ap.add_argument("--equivalent", help="report: JSON file of mutant keys proven equivalent, with reasons")
    ap.add_argument("--diffs", action="store_true", help="report: print every survivor's diff")
    args = ap.parse_args()
    args.workers = max(1, min(args.workers, 3))
    args.repo = os.path.abspath(args.repo)
    {"sample": cmd_sample, "show": cmd_show, "run": cmd_run, "report": cmd_report}[args.command](args)


if __name__ == "__main__":
    main()
