#!/usr/bin/env python3
"""Holds the structure of the tree: which library may include which, where Qt may appear, and
where files may be touched with POSIX calls directly.

Every source file belongs to the library of the longest folder prefix in LIBRARIES. An include of
another library's header ("recorder/CVTData.h" from store/) must follow an edge of the graph below
(or a chain of edges: a library uses what its dependencies use). Tests, tools, benchmarks, the test
kit and the test-support folders (<folder>/testing/) may include anything they link, so they are
not checked for edges; but a test includes no other folder's tests/ files (shared test support
lives in a testing/ folder and its library).

The graph is also held against the links CMake declares. Configuring a build writes
layer-links.txt into the build folder (cmake/Vantrel.cmake): one line per library folder with the
library folders its targets link. Every edge of the graph must be linked directly, every link
must lie along the graph (directly or through a chain of edges), every library CMake builds must
be in the graph, and a graph folder that holds sources must have a library in CMake. A graph
folder not built yet (no sources) is left alone. Adding a library is one line in LIBRARIES and its
target_link_libraries; its CMake side is picked up by itself.

A class (or gadget class record) defined at namespace scope in two libraries is refused too: a
program that links both would hold two definitions of it.

Files are named after their classes, so a class is found by its name. In the libraries (not their
tests/ and testing/ folders): a header that defines a class at namespace scope is named exactly
after one of those classes, prefix included (CGNgGraph.h; a family after its base or first class).
Structs are plain records and do not count, so a header of records or free functions keeps a
descriptive name. A .cpp that defines members of a class out of line (X::Name(...), X being a
class or struct some header defines, the outermost one of a nested name) either starts with that
class's name (CGVantrelDocAxis.cpp) or follows the header in its folder that defines it and
whose name its own name starts with (a family's sources: CVantrelViewBasePrinting.cpp follows
CVantrelViewBase.h). NAMING_EXEMPT lists the files not renamed yet; it may only
shrink, so an entry that is named right by now, or gone, is refused, and so is a longer list
(it names this repository's files: another tree is checked without it).

Usage: check_layers.py [ROOT] [--links FILE]
  (exit 1 and one line per violation when the tree breaks a rule). Without --links, the newest
  ROOT/build/*/layer-links.txt is compared; with none, the comparison is skipped and says so.
       check_layers.py [ROOT] --naming-report
  prints every file the naming rule refuses, NAMING_EXEMPT or not, one a line, and exits 0.
"""
import os
import re
import sys

# folder -> the libraries (folders) it may include and must link directly. check() compares these
# edges with the links CMake declares.
LIBRARIES = {
    "platform/base": [],
    "platform/gui": ["platform/base"],
    "recorder": ["platform/base"],
    "sheetwright": ["platform/base"],
    "formcast32": ["platform/base"],
    "formshift": ["sheetwright", "formcast32", "platform/base"],
    "msgdesk": ["platform/gui"],
    "store": ["recorder"],
    "gadget": ["platform/gui"],
    # Lists, sheets and the trend display keep their times as the recorder's time types and show
    # them in its display zone.
    "gadget/sheet": ["gadget", "recorder"],
    "trend": ["gadget/sheet", "gadget"],
    "export": ["store", "formshift"],
    "document": ["trend", "store", "export", "formshift", "msgdesk"],
    # The graph window's screens over its document.
    "document/ui": ["document", "trend", "gadget/sheet", "gadget", "store", "msgdesk"],
    # The application object starts every service itself: the settings and documents, the skins of
    # the widgets, sheets and trends, the store and its import worker with the export's converter,
    # the display time zone, the messages and the platform's event loop.
    "app": ["document/ui", "document", "trend", "gadget/sheet", "gadget", "store", "export", "msgdesk",
            "recorder", "platform/gui"],
}

