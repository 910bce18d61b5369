#!/usr/bin/env python3
"""Writes the small Access (Jet 4) file that the help converter's tests read through libmdb.

Debian packages no program or library that writes Access files (mdbtools only reads them), so this
script lays the pages out itself, from the publicly documented Jet 4 format: a header page, the
system catalog MSysObjects, and a table `nodes` with the 30 columns the converter copies. Rows hold
Chinese and quoted text, text in Access's Unicode compression, memo texts and page archives kept in
the row, on a long-value page of their own and chained over several pages, and a row whose columns
are all empty.

    tools/make-help-access-fixture.py client/admin/testdata/help_source.xbook

The expected values in client/admin/help_converter_test.cpp follow ROWS below: change both together.
`mdb-export FILE nodes` (Debian's mdbtools) shows what another reader makes of the file.
"""
import struct
import sys
import zipfile
import io

PAGE = 4096

# Column kinds (Jet type codes).
BOOL, INT, LONG, DATETIME, TEXT, OLE, MEMO = 0x01, 0x03, 0x04, 0x08, 0x0A, 0x0B, 0x0C
FIXED_SIZE = {BOOL: 0, INT: 2, LONG: 4, DATETIME: 8}


def rc4(key, data):
    state = list(range(256))
    j = 0
    for i in range(256):
        j = (j + state[i] + key[i % len(key)]) % 256
        state[i], state[j] = state[j], state[i]
    out = bytearray(data)
    x = y = 0
    for n in range(len(out)):
        x = (x + 1) % 256
        y = (y + state[x]) % 256
        state[x], state[y] = state[y], state[x]
        out[n] ^= state[(state[x] + state[y]) % 256]
    return bytes(out)


def header_page():
    page = bytearray(PAGE)
    page[0:4] = b"\x00\x01\x00\x00"
    page[4:20] = b"Standard Jet DB\x00"
    page[0x14] = 0x01  # Jet 4
    plain = bytearray(128)  # page bytes 0x18..0x97, kept masked with the format's fixed RC4 key
    struct.pack_into("<H", plain, 0x3C - 0x18, 1252)  # code page
    struct.pack_into("<I", plain, 0x3E - 0x18, 0)  # no encryption key
    struct.pack_into("<H", plain, 0x6E - 0x18, 0x0409)  # sort order
    page[0x18:0x98] = rc4(struct.pack("<I", 0x6B39DAC7), bytes(plain))
    return page


class Column:
    def __init__(self, name, kind, size=None):
        self.name, self.kind = name, kind
        self.fixed = kind in FIXED_SIZE
        self.size = FIXED_SIZE.get(kind, size if size is not None else 0)


def data_page(owner, rows):
    """A data page holding `rows` (bytes) from its end downwards; `owner` is the table's page."""
    page = bytearray(PAGE)
    page[0], page[1] = 0x01, 0x01
    struct.pack_into("<I", page, 4, owner)
    struct.pack_into("<H", page, 12, len(rows))
    end = PAGE
    for i, row in enumerate(rows):
        end -= len(row)
        assert end > 14 + 2 * len(rows), "rows overflow the page"
        page[end:end + len(row)] = row
        struct.pack_into("<H", page, 14 + 2 * i, end)
    struct.pack_into("<H", page, 2, end - (14 + 2 * len(rows)))
    return page


def lval_page(rows):
    page = data_page(0, rows)
    page[4:8] = b"LVAL"
    return page


def table_page(columns, row_count, usage_map, free_map, system=False):
    page = bytearray(PAGE)
    page[0], page[1] = 0x02, 0x01
    page[2:4] = b"VC"
    struct.pack_into("<I", page, 16, row_count)
    page[40] = 0x53 if system else 0x4E
    var_count = sum(1 for c in columns if not c.fixed)
    struct.pack_into("<HHH", page, 41, len(columns), var_count, len(columns))
    struct.pack_into("<II", page, 47, 0, 0)  # no indexes
    struct.pack_into("<II", page, 55, usage_map, free_map)
    pos = 63
    fixed_offset = 0
    var_number = 0
    for number, column in enumerate(columns):
        entry = bytearray(25)
        entry[0] = column.kind
        struct.pack_into("<HHH", entry, 5, number, var_number if not column.fixed else 0, number)
        entry[15] = (0x01 if column.fixed else 0) | 0x02  # fixed length; may be empty
        struct.pack_into("<H", entry, 21, fixed_offset if column.fixed else 0)
        struct.pack_into("<H", entry, 23, column.size)
        if column.fixed:
            fixed_offset += column.size
        else:
            var_number += 1
        page[pos:pos + 25] = entry
        pos += 25
    for column in columns:
        name = column.name.encode("utf-16-le")
        struct.pack_into("<H", page, pos, len(name))
        page[pos + 2:pos + 2 + len(name)] = name
        pos += 2 + len(name)
    struct.pack_into("<I", page, 8, pos - 8)
    return page


