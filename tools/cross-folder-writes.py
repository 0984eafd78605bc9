#!/usr/bin/env python3
"""Lists the writes that reach into another game folder's component.

A component's state has one owner: the folder that declares the class changes its fields, others call
its operations. This lister finds, in the game folders (board/ combat/ upgrades/ persistence/ backend/
online/ shop/ rewards/ ui/), every write to a public field of a component class (a class that derives,
directly or through others, from Component) that another game folder declares:

    x->_field = ...;   x._field[i] += ...;   ++x->_field;   x->_list.push_back(...);

scenes/ is left out: it builds the scenes and is the one place that sets their values. The object's class
is read from its declaration where the file or the headers give it (a local, a parameter, a member, a
GetComponent<T>); where they do not, the field is told apart by name, and a name that a class of the
writer's own folder declares too is taken as the writer's own and not listed.

Usage: tools/cross-folder-writes.py [--allow FILE | --as-allow-list] [SOURCE_DIR]
Prints one line per write, "file:line: Class::field", and a count per owner class. With --allow, a list of
"file Class::field count" lines (# starts a comment), it exits 1 when a write is not in the list or a file
writes a field more often than the list allows; entries the tree no longer needs are named so that the
list can shrink. --as-allow-list prints the writes of the tree in that form.
"""
import os
import re
import sys
from collections import Counter, defaultdict

GAME = ["board", "combat", "upgrades", "persistence", "backend", "online", "shop", "rewards", "ui"]

CLASS_HEAD = re.compile(r"\b(class|struct)\s+(\w+)\s*(?:final\s*)?(?::\s*([^{;]*))?\{")
ASSIGN = r"(?:<<=|>>=|\+=|-=|\*=|/=|%=|\|=|&=|\^=|=(?!=))"
SUBSCRIPTS = r"(?:\s*\[[^\]\[]*(?:\[[^\]\[]*\][^\]\[]*)*\])*"
MUTATORS = r"(?:push_back|emplace_back|pop_back|clear|resize|insert|erase|assign|fill|emplace|swap)"
WRITE_AFTER = re.compile(r"(?:->|\.)\s*(\w+)(" + SUBSCRIPTS + r")\s*(?:" + ASSIGN + r"|\+\+|--|\.\s*" + MUTATORS + r"\s*\()")
WRITE_BEFORE = re.compile(r"(?:\+\+|--)\s*[\w\]\[\.\->]*(?:->|\.)\s*(\w+)\b(?!\s*(?:\(|->|\.))")


def strip(text):
    """The text with comments and the insides of string and character literals blanked, lines kept."""
    out = []
    i, n = 0, len(text)
    while i < n:
        c = text[i]
        if text.startswith("//", i):
            j = text.find("\n", i)
            j = n if j < 0 else j
            i = j
        elif text.startswith("/*", i):
            j = text.find("*/", i + 2)
            j = n if j < 0 else j + 2
            out.append("\n" * text.count("\n", i, j))
            i = j
        elif c == '"' or c == "'":
            if c == '"' and i > 0 and text[i - 1] == "R":
                m = re.match(r'"([^(]*)\(', text[i:])
                end = text.find(")" + (m.group(1) if m else "") + '"', i)
                end = n if end < 0 else end + len(m.group(1) if m else "") + 2
                out.append('""' + "\n" * text.count("\n", i, end))
                i = end
                continue
            j = i + 1
            while j < n and text[j] != c and text[j] != "\n":
                j += 2 if text[j] == "\\" else 1
            out.append(c + c)
            i = j + 1
        else:
            out.append(c)
            i += 1
    return "".join(out)


def matching_brace(text, open_at):
    depth = 0
    for i in range(open_at, len(text)):
        if text[i] == "{":
            depth += 1
        elif text[i] == "}":
            depth -= 1
            if depth == 0:
                return i
    return len(text)


