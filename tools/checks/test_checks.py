#!/usr/bin/env python3
"""The structure checks must fail on planted violations and pass on a clean tree.
Builds small trees in a temporary folder and runs check_layers.py and check_format.sh on them (the
naming rule's allow-list is planted by calling check_layers.check() itself)."""
import os
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
import check_layers  # noqa: E402  (the allow-list is planted through check())
LAYERS = os.path.join(HERE, "check_layers.py")
FORMAT = os.path.join(HERE, "check_format.sh")

CLEAN = {
    "platform/base/Paths.h": "#pragma once\n",
    "recorder/CVTData.h": '#pragma once\n#include "platform/base/Paths.h"\n',
    "store/CVTTable.cpp": '#include "recorder/CVTData.h"\n#include "platform/base/Paths.h"\n',
    "platform/gui/HostWidget.cpp": "#include <QWidget>\n",
    "platform/gui/qt/HostWidget.h": "#include <QWidget>\n",
    "platform/base/FileSystem.cpp": "#include <fcntl.h>\nint f() { return ::open(\"x\", 0); }\n",
    "store/tests/VTTableTest.cpp": '#include <QImage>\n#include "gadget/CGCore.h"\n',
    "gadget/CGCore.h": "#pragma once\n",
    # One name per library: nested, anonymous, other namespaces, enums and declarations pass.
    "store/Item.h": "namespace vt {\nclass Item { struct Row {}; };\n}\nclass Forward;\nenum class Kind { A };\n"
                    "namespace { struct Local {}; }\n",
    "recorder/Item.h": "namespace rec { class Item {}; }\nclass Forward;\nenum class Kind { A };\n"
                       "namespace { struct Local {}; }\nstruct Holder { struct Row {}; };\n#define ROW struct Row {}\n",
    "store/Records.cpp": "GADGET_DEFINE_RECORD(CGVantrelDoc, CGDocument)\n",
    "store/Comments.cpp": '// open(), pread() and fopen() in a comment are fine\nconst char* s = "open(x)";\nvoid g(File& f) { f.open(1); p->read(2); }\n',
    # The calls no preload reaches, made through their points; a member or a type of that name is no call.
    "platform/base/PointedCalls.h": "inline int Mkdir(const char* p) { return ::mkdir(p, 0700); }\n",
    "platform/base/Paths.cpp": "struct stat st;\nint f() { return pointed::Mkdir(\"x\") + q.link(1) + Stat(2); }\n",
}

# (file, text, what the report must mention)
PLANTED = [
    ("store/Upward.cpp", '#include "gadget/CGCore.h"\n', "store may not use gadget"),
    ("recorder/Sideways.cpp", '#include "store/CVTTable.h"\n', "recorder may not use store"),
    ("gadget/Widget.cpp", "#include <QPainter>\n", "includes Qt"),
    ("gadget/Image.h", "#include <QtGui/QImage>\n", "includes Qt"),
    # The line is the file's own, past a comment of several lines.
    ("store/RawFile.cpp", "/* one\n   two */\nconst char* u = \"http://x\";\nint f() { return ::pread(3, 0, 0, 0); }\n",
     "store/RawFile.cpp:4: calls pread()"),
    ("recorder/Open.cpp", "#include <fcntl.h>\n", "includes <fcntl.h>"),
    ("platform/gui/DeviceContext.h", "#include <QPainter>\n", "public vtgui header includes Qt"),
    ("platform/gui/testing/FakeHostWindow.h", "#include <QImage>\n", "public vtgui header includes Qt"),
    ("trend/Fopen.cpp", 'void f() { fopen("a", "r"); }\n', "calls fopen()"),
    ("platform/base/Folders.cpp", "int f() { return ::mkdir(\"x\", 0700); }\n", "calls mkdir() outside"),
    ("formcast32/Look.cpp", "struct stat st;\nint f() { return stat(\"x\", &st); }\n", "calls stat() outside"),
    ("sheetwright/Copy.cpp", "long f() { return copy_file_range(1, 0, 2, 0, 9, 0); }\n",
     "calls copy_file_range() outside"),
    ("platform/base/Private.cpp", "int f() { return ::chmod(\"x\", 0700); }\n", "calls chmod() outside"),
    ("platform/base/Lock.cpp", "int f(flock* l) { return ::fcntl(3, F_OFD_SETLK, l); }\n", "calls fcntl() outside"),
    ("gadget/Pools.cpp", "auto f() { return std::filesystem::weakly_canonical(p, ec); }\n",
     "calls weakly_canonical() outside"),
    ("platform/base/Resolve.cpp", "char* f() { return realpath(\"x\", nullptr); }\n", "calls realpath() outside"),
    ("platform/gui/qt/Settings.cpp", "void f() { QLockFile lock(path); }\n", "uses QLockFile"),
    ("trend/tests/AxisTest.cpp", '#include "gadget/tests/GadgetTestEnv.h"\n', "another folder's test file"),
    ("store/testing/Fixture.h", '#include "store/tests/Helpers.h"\n', "another folder's test file"),
    ("gadget/Twin.h", "namespace vt {\nclass Item : public Base {\n};\n}\n", "vt::Item is defined in more than one library"),
    ("gadget/Records.h", "#define RECORDS(X) \\\n  X(CGVantrelDoc, CGDocument)\n", "record CGVantrelDoc is defined in more"),
]

