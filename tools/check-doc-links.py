#!/usr/bin/env python3
"""Reads every Markdown file of the repository and checks that each relative link names a file that
exists and, where it names a section (#anchor), a heading of that file. Exits 1 naming every broken link."""
import os
import re
import sys

root = os.path.abspath(sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), '..'))
skip = {'.git', 'var', 'node_modules'}
link = re.compile(r'(?<!!)\[[^\]]*\]\(([^)\s]+)\)')


def anchor(heading):
    # GitHub's form: lower case, punctuation dropped, spaces to hyphens.
    text = heading.strip().lower()
    text = re.sub(r'[^\w\- ]', '', text)
    return text.replace(' ', '-')


def anchors(path):
    found, fence = set(), False
    for line in open(path, encoding='utf-8'):
        if line.startswith('```'):
            fence = not fence
        elif not fence and line.startswith('#'):
            found.add(anchor(line.lstrip('#')))
    return found


broken = []
count = 0
for folder, dirs, files in os.walk(root):
    dirs[:] = [d for d in dirs if d not in skip and not d.startswith('build')]
    for name in files:
        if not name.endswith('.md'):
            continue
        path = os.path.join(folder, name)
        fence = False
        for number, line in enumerate(open(path, encoding='utf-8'), 1):
            if line.startswith('```'):
                fence = not fence
            if fence:
                continue
            for target in link.findall(line):
                if re.match(r'^[a-z]+:', target):
                    continue
                count += 1
                file_part, _, section = target.partition('#')
                dest = os.path.normpath(os.path.join(folder, file_part)) if file_part else path
                where = f'{os.path.relpath(path, root)}:{number}: {target}'
                if not os.path.exists(dest):
                    broken.append(where + ' (no such file)')
                elif section and dest.endswith('.md') and section not in anchors(dest):
                    broken.append(where + ' (no such section)')

for b in broken:
    print(b)
print(f'{count} links read, {len(broken)} broken')
sys.exit(1 if broken or count == 0 else 0)