def fields_of(body, default_public):
    """The data members of a class body (its own level only): (name, type text, public)."""
    fields = []
    public = default_public
    depth = 0
    stmt = []
    for ch in body:
        if ch == "{":
            depth += 1
            continue
        if ch == "}":
            depth -= 1
            if depth == 0 and "(" in "".join(stmt):
                stmt = []  # a function's body: no ";" follows it
            continue
        if depth > 0:
            continue
        if ch == ":" and re.fullmatch(r"\s*(public|private|protected)\s*", "".join(stmt)):
            public = "".join(stmt).strip() == "public"
            stmt = []
            continue
        if ch == ";":
            decl = " ".join("".join(stmt).split())
            stmt = []
            if not decl or re.match(r"(using|friend|typedef|enum|class|struct|template|static|return)\b", decl):
                continue
            head = decl.split("=")[0]
            if "(" in head or "operator" in head:
                continue
            parts = split_declarators(head)
            first = re.search(r"(\w+)\s*(?:\[[^\]]*\])*\s*$", parts[0])
            if not first:
                continue
            type_text = parts[0][:first.start(1)]
            for part in parts:
                m = re.search(r"(\w+)\s*(?:\[[^\]]*\])*\s*$", part)
                if m and not re.fullmatch(r"const|volatile|mutable|inline", m.group(1)):
                    fields.append((m.group(1), type_text, public))
            continue
        stmt.append(ch)
    return fields


def split_declarators(head):
    """Splits "A<B, C> x, y" at the commas outside angle brackets."""
    parts, depth, cur = [], 0, []
    for ch in head:
        if ch == "<":
            depth += 1
        elif ch == ">":
            depth -= 1
        if ch == "," and depth == 0:
            parts.append("".join(cur))
            cur = []
        else:
            cur.append(ch)
    parts.append("".join(cur))
    # Only the first declarator carries the type; the others are names alone.
    return [p for p in parts if p.strip()]


# Class names that classes of two folders share (in namespaces of their own): name -> folders.
SHARED_NAMES = {}


def collect_classes(root):
    """Every class of the game folders' headers: name -> (folder, bases, public fields)."""
    classes = {}
    for folder in GAME:
        d = os.path.join(root, folder)
        if not os.path.isdir(d):
            continue
        for name in sorted(os.listdir(d)):
            if not name.endswith(".h"):
                continue
            text = strip(open(os.path.join(d, name), encoding="utf-8").read())
            pos = 0
            while True:
                m = CLASS_HEAD.search(text, pos)
                if not m:
                    break
                open_at = m.end() - 1
                close_at = matching_brace(text, open_at)
                bases = re.findall(r"(?:public|private|protected)?\s*([\w:]+)\s*(?:<[^>]*>)?", m.group(3) or "")
                bases = [b.split("::")[-1] for b in bases if b]
                fields = fields_of(text[open_at + 1:close_at], m.group(1) == "struct")
                if m.group(2) in classes and classes[m.group(2)][0] != folder:
                    SHARED_NAMES.setdefault(m.group(2), {classes[m.group(2)][0]}).add(folder)
                classes.setdefault(m.group(2), (folder, bases, fields))
                # Nested classes are read as classes of their own.
                pos = open_at + 1
    return classes


def component_classes(classes):
    components = {"Component"}
    changed = True
    while changed:
        changed = False
        for name, (_, bases, _) in classes.items():
            if name not in components and any(b in components for b in bases):
                components.add(name)
                changed = True
    return components


KEYWORDS = {"const", "auto", "return", "new", "delete", "static", "inline", "constexpr", "mutable", "std",
            "unique_ptr", "shared_ptr", "vector", "array", "map", "set", "optional", "function", "pair",
            "unordered_map", "weak_ptr", "string", "size_t", "int", "float", "double", "bool", "char", "long",
            "unsigned", "void", "override", "final", "typename", "struct", "class"}


