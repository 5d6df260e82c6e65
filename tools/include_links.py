#!/usr/bin/env python3
# include_links.py [BUILD_DIR]: for each target of a configured build, the folders its sources
# include, and every header it includes whose target it does not link. A header belongs to the
# target that compiles the source of the same name beside it; a header with no source belongs to
# the targets that compile sources in its folder. A target reaches what it links and, through
# those, what they link publicly. Exits 1 when an include is of a target not linked.
import json, os, re, subprocess, sys, tempfile

build = os.path.abspath(sys.argv[1] if len(sys.argv) > 1 else 'build')
root = os.path.abspath(os.path.join(os.path.dirname(__file__), '..'))

# Link edges, from CMake's own graph: (to, public) for each target.
links = {}
with tempfile.TemporaryDirectory() as tmp:
    subprocess.run(['cmake', '-S', root, '-B', build, '--graphviz=' + tmp + '/g.dot'], check=True,
                   stdout=subprocess.DEVNULL)
    dot = open(tmp + '/g.dot').read()
names = dict(re.findall(r'"(node\d+)" \[ label = "([^"]+)"', dot))
for a, b, style in re.findall(r'"(node\d+)" -> "(node\d+)"(?: \[ style = (\w+) \])?', dot):
    links.setdefault(names[a], []).append((names[b], style != 'dotted'))

# Sources of each target, from the compile commands (CMakeFiles/<target>.dir/...).
sources = {}
for e in json.load(open(os.path.join(build, 'compile_commands.json'))):
    f = os.path.relpath(e['file'], root)
    m = re.search(r'CMakeFiles/([^/]+)\.dir/', e['command'])
    if m and not f.startswith('..') and not os.path.abspath(e['file']).startswith(build + '/'):
        sources.setdefault(m.group(1), set()).add(f)

owner_of_source = {f: t for t, fs in sources.items() for f in fs}
owners_of_folder = {}
for t, fs in sources.items():
    for f in fs:
        owners_of_folder.setdefault(os.path.dirname(f), set()).add(t)


def owners(header):
    stem = os.path.splitext(header)[0]
    for ext in ('.cpp', '.c'):
        if stem + ext in owner_of_source:
            return {owner_of_source[stem + ext]}
    return owners_of_folder.get(os.path.dirname(header), set())


include = re.compile(r'^\s*#\s*include\s+"([^"]+)"', re.M)


def resolve(path, name):
    for c in (os.path.join(os.path.dirname(path), name), name, os.path.join('tests', name)):
        c = os.path.normpath(c)
        if os.path.isfile(os.path.join(root, c)):
            return c
    return None


def headers(src, seen):
    # Every header of the tree src includes, directly or through other headers of the tree.
    for name in include.findall(open(os.path.join(root, src), errors='replace').read()):
        h = resolve(src, name)
        if h and h not in seen:
            seen.add(h)
            headers(h, seen)
    return seen


def reach(target):
    seen, todo = {target}, [(b, True) for b, _ in links.get(target, [])]
    while todo:
        t, _ = todo.pop()
        if t in seen:
            continue
        seen.add(t)
        todo += [(b, p) for b, p in links.get(t, []) if p]
    return seen


faults = 0
for target in sorted(sources):
    linked = reach(target)
    folders, missing = set(), []
    own = {os.path.dirname(f) for f in sources[target]}
    for src in sorted(sources[target]):
        for h in sorted(headers(src, set())):
            d = os.path.dirname(h)
            if d not in own:
                folders.add(d)
            have = owners(h)
            if have and not have & linked:
                missing.append(f'{src} -> {h} ({" or ".join(sorted(have))})')
    print(f'{target}: {" ".join(sorted(folders)) or "-"}')
    for m in dict.fromkeys(missing):
        print('    not linked:', m)
        faults += 1
print('every included header is of a linked target' if not faults else f'{faults} includes of targets not linked')
sys.exit(1 if faults else 0)
