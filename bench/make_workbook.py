#!/usr/bin/env python3
"""Writes the office benchmark's workbook: ROWS rows of a customer list as a spreadsheet
program saves it (shared strings, numeric cells, one sheet), with a fixed seed.

    make_workbook.py ROWS OUT.xlsx

Columns: 序号 (a number), 姓名 (a shared string), 手机 (the mobile number as a numeric cell; every
tenth as text), 备注 (every fourth row a remark with a second number in it). Standard library
only, so it runs wherever python3 does.
"""
import random
import sys
import zipfile

SHEET_NS = "http://schemas.openxmlformats.org/spreadsheetml/2006/main"
REL_NS = "http://schemas.openxmlformats.org/officeDocument/2006/relationships"
PKG_NS = "http://schemas.openxmlformats.org/package/2006/relationships"
# Every block the classic valid-number pattern accepts.
BLOCKS = ["13" + d for d in "0123456789"] + ["145", "147"] + \
    ["15" + d for d in "012356789"] + ["18" + d for d in "02356789"]
SURNAMES = "王李张刘陈杨黄赵吴周徐孙马朱胡郭何高林罗"
GIVEN = "伟芳娜敏静丽强磊军洋勇艳杰娟涛明超秀霞平刚桂英华"


def main():
    rows = int(sys.argv[1])
    out = sys.argv[2]
    rng = random.Random(20261212)

    def number():
        return rng.choice(BLOCKS) + "%08d" % rng.randrange(100000000)

    shared = []
    index = {}

    def sst(text):
        if text not in index:
            index[text] = len(shared)
            shared.append(text)
        return index[text]

    names = [a + b + c for a in SURNAMES for b in GIVEN for c in GIVEN][:5000]
    header = [sst(t) for t in ("序号", "姓名", "手机", "备注")]

    def sheet():
        yield ('<?xml version="1.0" encoding="UTF-8" standalone="yes"?>\n'
               '<worksheet xmlns="%s" xmlns:r="%s"><dimension ref="A1:D%d"/><sheetData>'
               % (SHEET_NS, REL_NS, rows + 1))
        yield ('<row r="1"><c r="A1" t="s"><v>%d</v></c><c r="B1" t="s"><v>%d</v></c>'
               '<c r="C1" t="s"><v>%d</v></c><c r="D1" t="s"><v>%d</v></c></row>' % tuple(header))
        chunk = []
        for i in range(1, rows + 1):
            r = i + 1
            phone = number()
            cells = ['<c r="A%d"><v>%d</v></c>' % (r, i),
                     '<c r="B%d" t="s"><v>%d</v></c>' % (r, sst(rng.choice(names)))]
            if i % 10 == 0:
                cells.append('<c r="C%d" t="s"><v>%d</v></c>' % (r, sst(phone)))
            else:
                cells.append('<c r="C%d"><v>%s</v></c>' % (r, phone))
            if i % 4 == 0:
                cells.append('<c r="D%d" t="s"><v>%d</v></c>' % (r, sst("备用电话：" + number() + "，工作日")))
            chunk.append('<row r="%d">%s</row>' % (r, "".join(cells)))
            if len(chunk) == 10000:
                yield "".join(chunk)
                chunk = []
        yield "".join(chunk)
        yield "</sheetData></worksheet>"

    with zipfile.ZipFile(out, "w", zipfile.ZIP_DEFLATED, compresslevel=6) as z:
        z.writestr("[Content_Types].xml",
                   '<?xml version="1.0" encoding="UTF-8" standalone="yes"?>\n'
                   '<Types xmlns="http://schemas.openxmlformats.org/package/2006/content-types">'
                   '<Default Extension="rels" ContentType="application/vnd.openxmlformats-package.relationships+xml"/>'
                   '<Default Extension="xml" ContentType="application/xml"/>'
                   '<Override PartName="/xl/workbook.xml" ContentType="application/vnd.openxmlformats-officedocument.spreadsheetml.sheet.main+xml"/>'
                   '<Override PartName="/xl/worksheets/sheet1.xml" ContentType="application/vnd.openxmlformats-officedocument.spreadsheetml.worksheet+xml"/>'
                   '<Override PartName="/xl/sharedStrings.xml" ContentType="application/vnd.openxmlformats-officedocument.spreadsheetml.sharedStrings+xml"/>'
                   '</Types>')
        z.writestr("_rels/.rels",
                   '<Relationships xmlns="%s"><Relationship Id="rId1" Type="%s/officeDocument" '
                   'Target="xl/workbook.xml"/></Relationships>' % (PKG_NS, REL_NS))
        z.writestr("xl/workbook.xml",
                   '<workbook xmlns="%s" xmlns:r="%s"><sheets><sheet name="客户" sheetId="1" '
                   'r:id="rId1"/></sheets></workbook>' % (SHEET_NS, REL_NS))
        z.writestr("xl/_rels/workbook.xml.rels",
                   '<Relationships xmlns="%s"><Relationship Id="rId1" Type="%s/worksheet" '
                   'Target="worksheets/sheet1.xml"/><Relationship Id="rId2" '
                   'Type="%s/sharedStrings" Target="sharedStrings.xml"/></Relationships>'
                   % (PKG_NS, REL_NS, REL_NS))
        # The sheet is written first (it fills the shared strings), streamed into the archive.
        with z.open("xl/worksheets/sheet1.xml", "w", force_zip64=True) as part:
            for piece in sheet():
                part.write(piece.encode("utf-8"))
        with z.open("xl/sharedStrings.xml", "w", force_zip64=True) as part:
            part.write(('<?xml version="1.0" encoding="UTF-8" standalone="yes"?>\n'
                        '<sst xmlns="%s" count="%d" uniqueCount="%d">'
                        % (SHEET_NS, len(shared), len(shared))).encode("utf-8"))
            for i in range(0, len(shared), 10000):
                part.write("".join("<si><t>%s</t></si>" % s
                                   for s in shared[i:i + 10000]).encode("utf-8"))
            part.write(b"</sst>")


if __name__ == "__main__":
    main()