# The links CMake declares for the clean tree (layer-links.txt), and drifts planted into them:
# (the links file, what the report must mention).
LINKS = """# written by CMake
platform/base:
platform/gui: platform/base
recorder: platform/base
store: platform/base recorder
gadget: platform/base platform/gui
"""
DRIFTS = [
    (LINKS.replace("store: platform/base recorder", "store: platform/base recorder gadget"),
     "store: its CMakeLists.txt links gadget, which the layer graph does not give it"),
    (LINKS.replace("gadget: platform/base platform/gui", "gadget: platform/base"),
     "gadget: the layer graph gives it platform/gui, but its CMakeLists.txt does not link platform/gui"),
    (LINKS + "telemetry: platform/base\n", "telemetry: CMake builds a library here that the layer graph"),
    (LINKS.replace("store: platform/base recorder\n", ""), "store: holds sources, but CMake declares no library"),
]


# The naming rule. NAMING_TREE joins the clean tree in every case; a case plants its files and names
# the one file the check must refuse with the classes it lists, or None when the tree must pass.
NAMING_TREE = {
    "document/CGVantrelDoc.h": "namespace vt {\nclass CGVantrelDoc {\n public:\n  struct Row {\n    void Draw();\n"
                               "  };\n  CGVantrelDoc();\n  static int Count();\n};\n}  // namespace vt\n",
    # A family named after its first class; its .cpp follows the header.
    "gadget/sheet/CGSColumn.h": "class CGSColumn {\n  class Cell {};\n};\nclass CGSColumnSet : public CGSColumn {\n};\n",
    "gadget/sheet/CGSColumn.cpp": "CGSColumnSet::CGSColumnSet() {}\nCGSColumnSet::~CGSColumnSet() {}\n"
                                  "bool CGSColumn::operator==(const CGSColumn&) const { return true; }\n",
}
NAMING = [
    # Headers: named exactly after a class they define, prefix included (a family after its first
    # class, as NAMING_TREE's CGSColumn.h, or after its base)...
    ({"trend/CGNgGraph.h": "namespace vt {\nclass CGNgGraph final : public CGNgBase<int> {\n};\n}\n"}, None),
    ({"trend/CGTrip.h": "class CGNgTrip;\nclass CGTripManager {\n};\nclass CGTrip {\n};\n"
                        "class CGNgTrip : public CGTrip {\n};\n"}, None),
    # ...or holding records, free functions, enums and declarations only: any descriptive name.
    ({"store/CatalogueRows.h": "class CVTTable;\nenum class Kind { A };\nstruct SRow {};\n"
                               "struct SCell {\n  class Part {};\n};\nint Count(const SRow& row);\n"}, None),
    # A nested class defined out of line is no class of the header's.
    ({"document/DocPrinting.h": "namespace vt {\nclass CGVantrelDoc::Printer {\n};\n}\n"}, None),
    # ...and refused otherwise: after no class, or without its prefix; a comment, a string or an
    # export mark changes nothing.
    ({"gadget/GSheet.h": "// class GSheet {}\nclass CGSheet {\n};\n"}, ("gadget/GSheet.h", "CGSheet")),
    ({"formshift/FileConverter.h": "class VT_EXPORT CFileConverter {\n};\n"},
     ("formshift/FileConverter.h", "CFileConverter")),
    ({"gadget/GDraw.h": 'class CGDraw : public CGPrimitive {\n  const char* name = "class GDraw {";\n};\n'},
     ("gadget/GDraw.h", "CGDraw")),
    # A struct does not name a header that defines a class.
    ({"store/SRow.h": "struct SRow {};\nclass CRowSet {\n};\n"}, ("store/SRow.h", "CRowSet")),
    # Test support keeps the names it has.
    ({"store/testing/Fixture.h": "class StoreFixture {\n};\n"}, None),
    # Sources: <Class><Concern>.cpp; calls at namespace scope (initializers) and in bodies, a
    # namespace's functions and the class's nested classes define nothing of another class.
    ({"document/CGVantrelDocAxis.cpp":
      "namespace vt {\nint Scale(int a);\nCGVantrelDoc::CGVantrelDoc() : m_a(Other::Make()), m_b{Other::Make()} {}\n"
      "void CGVantrelDoc::Row::Draw() { Other::Paint(); }\n}  // namespace vt\n"
      "int vt::Scale(int a) { return a; }\n"
      "static const int kCount = vt::CGSColumn::Count();\nstatic vt::Holder g_holder(CGSColumn::Make());\n"},
     None),
    ({"document/Axis.cpp": "namespace vt {\nint CGVantrelDoc::Count() { return 0; }\n}\n"},
     ("document/Axis.cpp", "CGVantrelDoc")),
    # The outermost class of a nested name, past its namespaces.
    ({"document/Rows.cpp": "void vt::CGVantrelDoc::Row::Draw() {}\n"}, ("document/Rows.cpp", "CGVantrelDoc")),
    # A family's .cpp follows its header for the classes that header defines, and only for them;
    # so does a family's <Family><Concern>.cpp.
    ({"gadget/sheet/CGSColumnPrinting.cpp": "void CGSColumnSet::Print() {}\n"}, None),
    ({"gadget/sheet/CGSColumnPrinting.cpp": "void CGSColumnSet::Print() {}\nvoid CGVantrelDoc::Print() {}\n"},
     ("gadget/sheet/CGSColumnPrinting.cpp", "CGVantrelDoc")),
    ({"gadget/sheet/CGSColumn.cpp": "void CGSColumnSet::Fill() {}\nvoid CGVantrelDoc::Row::Draw() {}\n"},
     ("gadget/sheet/CGSColumn.cpp", "CGVantrelDoc")),
]