def class_of_type(type_text, classes):
    """The class a declared type names: the last known class in it, else the last capitalised name."""
    names = [n for n in re.findall(r"\w+", type_text) if n not in KEYWORDS]
    known = [n for n in names if n in classes]
    if known:
        return known[-1]
    capital = [n for n in names if n[0].isupper()]
    return capital[-1] if capital else None


class Resolver:
    def __init__(self, classes):
        self.classes = classes
        self.field_types = defaultdict(set)  # field -> classes its type names
        for _, (_, _, fields) in classes.items():
            for name, type_text, _ in fields:
                t = class_of_type(type_text, classes)
                if t:
                    self.field_types[name].add(t)

    def owner(self, cls, field):
        """(declaring class, public) of `field` as seen on `cls`, or None."""
        todo, seen = [cls], set()
        while todo:
            c = todo.pop(0)
            if c in seen or c not in self.classes:
                continue
            seen.add(c)
            _, bases, fields = self.classes[c]
            for name, _, public in fields:
                if name == field:
                    return c, public
            todo.extend(bases)
        return None

    def member_type(self, cls, field):
        """The class that the type of `field`, as seen on `cls`, names."""
        found = self.owner(cls, field)
        if not found:
            return None
        for name, type_text, _ in self.classes[found[0]][2]:
            if name == field:
                return class_of_type(type_text, self.classes)
        return None

    def local_type(self, text, pos, ident):
        best, best_at = None, -1
        for m in re.finditer(r"\bauto\s*[\*&]*\s*" + ident + r"\s*=\s*([^;]*)", text[:pos]):
            t = re.findall(r"<\s*(?:const\s+)?(\w+)\s*[\*&]?\s*>", m.group(1))
            if m.start() > best_at:
                best, best_at = (t[-1] if t else "?"), m.start()
        for m in re.finditer(r"\b([A-Z]\w*)\s*(?:<[^;(){}]*>)?\s*(?:\*|&(?!&))*\s*(?:const\s*)?(?:\*|&(?!&))*\s*\b" + ident +
                             r"\b\s*(?=[=;,)(:{\[])", text[:pos]):
            if m.group(1) in ("return", "else", "case", "delete", "new", "auto", "const", "and", "or", "not"):
                continue
            if m.start() > best_at:
                best, best_at = m.group(1), m.start()
        return None if best in (None, "?") else best

    def object_type(self, text, at):
        """The class of the expression that ends just before `at` (the "->" or "." of a member), or None."""
        i = at - 1
        while i >= 0 and text[i].isspace():
            i -= 1
        template = None
        while i >= 0 and text[i] in ")]":
            close, open_ = text[i], "(" if text[i] == ")" else "["
            depth = 0
            while i >= 0:
                if text[i] == close:
                    depth += 1
                elif text[i] == open_:
                    depth -= 1
                    if depth == 0:
                        break
                i -= 1
            i -= 1
            while i >= 0 and text[i].isspace():
                i -= 1
            if close == ")" and i >= 0 and text[i] == ">":
                j = text.rfind("<", 0, i)
                template = re.findall(r"\w+", text[j:i]) if j >= 0 else None
                i = j - 1
        end = i + 1
        while i >= 0 and (text[i].isalnum() or text[i] == "_"):
            i -= 1
        ident = text[i + 1:end]
        if not ident:
            return None
        if ident == "this":
            return "this"
        if template:
            named = [n for n in template if n not in KEYWORDS]
            return named[-1] if named else None
        k = i
        while k >= 0 and text[k].isspace():
            k -= 1
        member = text[k - 1:k + 1] == "->" or (k >= 0 and text[k] == "." and not text[k - 1].isdigit())
        if not member:
            t = self.local_type(text, at, ident)
            if t:
                return t
            # A member of the class whose functions the file defines.
            for cls in sorted(set(re.findall(r"\b(\w+)::~?\w+\s*\(", text))):
                t = self.member_type(cls, ident)
                if t:
                    return t
        types = self.field_types.get(ident, set())
        return next(iter(types)) if len(types) == 1 else None