# Code that may include Qt: the platform's window side, and window code that is itself a Qt widget
# (a "qt" folder of a subsystem). Tests and tools are free.
QT_ALLOWED = ("platform/gui/",)
QT_FOLDER = re.compile(r"(^|/)qt/")
# vtgui's public headers (and its fakes' headers) stay Qt-free, so code above the platform compiles
# without Qt; the Qt side of vtgui lives in platform/gui/qt/.
QT_FREE_HEADERS = re.compile(r"^platform/gui/(testing/)?[^/]+\.h$")

# Code that may call the file system directly: the platform's kernel side and the shipped libraries,
# which stand alone. Everything else goes through vtbase.
POSIX_ALLOWED = ("platform/base/", "sheetwright/", "formshift/", "formcast32/", "msgdesk/")

FREE_PREFIXES = ("tools/", "bench/", "testing/", "build", ".")

# The system calls a failure-injection preload cannot reach (glibc makes them without a symbol that
# can be wrapped from outside) are made only in POINTED_CALLS, each behind its failure point, so
# that a test can make any one of them fail; anywhere else in the libraries one would be a call no
# test can fail.
POINTED_CALLS = "platform/base/PointedCalls.h"
UNPOINTED_CALL = re.compile(
    r"(?<![\w.>])(?:::)?(copy_file_range|renameat2|renameat|linkat|link|mkdirat|mkdir|fchmodat|fchmod|chmod"
    r"|flock|fcntl|fstatat|fstat|lstat|statx|statvfs|fstatvfs|stat|syncfs|realpath|weakly_canonical"
    r"|canonical)\s*\(")
# Qt classes whose work makes such calls inside Qt (QLockFile: flock, fcntl, link). Each is used only
# where a failure point of our own stands before it, in the files listed.
POINTED_QT = {"QLockFile": ("platform/gui/qt/Profile.cpp",)}
POINTED_QT_USE = re.compile(r"\b(" + "|".join(POINTED_QT) + r")\b")

# May only shrink: family headers and their sources until they are next touched.
NAMING_EXEMPT = [
    # Families of sibling classes that no one class names well.
    "gadget/GPools.h",  # the font, bitmap and picture pools, the clipboard, shared memory
    "gadget/InPlaceEditors.h",  # the in-place text, password and drop-down editors
    "gadget/SkinnedEditors.h",  # their skinned forms
    "gadget/sheet/GSheetButtons.h",  # the button and check columns of a sheet
    "gadget/sheet/GSkSheetColumns.h",  # the skinned forms of the sheet columns
    "platform/gui/PrintJob.h",  # the print client, surface and targets
    # Free functions with the one small helper class they use.
    "platform/base/TimeComputerZone.h",
    "recorder/RecorderDump.h",
]
NAMING_EXEMPT_MOST = 8  # the longest NAMING_EXEMPT the check accepts: lower it as the list shrinks

INCLUDE = re.compile(r'^\s*#\s*include\s*([<"])([^>"]+)[>"]', re.M)
QT_HEADER = re.compile(r"^(Q[A-Za-z]+|Qt[A-Za-z]*/.*|q[a-z]+\.h)$")
POSIX_HEADERS = {"fcntl.h", "sys/stat.h", "sys/mman.h", "sys/file.h"}
POSIX_CALL = re.compile(
    r"(?<![\w.>])(?:::)?(open|openat|creat|pread|pwrite|lseek|ftruncate|fsync|fdatasync|fopen|fdopen|mmap|fstat|flock)\s*\(")


def closure():
    reach = {}
    def visit(lib, seen):
        for dep in LIBRARIES[lib]:
            if dep not in seen:
                seen.add(dep)
                visit(dep, seen)
        return seen
    for lib in LIBRARIES:
        reach[lib] = visit(lib, set())
    return reach


def library_of(path):
    best = None
    for lib in LIBRARIES:
        if path == lib or path.startswith(lib + "/"):
            if best is None or len(lib) > len(best):
                best = lib
    return best


def is_test(path):
    return "/tests/" in path or path.startswith("tests/")


def is_test_support(path):
    return "/testing/" in path