def make_tree(root, files):
    for rel, text in files.items():
        path = os.path.join(root, rel)
        os.makedirs(os.path.dirname(path), exist_ok=True)
        with open(path, "w") as f:
            f.write(text)


def run(args):
    return subprocess.run(args, capture_output=True, text=True)


def naming_failures():
    """The naming rule against NAMING, its allow-list and its report."""
    failures = []
    for files, expected in NAMING:
        with tempfile.TemporaryDirectory() as root:
            make_tree(root, {**CLEAN, **NAMING_TREE, **files})
            r = run([sys.executable, LAYERS, root])
            refused = [line for line in r.stdout.splitlines() if "(classes: " in line]
            if expected is None and r.returncode != 0:
                failures.append(f"naming: {sorted(files)} refused:\n{r.stdout}")
            elif expected is not None:
                rel, classes = expected
                if r.returncode != 1 or len(refused) != 1 or not (
                        refused[0].startswith(rel + ": ") and refused[0].endswith(f"(classes: {classes})")):
                    failures.append(f"naming: {rel} not refused for {classes} alone:\n{r.stdout}")

    # The allow-list: an entry lets its file pass; one that no longer applies, or a list longer than
    # NAMING_EXEMPT_MOST, is refused.
    most = check_layers.NAMING_EXEMPT_MOST
    misnamed = {f"gadget/Misnamed{i}.h": f"class CGThing{i} {{\n}};\n" for i in range(most + 1)}
    allow_cases = [
        (["gadget/Misnamed0.h"], None),
        (sorted(misnamed)[:most], None),
        (sorted(misnamed), f"NAMING_EXEMPT lists {most + 1} files, more than {most}"),
        (["gadget/Misnamed0.h", "store/Item.h"], "store/Item.h: NAMING_EXEMPT lists it, but it is named after"),
        (["gadget/Misnamed0.h", "store/Gone.h"], "store/Gone.h: NAMING_EXEMPT lists it, but it no longer exists"),
    ]
    with tempfile.TemporaryDirectory() as root:
        make_tree(root, {**CLEAN, **misnamed})
        for exempt, expected in allow_cases:
            problems = check_layers.check(root, exempt=exempt)
            if expected is None:
                wrong = [p for p in problems
                         if "NAMING_EXEMPT" in p or any(p.startswith(rel + ": ") for rel in exempt)]
                if wrong:
                    failures.append(f"naming: an allow-list of {len(exempt)} refused:\n{wrong}")
            elif not any(expected in p for p in problems):
                failures.append(f"naming: the allow-list not refused with '{expected}':\n{problems}")

        # The report lists every refused file and exits 0.
        r = run([sys.executable, LAYERS, root, "--naming-report"])
        listed = sorted(line.split(":", 1)[0] for line in r.stdout.splitlines())
        if r.returncode != 0 or listed != sorted(misnamed):
            failures.append(f"naming report: not every misnamed file, exit {r.returncode}:\n{r.stdout}")
    return failures


