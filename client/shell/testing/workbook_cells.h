// For tests that check a spreadsheet export: the cells of the first sheet of an .xlsx file, read by
// python3's zipfile and XML modules, independent of the library that wrote it.
#pragma once

#include <gtest/gtest.h>

#include <QProcess>
#include <QString>
#include <QStringList>

#include <map>
#include <string>

namespace vz::testing_support {

// The cells of the first sheet of an .xlsx file, "A1" -> text, read by python3's zipfile and XML.
inline std::map<std::string, std::string> ReadWorkbook(const QString& path) {
  static const char* reader = R"(
import re, sys, zipfile, xml.etree.ElementTree as ET
ns = {'m': 'http://schemas.openxmlformats.org/spreadsheetml/2006/main'}
z = zipfile.ZipFile(sys.argv[1])
shared = []
if 'xl/sharedStrings.xml' in z.namelist():
    for si in ET.fromstring(z.read('xl/sharedStrings.xml')).findall('m:si', ns):
        shared.append(''.join(t.text or '' for t in si.iter('{%s}t' % ns['m'])))
sheet = ET.fromstring(z.read('xl/worksheets/sheet1.xml'))
out = []
for c in sheet.iter('{%s}c' % ns['m']):
    v = c.find('m:v', ns)
    text = ''
    if c.get('t') == 's' and v is not None: text = shared[int(v.text)]
    elif c.get('t') == 'inlineStr': text = ''.join(t.text or '' for t in c.iter('{%s}t' % ns['m']))
    elif v is not None: text = v.text
    text = re.sub('_x([0-9A-Fa-f]{4})_', lambda m: chr(int(m.group(1), 16)), text)  # OOXML escapes
    out.append(c.get('r') + '\t' + text.replace('\\', '\\\\').replace('\n', '\\n').replace('\r', '\\r'))
sys.stdout.buffer.write('\n'.join(out).encode('utf-8'))
)";
  QProcess python;
  python.start(QStringLiteral("python3"), {QStringLiteral("-c"), QString::fromUtf8(reader), path});
  EXPECT_TRUE(python.waitForFinished(30000));
  EXPECT_EQ(python.exitCode(), 0) << python.readAllStandardError().toStdString();
  std::map<std::string, std::string> cells;
  for (const QString& line :
       QString::fromUtf8(python.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts)) {
    const qsizetype tab = line.indexOf('\t');
    cells[line.left(tab).toStdString()] = line.mid(tab + 1).toStdString();
  }
  return cells;
}

}  // namespace vz::testing_support