TESTS_FOLDER = re.compile(r"^(?:(.*?)/)?tests/")


def foreign_tests_include(rel, target):
    """The include of another folder's tests/ file from a test, or None."""
    theirs = TESTS_FOLDER.match(target)
    if not theirs:
        return None
    ours = TESTS_FOLDER.match(rel)
    if ours and (ours.group(1) or "") == (theirs.group(1) or ""):
        return None
    return (f"{rel}: includes {target}, another folder's test file; shared test support goes into "
            f"{theirs.group(1) or '.'}/testing/ and its library")


def read_links(path):
    """folder -> (set of linked folders) from a layer-links.txt written by CMake."""
    links = {}
    with open(path, encoding="utf-8") as f:
        for line in f:
            line = line.split("#", 1)[0].strip()
            if not line:
                continue
            folder, _, deps = line.partition(":")
            links.setdefault(folder.strip(), set()).update(d for d in deps.split() if d != folder.strip())
    return links


def find_links_file(root):
    build = os.path.join(root, "build")
    found = []
    if os.path.isdir(build):
        for kind in os.listdir(build):
            candidate = os.path.join(build, kind, "layer-links.txt")
            if os.path.isfile(candidate):
                found.append(candidate)
    return max(found, key=os.path.getmtime) if found else None


def compare_links(links, built_folders):
    """The differences between LIBRARIES and the links CMake declares. built_folders: the library
    folders that hold sources of their own (they must have a library in CMake)."""
    reach = closure()
    problems = []
    for folder in sorted(links):
        if folder not in LIBRARIES and not folder.startswith(FREE_PREFIXES):
            problems.append(f"{folder}: CMake builds a library here that the layer graph of "
                            f"check_layers.py does not list")
    for lib in sorted(LIBRARIES):
        if lib not in links:
            # A library not built yet (its folder holds no sources) cannot drift.
            if lib in built_folders:
                problems.append(f"{lib}: holds sources, but CMake declares no library for it (its "
                                f"library calls vt_library_headers(<target> {lib}))")
            continue
        for dep in LIBRARIES[lib]:
            if dep in links and dep not in links[lib]:
                problems.append(f"{lib}: the layer graph gives it {dep}, but its CMakeLists.txt "
                                f"does not link {dep}")
        for dep in sorted(links[lib]):
            if dep in LIBRARIES and dep not in reach[lib]:
                problems.append(f"{lib}: its CMakeLists.txt links {dep}, which the layer graph "
                                f"does not give it")
    return problems


# Class definitions and gadget class records, for the rule that a name is defined in one library,
# and the out-of-line member definitions, for the naming rule.
PREPROCESSOR = re.compile(r"^[ \t]*#(?:[^\n]*\\\n)*[^\n]*", re.M)
SCOPE_TOKEN = re.compile(
    r'\bnamespace\s*(?P<ns>[\w:]*)\s*\{'
    r'|\bextern\s*""\s*\{'
    r'|(?<!enum\s)(?<!enum)\b(?P<kind>class|struct)\s+(?:\[\[[^\]]*\]\]\s*)?(?:\w+_EXPORT\s+)?'
    r'(?:alignas\([^)]*\)\s*)?(?P<cls>\w+)\s*(?:final\s*)?(?::(?!:)[^;{()]*)?\{'
    # A qualified name called: X::Name(, X::X(, X::~X(, X::operator==(, Outer<T>::Inner::f(.
    r'|(?<![\w:])(?:::)?(?P<qual>(?:\w+(?:<[^<>;{}()]*>)?::)+)'
    r'(?:~\s*\w+|operator\s*(?:\(\s*\)|[^(;{}]+)|\w+)\s*\('
    r'|(?P<open>\{)|(?P<close>\})|(?P<paren>\()|(?P<unparen>\))')