def find_writes(root, classes, components):
    resolver = Resolver(classes)
    owners = defaultdict(set)  # public field of a component -> {(folder, class)}
    own = defaultdict(set)  # folder -> fields that any of its classes declares
    for cls, (folder, _, fields) in classes.items():
        for name, _, public in fields:
            own[folder].add(name)
            if public and cls in components:
                owners[name].add((folder, cls))
    writes = []
    for folder in GAME:
        d = os.path.join(root, folder)
        if not os.path.isdir(d):
            continue
        for name in sorted(os.listdir(d)):
            if not (name.endswith(".cpp") or name.endswith(".h")):
                continue
            path = os.path.join(folder, name)
            text = strip(open(os.path.join(root, path), encoding="utf-8").read())
            seen = set()
            for pattern in (WRITE_AFTER, WRITE_BEFORE):
                for m in pattern.finditer(text):
                    field = m.group(1)
                    start = m.start(1)
                    arrow = start - 1
                    while arrow >= 0 and text[arrow].isspace():
                        arrow -= 1
                    arrow = arrow - 1 if text[arrow] == ">" else arrow
                    target = resolver.object_type(text, arrow)
                    if target == "this":
                        continue
                    if folder in SHARED_NAMES.get(target, ()):
                        continue  # a class of the writer's folder has the same name (in another namespace)
                    if target in classes:
                        found = resolver.owner(target, field)
                        if not found:
                            continue
                        cls, public = found
                        if not public or cls not in components or classes[cls][0] == folder:
                            continue
                        label = cls
                    elif target is not None:
                        continue  # a class of the engine layer or a value type
                    else:
                        if field in own[folder]:
                            continue
                        foreign = sorted(c for f, c in owners.get(field, ()) if f != folder)
                        if not foreign:
                            continue
                        label = "|".join(foreign)
                    line = text.count("\n", 0, start) + 1
                    if (line, field) in seen:
                        continue
                    seen.add((line, field))
                    writes.append((path, line, label + "::" + field))
    writes.sort()
    return writes


def read_allow(path):
    allowed = Counter()
    for raw in open(path, encoding="utf-8"):
        line = raw.split("#", 1)[0].strip()
        if not line:
            continue
        file, target, count = line.split()
        allowed[(file, target)] = int(count)
    return allowed


def main(argv):
    allow = None
    as_list = False
    args = argv[1:]
    if len(args) >= 2 and args[0] == "--allow":
        allow = args[1]
        args = args[2:]
    elif args and args[0] == "--as-allow-list":
        as_list = True
        args = args[1:]
    root = args[0] if args else os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
    classes = collect_classes(root)
    writes = find_writes(root, classes, component_classes(classes))
    if as_list:
        for (path, target), n in sorted(Counter((p, t) for p, _, t in writes).items()):
            print(f"{path} {target} {n}")
        return 0
    for path, line, target in writes:
        print(f"{path}:{line}: {target}")
    per_owner = Counter(t.split("::")[0] for _, _, t in writes)
    for owner, n in sorted(per_owner.items(), key=lambda kv: (-kv[1], kv[0])):
        print(f"  {n:4d} into {owner}")
    print(f"{len(writes)} writes into another folder's component")
    if allow is None:
        return 0
    found = Counter((p, t) for p, _, t in writes)
    allowed = read_allow(allow)
    bad = 0
    for key, n in sorted(found.items()):
        if n > allowed.get(key, 0):
            print(f"NEW: {key[0]} writes {key[1]} {n} times, the list allows {allowed.get(key, 0)}")
            bad += 1
    for key, n in sorted(allowed.items()):
        if found.get(key, 0) < n:
            print(f"note: {key[0]} {key[1]} is allowed {n} times and written {found.get(key, 0)}: lower the list")
    if bad:
        print("give the owner an operation and call it instead (docs/architecture.md, \"One owner per state\")")
        return 1
    return 0

if __name__ == "__main__":
    sys.exit(main(sys.argv))