def main():
    failures = []
    with tempfile.TemporaryDirectory() as clean:
        make_tree(clean, CLEAN)
        r = run([sys.executable, LAYERS, clean])
        if r.returncode != 0:
            failures.append("clean tree refused:\n" + r.stdout)
        links = os.path.join(clean, "layer-links.txt")
        with open(links, "w") as f:
            f.write(LINKS)
        r = run([sys.executable, LAYERS, clean, "--links", links])
        if r.returncode != 0:
            failures.append("clean tree refused against its links:\n" + r.stdout)
        for text, expected in DRIFTS:
            with open(links, "w") as f:
                f.write(text)
            r = run([sys.executable, LAYERS, clean, "--links", links])
            if r.returncode != 1 or expected not in r.stdout:
                failures.append(f"links drift not refused with '{expected}':\n{r.stdout}")
    for rel, text, expected in PLANTED:
        with tempfile.TemporaryDirectory() as root:
            make_tree(root, dict(CLEAN, **{rel: text}))
            r = run([sys.executable, LAYERS, root])
            if r.returncode != 1 or expected not in r.stdout or rel not in r.stdout:
                failures.append(f"{rel} not refused with '{expected}':\n{r.stdout}")

    failures += naming_failures()

    with tempfile.TemporaryDirectory() as root:
        good = os.path.join(root, "good.cpp")
        bad = os.path.join(root, "bad.cpp")
        with open(good, "w") as f:
            f.write("int Add(int a, int b) { return a + b; }\n")
        with open(bad, "w") as f:
            f.write("int Add( int a,int b ){return a+b;}\n")
        if run(["bash", FORMAT, good]).returncode != 0:
            failures.append("format check refused a formatted file")
        r = run(["bash", FORMAT, good, bad])
        if r.returncode != 1 or "bad.cpp" not in r.stdout:
            failures.append("format check passed a badly formatted file:\n" + r.stdout)

    for f in failures:
        print(f)
    print("structure checks: %d problem(s)" % len(failures))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