RECORD = re.compile(r"\bGADGET_DEFINE_RECORD\s*\(\s*(\w+)|^\s*X\((\w+),\s*\w+\)", re.M)
# What stands before a qualified name called at namespace scope when the call is not a definition
# but part of an initializer: an operator or separator, or a keyword that starts an expression.
INITIALIZER_MARKS = "=,:+-/%!?|^.["
EXPRESSION_WORD = re.compile(r"\b(?:new|return|throw|delete|sizeof|case)$")
TEMPLATE_ARGS = re.compile(r"<[^<>]*>")
# Comments, raw and plain string literals and character literals, blanked once before a file is
# scanned; the blanks keep the newlines they replace, so a line number read off the code is the file's.
NOISE = re.compile(r'\b(?:u8|u|U|L)?R"(?P<delim>[^()\\\s"]{0,16})\(.*?\)(?P=delim)"'
                   r'|//[^\n]*|/\*.*?\*/|"(?:\\.|[^"\\\n])*"|\'(?:\\.|[^\'\\\n])\'', re.S)


def blank_noise(m):
    token = m.group(0)
    newlines = "\n" * token.count("\n")
    if token.startswith("/"):
        return newlines or " "
    return "' '" if token.startswith("'") else '""' + newlines


def in_initializer(code, at):
    """Whether the qualified name at code[at] is called within an expression, not defined."""
    while at > 0 and code[at - 1].isspace():
        at -= 1
    return at > 0 and (code[at - 1] in INITIALIZER_MARKS
                       or EXPRESSION_WORD.search(code, max(0, at - 9), at) is not None)


class Scan:
    """What one source file defines at namespace scope (none of it inside an anonymous namespace):
    classes: (class or struct, name qualified by its named namespaces) in the order they appear;
    members: the qualifier of each name defined out of line (["vt", "CGDoc"] for vt::CGDoc::Draw);
    namespaces: the names of the namespaces it opens; records: its gadget class records."""

    def __init__(self, blanked):
        """blanked: the file's text with its comments and literals blanked (NOISE)."""
        code = PREPROCESSOR.sub("", blanked)
        self.classes, self.members, self.namespaces = [], [], set()
        stack = []  # per open brace: a namespace name, "" for an anonymous one, or None
        parens = 0  # open parentheses at namespace scope (an initializer or a parameter list)
        for m in SCOPE_TOKEN.finditer(code):
            at_namespace_scope = all(s is not None for s in stack)
            if m.group("close"):
                if stack:
                    stack.pop()
            elif m.group("open"):
                stack.append(None)
            elif m.group("paren") or m.group("unparen"):
                if at_namespace_scope:
                    parens = max(0, parens + (1 if m.group("paren") else -1))
            elif m.group("cls") is not None:
                if at_namespace_scope and "" not in stack:
                    name = "::".join([s for s in stack] + [m.group("cls")])
                    self.classes.append((m.group("kind"), name.replace("::::", "::").strip(":")))
                stack.append(None)
            elif m.group("qual") is not None:
                if at_namespace_scope and parens == 0 and not in_initializer(code, m.start()):
                    self.members.append(TEMPLATE_ARGS.sub("", m.group("qual")).split("::")[:-1])
                if at_namespace_scope:
                    parens += 1
            elif m.group("ns") is not None:
                stack.append(m.group("ns"))
                self.namespaces.update(n for n in m.group("ns").split("::") if n)
            else:  # extern "C": its contents stay at namespace scope
                stack.append("::")
        self.records = {a or b for a, b in RECORD.findall(blanked)}

    def defined_names(self):
        """The classes and the gadget class records, for the rule that each has one library."""
        return {name for _, name in self.classes} | {"record " + r for r in self.records}

    def class_names(self, kinds=("class", "struct")):
        """The unqualified names of the classes (or structs) defined, in order."""
        return [name.rsplit("::", 1)[-1] for kind, name in self.classes if kind in kinds]


