#!/usr/bin/python3
# Makes tests/data/products.xls, the legacy Excel workbook the table tests
# read through libfreexl. Run once with Debian's python3-xlwt
# (apt-get install python3-xlwt): /usr/bin/python3 tests/data/make_products_xls.py
# The first sheet holds a names row and two products (texts, an integer, a
# price with decimals); a second sheet must not be read.
import os
import xlwt

book = xlwt.Workbook(encoding="utf-8")
sheet = book.add_sheet("商品")
rows = [
    ["宝贝标题", "RichTextBox9(3)", "6"],
    ["春装 新款", "http://a.cn/1.jpg", 99],
    ["夏装", "http://a.cn/2.jpg", 88.5],
]
for r, row in enumerate(rows):
    for c, value in enumerate(row):
        sheet.write(r, c, value)
book.add_sheet("别的").write(0, 0, "不是这张")
book.save(os.path.join(os.path.dirname(os.path.abspath(__file__)), "products.xls"))