def pack_row(columns, values):
    """One row: the column count, the fixed values, the variable values, their offsets, the null mask."""
    out = bytearray(struct.pack("<H", len(columns)))
    present = []
    fixed = bytearray(sum(c.size for c in columns if c.fixed))
    offset = 0
    for column, value in zip(columns, values):
        if column.fixed and column.size:
            if value is not None:
                fixed[offset:offset + column.size] = encode_fixed(column.kind, value)
            offset += column.size
        present.append(value is not None and (column.kind != BOOL or bool(value)))
    out += fixed
    var_offsets = []
    for column, value in zip(columns, values):
        if column.fixed:
            continue
        var_offsets.append(len(out))
        if value is not None:
            out += value  # variable values arrive already encoded
    end_of_data = len(out)
    out += struct.pack("<H", end_of_data)
    for start in reversed(var_offsets):
        out += struct.pack("<H", start)
    out += struct.pack("<H", len(var_offsets))
    mask = bytearray((len(columns) + 7) // 8)
    for number, flag in enumerate(present):
        if flag:
            mask[number // 8] |= 1 << (number % 8)
    return bytes(out + mask)


def encode_fixed(kind, value):
    if kind == INT:
        return struct.pack("<h", value)
    if kind == LONG:
        return struct.pack("<i", value)
    if kind == DATETIME:
        return struct.pack("<d", value)  # days since 1899-12-30
    raise ValueError(kind)


def text(value):
    return value.encode("utf-16-le")


def compressed_text(value):
    """Text in Jet 4's Unicode compression: one byte per character below U+0100, a zero byte
    switching to two bytes per character and back. A wide character whose first byte is zero would
    read as a switch, so such a text is not compressed."""
    if any(ord(char) >= 0x100 and ord(char) & 0xFF == 0 for char in value):
        return text(value)
    out = bytearray(b"\xff\xfe")
    narrow = True
    for char in value:
        fits = ord(char) < 0x100 and char != "\x00"
        if fits != narrow:
            out.append(0)
            narrow = fits
        out += char.encode("latin-1") if narrow else char.encode("utf-16-le")
    return bytes(out)


def inline_long(data):
    return struct.pack("<III", len(data) | 0x80000000, 0, 0) + data


class LongValuePages:
    """Long values kept on pages of their own after the table pages, one value a page."""

    PIECE = 4000  # bytes of a chained value on each of its pages

    def __init__(self, first_page):
        self.first_page = first_page
        self.pages = []

    def one_page(self, data):
        page = self.first_page + len(self.pages)
        self.pages.append(lval_page([data]))
        return struct.pack("<III", len(data) | 0x40000000, page << 8, 0)

    def chained(self, data):
        pieces = [data[i:i + self.PIECE] for i in range(0, len(data), self.PIECE)]
        first = self.first_page + len(self.pages)
        for i, piece in enumerate(pieces):
            following = (first + i + 1) << 8 if i + 1 < len(pieces) else 0  # row 0 of the next page
            self.pages.append(lval_page([struct.pack("<I", following) + piece]))
        return struct.pack("<III", len(data), first << 8, 0)


def page_archive(files):
    buffer = io.BytesIO()
    with zipfile.ZipFile(buffer, "w", zipfile.ZIP_STORED) as archive:
        for name, data in files:
            archive.writestr(zipfile.ZipInfo(name, date_time=(2020, 5, 18, 10, 0, 0)), data)
    return buffer.getvalue()


def picture_bytes(size):
    """Bytes that look like a picture's: every value, zero included, in no repeating run."""
    value, out = 12345, bytearray()
    for _ in range(size):
        value = (value * 1103515245 + 12345) % (1 << 31)
        out.append(value >> 16 & 0xFF)
    return bytes(out)


CATALOG_COLUMNS = [
    Column("Id", LONG), Column("ParentId", LONG), Column("Name", TEXT, 510), Column("Type", INT),
    Column("Flags", LONG), Column("LvProp", OLE),
]

NODE_COLUMNS = [Column("ID", LONG), Column("parentid", LONG), Column("type", LONG), Column("pos", LONG)] + [
    Column(name, DATETIME) for name in ("datecreated", "datemodified", "dateaccessed")] + [
    Column(name, BOOL) for name in ("unread", "hasattachment", "haspassword")] + [
    Column(name, LONG) for name in ("color", "bgcolor", "iconindex", "articlesize")] + [
    Column(name, TEXT, 510) for name in ("title", "owner", "filetype", "author", "keywords", "label1",
                                         "label2", "label3", "label4", "label5", "profilename")] + [
    Column("saveitem", LONG), Column("url", TEXT, 510), Column("comments", MEMO), Column("text", MEMO),
    Column("article", OLE)]

# Pages: 0 header, 1 the tables' page maps, 2 MSysObjects, 3 its rows, 4 nodes, 5 its rows, then the
# long values.
NODES_PAGE = 4
LONG_VALUES = LongValuePages(6)

FIRST_ARCHIVE = page_archive([("index.html", "<html><body><p>安装说明 it's here</p></body></html>")])
# Past one page: a page with its picture.
SECOND_ARCHIVE = page_archive([("page.html", "<html><body><img src='a.png'>派工单</body></html>"),
                               ("a.png", picture_bytes(9000))])
THIRD_ARCHIVE = page_archive([("page.html", "<html><body>" + "维修单据" * 300 + "</body></html>")])
LONG_TEXT = "派工" * 3000 + "末尾"  # 12,004 UTF-16 bytes: past one page, and 18,006 UTF-8 bytes


def node(number, parent, kind, pos, title, author, comments, body, archive, article, date=43969.4166666667):
    values = [number, parent, kind, pos, date, date + 1, date + 2, True, False, True, 255, 16777215, 3,
              len(archive), text(title), text("管理员"), text("html"), text(author), text("维修;单据"),
              compressed_text("label 标签"), None, None, None, None, text("默认"), 1,
              compressed_text("http://localhost/help"), comments, body, article]
    assert len(values) == len(NODE_COLUMNS)
    return values


ROWS = [
    node(1, 0, 0, 1, "入门", "张三", inline_long(text("第一页")), inline_long(text("开始使用 系统")),
         FIRST_ARCHIVE, inline_long(FIRST_ARCHIVE)),
    node(2, 1, 1, 2, "it's the customer's page", "O'Brien", None, LONG_VALUES.chained(text(LONG_TEXT)),
         SECOND_ARCHIVE, LONG_VALUES.chained(SECOND_ARCHIVE)),
    node(4, 1, 1, 3, "打印", "李四", LONG_VALUES.one_page(text("打印说明" * 400)), inline_long(text("打印")),
         THIRD_ARCHIVE, LONG_VALUES.one_page(THIRD_ARCHIVE)),
    [3] + [None] * (len(NODE_COLUMNS) - 1),
]


def main():
    target = sys.argv[1]
    pages = [header_page()]
    pages.append(data_page(0, [
        b"\x00" + struct.pack("<I", 0) + bytes([1 << 3]) + b"\x00" * 7,  # MSysObjects rows on page 3
        b"\x00" + struct.pack("<I", 0) + b"\x00" * 8,
        b"\x00" + struct.pack("<I", 0) + bytes([1 << 5]) + b"\x00" * 7,  # nodes rows on page 5
        b"\x00" + struct.pack("<I", 0) + b"\x00" * 8,
    ]))
    catalog = [
        [2, 0x0F000000, text("MSysObjects"), 1, 0x80000002 - (1 << 32), None],
        [NODES_PAGE, 0x0F000000, text("nodes"), 1, 0, None],
    ]
    pages.append(table_page(CATALOG_COLUMNS, len(catalog), (1 << 8) | 0, (1 << 8) | 1, system=True))
    pages.append(data_page(2, [pack_row(CATALOG_COLUMNS, row) for row in catalog]))
    pages.append(table_page(NODE_COLUMNS, len(ROWS), (1 << 8) | 2, (1 << 8) | 3))
    pages.append(data_page(NODES_PAGE, [pack_row(NODE_COLUMNS, row) for row in ROWS]))
    pages += LONG_VALUES.pages
    with open(target, "wb") as out:
        for page in pages:
            assert len(page) == PAGE
            out.write(page)


if __name__ == "__main__":
    main()