def naming_violations(headers, sources, namespaces):
    """(path, reason, classes) for each library file not named after its classes. headers: each
    library header's Scan (the test-support ones too: they define classes a .cpp may implement);
    sources: each library .cpp's Scan, but for test support; namespaces: the namespaces opened."""
    violations = []
    defined = {name for scan in headers.values() for name in scan.class_names()}
    for rel, scan in sorted(headers.items()):
        classes = scan.class_names(("class",))
        if classes and not is_test_support(rel) and base_name(rel) not in classes:
            violations.append((rel, "a header is named after the class it defines (a family after its "
                                    "base or first class)", classes))
    for rel, scan in sorted(sources.items()):
        # The family header this source follows: the one of its name, or the one its name starts
        # with in its folder (CVantrelViewBasePrinting.cpp follows CVantrelViewBase.h).
        folder, name = os.path.split(rel[:-len(".cpp")])
        own_classes = set()
        for header, header_scan in headers.items():
            if os.path.dirname(header) == folder and name.startswith(base_name(header)):
                own_classes.update(header_scan.class_names())
        strangers = []
        for qualifier in scan.members:
            # The outermost class of vt::CGDoc::Row::Draw is CGDoc; a name of no class is left alone.
            outer = next((n for n in qualifier if n not in namespaces), None)
            if (outer in defined and not base_name(rel).startswith(outer) and outer not in own_classes
                    and outer not in strangers):
                strangers.append(outer)
        if strangers:
            violations.append((rel, "defines members of classes it is not named after (<Class><Concern>"
                                    ".cpp), and the header its name starts with does not define them", strangers))
    return violations


def base_name(rel):
    return os.path.splitext(os.path.basename(rel))[0]


def naming_line(violation):
    rel, reason, classes = violation
    return f"{rel}: {reason} (classes: {', '.join(classes)})"


def walk(root):
    """The layer problems of the tree, the library folders that hold sources, and the files the
    naming rule refuses (whether NAMING_EXEMPT lists them or not)."""
    reach = closure()
    problems = []
    built_folders = set()
    owners = {}  # defined name -> {library: first file}
    headers, sources, namespaces = {}, {}, set()  # for the naming rule
    for folder, dirs, files in os.walk(root):
        rel_folder = os.path.relpath(folder, root)
        rel_folder = "" if rel_folder == "." else rel_folder
        dirs[:] = sorted(d for d in dirs
                         if not (rel_folder == "" and (d.startswith("build") or d.startswith("."))))
        for name in sorted(files):
            if not name.endswith((".cpp", ".h")):
                continue
            rel = os.path.join(rel_folder, name) if rel_folder else name
            with open(os.path.join(root, rel), encoding="utf-8", errors="replace") as f:
                text = f.read()
            if rel.startswith(FREE_PREFIXES) or is_test(rel):
                for kind, target in INCLUDE.findall(text):
                    problem = kind == '"' and foreign_tests_include(rel, target)
                    if problem:
                        problems.append(problem)
                continue
            lib = library_of(rel)
            if lib is None:
                continue
            support = is_test_support(rel)
            if name.endswith(".cpp") and not support:
                built_folders.add(lib)
            code = NOISE.sub(blank_noise, text)
            scan = Scan(code)
            for defined in scan.defined_names():
                owners.setdefault(defined, {}).setdefault(lib, rel)
            namespaces |= scan.namespaces
            if name.endswith(".h"):
                headers[rel] = scan
            elif not support:
                sources[rel] = scan
            for kind, target in INCLUDE.findall(text):
                if kind == "<":
                    if QT_HEADER.match(target):
                        if QT_FREE_HEADERS.match(rel):
                            problems.append(f"{rel}: a public vtgui header includes Qt ({target})")
                        elif not (rel.startswith(QT_ALLOWED) or QT_FOLDER.search(rel)):
                            problems.append(f"{rel}: includes Qt ({target}) outside the window code")
                    if target in POSIX_HEADERS and not (rel.startswith(POSIX_ALLOWED) or support):
                        problems.append(f"{rel}: includes <{target}>: file access goes through vtbase")
                    continue
                if support:
                    problem = foreign_tests_include(rel, target)
                    if problem:
                        problems.append(problem)
                    continue
                other = library_of(target)
                if other is None or other == lib:
                    continue
                if other not in reach[lib]:
                    problems.append(f"{rel}: includes {target}, but {lib} may not use {other}")
            if not rel.startswith(POSIX_ALLOWED) and not support:
                for m in POSIX_CALL.finditer(code):
                    line = code.count("\n", 0, m.start()) + 1
                    problems.append(f"{rel}:{line}: calls {m.group(1)}(): file access goes through vtbase")
            if rel != POINTED_CALLS and not support:
                for m in UNPOINTED_CALL.finditer(code):
                    line = code.count("\n", 0, m.start()) + 1
                    problems.append(f"{rel}:{line}: calls {m.group(1)}() outside {POINTED_CALLS}, where no "
                                    f"failure point covers it")
            if not support:
                for m in POINTED_QT_USE.finditer(code):
                    if rel not in POINTED_QT[m.group(1)]:
                        line = code.count("\n", 0, m.start()) + 1
                        problems.append(f"{rel}:{line}: uses {m.group(1)}, whose calls no failure point covers "
                                        f"(allowed in {', '.join(POINTED_QT[m.group(1)])} only)")
    for name, libs in sorted(owners.items()):
        if len(libs) > 1:
            places = ", ".join(f"{lib} ({rel})" for lib, rel in sorted(libs.items()))
            problems.append(f"{name} is defined in more than one library: {places}")
    return problems, built_folders, naming_violations(headers, sources, namespaces)


def own_root(root):
    """Whether root is this repository, the tree whose files NAMING_EXEMPT names."""
    here = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..")
    return os.path.realpath(root) == os.path.realpath(here)


def check(root, links=None, exempt=None):
    """Every violation of the tree; exempt: the files the naming rule lets pass, by default
    NAMING_EXEMPT in this repository and none in a tree planted elsewhere (the checks' own tests)."""
    if exempt is None:
        exempt = NAMING_EXEMPT if own_root(root) else []
    problems, built_folders, naming = walk(root)
    problems += [naming_line(v) for v in naming if v[0] not in exempt]
    refused = {rel for rel, _, _ in naming}
    for rel in exempt:
        if not os.path.isfile(os.path.join(root, rel)):
            problems.append(f"{rel}: NAMING_EXEMPT lists it, but it no longer exists; take it off the list")
        elif rel not in refused:
            problems.append(f"{rel}: NAMING_EXEMPT lists it, but it is named after its classes now; "
                            f"take it off the list")
    if len(exempt) > NAMING_EXEMPT_MOST:
        problems.append(f"NAMING_EXEMPT lists {len(exempt)} files, more than {NAMING_EXEMPT_MOST}: "
                        f"the list may only shrink")
    if links is not None:
        problems += compare_links(links, built_folders)
    return problems


def main():
    args = sys.argv[1:]
    links_file = None
    if "--links" in args:
        at = args.index("--links")
        links_file = args[at + 1]
        del args[at:at + 2]
    report = "--naming-report" in args
    if report:
        args.remove("--naming-report")
    root = os.path.abspath(args[0] if args else os.path.join(os.path.dirname(__file__), "..", ".."))
    if report:
        naming = walk(root)[2]
        for violation in naming:
            print(naming_line(violation))
        print(f"naming report: {len(naming)} file(s) not named after their classes", file=sys.stderr)
        return 0
    if links_file is None:
        links_file = find_links_file(root)
    if links_file is None:
        print("layer check: no build folder holds layer-links.txt (configure one, or pass --links); "
              "the graph is not compared with the CMake links")
        links = None
    else:
        links = read_links(links_file)
    problems = check(root, links)
    for p in problems:
        print(p)
    if problems:
        print(f"layer check: {len(problems)} violation(s)")
        return 1
    print("layer check: the tree holds its layers")
    return 0


if __name__ == "__main__":
    sys.exit(main())
